// A recorder site as the display tab meets one: it keeps the parameters it was opened with,
// records what the tab asks of it and calls the tab back from a thread of its own (errors,
// events, channel errors), which EndRead joins. A ledger of live sites lets tests see which
// sites the tab freed without touching them.
#pragma once

#include "NullSite.h"

#include <QSet>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Turns the tab's calls into data a test can read: each override bumps a counter, appends to a
// vector or answers from a field the test may set. Jobs given to post run one at a time on a
// worker that Open starts and that EndRead or the destructor joins. A job receives the site
// itself, so it can call back through the parameters Open copied. mJobsMutex guards the queue and
// the running and busy flags, while the recorded fields have no lock of their own. The ledger is
// static, shared by all sites, and has a separate mutex.
class RecorderSite : public NullSite
{
public:
    using Job = std::function<void(RecorderSite&)>;

    explicit RecorderSite(ISite::MODEL model) : model(model)
    {
        std::lock_guard<std::mutex> lock(ledgerMutex());
        ledger().insert(this);
    }
    ~RecorderSite() override
    {
        // The worker uses this object's members, so it has to be joined before they are destroyed.
        // Destroying a std::thread that is still joinable would also end the process.
        stopThread();
        std::lock_guard<std::mutex> lock(ledgerMutex());
        ledger().remove(this);
    }

    // Whether a site made here has not been freed yet (the pointer is only compared).
    static bool alive(const void* site)
    {
        // The ledger knows addresses, not objects, so a new site allocated at a freed address
        // counts as alive under the old pointer.
        std::lock_guard<std::mutex> lock(ledgerMutex());
        return ledger().contains(site);
    }

    // Runs the job on the site's thread; false when the site has no running thread.
    bool post(Job job)
    {
        // stopThread clears mRunning under this same mutex, so a job is either refused here or
        // queued early enough for run to take it before it ends.
        std::lock_guard<std::mutex> lock(mJobsMutex);
        if (!mRunning)
            return false;
        mJobs.push_back(std::move(job));
        // The worker and drain wait on one condition variable, so waking a single waiter could
        // pick drain and leave the worker asleep.
        mJobsChanged.notify_all();
        return true;
    }
    // Waits until every job posted so far has run.
    void drain()
    {
        std::unique_lock<std::mutex> lock(mJobsMutex);
        // An empty queue is not enough, because run takes a job off the queue before calling it;
        // mBusy covers that span. A job must not call drain itself, as it would wait for its own
        // end.
        mJobsChanged.wait(lock, [this] { return mJobs.empty() && !mBusy; });
    }

    // Callbacks as the site's thread calls them.
    void reportError(int code, unsigned long long mask = 1, const char* text = "lost")
    {
        // Gives the callback a writable buffer that lives only until the call returns.
        std::string copy(text);
        // The mask is narrowed to int, so channels above bit 31 do not reach the callback. The
        // last argument is this site's address as a number.
        param.errorCallback(param.siteId, int(mask), code, copy.data(), 1, reinterpret_cast<unsigned long long>(this));
    }

    // ISite
    void Initialize(INetworkService* service) override
    {
        ++initializeCalls;
        networkService = service;
    }
    int Open(OPENSITEPARAM* p) override
    {
        param = *p;
        openMask = p->channelMask;
        ++openCalls;
        // Started last, so that the first job already finds param and openMask filled in.
        startThread();
        return 0;
    }
    int EndRead() override
    {
        ++endReadCalls;
        // Jobs still queued run before this returns, so none of them may wait for the thread that
        // is calling EndRead.
        stopThread();
        return 0;
    }
    void Destroy() override { ++destroyCalls; }
    OPENSITEPARAM* getOpenSiteParam() override { return &param; }
    void requestStream(unsigned long long mask, unsigned long long option, int date, int time) override
    {
        streams.push_back({mask, option, date, time});
        openMask |= mask;
    }
    void closeChannel(int channel) override
    {
        closedChannels.push_back(channel);
        // The & 63 keeps the shift within the 64 bits of the mask: channel 3 clears bit 3, and
        // channel 64 wraps round to bit 0.
        openMask &= ~(1ull << (channel & 63));
    }
    bool isDisconnectedAll() override { return openMask == 0; }
    void setEnableAudio(bool on) override { audioEnabled = on; }
    void startAudio(int channel) override { audioChannels.push_back(channel); }
    void setLiveStorage(std::wstring path, bool enable, bool iFrame) override
    {
        liveStoragePath = path;
        liveStorage = enable;
        liveStorageIFrame = iFrame;
        ++liveStorageCalls;
    }
    void setDetectionArea(int channel, std::string area, int rows, int columns) override
    {
        areas.push_back({channel, area, rows, columns});
    }
    void setResizeDisplay(bool, int channel, int width, int height) override
    {
        resizes.push_back({channel, width, height});
    }
    bool checkPermission(ISite::PERMISSION permission, long long& out) override
    {
        // Any permission other than playback is answered with the live value.
        out = permission == ISite::PERMISSION_PLAYBACK ? protectedPlayback : protectedLive;
        return true;
    }
    int getStreamNum(int channel) override { return channel == secondStreamChannel ? 2 : 1; }
    bool getMustReceived(int) override { return true; }
    int getSnapshotQueueCount() override { return snapshotQueue; }
    int getRecordDateInfoQueueCount() override { return recordDateQueue; }
    void destroySnapshotSource() override { ++snapshotSourcesDestroyed; }
    void destroyRecordDateInfoSource() override { ++recordDateSourcesDestroyed; }

