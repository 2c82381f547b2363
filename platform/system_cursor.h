// The desktop's own mouse pointer over the window: shown with a shape, or
// hidden while the game draws its own cursor.
#pragma once

// The desktop's standard pointer shapes. None hides the pointer.
enum class zR_CursorShape {
    None,
    AppStarting,
    Arrow,
    Cross,
    Hand,
    Help,
    IBeam,
    Icon,
    No,
    Size,
    SizeAll,
    SizeNesw,
    SizeNs,
    SizeWe,
    UpArrow,
    Wait,
};

class zR_SystemCursor {
public:
    virtual ~zR_SystemCursor() = default;

    virtual void SetCursor(zR_CursorShape shape) = 0;
    // The shape last set; None while hidden.
    virtual zR_CursorShape GetCursor() const = 0;
};
