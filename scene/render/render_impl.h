// The renderer on a zR_RenderDevice: one dynamic vertex buffer and one
// dynamic index buffer reused for every batch, the blend-mode table, a
// projection and viewport equal to the clip rectangle for every batch, the
// brightness overlay and the cursor at the end of each frame, render-target
// passes, blur and screenshots. Any device that implements the interface
// (the recording device, OpenGL) drives it unchanged.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/engine/render_factory_seam.h"
#include "platform/render_device.h"
#include "scene/render/render.h"

class zR_GeneratedTexture;

class zR_Render_Impl : public zR_Render {
public:
    // Bytes of one device vertex: x, y, z, colour, u, v.
    static constexpr std::uint32_t kVertexStride = 24;
    // Room for four vertices and four indices before the first growth.
    static constexpr std::uint32_t kInitialVertexBytes = 96;
    static constexpr std::uint32_t kInitialIndexBytes = 8;

    // Makes the renderer on the engine's device; none on a device that cannot draw.
    class Factory : public zR_RenderFactorySeam {
    public:
        std::unique_ptr<zR_RenderSeam> MakeRender(zR_Device& device) override;
    };

    // Draws the cursor over everything else at the end of the frame; the
    // engine cursor unless replaced.
    using CursorDrawer = std::function<void(zR_Render& render)>;

    // The device is not owned and must outlive the renderer.
    explicit zR_Render_Impl(zR_RenderDevice& device);
    ~zR_Render_Impl() override;

    // Failing buffers are logged and leave the renderer uninitialised; later
    // fills try to make them again.
    void Init(float fWidth, float fHeight) override;
    // Releases every default-pool object the renderer holds, and the device
    // textures of all render targets, so that the device can be reset.
    void Shutdown() override;
    void BeginFrame() override;
    void EndFrame() override;
    void BeginRenderTarget(int nWidth, int nHeight) override;
    zR_TexturePtr EndRenderTarget() override;
    void DrawLine(float fX1, float fY1, float fZ1, float fX2, float fY2, float fZ2, const float afRgb[3],
                  const zR_DrawState& state) override;
    zR_TexturePtr RenderBlurred(const zR_TexturePtr& pTexture, int nWidth, int nHeight, float fRadius) override;
    // Renders the scene tree into a target and writes it as name + ".jpg"
    // where the file manager resolves that name.
    void Screenshot(const std::string& sName) override;
    // Copies the target into a system-memory surface and reads it locked.
    bool ReadTargetPixels(const zR_TexturePtr& pTarget, std::vector<std::uint8_t>& vPixels, int& nWidth,
                          int& nHeight) override;
    void DrawBatch(const zR_TexturePtr& pTexture, const zR_VertexList& vertices, const zR_IndexList& indices,
                   const zR_BatchState& state) override;

    bool FillVertexBuffer(const zR_VertexList& vertices);
    bool FillIndexBuffer(const zR_IndexList& indices);
    void SetViewportToClip(float fX, float fY, float fW, float fH);
    void SetBlendMode(int nMode);

    void SetCursorDrawer(CursorDrawer drawer) { m_fnCursorDrawer = std::move(drawer); }

    bool IsInitialised() const { return m_bInitialised; }
    std::uint32_t GetVertexBufferCapacity() const { return m_nVertexCapacity; }
    std::uint32_t GetIndexBufferCapacity() const { return m_nIndexCapacity; }

private:
    void ReleaseDeviceObjects();
    zR_DevBufferPtr CreateVertexBuffer();
    zR_DevBufferPtr CreateIndexBuffer();
    void DrawOverlay();
    void WriteScreenshot(const zR_TexturePtr& pTarget, const std::string& sName);

    zR_RenderDevice& m_device;
    zR_DevBufferPtr m_pVertexBuffer;
    std::uint32_t m_nVertexCapacity = kInitialVertexBytes;
    zR_DevBufferPtr m_pIndexBuffer;
    std::uint32_t m_nIndexCapacity = kInitialIndexBytes;
    zR_DevSurfacePtr m_pBackBuffer;
    zR_DevSurfacePtr m_pTargetSurface;
    std::shared_ptr<zR_GeneratedTexture> m_pWhiteTexture;
    std::shared_ptr<zR_GeneratedTexture> m_pBlackTexture;
    bool m_bInitialised = false;
    // The colour operation the device was last given: set again only when a
    // batch asks for the other one.
    bool m_bFlatColourSet = false;
    CursorDrawer m_fnCursorDrawer;
};
