/*
 * Hands records over in batches: push stores them under the lock and wakes the receiver for the
 * first one, and takeAll empties the queue and clears mWakePending, so the next push wakes again.
 * Drops are counted apart and reset by takeDropped.
 */
#include "UCSiteReportQueue.h"

#include <QtDebug>

void UCSiteReportQueue::push(Report report)
{
    // Decided under the lock, done outside it: the wake posts to the GUI thread.
    enum class Then { Nothing, Wake, SayDropping } then = Then::Nothing;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (int(mReports.size()) < mLimit) {
            mReports.push_back(std::move(report));
            if (!mWakePending) {
                mWakePending = true;
                then = Then::Wake;
            }
        } else if (++mDropped == 1) {
            // The count is 1 just for the first drop since takeDropped, so a flood logs one
            // warning.
            then = Then::SayDropping;
        }
    }
    if (then == Then::Wake)
        mWake();
    else if (then == Then::SayDropping)
        qWarning().noquote() << QStringLiteral("Display tab: sites report faster than the tab takes the reports "
                                               "over; %1 are waiting, later ones are dropped")
                                    .arg(mLimit);
}

std::vector<UCSiteReportQueue::Report> UCSiteReportQueue::takeAll()
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<Report> out;
    out.reserve(mReports.size());
    for (Report& r : mReports)
        out.push_back(std::move(r));
    // The moved-out records are empty shells by now; clearing them frees their places for new
    // pushes.
    mReports.clear();
    mWakePending = false;
    return out;
}

long long UCSiteReportQueue::takeDropped()
{
    std::lock_guard<std::mutex> lock(mMutex);
    const long long n = mDropped;
    mDropped = 0;
    return n;
}

int UCSiteReportQueue::size() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return int(mReports.size());
}
