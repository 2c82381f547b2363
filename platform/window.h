// The application window as the frame loop sees it: its message pump, the
// foreground test, mode changes and the close request.
#pragma once

#include <cstdint>

class zR_Window {
public:
    virtual ~zR_Window() = default;

    // Handles every pending message without waiting. False once the quit
    // message has come: the frame loop then ends.
    virtual bool PumpMessages() = 0;
    // Whether the window is the one the user works with right now.
    virtual bool IsForeground() = 0;
    // Style, size and position for a new mode; the device is reset separately.
    virtual void ApplyMode(bool bFullscreen, int32_t nWidth, int32_t nHeight) = 0;
    // Asks the window to close; the quit message follows its destruction.
    virtual void Close() = 0;
};
