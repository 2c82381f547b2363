// Processor time in milliseconds on one of the system's CPU clocks: the
// calling thread's (CLOCK_THREAD_CPUTIME_ID) or the whole process's, every
// thread counted (CLOCK_PROCESS_CPUTIME_ID).
#pragma once

#include <time.h>

inline double CpuMs(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}
