// Waiting on the test thread for an outcome: polls with a deadline, delivering queued signals
// meanwhile, so a test never sleeps for a fixed time.
#pragma once

#include <QCoreApplication>

#include <chrono>
#include <thread>

template <class Pred>
bool waitFor(Pred pred, int timeoutMs = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
