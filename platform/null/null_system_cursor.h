// A pointer that only remembers what it was asked to show, and how often.
#pragma once

#include "platform/system_cursor.h"

class zR_NullSystemCursor : public zR_SystemCursor {
public:
    void SetCursor(zR_CursorShape shape) override
    {
        m_shape = shape;
        ++m_nSetCount;
    }
    zR_CursorShape GetCursor() const override { return m_shape; }

    int GetSetCount() const { return m_nSetCount; }

private:
    zR_CursorShape m_shape = zR_CursorShape::Arrow;
    int m_nSetCount = 0;
};
