// Records that sites report from their own threads (events, channel errors), held until the GUI
// thread takes them over. It holds at most its limit: under a flood later records are dropped
// and counted instead of queued, so memory stays flat and the GUI thread is woken at most once
// per batch. Site threads push; the GUI thread takes; both under the queue's own lock.
#pragma once

#include "EVENTDATA.h"
#include "SiteRecords.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class UCSiteReportQueue
{
public:
    struct Report
    {
        std::unique_ptr<EVENTDATA> event;
        std::unique_ptr<CHANNEL_ERROR> error;
    };
    // wake is called (on the pushing thread, outside the lock) by the first record of a batch;
    // it asks the GUI thread to take the batch over.
    UCSiteReportQueue(int limit, std::function<void()> wake) : mLimit(limit), mWake(std::move(wake)) {}
    UCSiteReportQueue(const UCSiteReportQueue&) = delete;
    UCSiteReportQueue& operator=(const UCSiteReportQueue&) = delete;

    // Queues the record, or drops it when full (saying so once a batch).
    void push(Report report);
    // Everything queued, oldest first; the next record starts a new batch.
    std::vector<Report> takeAll();
    // Records dropped since the last call.
    long long takeDropped();
    int size() const;
    int limit() const { return mLimit; }

private:
    mutable std::mutex mMutex;
    std::deque<Report> mReports;
    const int mLimit;
    const std::function<void()> mWake;
    bool mWakePending = false;
    long long mDropped = 0;
};
