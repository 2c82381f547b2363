// One platform: its clock, its desktop, the desktop pointer, and the
// factories of the window, the device and the audio output that the engine
// makes when the display is created.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/device.h"
#include "platform/message_box.h"
#include "platform/system_cursor.h"
#include "platform/window.h"

class zR_Platform {
public:
    virtual ~zR_Platform() = default;

    virtual zR_Clock& GetClock() = 0;
    // Null when the window cannot be made.
    virtual std::unique_ptr<zR_Window> CreateAppWindow(bool bFullscreen, int32_t nWidth, int32_t nHeight,
                                                       const std::string& sTitle) = 0;
    // Null when no device can be made on the window.
    virtual std::unique_ptr<zR_Device> CreateDevice(zR_Window& window, bool bFullscreen, int32_t nWidth,
                                                    int32_t nHeight) = 0;
    // Makes the program's own folder the working directory, so that "assets"
    // and "save" are found wherever it was started from. A platform without
    // a program folder leaves the working directory alone.
    virtual void EnterProgramFolder() {}
    // The desktop services of this platform; it lives as long as the platform.
    // A platform without a desktop of its own records what it is asked to run.
    virtual zR_Desktop& GetDesktop();
    // Where messages to the player go before the game's window exists.
    virtual zR_MessageBox& GetMessageBox();
    // The audio output, not yet opened. Without a sound device of its own a
    // platform plays silently on its clock.
    virtual std::unique_ptr<zR_AudioOutput> CreateAudioOutput();
    // The desktop's pointer over the window. A platform without one keeps
    // only the shape it was asked for.
    virtual zR_SystemCursor& GetSystemCursor();
};
