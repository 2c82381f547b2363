// The time record handed to every process listener and every scene update.
#pragma once

struct zR_FrameTime {
    zR_FrameTime() = default;
    zR_FrameTime(float fDt, float fRawDt, float fTime) : dt(fDt), rawDt(fRawDt), time(fTime) {}

    float dt = 0.0f;    // seconds; clamped, fixed-step and test-factor applied
    float rawDt = 0.0f; // seconds; not clamped, otherwise like dt
    float time = 0.0f;  // the platform's millisecond clock / 1000, not the time since start
};
