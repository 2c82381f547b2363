// The clock of a POSIX system: CLOCK_MONOTONIC, which never jumps with the wall time.
#pragma once

#include "platform/clock.h"

class zR_MonotonicClock : public zR_Clock {
public:
    uint64_t GetMicroseconds() override;
    void SleepUntil(uint64_t nMicroseconds) override;
};
