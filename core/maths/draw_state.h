// What objects hand down the scene tree while drawing. Default-constructed it
// is the identity draw state: opaque white, no offset, identity matrix.
#pragma once

#include "core/maths/batch_state.h"
#include "core/maths/matrix4.h"

class zR_DrawState : public zR_BatchState {
public:
    float m_fColorR = 1.0f;
    float m_fColorG = 1.0f;
    float m_fColorB = 1.0f;
    // Only x and y are used; z stays 0.
    float m_fOffsetX = 0.0f;
    float m_fOffsetY = 0.0f;
    float m_fOffsetZ = 0.0f;
    zR_Matrix4 m_matWorld;

    // The world matrix with the draw offset applied before it, as pictures
    // are placed; the matrix itself when there is no offset.
    zR_Matrix4 GetOffsetWorld() const
    {
        if (m_fOffsetX == 0.0f && m_fOffsetY == 0.0f)
            return m_matWorld;
        zR_Matrix4 offset;
        offset.Translate(m_fOffsetX, m_fOffsetY);
        return offset * m_matWorld;
    }
};
