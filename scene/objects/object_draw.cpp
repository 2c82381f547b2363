// zR_Object: the world draw state, the attach types, drawing and cropping.
#include <cmath>
#include <cstring>

#include "scene/objects/object.h"
#include "scene/objects/object_hub.h"
#include "scene/render/render.h"

zR_Matrix4 zR_Object::BuildLocalMatrix(int nMode)
{
    const float fScaleX = m_fScaleX * m_animatorEffects.fScaleX;
    const float fScaleY = m_fScaleY * m_animatorEffects.fScaleY;
    const float fAngle = m_fAngle + m_animatorEffects.fOffsetAngle;
    const float fX = m_fPosX + m_animatorEffects.fOffsetX;
    const float fY = m_fPosY + m_animatorEffects.fOffsetY;
    const bool bScale = fScaleX != 1.0f || fScaleY != 1.0f;
    const bool bTranslate = fX != 0.0f || fY != 0.0f;

    zR_Matrix4 local;
    switch (nMode) {
    case 0:
        if (!m_bDirty)
            return m_matLocalCache;
        if (bScale)
            local.Scale(fScaleX, fScaleY);
        if (fAngle != 0.0f)
            local.Rotate(fAngle);
        if (bTranslate)
            local.Translate(fX, fY);
        m_matLocalCache = local;
        m_bDirty = false;
        break;
    case 1:
        if (bScale)
            local.Scale(fScaleX, fScaleY);
        if (bTranslate)
            local.Translate(fX, fY);
        break;
    case 2:
        if (bTranslate)
            local.Translate(fX, fY);
        break;
    default:
        break;
    }
    return local;
}

zR_Matrix4 zR_Object::GetPartialWorldMatrix(int nMode)
{
    zR_Matrix4 matrix = BuildLocalMatrix(nMode) * m_matParentPart;
    if (nMode != 3 && IsDragged()) {
        matrix.m[3][0] = m_fDragX;
        matrix.m[3][1] = m_fDragY;
    }
    return matrix;
}

void zR_Object::ComputeDrawState(zR_DrawState& out, const zR_DrawState& parentState, int nMode)
{
    // The object's own matrix is never read: the world matrix is built below.
    static_cast<zR_BatchState&>(out) = m_drawState;
    out.m_fOffsetX = m_drawState.m_fOffsetX;
    out.m_fOffsetY = m_drawState.m_fOffsetY;
    out.m_fOffsetZ = m_drawState.m_fOffsetZ;

    const zR_DrawState& animated = m_animatorEffects.drawState;
    out.m_fAlpha = animated.m_fAlpha * m_drawState.m_fAlpha * parentState.m_fAlpha;
    out.m_fColorR = animated.m_fColorR * m_drawState.m_fColorR * parentState.m_fColorR;
    out.m_fColorG = animated.m_fColorG * m_drawState.m_fColorG * parentState.m_fColorG;
    out.m_fColorB = animated.m_fColorB * m_drawState.m_fColorB * parentState.m_fColorB;

    // The parent's partial matrix is its world matrix with its own local
    // matrix cut down, not a matrix stacked on the grandparent's cache: that
    // cache may itself hold a partial matrix, and the chain above it would be
    // applied twice or lost.
    zR_Matrix4 parentPart;
    if (m_nAttachType == zR_Attach_Full)
        parentPart = parentState.m_matWorld;
    else if (m_nAttachType >= zR_Attach_NoRotation && m_nAttachType <= zR_Attach_Grandparent && m_pParent)
        parentPart = m_pParent->GetPartialWorldMatrix(m_nAttachType);

    // The pointer test and the draw of one frame compute the same world
    // matrix: when neither factor changed since, the product is the cached
    // one bit for bit.
    const bool bDragged = nMode != 3 && IsDragged();
    if (nMode == 0 && !m_bDirty && m_bWorldCacheKept && !bDragged &&
        std::memcmp(&parentPart, &m_matParentPart, sizeof(parentPart)) == 0) {
        out.m_matWorld = m_matWorldCache;
    } else {
        out.m_matWorld = BuildLocalMatrix(nMode) * parentPart;
        if (bDragged) {
            out.m_matWorld.m[3][0] = m_fDragX;
            out.m_matWorld.m[3][1] = m_fDragY;
        }
        if (nMode == 0) {
            m_matParentPart = parentPart;
            m_matWorldCache = out.m_matWorld;
            m_bWorldCacheKept = !bDragged;
        }
    }

    out.m_fBlurRadius = m_fBlurRadius + parentState.m_fBlurRadius;
    out.m_fGrayscale = (parentState.m_fGrayscale != 0.0f || m_bGrayscale) ? 1.0f : 0.0f;
}

zR_Matrix4 zR_Object::GetWorldMatrix()
{
    zR_DrawState parentState;
    if (m_pParent)
        parentState.m_matWorld = m_pParent->GetWorldMatrix();
    zR_DrawState state;
    ComputeDrawState(state, parentState, 0);
    return state.m_matWorld;
}

bool zR_Object::Intersects(zR_Object* pOther)
{
    if (!pOther)
        return false;
    const zR_Matrix4 matThis = GetWorldMatrix();
    const zR_Matrix4 matOther = pOther->GetWorldMatrix();
    return m_inputRect.Intersects(pOther->m_inputRect, &matThis, &matOther);
}

void zR_Object::SetDragPos(float fX, float fY, float fZ)
{
    if (!IsDragged())
        return;
    m_fDragX = fX;
    m_fDragY = fY;
    m_fDragZ = fZ;
}

void zR_Object::SetDragged(bool bDragged)
{
    if (bDragged)
        zR_ObjectHub::SetDraggedObject(this);
    else if (IsDragged())
        zR_ObjectHub::SetDraggedObject(nullptr);
}

bool zR_Object::IsDragged() const
{
    return zR_ObjectHub::GetDraggedObject() == this;
}

void zR_Object::Draw(zR_Render* pRender, const zR_DrawState& parentState)
{
    if (!m_bVisible)
        return;
    zR_DrawState state;
    ComputeDrawState(state, parentState, 0);

    bool bClipped = false;
    if (m_bCropRectInit && pRender) {
        // Axis-aligned on screen: a rotation moves the corner but does not
        // turn the rectangle.
        const float(&m)[4][4] = state.m_matWorld.m;
        const zR_Rect screen(m_cropRect.x * m[0][0] + m_cropRect.y * m[1][0] + m[3][0],
                             m_cropRect.x * m[0][1] + m_cropRect.y * m[1][1] + m[3][1],
                             m_cropRect.w * std::sqrt(m[0][0] * m[0][0] + m[0][1] * m[0][1]),
                             m_cropRect.h * std::sqrt(m[1][0] * m[1][0] + m[1][1] * m[1][1]));
        bClipped = pRender->PushClipRect(screen);
    }

    DrawSelf(pRender, state);
    if (m_bDrawChildren)
        DrawChildren(pRender, state);

    if (bClipped)
        pRender->PopClipRect();
}

void zR_Object::DrawSelf(zR_Render* /*pRender*/, const zR_DrawState& /*state*/)
{
}

void zR_Object::DrawChildren(zR_Render* pRender, const zR_DrawState& state)
{
    for (size_t i = 0; i < m_vChildren.size(); ++i) {
        if (i + kPrefetchAhead < m_vChildren.size())
            PrefetchHotFields(m_vChildren[i + kPrefetchAhead]);
        m_vChildren[i]->Draw(pRender, state);
    }
}
