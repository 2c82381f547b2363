// Runs the engine's frames with no window and no display.
#pragma once

#include "platform/posix/monotonic_clock.h"
#include "platform/recording/recording_desktop.h"
#include "platform/platform.h"

class zR_NullPlatform : public zR_Platform {
public:
    zR_Clock& GetClock() override;
    std::unique_ptr<zR_Window> CreateAppWindow(bool bFullscreen, int32_t nWidth, int32_t nHeight,
                                               const std::string& sTitle) override;
    std::unique_ptr<zR_Device> CreateDevice(zR_Window& window, bool bFullscreen, int32_t nWidth,
                                            int32_t nHeight) override;
    // Records what it is asked to run: a headless run starts no desktop programs.
    zR_Desktop& GetDesktop() override { return m_desktop; }

private:
    zR_MonotonicClock m_clock;
    zR_RecordingDesktop m_desktop;
};
