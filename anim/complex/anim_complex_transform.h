// The matrix arithmetic behind complex-animation objects: local transforms,
// crop boxes, text placement, free particle emitters and the draw state that
// dependent parameters hand a free particle system. Row-vector convention:
// A * B applies A first.
#pragma once

#include "core/maths/draw_state.h"
#include "core/maths/rect.h"
#include "core/maths/vector2.h"

class zR_VertexList;

// scale(sx, sy) x rotation(angle) x translation(x, y); neutral parts are left
// out, so an unanimated object keeps an exact identity.
zR_Matrix4 ComplexLocalMatrix(float fScaleX, float fScaleY, float fAngle, float fX, float fY);

// The clip box of a crop rectangle under W: the transformed top-left corner
// with the sides scaled by the lengths of W's axes. Rotation does not turn
// the box.
zR_Rect ComplexCropBox(const zR_Matrix4& matWorld, const zR_Rect& crop);

// Half away from zero: 2.5 gives 3 and -2.5 gives -3.
float RoundHalfAwayFromZero(float fValue);

// S's matrix followed by the text offset rounded to whole pixels: the offset
// moves the text in the space S maps to, unturned and unscaled.
zR_Matrix4 ComplexTextMatrix(const zR_Matrix4& matObject, float fOffsetX, float fOffsetY);

// p turned by -angle: (c px - s py, s px + c py) with c, s of -angle.
zR_Vector2 RotateByMinusAngle(const zR_Vector2& point, float fAngle);

// The point (x, y) placed by a matrix: x m00 + y m10 + m30, x m01 + y m11 + m31.
zR_Vector2 TransformComplexPoint(const zR_Matrix4& matrix, float fX, float fY);

// The six vertices of a picture quad (top-left, top-right, bottom-left,
// bottom-right, bottom-left, top-right) placed by state's matrix and draw
// offset, in state's colour with fAlpha.
void AppendComplexQuad(zR_VertexList& vertices, const zR_DrawState& state, const zR_Rect& frame,
                       const zR_Rect& uv, float fAlpha);

// What the dependent parameters of a free particle system take over from
// their object's draw state S. Feed the codes with Add, then Build.
class zR_ComplexDependentState {
public:
    void Add(int nCode);
    zR_DrawState Build(const zR_DrawState& objectState) const;

private:
    int m_nCount = 0;
    bool m_bPosition = false;
    bool m_bScale = false;
    bool m_bAngle = false;
    bool m_bOffsetX = false;
    bool m_bOffsetY = false;
    bool m_bAlpha = false;
    bool m_bRed = false;
    bool m_bGreen = false;
    bool m_bBlue = false;
    bool m_bBlendMode = false;
};
