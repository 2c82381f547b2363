/*
 * Turns batches into device calls: DrawBatch copies the vertices into one reused buffer, sets
 * viewport, projection, texture and blend state, and issues one draw. A frame runs from BeginFrame
 * through pairs of BeginDraw and EndDraw to EndFrame, which adds the brightness overlay and the
 * cursor before it ends the scene. Blur and screenshots use the render-target pass:
 * BeginRenderTarget redirects the device, and EndRenderTarget flushes and restores the back buffer
 * kept since Init. Shutdown lets go of the device objects before a device reset, and Init makes
 * them again.
 */
#include "scene/render/render_impl.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "core/files/file_manager.h"
#include "core/log.h"
#include "core/engine/zerova.h"
#include "scene/cursor/cursor.h"
#include "scene/render/blend_mode.h"
#include "scene/textures/generated_texture.h"
#include "scene/textures/image_decode.h"
#include "scene/textures/render_target_texture.h"

namespace {

// Brightness above 1 adds white at this alpha per unit of gamma.
constexpr float kGammaBrightenFactor = 0.15f * 2.0f;

// Alpha is the top byte. The screen starts opaque; a target starts at alpha 0, so pixels nothing
// was drawn on stay see-through in its texture.
constexpr std::uint32_t kClearOpaqueBlack = 0xFF000000u;
constexpr std::uint32_t kClearTransparent = 0x00000000u;

// Viewport values are device integers: NaN and negatives become 0.
std::uint32_t ViewportValue(float fValue)
{
    // The negated test is also true for NaN, which a plain fValue <= 0 would let through to the
    // cast.
    if (!(fValue > 0.0f))
        return 0;
    // 4294967040 is the largest float below 2^32, equal to 0xFFFFFF00; casting anything larger to
    // 32 bits is undefined.
    if (fValue >= 4294967040.0f)
        return 0xFFFFFF00u;
    return static_cast<std::uint32_t>(fValue);
}

float Gamma()
{
    Zerova* pEngine = Zerova::GetInstance();
    return pEngine ? pEngine->GetGamma() : 1.0f;
}

} // namespace

std::unique_ptr<zR_RenderSeam> zR_Render_Impl::Factory::MakeRender(zR_Device& device)
{
    zR_RenderDevice* pDevice = device.GetRenderDevice();
    if (!pDevice)
        return nullptr;
    return std::make_unique<zR_Render_Impl>(*pDevice);
}

zR_Render_Impl::zR_Render_Impl(zR_RenderDevice& device)
    : m_device(device), m_fnCursorDrawer([](zR_Render& render) {
          if (zR_Cursor* pCursor = zR_Cursor::GetInstance())
              pCursor->Draw(render);
      })
{
}

zR_Render_Impl::~zR_Render_Impl()
{
    ReleaseDeviceObjects();
    m_pWhiteTexture.reset();
    m_pBlackTexture.reset();
}

zR_DevBufferPtr zR_Render_Impl::CreateVertexBuffer()
{
    zR_DevBufferPtr pBuffer;
    if (!DevSucceeded(m_device.CreateVertexBuffer(m_nVertexCapacity, ZR_DEVUSAGE_DYNAMIC, ZR_DEVFVF_SPRITE,
                                                  zR_DevPool::Default, pBuffer)))
        pBuffer.reset();
    return pBuffer;
}

zR_DevBufferPtr zR_Render_Impl::CreateIndexBuffer()
{
    zR_DevBufferPtr pBuffer;
    if (!DevSucceeded(m_device.CreateIndexBuffer(m_nIndexCapacity, ZR_DEVUSAGE_DYNAMIC, zR_DevFormat::Index16,
                                                 zR_DevPool::Default, pBuffer)))
        pBuffer.reset();
    return pBuffer;
}

