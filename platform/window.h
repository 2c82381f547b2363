// The application window as the frame loop sees it: its message pump, the
// foreground test, mode changes and the close request. The pump hands every
// message to the sink, the engine's window procedure.
#pragma once

#include <cstdint>

// What the window reports, in the terms of the desktop's window messages.
enum class zR_WindowMessageType {
    KeyDown,       // nCode: virtual-key code
    KeyUp,         // nCode: virtual-key code
    Char,          // nCode: character code
    SysKeyDown,    // a key pressed with Alt held, Alt itself, or F10; nCode: virtual-key code
    SysKeyUp,      // nCode: virtual-key code
    PointerMove,   // nX, nY
    LeftButtonDown,
    LeftButtonUp,
    OtherButton,   // right or middle button, down or up
    Wheel,         // nCode: delta in multiples of 120 in the high 16 bits, button and modifier flags in the low
    PointerLeave,  // the pointer left the window
    Activate,      // nClientWidth: the back buffer's width, 0 while minimised
    Deactivate,
};

// Virtual-key codes the window and the engine both name.
constexpr int32_t ZR_VK_BACK = 8;
constexpr int32_t ZR_VK_TAB = 9;
constexpr int32_t ZR_VK_RETURN = 13;
constexpr int32_t ZR_VK_SHIFT = 16;
constexpr int32_t ZR_VK_CONTROL = 17;
constexpr int32_t ZR_VK_MENU = 18; // Alt
constexpr int32_t ZR_VK_ESCAPE = 27;
constexpr int32_t ZR_VK_F4 = 115;
constexpr int32_t ZR_VK_F10 = 121;

// Flags in the low word of a wheel message.
constexpr int32_t ZR_MK_LBUTTON = 0x1;
constexpr int32_t ZR_MK_RBUTTON = 0x2;
constexpr int32_t ZR_MK_SHIFT = 0x4;
constexpr int32_t ZR_MK_CONTROL = 0x8;
constexpr int32_t ZR_MK_MBUTTON = 0x10;
constexpr int32_t ZR_WHEEL_DELTA = 120;

struct zR_WindowMessage {
    zR_WindowMessageType type = zR_WindowMessageType::KeyDown;
    int32_t nCode = 0;
    // Pointer messages: the position in back-buffer pixels, 0..65535.
    int32_t nX = 0;
    int32_t nY = 0;
    int32_t nClientWidth = 0;
};

class zR_WindowMessageSink {
public:
    virtual ~zR_WindowMessageSink() = default;
    virtual void OnWindowMessage(const zR_WindowMessage& message) = 0;
};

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
    // Where the pump sends messages; null drops them. A window without
    // messages ignores it.
    virtual void SetMessageSink(zR_WindowMessageSink*) {}
    // Restores the window when it is minimised and raises it above the
    // others. A window that is never shown has nothing to raise.
    virtual void BringToFront() {}
};
