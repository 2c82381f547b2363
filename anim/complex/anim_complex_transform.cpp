/*
 * Builds the matrices, crop boxes and quads that animated objects are drawn with, and a reduced
 * draw state for particles that depend on only some of an object's values. Points are row vectors:
 * the translation sits in row 3 of a matrix, and in a product the left matrix acts first. For the
 * reduced state, Add is called for every code before Build reads the collected flags.
 */
#include "anim/complex/anim_complex_transform.h"

#include <cmath>

#include "anim/complex/complex_anim_model.h"
#include "scene/render/vertex_list.h"

namespace {

// Position, scale (two each), angle and both offsets: the whole matrix.
constexpr int kFullMatrixCount = 7;

} // namespace

// Scale, then rotation, then translation, so fX and fY are not scaled or turned by the object
// itself: with scale 2, no angle and fX 10, a point at 5 lands on 20.
zR_Matrix4 ComplexLocalMatrix(float fScaleX, float fScaleY, float fAngle, float fX, float fY)
{
    zR_Matrix4 matrix;
    if (fScaleX != 1.0f || fScaleY != 1.0f)
        matrix.Scale(fScaleX, fScaleY);
    matrix.Rotate(fAngle);
    if (fX != 0.0f || fY != 0.0f)
        matrix.Translate(fX, fY);
    return matrix;
}

// Only the corner is turned by the matrix; the box itself stays upright, with its size taken from
// the axis lengths. At scale 2 without translation, a crop of (10, 5, 20, 10) becomes (20, 10, 40,
// 20).
zR_Rect ComplexCropBox(const zR_Matrix4& w, const zR_Rect& crop)
{
    const zR_Vector2 corner = TransformComplexPoint(w, crop.x, crop.y);
    const float fAxisX = zR_Vector2(w.m[0][0], w.m[0][1]).Length();
    const float fAxisY = zR_Vector2(w.m[1][0], w.m[1][1]).Length();
    return zR_Rect(corner.x, corner.y, fAxisX * crop.w, fAxisY * crop.h);
}

// 2.5 gives 3 and -2.5 gives -3, so offsets to either side round alike.
float RoundHalfAwayFromZero(float fValue)
{
    return fValue >= 0.0f ? std::floor(fValue + 0.5f) : std::ceil(fValue - 0.5f);
}

// The rounded offset acts after the object's matrix, so its scale and rotation leave the text
// offset alone. An offset such as 0.4 rounds to 0 and returns the matrix unchanged.
zR_Matrix4 ComplexTextMatrix(const zR_Matrix4& matObject, float fOffsetX, float fOffsetY)
{
    const float fX = RoundHalfAwayFromZero(fOffsetX);
    const float fY = RoundHalfAwayFromZero(fOffsetY);
    if (fX == 0.0f && fY == 0.0f)
        return matObject;
    zR_Matrix4 offset;
    offset.Translate(fX, fY);
    return matObject * offset;
}

// With a quarter turn (pi / 2), (1, 0) becomes (0, -1).
zR_Vector2 RotateByMinusAngle(const zR_Vector2& point, float fAngle)
{
    const float c = std::cos(-fAngle);
    const float s = std::sin(-fAngle);
    return zR_Vector2(c * point.x - s * point.y, s * point.x + c * point.y);
}

zR_Vector2 TransformComplexPoint(const zR_Matrix4& m, float fX, float fY)
{
    return zR_Vector2(m.m[0][0] * fX + m.m[1][0] * fY + m.m[3][0], m.m[0][1] * fX + m.m[1][1] * fY + m.m[3][1]);
}

void AppendComplexQuad(zR_VertexList& vertices, const zR_DrawState& state, const zR_Rect& frame,
                       const zR_Rect& uv, float fAlpha)
{
    const float fLeft = frame.x + state.m_fOffsetX;
    const float fTop = frame.y + state.m_fOffsetY;
    const float fRight = fLeft + frame.w;
    const float fBottom = fTop + frame.h;
    const float fU1 = uv.x + uv.w;
    const float fV1 = uv.y + uv.h;
    // Two triangles with the same winding; the shared corners are repeated because the list
    // carries no indices.
    const float afCorners[6][4] = {
        {fLeft, fTop, uv.x, uv.y},     {fRight, fTop, fU1, uv.y},   {fLeft, fBottom, uv.x, fV1},
        {fRight, fBottom, fU1, fV1},   {fLeft, fBottom, uv.x, fV1}, {fRight, fTop, fU1, uv.y},
    };
    for (const auto& corner : afCorners) {
        const zR_Vector2 p = TransformComplexPoint(state.m_matWorld, corner[0], corner[1]);
        vertices.AddVertex(p.x, p.y, corner[2], corner[3], state.m_fColorR, state.m_fColorG, state.m_fColorB,
                           fAlpha);
    }
}

