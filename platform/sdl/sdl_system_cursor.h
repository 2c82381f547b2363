// The desktop pointer through SDL's system cursors. Shapes without an SDL
// twin show the nearest one: help, icon and up-arrow the arrow, the old
// four-way size shape the size-all cursor.
#pragma once

#include <array>

#include <SDL2/SDL_mouse.h>

#include "platform/system_cursor.h"

class zR_SdlSystemCursor : public zR_SystemCursor {
public:
    ~zR_SdlSystemCursor() override;

    void SetCursor(zR_CursorShape shape) override;
    zR_CursorShape GetCursor() const override { return m_shape; }

    // The SDL cursor that shows a shape; None has none and answers the arrow.
    static SDL_SystemCursor MapShape(zR_CursorShape shape);

private:
    static constexpr size_t kShapeCount = static_cast<size_t>(zR_CursorShape::Wait) + 1;

    // Made on first use: SDL's video must be running.
    std::array<SDL_Cursor*, kShapeCount> m_apCursors{};
    zR_CursorShape m_shape = zR_CursorShape::Arrow;
};
