// Runs before and after the scene update of every frame.
#pragma once

#include "core/engine/frame_time.h"

class zR_ProcessListener {
public:
    virtual ~zR_ProcessListener() = default;

    // False keeps this frame's synthetic pointer move, queued script calls and
    // scene update from running, and stops the asking of the listeners behind.
    virtual bool PreProcess(const zR_FrameTime& frameTime)
    {
        (void)frameTime;
        return true;
    }
    virtual void PostProcess(const zR_FrameTime& frameTime) = 0;
    // Never called by the engine.
    virtual void ExtraHook() {}
};
