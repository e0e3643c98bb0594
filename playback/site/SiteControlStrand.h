// Runs a site's play controls one after another on a thread of their own, in the order they were
// asked for, so that the caller (the GUI thread) never waits while the readers move.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class SiteControlStrand
{
public:
    SiteControlStrand() = default;
    ~SiteControlStrand();

    SiteControlStrand(const SiteControlStrand&) = delete;
    SiteControlStrand& operator=(const SiteControlStrand&) = delete;

    // Queues the work behind every control asked for before; the thread starts on the first.
    // Refused (dropped) while a stop is under way.
    void post(std::function<void()> work);
    // Drops what has not started, waits for what runs and ends the thread; a later post starts
    // it again. Never called from the strand's own work.
    void stop();
    // Waits until everything queued so far has run.
    void drain();
    bool onStrand() const { return std::this_thread::get_id() == threadId; }

private:
    void run();

    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::function<void()>> queue;
    bool running = false;   // a work item is running
    bool stopping = false;
    std::thread thread;
    std::atomic<std::thread::id> threadId{};
};