void zR_Render_Impl::Init(float fWidth, float fHeight)
{
    zR_Render::Init(fWidth, fHeight);

    m_pVertexBuffer = CreateVertexBuffer();
    if (!m_pVertexBuffer) {
        LogPrintf("Error. Could not create CreateVertexBuffer.");
        return;
    }
    m_pIndexBuffer = CreateIndexBuffer();
    if (!m_pIndexBuffer) {
        LogPrintf("Error. Could not create CreateIndexBuffer.");
        return;
    }

    // A negative scale mirrors a sprite and turns its winding round, so culling is off. With depth
    // off as well, draw order alone decides what covers what.
    m_device.SetRenderState(zR_DevRenderState::CullMode, ZR_DEVCULL_NONE);
    m_device.SetRenderState(zR_DevRenderState::Lighting, 0);
    m_device.SetRenderState(zR_DevRenderState::ZEnable, 0);
    m_device.SetRenderState(zR_DevRenderState::ZWriteEnable, 0);
    m_device.SetRenderState(zR_DevRenderState::AlphaBlendEnable, 1);
    m_device.SetRenderState(zR_DevRenderState::BlendOp, ZR_DEVBLENDOP_ADD);
    m_device.SetRenderState(zR_DevRenderState::SrcBlend, ZR_DEVBLEND_SRCALPHA);
    m_device.SetRenderState(zR_DevRenderState::DestBlend, ZR_DEVBLEND_INVSRCALPHA);
    // Alpha gets factors of its own so that coverage adds up in a render target: 0.5 drawn over
    // 0.5 gives 0.5 + 0.5 * 0.5 = 0.75, where the colour factors would give 0.25 + 0.25 = 0.5.
    // SetBlendMode changes only the colour factors, so these stay in force.
    m_device.SetRenderState(zR_DevRenderState::SeparateAlphaBlendEnable, 1);
    m_device.SetRenderState(zR_DevRenderState::SrcBlendAlpha, ZR_DEVBLEND_ONE);
    m_device.SetRenderState(zR_DevRenderState::DestBlendAlpha, ZR_DEVBLEND_INVSRCALPHA);

    m_device.SetSamplerState(0, zR_DevSamplerState::MagFilter, ZR_DEVTEXF_NONE);
    m_device.SetSamplerState(0, zR_DevSamplerState::MinFilter, ZR_DEVTEXF_NONE);
    m_device.SetSamplerState(0, zR_DevSamplerState::MipFilter, ZR_DEVTEXF_NONE);

    m_device.SetTextureStageState(0, zR_DevStageState::ColorOp, ZR_DEVTOP_MODULATE);
    // Mirrors the ColorOp just set. The two must change together, or DrawBatch would skip a switch
    // the device still needs.
    m_bFlatColourSet = false;
    m_device.SetTextureStageState(0, zR_DevStageState::ColorArg1, ZR_DEVTA_TEXTURE);
    m_device.SetTextureStageState(0, zR_DevStageState::ColorArg2, ZR_DEVTA_DIFFUSE);
    m_device.SetTextureStageState(0, zR_DevStageState::AlphaOp, ZR_DEVTOP_MODULATE);
    m_device.SetTextureStageState(0, zR_DevStageState::AlphaArg1, ZR_DEVTA_TEXTURE);
    m_device.SetTextureStageState(0, zR_DevStageState::AlphaArg2, ZR_DEVTA_DIFFUSE);

    m_pBackBuffer.reset();
    // EndRenderTarget returns to this surface, so Init has to run while the back buffer is the
    // device's target.
    m_device.GetRenderTarget(0, m_pBackBuffer);
    m_device.SetTransform(zR_DevTransform::View, zR_DevMatrix::Identity());
    m_pTargetSurface.reset();
    m_bDrawing = false;
    m_bRenderTarget = false;

    static const float kWhite[3] = {1.0f, 1.0f, 1.0f};
    static const float kBlack[3] = {0.0f, 0.0f, 0.0f};
    m_pWhiteTexture = zR_GeneratedTexture::Create();
    if (m_pWhiteTexture)
        m_pWhiteTexture->Create(4, 4, kWhite);
    m_pBlackTexture = zR_GeneratedTexture::Create();
    if (m_pBlackTexture)
        m_pBlackTexture->Create(4, 4, kBlack);
    m_bInitialised = true;
}

void zR_Render_Impl::ReleaseDeviceObjects()
{
    m_bInitialised = false;
    m_pTargetTexture.reset();
    m_pTargetSurface.reset();
    m_device.SetStreamSource(0, nullptr, 0, kVertexStride);
    // The device holds what is bound; a bound index buffer would keep the reset from succeeding.
    m_device.SetIndices(nullptr);
    // The capacities are kept, so the next Init makes buffers of the size already grown to.
    m_pVertexBuffer.reset();
    m_pIndexBuffer.reset();
    m_pBackBuffer.reset();
    zR_RenderTargetTexture_Impl::ReleaseDeviceTextures();
    zR_Render::Shutdown();
}

