// The batch policy of Linux for bulk threads; elsewhere the threads stay as they are.
#include "CThreadPriority.h"

#ifdef __linux__
#include <sched.h>
#endif

bool CThreadPriority::setBulkWork()
{
#ifdef __linux__
    // sched_setscheduler with pid 0 acts on the calling thread only; threads made after it take
    // over its policy, as pthread_create inherits it by default.
    const sched_param param{};
    return sched_setscheduler(0, SCHED_BATCH, &param) == 0;
#else
    return false;
#endif
}

bool CThreadPriority::isBulkWork()
{
#ifdef __linux__
    return sched_getscheduler(0) == SCHED_BATCH;
#else
    return false;
#endif
}
