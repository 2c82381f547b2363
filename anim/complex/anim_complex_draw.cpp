// The per-frame steps of a player's object clones after the key frames are
// evaluated: settings back into the draw state, the transform with the
// particle emitter, drawing and input.
#include <cstddef>

#include "anim/complex/anim_complex_transform.h"
#include "anim/complex/complex_anim_model.h"
#include "anim/particles/part_sys_rnd.h"
#include "scene/objects/object.h"
#include "scene/render/index_list.h"
#include "scene/render/render.h"
#include "scene/render/vertex_list.h"
#include "scene/text/text.h"

namespace {

// Grid meshes and quads are built here and handed to the renderer, which
// copies them; one list serves every object.
zR_VertexList& ScratchVertices()
{
    // Cleared on every request, so the vertices must be handed over before the next call.
    static zR_VertexList s_vertices;
    s_vertices.Clear();
    return s_vertices;
}

// The grid mesh in the picture's frame: vertex positions are relative to the
// frame's top-left corner. A triangle naming a missing vertex is left out.
void AppendGrid(zR_VertexList& list, const zR_IndexList& triangles, const SVertexList& vertices,
                const zR_DrawState& s, const zR_Rect& frame, const zR_Rect& uv, float fAlpha)
{
    const std::vector<std::uint16_t>& vIndices = triangles.GetIndices();
    // Testing t + 2 ignores one or two leftover indices and also holds for an empty list, where
    // size() - 2 would wrap round.
    for (std::size_t t = 0; t + 2 < vIndices.size(); t += 3) {
        if (vIndices[t] >= vertices.size() || vIndices[t + 1] >= vertices.size() ||
            vIndices[t + 2] >= vertices.size())
            continue;
        for (std::size_t k = 0; k < 3; ++k) {
            const SVertex& v = *vertices[vIndices[t + k]];
            // Half the frame is taken off, which puts the object's origin at the picture's centre:
            // in a frame 100 wide with no offset, x 0 becomes -50 and x 100 becomes 50.
            const float fLx = v.m_fX + s.m_fOffsetX - frame.w * 0.5f;
            const float fLy = v.m_fY + s.m_fOffsetY - frame.h * 0.5f;
            const zR_Vector2 p = TransformComplexPoint(s.m_matWorld, fLx, fLy);
            // The vertex's texture coordinates are fractions of the frame's UV rectangle: with
            // uv.x 0.5 and uv.w 0.25, a m_fTu of 1 gives 0.75.
            list.AddVertex(p.x, p.y, v.m_fTu * uv.w + uv.x, v.m_fTv * uv.h + uv.y, s.m_fColorR, s.m_fColorG,
                           s.m_fColorB, fAlpha);
        }
    }
}

} // namespace

// Puts the object and its subtree back to the state before any key is applied. The settings are
// turned into m_initialState only while m_bDirty is set, so a changed setting reaches that state
// only together with the flag.
void SAnimObject::Reset()
{
    if (m_bDirty) {
        m_initialState = zR_DrawState();
        if (m_vPosition.x != 0.0f || m_vPosition.y != 0.0f)
            m_initialState.m_matWorld.Translate(m_vPosition.x, m_vPosition.y);
        m_initialState.m_fOffsetX = m_vDrawOffset.x;
        m_initialState.m_fOffsetY = m_vDrawOffset.y;
        m_initialState.m_fOffsetZ = m_vDrawOffset.z;
        m_initialState.m_nBlendMode = m_nBlendMode;
        m_initialState.m_nFrame = m_nFrame;
        m_initialState.m_fBlurRadius = m_fBlur;
        m_initialState.m_fGrayscale = m_bGrayscale ? 1.0f : 0.0f;
        m_bDirty = false;
    }
    m_vAnimOffset = zR_Vector3(0.0f, 0.0f, 0.0f);
    m_currentState = m_initialState;
    m_vAnimScale = zR_Vector3(1.0f, 1.0f, 0.0f);
    m_fAngle = 0.0f;
    // UpdateTransform and Draw return at once until this flag is set again.
    m_bShown = false;
    m_bParticlesStarted = false;
    for (auto& pChild : m_vChildren)
        pChild->Reset();
}

