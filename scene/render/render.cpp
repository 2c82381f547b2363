/*
 * Collects textured triangles into one open batch and hands it to DrawBatch when something forces
 * it out. AddTriangles and DrawSprite go through SetBatch, which either lets them join the open
 * batch or flushes it and starts another. The clip rectangle and the drawing flags matter at the
 * moment a batch is drawn, so the methods that change them flush at a fixed point around the
 * change. m_clip is derived from the pushed rectangles and the screen or target size.
 */
#include "scene/render/render.h"

#include <algorithm>
#include <cstdint>

int zR_Render::s_nDrawCalls = 0;

zR_Render::zR_Render() = default;

zR_Render::~zR_Render() = default;

void zR_Render::Init(float fWidth, float fHeight)
{
    m_bStarted = true;
    m_fScreenWidth = fWidth;
    m_fScreenHeight = fHeight;
    m_bDrawing = false;
    m_bRenderTarget = false;
    RecomputeClip();
}

void zR_Render::Shutdown()
{
    m_bStarted = false;
}

void zR_Render::BeginFrame()
{
    s_nDrawCalls = 0;
}

void zR_Render::EndFrame()
{
    m_vClipStack.clear();
}

void zR_Render::BeginDraw()
{
    m_bDrawing = true;
}

void zR_Render::EndDraw()
{
    // Flushed while m_bDrawing is still set: zR_Render_Impl::DrawBatch drops a batch that arrives
    // outside a draw or a target pass.
    FlushBatch();
    m_bDrawing = false;
}

void zR_Render::BeginRenderTarget(int /*nWidth*/, int /*nHeight*/)
{
    m_bRenderTarget = true;
    // The derived class switches the device's target after this call, so geometry still open lands
    // in the target it was collected for.
    FlushBatch();
}

zR_TexturePtr zR_Render::EndRenderTarget()
{
    // Has to come before the flag is cleared, for the same reason as in EndDraw.
    FlushBatch();
    m_bRenderTarget = false;
    m_batchVertices.Clear();
    m_batchIndices.Clear();
    m_batchState = zR_BatchState();
    return m_pTargetTexture;
}

void zR_Render::AddTriangles(const zR_TexturePtr& pTexture, const zR_VertexList& vertices,
                             const zR_BatchState& state)
{
    SetBatch(pTexture, state);
    m_batchVertices.Append(vertices);
}

void zR_Render::AddIndexedTriangles(const zR_TexturePtr& pTexture, const zR_VertexList& vertices,
                                    const zR_IndexList& indices, const zR_BatchState& state)
{
    FlushBatch();
    SetBatch(pTexture, state);
    // Indices count from the start of the batch, so the offset is taken before the vertices are
    // appended. The flush above emptied the list, which makes it 0.
    m_batchIndices.AppendWithOffset(indices, static_cast<std::uint16_t>(m_batchVertices.GetVertexCount()));
    m_batchVertices.Append(vertices);
}

void zR_Render::DrawSprite(const zR_TexturePtr& pTexture, const zR_DrawState& state)
{
    // An invisible sprite returns before SetBatch, so it does not break up the open batch.
    if (state.m_fAlpha <= 0.0f || !pTexture)
        return;
    SetBatch(pTexture, state);
    if (!m_bStarted)
        return;

    const zR_Rect rect = pTexture->GetFrameRect(state.m_nFrame);
    const zR_Rect uv = pTexture->GetUVRect(state.m_nFrame);
    // With a frame rectangle from -2 to 2 and an offset of 10, the quad runs from 8 to 12 before
    // the world matrix is applied.
    const float fLeft = state.m_fOffsetX + rect.x;
    const float fRight = fLeft + rect.w;
    const float fTop = state.m_fOffsetY + rect.y;
    const float fBottom = fTop + rect.h;
    const float fUL = uv.x;
    const float fUR = uv.x + uv.w;
    const float fVT = uv.y;
    const float fVB = uv.y + uv.h;

    const float(&m)[4][4] = state.m_matWorld.m;
    auto corner = [&](float(&out)[4], float fX, float fY, float fU, float fV) {
        out[0] = fX * m[0][0] + fY * m[1][0] + m[3][0];
        out[1] = fX * m[0][1] + fY * m[1][1] + m[3][1];
        out[2] = fU;
        out[3] = fV;
    };
    float aCorners[6][4];
    corner(aCorners[0], fLeft, fTop, fUL, fVT);
    corner(aCorners[1], fRight, fTop, fUR, fVT);
    corner(aCorners[2], fLeft, fBottom, fUL, fVB);
    corner(aCorners[3], fRight, fBottom, fUR, fVB);
    // The second triangle is bottom right, bottom left, top right. Two corners are repeated
    // because sprites carry no indices, which lets later sprites join the batch.
    std::copy(aCorners[2], aCorners[2] + 4, aCorners[4]);
    std::copy(aCorners[1], aCorners[1] + 4, aCorners[5]);
    m_batchVertices.AddVertices(aCorners, 6, state.m_fColorR, state.m_fColorG, state.m_fColorB, state.m_fAlpha);
}

