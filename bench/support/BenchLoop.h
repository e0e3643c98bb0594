// Waiting in the GUI thread of a benchmark and timing that thread's turns, both without keeping
// the thread busy: the event loop sleeps between events as the program's own does, so neither
// adds CPU time of its own to the process's figure.
#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace BenchLoop {

// Runs the event loop until done() or the time is up, asking every 2 ms; true when done.
inline bool waitFor(const std::function<bool()>& done, double seconds)
{
    if (done())
        return true;
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer ask;
    ask.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ask, &QTimer::timeout, &loop, [&] {
        if (done() || clock.nsecsElapsed() > static_cast<qint64>(seconds * 1e9))
            loop.quit();
    });
    ask.start(2);
    loop.exec();
    return done();
}

// The longest time the GUI thread's event loop did not come round: a timer of 1 ms fires once a
// turn at most, so the time between two firings is how long that turn took, to the millisecond.
class TurnGauge
{
public:
    TurnGauge()
    {
        mTimer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&mTimer, &QTimer::timeout, [this] {
            const qint64 now = mClock.nsecsElapsed();
            mLongest = std::max(mLongest, now - mLast);
            mLast = now;
        });
    }
    void start()
    {
        mClock.start();
        mLast = 0;
        mLongest = 0;
        mTimer.start(1);
    }
    void stop() { mTimer.stop(); }
    // The longest gap since start or the last take, in nanoseconds; the next one starts now.
    long long take()
    {
        const qint64 now = mClock.nsecsElapsed();
        const long long longest = std::max(mLongest, now - mLast);
        mLongest = 0;
        return longest;
    }

private:
    QTimer mTimer;
    QElapsedTimer mClock;
    qint64 mLast = 0;
    qint64 mLongest = 0;
};

} // namespace BenchLoop
