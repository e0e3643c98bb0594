// Waiting on the test thread for an outcome: polls with a deadline, delivering queued signals
// meanwhile, so a test never sleeps for a fixed time.
// Every limit is meant for a hang only: it is far above an honest run of a plain build on a busy
// machine and is scaled by waitLimit() for the build's sanitizers (VANTOR_WAIT_SCALE, set by the
// build) and for a machine slower still (the environment's VANTOR_WAIT_SCALE, a whole number).
#pragma once

#include <QCoreApplication>

#include <chrono>
#include <cstdlib>
#include <thread>

#ifndef VANTOR_WAIT_SCALE
#define VANTOR_WAIT_SCALE 1
#endif

// The limit of a wait for the engine (threads, sockets, decoders) in a plain build.
constexpr int kEngineWaitMs = 120000;

inline int waitScale()
{
    static const int scale = [] {
        const char* given = std::getenv("VANTOR_WAIT_SCALE");
        const int extra = given ? std::atoi(given) : 1;
        return VANTOR_WAIT_SCALE * (extra > 0 ? extra : 1);
    }();
    return scale;
}

// A limit given for a plain build, scaled for this one.
inline int waitLimit(int plainMs)
{
    return plainMs * waitScale();
}

// Held: the thread's queued events wait, for a test that looks before the window has seen the
// outcome, or a wait on a thread of the engine's own.
enum class WaitEvents { Delivered, Held };

template <class Pred>
bool waitFor(Pred pred, int timeoutMs = kEngineWaitMs, WaitEvents events = WaitEvents::Delivered)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitLimit(timeoutMs));
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        if (events == WaitEvents::Delivered)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Calls look for about ms, delivering queued signals meanwhile, where a test watches what a
// span of time brings (not scaled: the span is what is looked at).
template <class Look>
void watchFor(int ms, Look look)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        look();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

inline void pumpEvents(int ms)
{
    watchFor(ms, [] {});
}
