/*
 * Gives the default geometry of a picture and its hit tests. Both tests check the frame rectangle
 * first, then turn the local point into a pixel counted from the rectangle's corner and ask the
 * virtual IsTransparentAt about it.
 */
#include "scene/textures/texture.h"

#include <cmath>

zR_Texture::zR_Texture()
{
    m_sName = "zr_dummytex";
}

zR_Texture::~zR_Texture() = default;

float zR_Texture::GetWidth() const
{
    return m_fWidth;
}

float zR_Texture::GetHeight() const
{
    return m_fHeight;
}

float zR_Texture::GetTexWidth() const
{
    return m_fTexWidth;
}

float zR_Texture::GetTexHeight() const
{
    return m_fTexHeight;
}

zR_Rect zR_Texture::GetFrameRect(int) const
{
    return zR_Rect(-m_fWidth / 2.0f, -m_fHeight / 2.0f, m_fWidth, m_fHeight);
}

zR_Rect zR_Texture::GetUVRect(int) const
{
    // Stops at the picture's edge, leaving out the padding: 100 x 60 in a 128 x 64 texture ends at
    // 0.78125, 0.9375.
    return zR_Rect(0.0f, 0.0f, m_fWidth / m_fTexWidth, m_fHeight / m_fTexHeight);
}

bool zR_Texture::HitTest(float fX, float fY, const zR_DrawState& drawState) const
{
    const zR_Rect rect = GetFrameRect(drawState.m_nFrame);
    const zR_Matrix4 matrix = drawState.GetOffsetWorld();
    if (!rect.ContainsPoint(fX, fY, &matrix))
        return false;
    const zR_Vector3 local = matrix.Inverse().TransformPoint(zR_Vector3(fX, fY, 0.0f));
    return IsSolidInFrame(rect, local.x, local.y);
}

bool zR_Texture::HitTestLocal(float fX, float fY, int nFrame) const
{
    const zR_Rect rect = GetFrameRect(nFrame);
    return rect.ContainsPoint(fX, fY, nullptr) && IsSolidInFrame(rect, fX, fY);
}

bool zR_Texture::IsSolidInFrame(const zR_Rect& rect, float fX, float fY) const
{
    const float fPx = fX - rect.x;
    const float fPy = fY - rect.y;
    // A singular matrix inverts to zeros and can put the point anywhere; keep the cast defined.
    if (!(std::fabs(fPx) < 1e9f && std::fabs(fPy) < 1e9f))
        return false;
    // With a 100 x 60 picture, local (-49.5, 0) becomes (0.5, 30) and so pixel (0, 30).
    return !IsTransparentAt(static_cast<int>(fPx), static_cast<int>(fPy));
}

bool zR_Texture::IsTransparentAt(int, int) const
{
    return false;
}
