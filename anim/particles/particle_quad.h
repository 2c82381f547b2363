// The corners of a particle's quad, as two triangles in the order the
// renderer expects: top-left, top-right, bottom-left, then top-right,
// bottom-left, bottom-right.
#pragma once

#include "core/maths/rect.h"

// add(x, y, u, v) receives each corner of the frame rectangle with the
// matching corner of the texture rectangle.
template <class AddCorner>
void AddParticleQuad(const zR_Rect& rect, const zR_Rect& uv, AddCorner add)
{
    const float x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.w, y1 = rect.y + rect.h;
    const float u0 = uv.x, v0 = uv.y, u1 = uv.x + uv.w, v1 = uv.y + uv.h;
    add(x0, y0, u0, v0);
    add(x1, y0, u1, v0);
    add(x0, y1, u0, v1);
    add(x1, y0, u1, v0);
    add(x0, y1, u0, v1);
    add(x1, y1, u1, v1);
}