// Works from the parent down: the state finished here is the parent state of the children.
// Offsets, alpha and colours are changed in place, so each call needs freshly reset or evaluated
// values.
void SAnimObject::UpdateTransform(const zR_DrawState& parent, bool bCalc, const zR_FrameTime& frameTime)
{
    // A hidden object stops its whole subtree here, and its particle system does not advance.
    if (!m_bShown)
        return;
    if (bCalc) {
        // An animated offset of 30 with a draw offset of 10 becomes 20; a second call on the same
        // value would make it 10.
        m_vAnimOffset.x -= m_vDrawOffset.x;
        m_vAnimOffset.y -= m_vDrawOffset.y;
    }
    // A child starts from its parent's draw offset: 5 there, an animated offset of 20 and a
    // position of 100 give 125. An object without m_pParent ignores the offset of the state passed
    // in.
    const bool bParentOffset = bCalc && m_pParent != nullptr;
    const float fBaseX = bParentOffset ? parent.m_fOffsetX : 0.0f;
    const float fBaseY = bParentOffset ? parent.m_fOffsetY : 0.0f;
    const float fTx = fBaseX + m_vAnimOffset.x + m_vPosition.x;
    const float fTy = fBaseY + m_vPosition.y + m_vAnimOffset.y;
    // The local matrix comes first in the product, so the parent's scale and rotation also act on
    // this object's position.
    m_currentState.m_matWorld = ComplexLocalMatrix(m_vAnimScale.x, m_vAnimScale.y, m_fAngle, fTx, fTy) *
                                parent.m_matWorld;

    // Alpha and colours multiply down the tree: 0.5 under a parent of 0.5 gives 0.25. Blur adds up
    // instead, and grayscale is on as soon as either side has it.
    m_currentState.m_fAlpha *= parent.m_fAlpha;
    m_currentState.m_fColorR *= parent.m_fColorR;
    m_currentState.m_fColorG *= parent.m_fColorG;
    m_currentState.m_fColorB *= parent.m_fColorB;
    m_currentState.m_fBlurRadius = m_fBlur + parent.m_fBlurRadius;
    m_currentState.m_fGrayscale = (m_bGrayscale || parent.m_fGrayscale != 0.0f) ? 1.0f : 0.0f;

    if (m_pParticleSystem && m_bParticlesStarted) {
        zR_PartSysImpl_Rnd& system = *m_pParticleSystem;
        // Kept so that the system gets its own scale back after Update, whatever scale that update
        // ran with.
        const float fScaleX = system.GetScaleX();
        const float fScaleY = system.GetScaleY();
        if (m_bParticleFree) {
            // The emitter sits at the object's draw offset, carried through
            // the scales and turns of the object and its ancestors.
            zR_Vector2 p(m_vAnimScale.x * m_vDrawOffset.x, m_vAnimScale.y * m_vDrawOffset.y);
            if (m_fAngle != 0.0f)
                p = RotateByMinusAngle(p, m_fAngle);
            // Goes from the nearest ancestor outwards, scaling before turning as
            // ComplexLocalMatrix does. A draw offset of (10, 0) under an own scale of 2 and a
            // parent scale of 3 ends as (60, 0). Positions are left out because m_matWorld already
            // holds them.
            for (const SAnimObject* pAncestor = m_pParent; pAncestor; pAncestor = pAncestor->m_pParent) {
                p.x *= pAncestor->m_vAnimScale.x;
                p.y *= pAncestor->m_vAnimScale.y;
                if (pAncestor->m_fAngle != 0.0f)
                    p = RotateByMinusAngle(p, pAncestor->m_fAngle);
            }
            zR_Matrix4 emitter = m_currentState.m_matWorld;
            emitter.Translate(p);
            // A running system leaves its particles where they were born.
            if (system.GetElapsed() == 0.0f)
                system.SetPosition(emitter.m[3][0], emitter.m[3][1]);
            else
                system.SetOrigin(emitter.m[3][0], emitter.m[3][1]);

            ApplyDependentScale(fScaleX, fScaleY);
        }
        system.Update(frameTime);
        system.SetScale(fScaleX, fScaleY);
    }

    for (auto& pChild : m_vChildren)
        pChild->UpdateTransform(m_currentState, bCalc, frameTime);
}

