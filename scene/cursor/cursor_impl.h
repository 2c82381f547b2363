// The engine cursor on the desktop: each entry also has one of the desktop's
// pointer shapes, shown in system-cursor mode; otherwise the desktop pointer
// stays hidden over the window while the game draws its own.
#pragma once

#include <memory>
#include <vector>

#include "core/engine/cursor_factory_seam.h"
#include "platform/system_cursor.h"
#include "scene/cursor/cursor.h"

class zR_Cursor_Impl : public zR_Cursor {
public:
    class Factory : public zR_CursorFactorySeam {
    public:
        std::unique_ptr<zR_CursorSeam> MakeCursor(zR_SystemCursor& systemCursor) override;
    };

    // The shape of a system kind 1..15; None for any other kind.
    static zR_CursorShape ShapeOfKind(int nKind);

    // The desktop pointer is not owned and must outlive the cursor.
    explicit zR_Cursor_Impl(zR_SystemCursor& systemCursor);

    void Load(const std::string& sName, int nSystemKind) override;
    void Select(int nIndex) override;
    using zR_Cursor::SetPosition;
    void SetPosition(float fX, float fY) override;
    void HideSystemCursor() override;

    zR_CursorShape GetShape(int nIndex) const;

private:
    zR_SystemCursor& m_systemCursor;
    std::vector<zR_CursorShape> m_vShapes;
};
