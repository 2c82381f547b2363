// What the engine asks of the sound hub: the output started with the display,
// the frame's update and pausing on focus changes.
#pragma once

#include <memory>

#include "core/engine/frame_time.h"
#include "platform/audio.h"

class zR_SoundHubSeam {
public:
    virtual ~zR_SoundHubSeam() = default;

    // Takes the platform's audio output and opens it on the default device.
    virtual void StartOutput(std::unique_ptr<zR_AudioOutput> pOutput) = 0;
    virtual void PauseAll(bool bPause) = 0;
    virtual void Update(const zR_FrameTime& frameTime) = 0;
};