    struct Stream { unsigned long long mask, option; int date, time; };
    struct Area { int channel; std::string area; int rows, columns; };
    struct Resize { int channel, width, height; };

    const ISite::MODEL model;
    OPENSITEPARAM param;
    unsigned long long openMask = 0;
    // Starts as a non-null marker that this class never dereferences, so a test can tell
    // Initialize(nullptr) from no call at all.
    INetworkService* networkService = reinterpret_cast<INetworkService*>(1);
    int initializeCalls = 0;
    int openCalls = 0;
    int endReadCalls = 0;
    int destroyCalls = 0;
    bool audioEnabled = false;
    std::vector<int> audioChannels;
    std::vector<Stream> streams;
    std::vector<int> closedChannels;
    std::vector<Area> areas;
    std::vector<Resize> resizes;
    std::wstring liveStoragePath;
    bool liveStorage = false;
    bool liveStorageIFrame = false;
    int liveStorageCalls = 0;
    long long protectedLive = 0;
    long long protectedPlayback = 0;
    int secondStreamChannel = -1;
    int snapshotQueue = 0;
    int recordDateQueue = 0;
    int snapshotSourcesDestroyed = 0;
    int recordDateSourcesDestroyed = 0;

private:
    static QSet<const void*>& ledger()
    {
        // Built on first use, so it exists before the first site registers, whatever the order of
        // static initialization.
        static QSet<const void*> sites;
        return sites;
    }
    static std::mutex& ledgerMutex()
    {
        static std::mutex mutex;
        return mutex;
    }

    void startThread()
    {
        std::lock_guard<std::mutex> lock(mJobsMutex);
        if (mRunning)
            return;
        mRunning = true;
        // Created under the lock: run blocks on the mutex until this function has returned and
        // mThread is assigned.
        mThread = std::thread([this] { run(); });
    }
    void stopThread()
    {
        {
            std::lock_guard<std::mutex> lock(mJobsMutex);
            if (!mRunning)
                return;
            mRunning = false;
            mJobsChanged.notify_all();
        }
        // Joined outside the lock, because run needs the mutex to see that mRunning is false. A
        // second stopThread returns early above and so does not join twice.
        mThread.join();
    }
    void run()
    {
        std::unique_lock<std::mutex> lock(mJobsMutex);
        for (;;) {
            mJobsChanged.wait(lock, [this] { return !mJobs.empty() || !mRunning; });
            // Reached with an empty queue only when mRunning is false, so the jobs left at a stop
            // are finished first.
            if (mJobs.empty())
                return;
            Job job = std::move(mJobs.front());
            mJobs.pop_front();
            mBusy = true;
            // Released while the job runs, so the job can post more jobs and other threads are not
            // held up.
            lock.unlock();
            job(*this);
            lock.lock();
            mBusy = false;
            mJobsChanged.notify_all();
        }
    }

    std::mutex mJobsMutex;
    std::condition_variable mJobsChanged;
    std::deque<Job> mJobs;
    bool mRunning = false;
    bool mBusy = false;
    std::thread mThread;
};