// Only the seven matrix codes are counted, while colour, alpha and blend mode just set their flag.
// Build reads a count of seven as the whole matrix, so each code is to be added once. Unknown
// codes are ignored.
void zR_ComplexDependentState::Add(int nCode)
{
    switch (nCode) {
    case ZR_ANIM_POS_X:
    case ZR_ANIM_POS_Y:
        m_bPosition = true;
        ++m_nCount;
        break;
    case ZR_ANIM_SCALE_X:
    case ZR_ANIM_SCALE_Y:
        m_bScale = true;
        ++m_nCount;
        break;
    case ZR_ANIM_ANGLE:
        m_bAngle = true;
        ++m_nCount;
        break;
    case ZR_ANIM_OFFSET_X:
        m_bOffsetX = true;
        ++m_nCount;
        break;
    case ZR_ANIM_OFFSET_Y:
        m_bOffsetY = true;
        ++m_nCount;
        break;
    case ZR_ANIM_ALPHA:
        m_bAlpha = true;
        break;
    case ZR_ANIM_COLOR_R:
        m_bRed = true;
        break;
    case ZR_ANIM_COLOR_G:
        m_bGreen = true;
        break;
    case ZR_ANIM_COLOR_B:
        m_bBlue = true;
        break;
    case ZR_ANIM_BLEND_MODE:
        m_bBlendMode = true;
        break;
    default:
        break;
    }
}

// Values that were not added keep the defaults of a new zR_DrawState.
zR_DrawState zR_ComplexDependentState::Build(const zR_DrawState& s) const
{
    zR_DrawState d;
    if (m_bAlpha)
        d.m_fAlpha = s.m_fAlpha;
    if (m_bRed)
        d.m_fColorR = s.m_fColorR;
    if (m_bGreen)
        d.m_fColorG = s.m_fColorG;
    if (m_bBlue)
        d.m_fColorB = s.m_fColorB;
    if (m_bBlendMode)
        d.m_nBlendMode = s.m_nBlendMode;
    // With all seven present the matrix is copied whole, which avoids taking it apart and losing
    // what scale and angle cannot express.
    if (m_nCount == kFullMatrixCount) {
        d.m_matWorld = s.m_matWorld;
        return d;
    }

    const zR_Matrix4& m = s.m_matWorld;
    const float fOx = m_bOffsetX ? s.m_fOffsetX * 0.5f : 0.0f;
    const float fOy = m_bOffsetY ? s.m_fOffsetY * 0.5f : 0.0f;
    const float fLengthX = zR_Vector2(m.m[0][0], m.m[0][1]).Length();
    const float fLengthY = zR_Vector2(m.m[1][0], m.m[1][1]).Length();
    // A length has no sign, so mirroring is read from the diagonal: a first row of (-2, 0) gives a
    // scale of -2.
    const float fSx = m.m[0][0] < 0.0f ? -fLengthX : fLengthX;
    const float fSy = m.m[1][1] < 0.0f ? -fLengthY : fLengthY;
    // A collapsed axis has no direction; it would turn the angle into NaN.
    const float fAngle =
        (m_bAngle && fSx != 0.0f && fSy != 0.0f) ? zR_Vector2(m.m[1][0] / fSy, m.m[0][0] / fSx).Angle() : 0.0f;
    // Half of a listed offset is taken off the position: 200 with an offset of 40 gives 180, or
    // -20 when the position itself is not listed.
    const float fX = m_bPosition ? m.m[3][0] - fOx : -fOx;
    const float fY = m_bPosition ? m.m[3][1] - fOy : -fOy;
    d.m_matWorld.SetTransform(fX, fY, fAngle, m_bScale ? fSx : 1.0f, m_bScale ? fSy : 1.0f);
    return d;
}