zR_Rect zR_Render::IntersectClip(const zR_Rect& rect, const zR_Rect& clip)
{
    zR_Rect result;
    result.x = std::max(rect.x, clip.x);
    // A rect from 10 to 60 in a clip from 0 to 40 gives x 10 and w 40 - 10 = 30. One starting at
    // 50 gives -10, which is raised to 0 below.
    result.w = (rect.x + rect.w > clip.x + clip.w) ? clip.x + clip.w - result.x : rect.x + rect.w - result.x;
    result.y = std::max(rect.y, clip.y);
    result.h = (rect.y + rect.h > clip.y + clip.h) ? clip.y + clip.h - result.y : rect.y + rect.h - result.y;
    if (result.w < 0.0f)
        result.w = 0.0f;
    if (result.h < 0.0f)
        result.h = 0.0f;
    return result;
}

bool zR_Render::PushClipRect(const zR_Rect& rect)
{
    if (rect.w == 0.0f || rect.h == 0.0f)
        return false;
    const zR_Rect clip = IntersectClip(rect, m_clip);
    if (clip != m_clip) {
        // What was collected so far is drawn under the clip it was collected under.
        FlushBatch();
        m_clip = clip;
    }
    // The rectangle is stored uncut, because RecomputeClip intersects the whole stack anew after a
    // pop.
    m_vClipStack.push_back(rect);
    return true;
}

void zR_Render::PopClipRect()
{
    if (m_vClipStack.empty())
        return;
    m_vClipStack.pop_back();
    const zR_Rect old = m_clip;
    RecomputeClip();
    if (m_clip != old) {
        const zR_Rect fresh = m_clip;
        // RecomputeClip has already replaced m_clip, so the old one is put back for the flush:
        // DrawBatch reads it through GetClipRect.
        m_clip = old;
        FlushBatch();
        m_clip = fresh;
    }
}

zR_Rect zR_Render::GetClipRect() const
{
    return m_clip;
}

zR_TexturePtr zR_Render::RenderBlurred(const zR_TexturePtr& /*pTexture*/, int /*nWidth*/,
                                             int /*nHeight*/, float /*fRadius*/)
{
    return nullptr;
}

void zR_Render::Screenshot(const std::string& /*sName*/) {}

bool zR_Render::ReadTargetPixels(const zR_TexturePtr& /*pTarget*/, std::vector<std::uint8_t>& /*vPixels*/,
                                 int& /*nWidth*/, int& /*nHeight*/)
{
    return false;
}

void zR_Render::SetEffectMode(int /*nMode*/) {}

void zR_Render::SetBatch(const zR_TexturePtr& pTexture, const zR_BatchState& state)
{
    // Device textures are compared, not texture objects, so frames that share one can join. After
    // an indexed batch, or with an empty texture, a new batch is started.
    if (m_pBatchTexture && m_batchIndices.IsEmpty() && state.m_fBlurRadius == m_batchState.m_fBlurRadius &&
        state.m_nBlendMode == m_batchState.m_nBlendMode && state.m_fGrayscale == m_batchState.m_fGrayscale &&
        state.m_bFlatColour == m_batchState.m_bFlatColour &&
        pTexture && m_pBatchDevTexture == pTexture->GetDeviceTexture(state.m_nFrame))
        return;
    FlushBatch();
    m_pBatchTexture = pTexture;
    m_pBatchDevTexture = pTexture ? pTexture->GetDeviceTexture(state.m_nFrame) : nullptr;
    // Alpha travels in the vertices: the batch's own alpha stays as it is.
    m_batchState.m_nFrame = state.m_nFrame;
    m_batchState.m_nBlendMode = state.m_nBlendMode;
    m_batchState.m_fGrayscale = state.m_fGrayscale;
    m_batchState.m_fBlurRadius = state.m_fBlurRadius;
    m_batchState.m_bFlatColour = state.m_bFlatColour;
}

void zR_Render::FlushBatch()
{
    int nMode = ZR_EFFECT_NORMAL;
    if (m_batchState.m_fBlurRadius > 0.0f)
        nMode = ZR_EFFECT_BLUR;
    else if (m_batchState.m_fGrayscale != 0.0f)
        nMode = ZR_EFFECT_GRAYSCALE;
    SetEffectMode(nMode);
    if (m_pBatchTexture && !m_batchVertices.IsEmpty()) {
        DrawBatch(m_pBatchTexture, m_batchVertices, m_batchIndices, m_batchState);
        ++s_nDrawCalls;
    }
    // With no batch texture the next SetBatch cannot join and starts afresh; m_batchState keeps
    // its old values until then.
    m_pBatchTexture.reset();
    m_pBatchDevTexture.reset();
    m_batchVertices.Clear();
    m_batchIndices.Clear();
}

void zR_Render::RecomputeClip()
{
    zR_Rect clip(0.0f, 0.0f, m_fScreenWidth, m_fScreenHeight);
    if (m_bRenderTarget && m_pTargetTexture)
        clip = zR_Rect(0.0f, 0.0f, m_pTargetTexture->GetWidth(), m_pTargetTexture->GetHeight());
    for (const zR_Rect& rect : m_vClipStack)
        clip = IntersectClip(rect, clip);
    m_clip = clip;
}
