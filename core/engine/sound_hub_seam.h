// What the frame loop asks of the sound hub.
#pragma once

#include "core/engine/frame_time.h"

class zR_SoundHubSeam {
public:
    virtual ~zR_SoundHubSeam() = default;

    virtual void PauseAll(bool bPause) = 0;
    virtual void Update(const zR_FrameTime& frameTime) = 0;
};
