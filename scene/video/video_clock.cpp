/*
 * Reads the steady clock in seconds; only the difference between two readings means anything.
 */
#include "scene/video/video_clock.h"

#include <chrono>

double SteadyClockSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
