// The engine cursor as the engine's input routing, window procedure and frame
// loop use it.
#pragma once

#include "core/engine/frame_time.h"

class zR_CursorSeam {
public:
    virtual ~zR_CursorSeam() = default;

    virtual void SetPosition(int nX, int nY) = 0;
    virtual int GetX() const = 0;
    virtual int GetY() const = 0;
    // Drives the selected animated cursor while the system cursor is not in use.
    virtual void Update(const zR_FrameTime& frameTime) = 0;
    // True while the desktop's pointer is shown instead of the drawn cursor.
    virtual bool GetSystem() const = 0;
    // Hides the desktop's pointer over the window.
    virtual void HideSystemCursor() = 0;
    // The pointer left the window: nothing is drawn until it moves again.
    virtual void SetOutside() = 0;
};
