// The platform's clock: what the frame wait and the frame time are built on.
#pragma once

#include <cstdint>

class zR_Clock {
public:
    virtual ~zR_Clock() = default;

    // Monotonic milliseconds. 64 bits wide so that no wrap ever freezes the frame wait.
    virtual uint64_t GetMilliseconds() = 0;
    virtual void Sleep(uint32_t nMilliseconds) = 0;
};
