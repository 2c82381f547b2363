// What the video code times its frames by: seconds on a steady clock. Tests
// give a clock of their own, so that a frame takes what they say it takes.
#pragma once

#include <functional>

using zR_VideoClock = std::function<double()>;

// The process's steady clock.
double SteadyClockSeconds();

// The longest one update's video work should hold the main loop: three of
// its frames, the most that a frame's time step counts.
constexpr double kVideoHoldSeconds = 3.0 / 60.0;
