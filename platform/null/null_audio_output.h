// The audio output without a device thread. Under test it has one synthetic
// device and is advanced by Pump, which hands back the mixed samples; the
// device can be disabled, removed or lost on purpose. With a wall clock it
// stands for a machine without sound: no device opens, and streams play
// silently at real time.
#pragma once

#include <vector>

#include "platform/audio/audio_mixer.h"

class zR_NullAudioOutput : public zR_AudioMixer {
public:
    explicit zR_NullAudioOutput(zR_Clock* pWallClock = nullptr);
    ~zR_NullAudioOutput() override;

    int GetOutputDeviceCount() override;

    // Mixes the next nFrames frames: interleaved stereo floats.
    std::vector<float> Pump(int nFrames);

    // The synthetic device: gone from the list, or listed but disabled.
    void SetDevicePresent(bool bPresent) { m_bPresent = bPresent; }
    void SetDeviceEnabled(bool bEnabled) { m_bEnabled = bEnabled; }
    // A second device listed after the synthetic one, as a built-in card
    // beside a headset; it takes the default flag while the first is gone.
    void SetSecondDevicePresent(bool bPresent) { m_bSecond = bPresent; }
    // The open device goes away, as when it is unplugged; opening again cures it.
    void LoseDevice() { m_bLost = true; }
    // 1 the synthetic device, 2 the second one, 0 none.
    int GetOpenDevice() const { return m_nOpen; }
    int GetOpenCount() const { return m_nOpenCount; }

protected:
    bool OpenDevice() override;
    void CloseDevice() override;
    bool IsDeviceLost() override;
    int GetOpenDeviceNumber() override;
    bool GetOutputDeviceInfo(std::uint32_t nDevice, zR_AudioDeviceInfo& info) override;

private:
    bool m_bPresent;
    bool m_bEnabled = true;
    bool m_bLost = false;
    bool m_bSecond = false;
    int m_nOpenCount = 0;
    int m_nOpen = 0;
};