void zR_Render_Impl::Shutdown()
{
    ReleaseDeviceObjects();
}

void zR_Render_Impl::BeginFrame()
{
    // Direct3D style devices clear only inside the viewport, so it is set first; the area
    // blackened is the current clip.
    SetViewportToClip(m_clip.x, m_clip.y, m_clip.w, m_clip.h);
    m_device.Clear(ZR_DEVCLEAR_TARGET, kClearOpaqueBlack, 1.0f, 0);
    m_device.BeginScene();
    zR_Render::BeginFrame();
}

void zR_Render_Impl::DrawOverlay()
{
    const float fGamma = Gamma();
    zR_DrawState state;
    zR_TexturePtr pTexture;
    if (fGamma > 1.0f) {
        pTexture = m_pWhiteTexture;
        state.m_nBlendMode = ZR_BLEND_ADDITIVE;
        // Gamma 1.5 adds white at alpha 0.5 * 0.3 = 0.15.
        state.m_fAlpha = (fGamma - 1.0f) * kGammaBrightenFactor;
    } else if (fGamma < 1.0f) {
        pTexture = m_pBlackTexture;
        state.m_nBlendMode = ZR_BLEND_NORMAL;
        // Gamma 0.8 lays black at alpha 0.2 over the picture, which under ordinary alpha blending
        // leaves 80 percent of its brightness.
        state.m_fAlpha = 1.0f - fGamma;
    } else {
        return;
    }
    // The 4 x 4 texture spans -2..2 around its centre: a quarter of the screen per unit of scale.
    state.m_matWorld.SetTransform(m_fScreenWidth * 0.5f, m_fScreenHeight * 0.5f, 0.0f, m_fScreenWidth * 0.25f,
                                  m_fScreenHeight * 0.25f);
    // On a screen 800 wide the scale is 200 and the centre 400, so -2..2 becomes 0..800.
    // DrawSprite turns away an empty texture, so without one there is no overlay.
    DrawSprite(pTexture, state);
}

void zR_Render_Impl::EndFrame()
{
    // DrawBatch accepts the overlay only inside this pair. EndDraw flushes it before the cursor
    // drawer runs, so the cursor is neither brightened nor darkened.
    BeginDraw();
    DrawOverlay();
    EndDraw();
    // m_bDrawing is false again here: a drawer must call BeginDraw and EndDraw itself for its
    // batches to be drawn.
    if (m_fnCursorDrawer)
        m_fnCursorDrawer(*this);
    zR_Render::EndFrame();
    m_device.EndScene();
}

void zR_Render_Impl::SetViewportToClip(float fX, float fY, float fW, float fH)
{
    const float fLeft = std::floor(fX);
    const float fTop = std::floor(fY);
    // Origin and size are rounded down separately: x 10.6 with width 20.7 covers 10 to 30, not 31.
    const float fWidth = std::floor(fW);
    const float fHeight = std::floor(fH);
    const float fRight = fLeft + fWidth;
    const float fBottom = fTop + fHeight;

    // Left-handed off-centre orthographic projection, near 0, far 1. An empty
    // clip draws nothing, so its degenerate terms stay 0 instead of infinite.
    zR_DevMatrix projection{};
    // Left maps to -1 and right to 1: for 100 to 300 the terms are 0.01 and -2, so x 100 gives 1 -
    // 2 = -1 and x 300 gives 1.
    if (fRight != fLeft) {
        projection.m[0][0] = 2.0f / (fRight - fLeft);
        projection.m[3][0] = (fLeft + fRight) / (fLeft - fRight);
    }
    // The sign is turned so that y grows downwards: for 0 to 200 the terms are -0.01 and 1, which
    // puts y 0 at 1 and y 200 at -1.
    if (fTop != fBottom) {
        projection.m[1][1] = 2.0f / (fTop - fBottom);
        projection.m[3][1] = (fTop + fBottom) / (fBottom - fTop);
    }
    projection.m[2][2] = 1.0f;
    projection.m[3][3] = 1.0f;
    m_device.SetTransform(zR_DevTransform::Projection, projection);

    zR_DevViewport viewport;
    viewport.x = ViewportValue(fLeft);
    viewport.y = ViewportValue(fTop);
    viewport.width = ViewportValue(fWidth);
    viewport.height = ViewportValue(fHeight);
    viewport.minZ = 0.0f;
    viewport.maxZ = 1.0f;
    m_device.SetViewport(viewport);
}

