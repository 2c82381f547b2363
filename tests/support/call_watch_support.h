// Tests that need the call watch's delay set: zero makes every watched call
// late at once (its hook counts from the start), a long delay keeps every
// call in time.
#pragma once

#include <chrono>

#include "platform/call_watch.h"

class ScopedWatchDelay {
public:
    explicit ScopedWatchDelay(std::chrono::microseconds delay) : m_previous(zR_CallWatch::GetDelay())
    {
        zR_CallWatch::SetDelay(delay);
    }
    ~ScopedWatchDelay() { zR_CallWatch::SetDelay(m_previous); }
    ScopedWatchDelay(const ScopedWatchDelay&) = delete;
    ScopedWatchDelay& operator=(const ScopedWatchDelay&) = delete;

private:
    std::chrono::microseconds m_previous;
};
