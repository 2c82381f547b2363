// The desktop platform: an SDL window with an OpenGL device on it. SDL's
// "offscreen" and "dummy" video drivers run it only when SDL_VIDEODRIVER
// names them (tests, benchmarks, unattended runs).
#pragma once

#include "platform/posix/monotonic_clock.h"
#include "platform/sdl/sdl_desktop.h"
#include "platform/sdl/sdl_message_box.h"
#include "platform/sdl/sdl_system_cursor.h"
#include "platform/platform.h"

// Whether SDL's chosen video driver shows nothing and was not asked for by
// name (szRequested is SDL's video driver hint, which $SDL_VIDEODRIVER sets,
// or null): then there is no display.
bool IsDisplaylessVideoDriver(const char* szDriver, const char* szRequested);

class zR_SdlPlatform : public zR_Platform {
public:
    // Starts SDL's video; without it, or on a driver without a display that
    // was not asked for, no window can be made (reported through the
    // diagnostics sink).
    zR_SdlPlatform();
    ~zR_SdlPlatform() override;
    zR_SdlPlatform(const zR_SdlPlatform&) = delete;
    zR_SdlPlatform& operator=(const zR_SdlPlatform&) = delete;

    zR_Clock& GetClock() override;
    std::unique_ptr<zR_Window> CreateAppWindow(bool bFullscreen, int32_t nWidth, int32_t nHeight,
                                               const std::string& sTitle) override;
    // An OpenGL device on a window this platform made.
    std::unique_ptr<zR_Device> CreateDevice(zR_Window& window, bool bFullscreen, int32_t nWidth,
                                            int32_t nHeight) override;
    // SDL's base path, which it finds from the running program's file.
    std::string GetProgramFolder() override;
    zR_Desktop& GetDesktop() override { return m_desktop; }
    zR_MessageBox& GetMessageBox() override { return m_messageBox; }
    std::unique_ptr<zR_AudioOutput> CreateAudioOutput() override;
    zR_SystemCursor& GetSystemCursor() override { return m_cursor; }

    bool IsVideoReady() const { return m_bVideo; }

private:
    zR_MonotonicClock m_clock;
    zR_SdlDesktop m_desktop;
    zR_SdlMessageBox m_messageBox;
    zR_SdlSystemCursor m_cursor;
    bool m_bVideo = false;
};
