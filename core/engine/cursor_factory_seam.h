// Makes the engine cursor on the platform's desktop pointer. The engine
// creates its one cursor with it and owns it.
#pragma once

#include <memory>

#include "core/engine/cursor_seam.h"

class zR_SystemCursor;

class zR_CursorFactorySeam {
public:
    virtual ~zR_CursorFactorySeam() = default;

    virtual std::unique_ptr<zR_CursorSeam> MakeCursor(zR_SystemCursor& systemCursor) = 0;
};
