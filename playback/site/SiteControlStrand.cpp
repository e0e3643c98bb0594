/*
 * Work passes from post through a locked queue to run, which executes one item at a time with the
 * lock released, so new work can be posted meanwhile. The wake condition drives the thread, and
 * idle releases those waiting in drain.
 */
#include "SiteControlStrand.h"

#include "CThreadLedger.h"

SiteControlStrand::~SiteControlStrand()
{
    stop();
}

void SiteControlStrand::post(std::function<void()> work)
{
    std::lock_guard<std::mutex> guard(lock);
    if (stopping)
        return;
    queue.push_back(std::move(work));
    if (!thread.joinable()) {
        thread = CThreadLedger::spawn(CThreadLedger::SiteControl, [this] { run(); });
        // Work cannot see an unset id: run needs the lock that post still holds.
        threadId.store(thread.get_id());
    }
    wake.notify_one();
}

void SiteControlStrand::stop()
{
    std::thread ending;
    {
        std::lock_guard<std::mutex> guard(lock);
        queue.clear();
        stopping = true;
        wake.notify_one();
        ending.swap(thread);
    }
    // Joined without the lock, which run needs to finish.
    if (ending.joinable())
        ending.join();
    std::lock_guard<std::mutex> guard(lock);
    threadId.store(std::thread::id());
    stopping = false;
    idle.notify_all();
}

void SiteControlStrand::drain()
{
    std::unique_lock<std::mutex> guard(lock);
    idle.wait(guard, [this] { return (queue.empty() && !running) || !thread.joinable(); });
}

void SiteControlStrand::run()
{
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        wake.wait(guard, [this] { return stopping || !queue.empty(); });
        if (stopping)
            break;
        std::function<void()> work = std::move(queue.front());
        queue.pop_front();
        running = true;
        guard.unlock();
        work();
        // Frees the captures before drain can see the strand idle.
        work = nullptr;
        guard.lock();
        running = false;
        if (queue.empty())
            idle.notify_all();
    }
    running = false;
    idle.notify_all();
}
