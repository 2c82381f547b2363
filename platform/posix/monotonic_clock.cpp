/*
 * Reads and sleeps on one microsecond scale, so a GetMicroseconds value plus an interval can be
 * handed to SleepUntil as a deadline.
 */
#include "platform/posix/monotonic_clock.h"

#include <cerrno>
#include <ctime>

uint64_t zR_MonotonicClock::GetMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_nsec) / 1000u;
}

void zR_MonotonicClock::SleepUntil(uint64_t nMicroseconds)
{
    timespec until{};
    until.tv_sec = static_cast<time_t>(nMicroseconds / 1000000u);
    // 1500000 gives 1 s and 500000000 ns, below one second as required.
    until.tv_nsec = static_cast<long>(nMicroseconds % 1000000u) * 1000L;
    // A signal cuts the sleep short; the same deadline finishes it.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}
