// The drawing device on OpenGL 3.3 core, in an SDL window's context.
//
// Every render target is a texture attached to a framebuffer object whose GL
// row 0 holds the picture's top row: the vertex stage mirrors y, so texture
// coordinates sample targets the right way up and read-back gives the top row
// first. The back buffer is the window's own framebuffer whenever the window
// is as large as it (windowed, or full screen at the desktop's size); only a
// window of another size gets a framebuffer object, which presenting scales
// into the window with black bars. Either way the back buffer counts rows from
// the bottom, as the window does, so both rasterise a frame alike. Pixel
// centres sit half a pixel off those of Direct3D 9; the vertex stage adds that
// half pixel, so the renderer's own -0.5 shift maps texels exactly onto pixels.
//
// Presenting waits for the frame before last to be finished, so the driver
// never queues more than two frames, even where swapping does not wait.
//
// GL never loses its device; Reset still fails while anything of the default
// pool is alive, so missing releases show here as they would there.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gl/gl_quads.h"
#include "platform/render_device.h"

struct SDL_Window;
struct zR_GlShared;

class zR_GlDevice : public zR_RenderDevice {
public:
    // The context attributes a window needs before it is made.
    static void PrepareWindowAttributes();
    // A context on the window and a back buffer of that size; null when the
    // window cannot have a 3.3 core context.
    static std::unique_ptr<zR_GlDevice> Create(SDL_Window* pWindow, std::int32_t nWidth, std::int32_t nHeight);
    ~zR_GlDevice() override;
    zR_GlDevice(const zR_GlDevice&) = delete;
    zR_GlDevice& operator=(const zR_GlDevice&) = delete;

    // zR_Device
    zR_DeviceState TestCooperativeLevel() override;
    bool Reset(bool bFullscreen, std::int32_t nWidth, std::int32_t nHeight) override;
    void Present() override;

    // zR_RenderDevice
    std::uint32_t GetMaxTextureSize() const override
    {
        return m_nMaxTextureSize > 0 ? static_cast<std::uint32_t>(m_nMaxTextureSize) : 0u;
    }
    zR_DevResult CreateTexture(std::uint32_t nWidth, std::uint32_t nHeight, std::uint32_t nLevels,
                               std::uint32_t nUsage, zR_DevFormat format, zR_DevPool pool,
                               zR_DevTexturePtr& texture) override;
    zR_DevResult CreateVertexBuffer(std::uint32_t nBytes, std::uint32_t nUsage, std::uint32_t nFvf,
                                    zR_DevPool pool, zR_DevBufferPtr& buffer) override;
    zR_DevResult CreateIndexBuffer(std::uint32_t nBytes, std::uint32_t nUsage, zR_DevFormat format,
                                   zR_DevPool pool, zR_DevBufferPtr& buffer) override;
    zR_DevResult CreateOffscreenPlainSurface(std::uint32_t nWidth, std::uint32_t nHeight, zR_DevFormat format,
                                             zR_DevPool pool, zR_DevSurfacePtr& surface) override;
    zR_DevResult GetRenderTarget(std::uint32_t nIndex, zR_DevSurfacePtr& surface) override;
    zR_DevResult SetRenderTarget(std::uint32_t nIndex, const zR_DevSurfacePtr& surface) override;
    zR_DevResult GetRenderTargetData(const zR_DevSurfacePtr& target, const zR_DevSurfacePtr& destination) override;
    zR_DevResult SetRenderState(zR_DevRenderState state, std::uint32_t nValue) override;
    zR_DevResult SetSamplerState(std::uint32_t nSampler, zR_DevSamplerState state, std::uint32_t nValue) override;
    zR_DevResult SetTextureStageState(std::uint32_t nStage, zR_DevStageState state, std::uint32_t nValue) override;
    zR_DevResult SetTransform(zR_DevTransform transform, const zR_DevMatrix& matrix) override;
    zR_DevResult SetViewport(const zR_DevViewport& viewport) override;
    zR_DevResult Clear(std::uint32_t nFlags, std::uint32_t nColor, float fZ, std::uint32_t nStencil) override;
    zR_DevResult BeginScene() override;
    zR_DevResult EndScene() override;
    zR_DevResult SetTexture(std::uint32_t nStage, const zR_DevTexturePtr& texture) override;
    zR_DevResult SetStreamSource(std::uint32_t nStream, const zR_DevBufferPtr& buffer, std::uint32_t nOffset,
                                 std::uint32_t nStride) override;
    zR_DevResult SetFVF(std::uint32_t nFvf) override;
    zR_DevResult SetIndices(const zR_DevBufferPtr& buffer) override;
    zR_DevResult DrawPrimitive(zR_DevPrimitive type, std::uint32_t nStartVertex,
                               std::uint32_t nPrimitiveCount) override;
    zR_DevResult DrawIndexedPrimitive(zR_DevPrimitive type, std::int32_t nBaseVertex, std::uint32_t nMinIndex,
                                      std::uint32_t nVertexCount, std::uint32_t nStartIndex,
                                      std::uint32_t nPrimitiveCount) override;

