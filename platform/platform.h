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
#include "platform/instance_channel.h"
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
    // The folder the program file lies in, without a trailing '/'; empty for
    // a platform without a program folder of its own.
    virtual std::string GetProgramFolder() { return {}; }
    // Makes the folder the working directory: 0, or the system's error code.
    virtual int EnterFolder(const std::string& sFolder);
    // Whether a folder is at the path (a link to one counts).
    virtual bool HasFolder(const std::string& sPath);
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
    // The way a second start of the game reaches this one: a local socket,
    // whatever draws the window.
    virtual std::unique_ptr<zR_InstanceChannel> CreateInstanceChannel();
};
