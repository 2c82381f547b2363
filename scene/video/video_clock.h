// What the video code times its work by: seconds on a steady clock (how long
// an update holds the main loop) or on a thread's processor clock (what a
// frame costs). Tests give clocks of their own, so that a frame takes what
// they say it takes.
#pragma once

#include <functional>

#include "platform/thread_cpu_clock.h"

using zR_VideoClock = std::function<double()>;

// The process's steady clock.
double SteadyClockSeconds();

// The longest one update's video work should hold the main loop: three of
// its frames, the most that a frame's time step counts.
constexpr double kVideoHoldSeconds = 3.0 / 60.0;
