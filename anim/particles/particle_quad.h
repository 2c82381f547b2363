// The corners of a particle's quad, as two triangles in the order the
// renderer expects: top-left, top-right, bottom-left, then top-right,
// bottom-left, bottom-right.
#pragma once

#include <cmath>

#include "core/maths/matrix4.h"
#include "core/maths/rect.h"

// Where a particle's corners land: x' = a x + c y + tx, y' = b x + d y + ty.
// It is zR_Matrix4::SetTransform (scale, rotation, position) followed by a
// world matrix, reduced to the entries a corner in the plane needs, with the
// same products summed in the same order: the scene's matrices have no z
// terms, so the terms left out are zeros.
struct zR_ParticlePlace {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

    // The particle's own transform alone.
    static zR_ParticlePlace Of(float fX, float fY, float fAngle, float fScaleX, float fScaleY)
    {
        zR_ParticlePlace place;
        place.a = fScaleX;
        place.d = fScaleY;
        if (fAngle != 0.0f) {
            const float fCos = std::cos(fAngle);
            const float fSin = std::sin(fAngle);
            place.a = fScaleX * fCos;
            place.b = fScaleX * -fSin;
            place.c = fScaleY * fSin;
            place.d = fScaleY * fCos;
        }
        place.tx = fX;
        place.ty = fY;
        return place;
    }

    // This placement followed by the matrix.
    zR_ParticlePlace Then(const zR_Matrix4& matrix) const
    {
        const float(&w)[4][4] = matrix.m;
        zR_ParticlePlace place;
        place.a = a * w[0][0] + b * w[1][0];
        place.b = a * w[0][1] + b * w[1][1];
        place.c = c * w[0][0] + d * w[1][0];
        place.d = c * w[0][1] + d * w[1][1];
        place.tx = tx * w[0][0] + ty * w[1][0] + w[3][0];
        place.ty = tx * w[0][1] + ty * w[1][1] + w[3][1];
        return place;
    }

    void Corner(float fX, float fY, float* pOut) const
    {
        pOut[0] = a * fX + c * fY + tx;
        pOut[1] = b * fX + d * fY + ty;
    }
};

// The six rows (x, y, u, v) of the quad's vertices, for
// zR_VertexList::AddVertices: place(x, y, out) puts a corner of the frame
// rectangle on the screen (out[0], out[1]), once for each of the four corners;
// each gets the matching corner of the texture rectangle.
template <class PlaceCorner>
void MakeParticleQuad(const zR_Rect& rect, const zR_Rect& uv, PlaceCorner place, float (&aRows)[6][4])
{
    const float x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.w, y1 = rect.y + rect.h;
    const float u0 = uv.x, v0 = uv.y, u1 = uv.x + uv.w, v1 = uv.y + uv.h;
    place(x0, y0, aRows[0]);
    place(x1, y0, aRows[1]);
    place(x0, y1, aRows[2]);
    place(x1, y1, aRows[5]);
    aRows[0][2] = u0;
    aRows[0][3] = v0;
    aRows[1][2] = u1;
    aRows[1][3] = v0;
    aRows[2][2] = u0;
    aRows[2][3] = v1;
    aRows[5][2] = u1;
    aRows[5][3] = v1;
    for (int i = 0; i < 4; ++i) {
        aRows[3][i] = aRows[1][i];
        aRows[4][i] = aRows[2][i];
    }
}
