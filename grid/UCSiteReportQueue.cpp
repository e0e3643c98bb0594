#include "UCSiteReportQueue.h"

UCSiteReportQueue::Push UCSiteReportQueue::push(Report report)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (int(mReports.size()) >= mLimit)
        return ++mDropped == 1 ? Push::FirstDrop : Push::Dropped;
    mReports.push_back(std::move(report));
    if (mWakePending)
        return Push::Queued;
    mWakePending = true;
    return Push::Wake;
}

std::vector<UCSiteReportQueue::Report> UCSiteReportQueue::takeAll()
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<Report> out;
    out.reserve(mReports.size());
    for (Report& r : mReports)
        out.push_back(std::move(r));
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
