// The audio output on SDL2: the default output device at 44100 Hz stereo,
// mixed in SDL's audio callback. Entry 0 of the device list is "no sound",
// then one entry per output device SDL reports. A device that SDL reports
// disconnected counts as lost. When no device opens, the streams play
// silently on the wall clock.
#pragma once

#include <cstdint>

#include "platform/audio/audio_mixer.h"
#include "platform/posix/monotonic_clock.h"

class zR_SdlAudioOutput : public zR_AudioMixer {
public:
    zR_SdlAudioOutput();
    ~zR_SdlAudioOutput() override;

    int GetOutputDeviceCount() override;

protected:
    bool OpenDevice() override;
    void CloseDevice() override;
    bool IsDeviceLost() override;
    int GetOpenDeviceNumber() override;
    bool GetOutputDeviceInfo(std::uint32_t nDevice, zR_AudioDeviceInfo& info) override;

private:
    static void Callback(void* pUser, std::uint8_t* pStream, int nBytes);
    // The list entry SDL names as its default output, else the first device.
    int GetDefaultDeviceNumber();

    zR_MonotonicClock m_clock;
    bool m_bAudio = false;
    std::uint32_t m_device = 0;
};
