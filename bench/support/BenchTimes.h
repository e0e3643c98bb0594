// Wall-clock and CPU time of the benchmarks: the process's own CPU (getrusage), so that a figure
// does not depend on what else the machine runs at the same time.
#pragma once

#include <chrono>

#include <sys/resource.h>

namespace BenchTimes {

inline double secondsSince(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

inline double cpuSeconds(const rusage& r)
{
    return r.ru_utime.tv_sec + r.ru_utime.tv_usec / 1e6 + r.ru_stime.tv_sec + r.ru_stime.tv_usec / 1e6;
}

inline double selfCpu()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return cpuSeconds(r);
}

} // namespace BenchTimes