    // Default-pool textures, buffers and surfaces still alive anywhere.
    int GetLiveDefaultPoolCount() const;
    // Off: the back buffer is always a framebuffer object scaled into the
    // window, as it is for a window of another size. Takes effect at once
    // when no frame is being drawn.
    void SetDirectDrawing(bool bAllowed);
    // Whether the back buffer is the window's own framebuffer right now.
    bool IsDrawingDirect() const { return m_bDirect; }
    const zR_DevViewport& GetViewport() const { return m_viewport; }

private:
    zR_GlDevice(SDL_Window* pWindow, void* pContext);
    bool InitObjects();
    void ResetStates();
    bool MakeBackBuffer(std::int32_t nWidth, std::int32_t nHeight);
    bool IsBackBufferHeldOutside() const;
    void BindTarget();
    // Decides at each frame's start whether the back buffer is the window.
    void ChooseBackBuffer();
    // The back buffer, whose rows count from the bottom.
    bool IsBottomUp(const zR_DevSurfacePtr& surface) const;
    // A rectangle's first row in GL's rows of the bound target.
    std::int32_t GlRowOf(std::uint32_t nTop, std::uint32_t nHeight) const;
    void PresentScaled();
    void LimitFramesInFlight();
    void ApplyDrawState();
    void DrawQuads(std::size_t nQuads);
    void DrawSplit(std::uint32_t nMode, std::uint64_t nCount);
    zR_DevResult Draw(zR_DevPrimitive type, std::uint32_t nPrimitiveCount, std::uint32_t nFirstVertex,
                      const std::uint16_t* pIndices, std::int32_t nBaseVertex);

    std::shared_ptr<zR_GlShared> m_pShared;
    SDL_Window* m_pWindow = nullptr;
    void* m_pContext = nullptr;
    std::uint32_t m_nProgram = 0;
    std::int32_t m_nMatrixLocation = -1;
    std::int32_t m_nPixelLocation = -1;
    std::int32_t m_nTexturedLocation = -1;
    std::int32_t m_nFlipLocation = -1;
    std::uint32_t m_nVertexArray = 0;
    std::uint32_t m_nVertexBuffer = 0;
    std::uint32_t m_nIndexBuffer = 0;
    // The quad index pattern for one chunk, uploaded once.
    std::uint32_t m_nQuadIndexBuffer = 0;
    std::vector<zR_DevVertex> m_vPacked;
    std::vector<zR_GlQuads::QuadDraw> m_vQuadDraws;
    std::uint32_t m_nSampler = 0;
    std::int32_t m_nMaxTextureSize = 0;

    zR_DevTexturePtr m_pBackBufferTexture;
    zR_DevSurfacePtr m_pBackBuffer;
    zR_DevSurfacePtr m_pTarget;
    zR_DevTexturePtr m_pTexture;
    zR_DevBufferPtr m_pStream;
    std::uint32_t m_nStreamOffset = 0;
    std::uint32_t m_nStreamStride = 0;
    zR_DevBufferPtr m_pIndices;
    std::uint32_t m_nFvf = 0;
    zR_DevViewport m_viewport;
    std::uint32_t m_aRenderStates[static_cast<int>(zR_DevRenderState::Count)] = {};
    std::uint32_t m_aSamplerStates[static_cast<int>(zR_DevSamplerState::Count)] = {};
    std::uint32_t m_aStageStates[static_cast<int>(zR_DevStageState::Count)] = {};
    zR_DevMatrix m_aTransforms[static_cast<int>(zR_DevTransform::Count)];
    int m_nSceneDepth = 0;
    bool m_bDirectAllowed = true;
    bool m_bDirect = false;
    // The fences of the last two presents, oldest first (GLsync values).
    void* m_apFences[2] = {nullptr, nullptr};
};
