// Records that sites report from their own threads (events, channel errors), held until the GUI
// thread takes them over. It holds at most its limit: under a flood later records are dropped
// and counted instead of queued, so memory stays flat and the GUI thread is woken at most once
// per batch.
#pragma once

#include "EVENTDATA.h"
#include "SiteRecords.h"

#include <deque>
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
    enum class Push {
        Queued,      // another record is already waiting; the GUI thread has been woken
        Wake,        // the first record of a batch; the caller wakes the GUI thread
        Dropped,     // full
        FirstDrop,   // full, and the first record dropped since the last batch was taken
    };

    explicit UCSiteReportQueue(int limit) : mLimit(limit) {}
    UCSiteReportQueue(const UCSiteReportQueue&) = delete;
    UCSiteReportQueue& operator=(const UCSiteReportQueue&) = delete;

    Push push(Report report);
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
    bool mWakePending = false;
    long long mDropped = 0;
};
