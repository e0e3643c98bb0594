#pragma once
// Scheduling of the engine's bulk threads (decoding and scaling pictures): when the processors
// are all busy, the GUI thread must still get its turn at once when it wakes, or the window
// stalls while the pictures keep coming.

class CThreadPriority
{
public:
    // Marks the calling thread as bulk work, and with it every thread it starts from now on (the
    // codec's own threads): on Linux the batch policy, under which a waking bulk thread does not
    // push a running thread off its processor and the scheduler favours the others on waking.
    // Its share of the processors stays as it was. False where that cannot be set.
    static bool setBulkWork();

    // The calling thread runs under the bulk policy.
    static bool isBulkWork();
};
