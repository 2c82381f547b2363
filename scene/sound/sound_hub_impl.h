// The sound hub on the platform's audio output: plays ".ogg" files by name
// and watches the output device. The output is restarted as soon as its
// device is lost, on whatever the desktop still offers (silently on the wall
// clock when nothing), and again when a usable default device (or a new one)
// comes back.
#pragma once

#include <memory>

#include "platform/audio.h"
#include "scene/sound/sound_hub.h"

class zR_SoundHub_Impl : public zR_SoundHub {
public:
    // The device check runs once every this many updates.
    static constexpr int kDeviceCheckPeriod = 100;

    zR_SoundHub_Impl();
    ~zR_SoundHub_Impl() override;

    // Opens the output on the default device; a failure is logged and the
    // sounds play silently, or not at all when there is no output.
    void StartOutput(std::unique_ptr<zR_AudioOutput> pOutput) override;
    void Play(const std::string& sName, const std::string& sCategory, bool bLoop, bool bFlag, float fFade) override;
    // The base update, then the device watch.
    void Update(const zR_FrameTime& frameTime) override;

    // Null until StartOutput.
    zR_AudioOutput* GetOutput() const { return m_pOutput.get(); }
    bool IsDeviceHealthy() const { return m_bHealthy; }

private:
    void CheckDevices();
    void RestartOutput(int nDeviceCount, bool bDefaultUsable);
    // Opens the output; a failure is logged with the output's error code.
    bool InitOutput();

    std::unique_ptr<zR_AudioOutput> m_pOutput;
    int m_nUpdateCounter = 200;
    bool m_bDefaultUsable = true;
    bool m_bHealthy = true;
    int m_nRecordedCount = 0;
    // Updates since the last restart: a device lost again at once waits for
    // the periodic check instead of restarting the output every frame.
    int m_nSinceRestart = kDeviceCheckPeriod;
    // The clock of the last frame, handed to new sounds.
    double m_dClockMs = 0.0;
    bool m_bClockKnown = false;
};
