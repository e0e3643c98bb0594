// Copies bytes out of a memory-mapped file without risking the process: a page that cannot be
// read (the file was cut short after it was mapped, or its medium failed) raises SIGBUS, which
// turns into a failed copy for the thread that made it. Faults elsewhere go to the handler that
// was there before.
#pragma once

#include <cstddef>

class MappedReadGuard
{
public:
    // Runs fn(context), which reads mapped memory; false when a read failed, fn then having been
    // left at that read. fn must keep no object with a destructor alive at its reads, and must
    // let no exception out.
    static bool run(void (*fn)(void*), void* context);
};
