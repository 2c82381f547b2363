// A drawing device without rasterisation, for fast headless tests: every call
// is recorded with its arguments (draws with the vertices and indices they
// read), textures and surfaces are plain CPU pixel blocks (pitch = width x 4,
// bytes B, G, R, A) that Clear fills and read-back copies, and hooks make it
// refuse sizes, fail creations and locks, or lose the device. Like the real
// thing, Reset fails while anything of the default pool is still alive (the
// back buffer held outside the device and bound objects count) or a scene is
// open, and a failed Reset leaves the device lost.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render_device.h"

struct zR_RecordedCall {
    std::string sName;
    std::vector<std::int64_t> vArgs;
    zR_DevResult result = ZR_DEV_OK;

    // Draw calls only: what the device would have drawn with.
    std::vector<zR_DevVertex> vVertices; // from the first vertex the draw reads
    std::vector<std::uint16_t> vIndices;
    std::uint32_t nTexture = 0; // id of the texture at stage 0, 0 for none
    std::uint32_t nTarget = 0;  // id of render target 0
    zR_DevViewport viewport;
    std::uint32_t aRenderStates[static_cast<int>(zR_DevRenderState::Count)] = {};
    std::uint32_t aSamplerStates[static_cast<int>(zR_DevSamplerState::Count)] = {};
    std::uint32_t aStageStates[static_cast<int>(zR_DevStageState::Count)] = {};
    zR_DevMatrix aTransforms[static_cast<int>(zR_DevTransform::Count)] = {};
};

// What a creation hook fails.
enum class zR_RecordedCreate {
    Texture,      // every texture, render targets included
    RenderTarget, // render-target textures only
    VertexBuffer,
    IndexBuffer,
    OffscreenSurface,
    Count,
};

struct zR_RecordingShared;

class zR_RecordingDevice : public zR_RenderDevice {
public:
    // The largest texture side, as a device's capabilities would give it.
    static constexpr std::uint32_t kMaxTextureSize = 16384;

    // A back buffer of that size.
    zR_RecordingDevice(std::int32_t nWidth, std::int32_t nHeight);
    ~zR_RecordingDevice() override;
    zR_RecordingDevice(const zR_RecordingDevice&) = delete;
    zR_RecordingDevice& operator=(const zR_RecordingDevice&) = delete;

    // zR_Device
    zR_DeviceState TestCooperativeLevel() override;
    bool Reset(bool bFullscreen, std::int32_t nWidth, std::int32_t nHeight) override;
    void Present() override;

    // zR_RenderDevice
    std::uint32_t GetMaxTextureSize() const override { return kMaxTextureSize; }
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

    // Hooks.
    // Textures with a side that is not a power of two fail with INVALIDCALL.
    void SetRefuseNonPow2(bool bRefuse) { m_bRefuseNonPow2 = bRefuse; }
    // Creations of that kind fail with the code; ZR_DEV_OK lets them succeed again.
    void SetCreateFailure(zR_RecordedCreate kind, zR_DevResult result);
    // Texture and surface locks fail with INVALIDCALL while set.
    void SetLockFailure(bool bFail);
    // The device answers Lost to that many tests, then NotReset until a Reset succeeds.
    void LoseDevice(int nLostTests);

    // Inspection.
    const std::vector<zR_RecordedCall>& GetCalls() const { return m_vCalls; }
    std::vector<const zR_RecordedCall*> FindCalls(const std::string& name) const;
    void ClearCalls() { m_vCalls.clear(); }
    std::uint32_t GetRenderState(zR_DevRenderState state) const;
    std::uint32_t GetSamplerState(zR_DevSamplerState state) const;
    std::uint32_t GetTextureStageState(zR_DevStageState state) const;
    const zR_DevMatrix& GetTransform(zR_DevTransform transform) const;
    const zR_DevViewport& GetViewport() const { return m_viewport; }
    int GetSceneDepth() const { return m_nSceneDepth; }
    int GetPresentCount() const { return m_nPresents; }
    // Default-pool textures, buffers and surfaces still alive anywhere.
    int GetLiveDefaultPoolCount() const;
    int GetLiveTextureCount() const;
    // The back buffer's pixels (rows top first).
    const std::vector<std::uint8_t>& GetBackBufferPixels() const;

    // The pixels and id of objects this kind of device made; null and 0 for others.
    static const std::vector<std::uint8_t>* GetPixels(const zR_DevTexture* pTexture);
    static const std::vector<std::uint8_t>* GetPixels(const zR_DevSurface* pSurface);
    static std::uint32_t GetId(const zR_DevTexture* pTexture);
    static std::uint32_t GetId(const zR_DevSurface* pSurface);
    static std::uint32_t GetId(const zR_DevBuffer* pBuffer);

    // Calls on the objects the device made are recorded here too.
    void Record(std::string sName, std::vector<std::int64_t> vArgs, zR_DevResult result);

private:
    zR_DevResult RecordResult(const char* szName, std::vector<std::int64_t> vArgs, zR_DevResult result);
    zR_DevResult Draw(zR_RecordedCall call, std::uint32_t nFirstVertex, std::uint32_t nVertexCount,
                      std::uint32_t nStartIndex, std::uint32_t nIndexCount, std::int32_t nBaseVertex);
    void ResetStates();
    void MakeBackBuffer(std::int32_t nWidth, std::int32_t nHeight);
    bool IsBackBufferHeldOutside() const;

    std::shared_ptr<zR_RecordingShared> m_pShared;
    std::vector<zR_RecordedCall> m_vCalls;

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
    int m_nPresents = 0;

    bool m_bRefuseNonPow2 = false;
    zR_DevResult m_aCreateFailures[static_cast<int>(zR_RecordedCreate::Count)] = {};
    bool m_bLost = false;
    int m_nLostTests = 0;
};
