// Axis-aligned rectangle (left, top, width, height; y grows downwards) with
// hit tests that hold after any transform of the rectangle.
#pragma once

#include "core/maths/matrix4.h"

class zR_Rect {
public:
    float x;
    float y;
    float w;
    float h;

    zR_Rect() : x(0.0f), y(0.0f), w(0.0f), h(0.0f) {}
    zR_Rect(float fX, float fY, float fW, float fH) : x(fX), y(fY), w(fW), h(fH) {}
    zR_Rect(const zR_Rect& other) = default;
    zR_Rect& operator=(const zR_Rect& other) = default;

    bool operator==(const zR_Rect& other) const
    {
        return x == other.x && y == other.y && w == other.w && h == other.h;
    }
    bool operator!=(const zR_Rect& other) const { return !(*this == other); }

    // Even-odd test of the point against the rectangle transformed by pMatrix
    // (none: as it is). Untransformed, the left and top borders are inside and
    // the right and bottom borders outside.
    bool ContainsPoint(float fX, float fY, const zR_Matrix4* pMatrix) const;

    // True when a corner of either rectangle lies inside the other. Crossing
    // rectangles with no corner inside the other (a plus sign) do not count.
    bool Intersects(const zR_Rect& other, const zR_Matrix4* pMatrixThis, const zR_Matrix4* pMatrixOther) const;
};