void zR_Render_Impl::SetBlendMode(int nMode)
{
    const zR_BlendFactors factors = GetBlendFactors(nMode);
    m_device.SetRenderState(zR_DevRenderState::SrcBlend, factors.nSource);
    m_device.SetRenderState(zR_DevRenderState::DestBlend, factors.nDestination);
}

bool zR_Render_Impl::FillVertexBuffer(const zR_VertexList& vertices)
{
    const std::uint32_t nNeeded = static_cast<std::uint32_t>(vertices.GetVertexCount()) * kVertexStride;
    // One sprite needs 6 * 24 = 144 bytes, more than the initial 96, so the first one already
    // grows the buffer. The capacity is only ever raised.
    if (!m_pVertexBuffer || m_nVertexCapacity < nNeeded) {
        m_pVertexBuffer.reset();
        if (nNeeded > m_nVertexCapacity)
            m_nVertexCapacity = nNeeded;
        m_pVertexBuffer = CreateVertexBuffer();
        if (!m_pVertexBuffer)
            return false;
    }
    void* pData = nullptr;
    // A failed lock would leave the previous batch's vertices in the buffer.
    if (!DevSucceeded(m_pVertexBuffer->Lock(0, 0, &pData, 0)) || !pData)
        return false;
    zR_DevVertex* pOut = static_cast<zR_DevVertex*>(pData);
    const std::size_t nCount = vertices.GetVertexCount();
    // A sprite's vertices share one colour: convert it once.
    float afLast[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    // Converted from the same values as afLast, so the pair matches even if the first vertex has
    // exactly this colour and the comparison below skips it.
    std::uint32_t nColor = DevColorFromFloats(afLast[0], afLast[1], afLast[2], afLast[3]);
    for (std::size_t i = 0; i < nCount; ++i) {
        // Eight floats: position x and y, texture u and v, then red, green, blue and alpha. The
        // device vertex takes the packed colour before u and v.
        const float* p = vertices.GetVertex(i);
        if (std::memcmp(p + 4, afLast, sizeof afLast) != 0) {
            std::memcpy(afLast, p + 4, sizeof afLast);
            nColor = DevColorFromFloats(p[4], p[5], p[6], p[7]);
        }
        pOut[i] = zR_DevVertex{p[0], p[1], 0.0f, nColor, p[2], p[3]};
    }
    m_pVertexBuffer->Unlock();
    return true;
}

bool zR_Render_Impl::FillIndexBuffer(const zR_IndexList& indices)
{
    const std::uint32_t nNeeded = static_cast<std::uint32_t>(indices.GetCount()) * 2;
    if (!m_pIndexBuffer || m_nIndexCapacity < nNeeded) {
        m_pIndexBuffer.reset();
        if (nNeeded > m_nIndexCapacity)
            m_nIndexCapacity = nNeeded;
        m_pIndexBuffer = CreateIndexBuffer();
        if (!m_pIndexBuffer)
            return false;
    }
    void* pData = nullptr;
    if (!DevSucceeded(m_pIndexBuffer->Lock(0, 0, &pData, 0)) || !pData)
        return false;
    // Copied unchanged: AddIndexedTriangles has already shifted the indices to the batch's
    // vertices.
    std::memcpy(pData, indices.GetIndices().data(), indices.GetCount() * sizeof(std::uint16_t));
    m_pIndexBuffer->Unlock();
    return true;
}

void zR_Render_Impl::DrawBatch(const zR_TexturePtr& pTexture, const zR_VertexList& vertices,
                               const zR_IndexList& indices, const zR_BatchState& state)
{
    // FlushBatch clears its lists after this call either way, so a batch refused here is lost, not
    // kept for later.
    if (!m_bDrawing && !m_bRenderTarget)
        return;
    if (!FillVertexBuffer(vertices))
        return;
    // This is the clip at the moment of the flush, which is why PushClipRect and PopClipRect flush
    // under the old rectangle.
    const zR_Rect clip = GetClipRect();
    SetViewportToClip(clip.x, clip.y, clip.w, clip.h);

    m_device.SetSamplerState(0, zR_DevSamplerState::MagFilter, ZR_DEVTEXF_LINEAR);
    m_device.SetSamplerState(0, zR_DevSamplerState::MinFilter, ZR_DEVTEXF_LINEAR);
    const std::uint32_t nAddress = vertices.IsWrap() ? ZR_DEVTADDRESS_WRAP : ZR_DEVTADDRESS_CLAMP;
    m_device.SetSamplerState(0, zR_DevSamplerState::AddressU, nAddress);
    m_device.SetSamplerState(0, zR_DevSamplerState::AddressV, nAddress);
    // The frame is that of the sprite that opened the batch; those that joined share its device
    // texture.
    m_device.SetTexture(0, pTexture ? pTexture->GetDeviceTexture(state.m_nFrame) : nullptr);
    SetBlendMode(state.m_nBlendMode);
    if (state.m_bFlatColour != m_bFlatColourSet) {
        // SELECTARG2 takes the vertex colour and ignores the texture's, while alpha is still
        // multiplied by the texture's alpha, so the shape remains.
        m_device.SetTextureStageState(0, zR_DevStageState::ColorOp,
                                      state.m_bFlatColour ? ZR_DEVTOP_SELECTARG2 : ZR_DEVTOP_MODULATE);
        m_bFlatColourSet = state.m_bFlatColour;
    }

    // Half a pixel up and left puts texel centres on pixel centres.
    zR_DevMatrix world = zR_DevMatrix::Identity();
    world.m[3][0] = -0.5f;
    world.m[3][1] = -0.5f;
    m_device.SetTransform(zR_DevTransform::World, world);
    m_device.SetStreamSource(0, m_pVertexBuffer, 0, kVertexStride);
    m_device.SetFVF(ZR_DEVFVF_SPRITE);

    const std::uint32_t nVertices = static_cast<std::uint32_t>(vertices.GetVertexCount());
    if (!indices.IsEmpty()) {
        // Without its index buffer an indexed batch is left out: its vertices in list order would
        // form other triangles.
        if (FillIndexBuffer(indices)) {
            m_device.SetIndices(m_pIndexBuffer);
            m_device.DrawIndexedPrimitive(zR_DevPrimitive::TriangleList, 0, 0, nVertices, 0,
                                          static_cast<std::uint32_t>(indices.GetCount() / 3));
        }
    } else {
        m_device.DrawPrimitive(zR_DevPrimitive::TriangleList, 0, nVertices / 3);
    }
    // A bound texture is held by the device; unbinding lets it be released or become a render
    // target later.
    m_device.SetTexture(0, nullptr);
}

void zR_Render_Impl::DrawLine(float fX1, float fY1, float fZ1, float fX2, float fY2, float fZ2,
                              const float afRgb[3], const zR_DrawState& state)
{
    if (!m_bDrawing && !m_bRenderTarget)
        return;
    // Lines bypass the batch, so open geometry is drawn first to keep the drawing order. Both also
    // share the vertex buffer, which the line overwrites below.
    FlushBatch();

    const float(&m)[4][4] = state.m_matWorld.m;
    zR_VertexList line;
    auto add = [&](float fX, float fY, float fZ) {
        line.AddVertex(fX * m[0][0] + fY * m[1][0] + fZ * m[2][0] + m[3][0],
                       fX * m[0][1] + fY * m[1][1] + fZ * m[2][1] + m[3][1], 0.0f, 0.0f, afRgb[0], afRgb[1],
                       afRgb[2], state.m_fAlpha);
    };
    add(fX1, fY1, fZ1);
    add(fX2, fY2, fZ2);
    if (!FillVertexBuffer(line))
        return;
    SetViewportToClip(m_clip.x, m_clip.y, m_clip.w, m_clip.h);
    SetBlendMode(state.m_nBlendMode);
    m_device.SetTexture(0, nullptr);
    m_device.SetSamplerState(0, zR_DevSamplerState::MagFilter, ZR_DEVTEXF_POINT);
    m_device.SetSamplerState(0, zR_DevSamplerState::MinFilter, ZR_DEVTEXF_POINT);
    m_device.SetStreamSource(0, m_pVertexBuffer, 0, kVertexStride);
    m_device.SetFVF(ZR_DEVFVF_SPRITE);
    // The world transform keeps the half-pixel shift of the last batch.
    m_device.DrawPrimitive(zR_DevPrimitive::LineStrip, 0, 1);
}

void zR_Render_Impl::BeginRenderTarget(int nWidth, int nHeight)
{
    zR_Render::BeginRenderTarget(nWidth, nHeight);
    m_pTargetSurface.reset();
    // Dropped before the new target is tried, so that a failed pass ends with an empty texture and
    // not with the previous one.
    m_pTargetTexture.reset();

    auto pTarget = std::make_shared<zR_RenderTargetTexture_Impl>();
    pTarget->Create(nWidth, nHeight, nullptr);
    zR_DevTexturePtr pDevTexture = pTarget->GetDeviceTexture(0);
    if (!pDevTexture || !DevSucceeded(pDevTexture->GetSurfaceLevel(0, m_pTargetSurface)) || !m_pTargetSurface) {
        // Drawing goes on into the back buffer.
        m_pTargetSurface.reset();
        zR_Render::EndRenderTarget();
        return;
    }
    m_device.SetRenderTarget(0, m_pTargetSurface);
    m_pTargetTexture = pTarget;
    m_device.BeginScene();
    m_device.Clear(ZR_DEVCLEAR_TARGET, kClearTransparent, 1.0f, 0);
}

zR_TexturePtr zR_Render_Impl::EndRenderTarget()
{
    // Flushes, so it has to run before the device is switched back, or the last batch of the pass
    // would go to the back buffer.
    zR_TexturePtr pTexture = zR_Render::EndRenderTarget();
    // A pass whose target could not be made began no scene and switched nothing.
    if (m_pTargetSurface) {
        m_device.EndScene();
        m_device.SetRenderTarget(0, m_pBackBuffer);
        m_pTargetSurface.reset();
    }
    return pTexture;
}

// Draws the texture at the target's size into one target, then lays nine shifted copies of that
// over each other in a second. A width or height of 0 stands for the frame's own.
zR_TexturePtr zR_Render_Impl::RenderBlurred(const zR_TexturePtr& pTexture, int nWidth, int nHeight, float fRadius)
{
    if (!pTexture)
        return nullptr;
    const zR_Rect rect = pTexture->GetFrameRect(0);
    const float fHeight = nHeight != 0 ? static_cast<float>(nHeight) : rect.h;
    float fWidth = nWidth != 0 ? static_cast<float>(nWidth) : rect.w;
    // The negated form also refuses NaN, and the limit keeps the casts to int below in range.
    if (!(std::fabs(fWidth) < 65536.0f && std::fabs(fHeight) < 65536.0f)) {
        LogPrintf("Error: RenderBlurred size %.0f x %.0f is out of range", fWidth, fHeight);
        return nullptr;
    }
    // Width 101 becomes 102, which makes its half, the x the sprites are centred on, a whole 51.
    if (static_cast<int>(fWidth) % 2 != 0)
        fWidth += 1.0f;
    const int nTargetWidth = static_cast<int>(fWidth);
    const int nTargetHeight = static_cast<int>(fHeight);

    // What is open belongs to the clip it was collected under.
    FlushBatch();
    // Both passes see the target as the whole clip, so the projection maps it one to one.
    std::vector<zR_Rect> vSavedStack;
    vSavedStack.swap(m_vClipStack);
    const zR_Rect savedClip = m_clip;
    m_clip = zR_Rect(0.0f, 0.0f, static_cast<float>(nTargetWidth), static_cast<float>(nTargetHeight));

    BeginRenderTarget(nTargetWidth, nTargetHeight);
    zR_DrawState stretch;
    // Scaled from the frame's size to the target's and moved to its centre: a frame 50 wide in a
    // target 100 wide gets scale 2 at x 50.
    stretch.m_matWorld.SetTransform(fWidth / 2.0f, fHeight / 2.0f, 0.0f, fWidth / rect.w, fHeight / rect.h);
    DrawSprite(pTexture, stretch);
    const zR_TexturePtr pFirst = EndRenderTarget();

    struct Tap {
        float fDx;
        float fDy;
        float fAlpha;
    };
    const float r = fRadius;
    // The alphas are not weights that add up to 1, as each copy is blended over the ones before.
    // With opaque pixels the first keeps 0.8^4 * 0.9^4, about 0.27 of the result.
    const Tap aTaps[] = {
        {0.0f, 0.0f, 1.0f}, {-r, -r, 0.2f}, {r, -r, 0.2f}, {-r, r, 0.2f}, {r, r, 0.2f},
        {-r, 0.0f, 0.1f},   {r, 0.0f, 0.1f}, {0.0f, -r, 0.1f}, {0.0f, r, 0.1f},
    };
    BeginRenderTarget(nTargetWidth, nTargetHeight);
    for (const Tap& tap : aTaps) {
        zR_DrawState state;
        state.m_nBlendMode = ZR_BLEND_NORMAL;
        state.m_fAlpha = tap.fAlpha;
        state.m_matWorld.Translate(fWidth / 2.0f + tap.fDx, fHeight / 2.0f + tap.fDy);
        // The copies share texture and state, so they join one batch in array order. DrawSprite
        // skips them if the first pass returned no texture.
        DrawSprite(pFirst, state);
    }
    zR_TexturePtr pResult = EndRenderTarget();

    // Put back only after EndRenderTarget, whose flush still needs the target-sized clip.
    m_vClipStack.swap(vSavedStack);
    m_clip = savedClip;
    return pResult;
}

void zR_Render_Impl::Screenshot(const std::string& sName)
{
    BeginRenderTarget(static_cast<int>(m_fScreenWidth), static_cast<int>(m_fScreenHeight));
    Zerova* pEngine = Zerova::GetInstance();
    if (pEngine && pEngine->Seams().pScene)
        pEngine->Seams().pScene->DrawScene(this);
    const zR_TexturePtr pTarget = EndRenderTarget();
    // The pass has ended, so its batches are in the texture by now. An empty target writes no
    // file.
    WriteScreenshot(pTarget, sName);
}

bool zR_Render_Impl::ReadTargetPixels(const zR_TexturePtr& pTarget, std::vector<std::uint8_t>& vPixels, int& nWidth,
                                      int& nHeight)
{
    const zR_DevTexturePtr pDevTexture = pTarget ? pTarget->GetDeviceTexture(0) : nullptr;
    if (!pDevTexture)
        return false;
    zR_RenderDevice* pDevice = pDevTexture->GetDevice();
    zR_DevSurfacePtr pSurface;
    if (!pDevice || !DevSucceeded(pDevTexture->GetSurfaceLevel(0, pSurface)) || !pSurface)
        return false;
    const zR_DevSurfaceDesc desc = pSurface->GetDesc();
    if (desc.width <= 0 || desc.height <= 0)
        return false;
    zR_DevSurfacePtr pCopy;
    // A default-pool target cannot be locked for reading, and GetRenderTargetData wants a
    // system-memory surface of the same size and format.
    if (!DevSucceeded(pDevice->CreateOffscreenPlainSurface(static_cast<std::uint32_t>(desc.width),
                                                           static_cast<std::uint32_t>(desc.height), desc.format,
                                                           zR_DevPool::SystemMem, pCopy)) ||
        !pCopy)
        return false;
    pDevice->GetRenderTargetData(pSurface, pCopy);
    zR_DevLockedRect locked;
    if (!DevSucceeded(pCopy->LockRect(locked, ZR_DEVLOCK_READONLY)) || !locked.pBits)
        return false;
    // Rows are copied out by pitch: a surface may pad them.
    const std::size_t nRowBytes = static_cast<std::size_t>(desc.width) * 4;
    const std::uint8_t* pBits = static_cast<const std::uint8_t*>(locked.pBits);
    vPixels.resize(nRowBytes * static_cast<std::size_t>(desc.height));
    for (std::int32_t y = 0; y < desc.height; ++y)
        std::memcpy(vPixels.data() + nRowBytes * static_cast<std::size_t>(y),
                    pBits + static_cast<std::ptrdiff_t>(locked.pitch) * y, nRowBytes);
    pCopy->UnlockRect();
    nWidth = desc.width;
    nHeight = desc.height;
    return true;
}

void zR_Render_Impl::WriteScreenshot(const zR_TexturePtr& pTarget, const std::string& sName)
{
    std::vector<std::uint8_t> vPixels;
    int nWidth = 0;
    int nHeight = 0;
    if (!ReadTargetPixels(pTarget, vPixels, nWidth, nHeight))
        return;
    std::string sPath;
    zR_FileManager* pFiles = zR_FileManager::GetInstance();
    // A result of 0 counts as success; any other, or an empty path, writes nothing.
    if (pFiles && pFiles->GetFullPath(sName + ".jpg", sPath) == 0 && !sPath.empty())
        zR_ImageHelper::WriteJpeg(vPixels.data(), nWidth, nHeight, sPath);
}