// The object's state already contains its ancestors inside the animation, so parent is the state
// outside it and is combined once per object. The order from back to front is picture or attached
// object, text, children, particles.
void SAnimObject::Draw(zR_Render* pRender, const zR_DrawState& parent)
{
    if (!m_bShown || !pRender)
        return;
    zR_DrawState s = m_currentState;

    bool bClipped = false;
    if (m_bCropRectInit) {
        const zR_Matrix4 w = m_currentState.m_matWorld * parent.m_matWorld;
        // An animated crop rectangle takes precedence over the fixed one. The clip stays in force
        // for the children and particles too, and is popped at the end only if the push reported
        // success.
        const zR_Rect& crop = m_pAnimCropRect ? *m_pAnimCropRect : m_cropRect;
        bClipped = pRender->PushClipRect(ComplexCropBox(w, crop));
    }

    const float fAlpha = m_currentState.m_fAlpha * parent.m_fAlpha;
    s.m_fAlpha = fAlpha;
    // At zero alpha only the object's own picture, attachment and text are skipped; the children
    // and particles below are still visited.
    if (fAlpha > 0.0f) {
        s.m_fColorR = m_currentState.m_fColorR * parent.m_fColorR;
        s.m_fColorG = m_currentState.m_fColorG * parent.m_fColorG;
        s.m_fColorB = m_currentState.m_fColorB * parent.m_fColorB;
        s.m_matWorld = m_currentState.m_matWorld * parent.m_matWorld;
        s.m_fBlurRadius = m_currentState.m_fBlurRadius + parent.m_fBlurRadius;
        // A non-zero blend mode from outside replaces the object's own; 0 keeps it.
        if (parent.m_nBlendMode != 0)
            s.m_nBlendMode = parent.m_nBlendMode;
        s.m_fGrayscale = (m_currentState.m_fGrayscale != 0.0f || parent.m_fGrayscale != 0.0f) ? 1.0f : 0.0f;

        // An attached object takes the place of both the picture and the text.
        if (m_pAttached) {
            m_pAttached->Draw(pRender, s);
        } else if (m_pTexture && m_pTexture->GetDeviceTexture(s.m_nFrame)) {
            const zR_Rect frame = m_pTexture->GetFrameRect(s.m_nFrame);
            const zR_Rect uv = m_pTexture->GetUVRect(s.m_nFrame);
            zR_VertexList& list = ScratchVertices();
            if (m_pGridTriangles && !m_pGridTriangles->IsEmpty() && m_pGridVertices)
                AppendGrid(list, *m_pGridTriangles, *m_pGridVertices, s, frame, uv, fAlpha);
            else
                AppendComplexQuad(list, s, frame, uv, fAlpha);
            // The list can be empty when every grid triangle named a missing vertex.
            if (!list.IsEmpty())
                pRender->AddTriangles(m_pTexture, list, s);
        }

        if (m_pText && !m_pAttached) {
            zR_DrawState text = s;
            text.m_matWorld = ComplexTextMatrix(s.m_matWorld, m_fTextOffsetX, m_fTextOffsetY);
            m_pText->Draw(pRender, text);
        }
    }

    // The children get parent and not s, since their states already include this object's; passing
    // s would apply it twice.
    DrawChildren(pRender, parent);
    if (m_bParticlesStarted && m_pParticleSystem)
        DrawParticles(pRender, s, parent);
    if (bClipped)
        pRender->PopClipRect();
}

void SAnimObject::DrawChildren(zR_Render* pRender, const zR_DrawState& parent)
{
    for (auto& pChild : m_vChildren)
        pChild->Draw(pRender, parent);
}

void SAnimObject::DrawParticles(zR_Render* pRender, const zR_DrawState& own, const zR_DrawState& parent)
{
    if (!m_pParticleSystem)
        return;
    // Bound particles follow the object completely. Free ones are drawn in the outer state,
    // because UpdateTransform has already placed their emitter, and take from the object only the
    // values listed in m_vDependParams.
    if (!m_bParticleFree) {
        m_pParticleSystem->Draw(pRender, own);
        return;
    }
    if (m_vDependParams.empty()) {
        m_pParticleSystem->Draw(pRender, parent);
        return;
    }
    zR_ComplexDependentState dependent;
    for (const auto& pParam : m_vDependParams)
        dependent.Add(pParam->m_nParam);
    m_pParticleSystem->DrawWith(pRender, parent, dependent.Build(own), true);
}

zR_Object* SAnimObject::HandleInput(const zR_InputEvent& event, zR_Object* pHit, const zR_DrawState& parent)
{
    zR_DrawState local = m_currentState;
    local.m_matWorld = m_currentState.m_matWorld * parent.m_matWorld;
    // Reverse of the drawing order, so the child drawn last is asked first, and the attached
    // object, which lies beneath the children, comes after them. pHit passes through every call
    // and carries the hit so far.
    for (auto it = m_vChildren.rbegin(); it != m_vChildren.rend(); ++it)
        pHit = (*it)->HandleInput(event, pHit, parent);
    if (m_pAttached)
        pHit = m_pAttached->HandleInput(event, pHit, local);
    return pHit;
}
