/*
 * Reports the CPU time used by the calling thread, 0.0 on failure.
 */
#include "platform/thread_cpu_clock.h"

#include <ctime>

double GetThreadCpuSeconds()
{
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0)
        return 0.0;
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}
