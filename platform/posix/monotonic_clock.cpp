#include "platform/posix/monotonic_clock.h"

#include <cerrno>
#include <ctime>

uint64_t zR_MonotonicClock::GetMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

void zR_MonotonicClock::Sleep(uint32_t nMilliseconds)
{
    timespec wait{};
    wait.tv_sec = static_cast<time_t>(nMilliseconds / 1000u);
    wait.tv_nsec = static_cast<long>(nMilliseconds % 1000u) * 1000000L;
    // A signal cuts the sleep short; finish the rest of it.
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}
