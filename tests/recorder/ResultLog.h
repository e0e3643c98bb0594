// Collects the results a socket reports, so tests can wait for them from the test thread.
#pragma once

#include "CTCPSocket.h"
#include "WaitFor.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// A copy of a _NETWORKRESULT that keeps the text in its own string, so the test thread can read it
// after the callback has returned.
struct ReportedResult
{
    int type;
    int error;
    std::string text;
    int length;
};

class ResultLog
{
public:
    NetworkResultCallback callback()
    {
        // The lambda holds a bare pointer to this log, so the log must outlive the last call of
        // the callback.
        return [this](_NETWORKRESULT* r) {
            std::function<void(const ReportedResult&)> hook;
            const ReportedResult copy{r->type, r->error, r->text, r->length};
            {
                std::lock_guard<std::mutex> lock(m_lock);
                m_results.push_back(copy);
                // The hook is copied under the lock but called after its release, so it may call
                // count() or results() on this log. The mutex is not recursive and would deadlock
                // otherwise.
                hook = m_hook;
            }
            m_changed.notify_all();
            if (hook)
                hook(copy);
        };
    }

    // Runs on the I/O thread after each result is logged.
    void setHook(std::function<void(const ReportedResult&)> hook)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_hook = std::move(hook);
    }

    // Nothing removes results, so a count once reached stays reached and a late call returns at
    // once. False means the time ran out.
    bool waitForCount(std::size_t count, int timeoutMs = kEngineWaitMs)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(waitLimit(timeoutMs)),
                                  [&] { return m_results.size() >= count; });
    }

    bool waitForFailure(int timeoutMs = kEngineWaitMs)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        // The predicate searches the whole log, so a failure logged before this call counts too.
        return m_changed.wait_for(lock, std::chrono::milliseconds(waitLimit(timeoutMs)), [&] {
            for (const auto& r : m_results)
                if (r.error != 0)
                    return true;
            return false;
        });
    }

    std::vector<ReportedResult> results() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_results;
    }

    std::vector<ReportedResult> failures() const
    {
        std::vector<ReportedResult> out;
        // results() returns a copy taken under the lock, so this loop runs without holding it.
        for (const auto& r : results())
            if (r.error != 0)
                out.push_back(r);
        return out;
    }

    std::size_t count() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_results.size();
    }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<ReportedResult> m_results;
    std::function<void(const ReportedResult&)> m_hook;
};
