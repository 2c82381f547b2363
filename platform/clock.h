// The platform's clock: what the frame wait and the frame time are built on.
#pragma once

#include <cstdint>

class zR_Clock {
public:
    virtual ~zR_Clock() = default;

    // Monotonic microseconds. 64 bits wide so that no wrap ever freezes the frame wait.
    virtual uint64_t GetMicroseconds() = 0;
    // Sleeps until the clock reads at least the given time; an absolute time,
    // so a late wake-up does not push every later frame back.
    virtual void SleepUntil(uint64_t nMicroseconds) = 0;

    uint64_t GetMilliseconds() { return GetMicroseconds() / 1000u; }
};
