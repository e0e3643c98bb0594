// Counters behind CThreadLedger.
#include "CThreadLedger.h"

namespace {
std::atomic<int> counts[CThreadLedger::KindCount];
}

void CThreadLedger::started(Kind kind)
{
    counts[kind].fetch_add(1);
}

void CThreadLedger::ended(Kind kind)
{
    counts[kind].fetch_sub(1);
}

int CThreadLedger::running(Kind kind)
{
    return kind >= 0 && kind < KindCount ? counts[kind].load() : 0;
}

int CThreadLedger::running()
{
    int sum = 0;
    // Each counter is read by itself, so threads starting or ending meanwhile can make the sum
    // differ from the count at one moment.
    for (const auto& count : counts)
        sum += count.load();
    return sum;
}
