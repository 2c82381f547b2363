// The drawing device the renderer, the textures and the render targets use:
// the calls they make of a Direct3D 9 style device, with our own types. One
// implementation records calls for tests (platform/recording); one draws with
// OpenGL 3.3. Everything is on the main thread.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/device.h"

// Result codes. Only the two lost-device values are relied on by the engine;
// the rest only travel into log lines through GetDevResultName.
using zR_DevResult = std::uint32_t;
constexpr zR_DevResult ZR_DEV_OK = 0;
constexpr zR_DevResult ZR_DEVERR_DEVICELOST = 0x88760868u;
constexpr zR_DevResult ZR_DEVERR_DEVICENOTRESET = 0x88760869u;
constexpr zR_DevResult ZR_DEVERR_NOTAVAILABLE = 0x8876086Au;
constexpr zR_DevResult ZR_DEVERR_INVALIDCALL = 0x8876086Cu;
constexpr zR_DevResult ZR_DEVERR_OUTOFVIDEOMEMORY = 0x8876017Cu;
constexpr zR_DevResult ZR_DEVERR_OUTOFMEMORY = 0x8007000Eu;

inline bool DevSucceeded(zR_DevResult result)
{
    return result == ZR_DEV_OK;
}
// The symbolic name of a result for messages; unknown codes give "Unknown".
const char* GetDevResultName(zR_DevResult result);
// The cooperative-level test as a result code.
zR_DevResult DevResultOf(zR_DeviceState state);

enum class zR_DevFormat : std::uint32_t {
    Unknown = 0,
    A8R8G8B8 = 21, // bytes B, G, R, A in memory
    X8R8G8B8 = 22,
    Index16 = 101,
};

enum class zR_DevPool : std::uint32_t {
    Default = 0, // lost at a reset: must be released before Reset can succeed
    Managed = 1, // survives resets
    SystemMem = 2,
};

// Usage bits.
constexpr std::uint32_t ZR_DEVUSAGE_RENDERTARGET = 0x1;
constexpr std::uint32_t ZR_DEVUSAGE_DYNAMIC = 0x200;

// Lock flags.
constexpr std::uint32_t ZR_DEVLOCK_READONLY = 0x10;
constexpr std::uint32_t ZR_DEVLOCK_DISCARD = 0x2000;

// Position, diffuse colour, one texture coordinate pair: 24 bytes a vertex.
constexpr std::uint32_t ZR_DEVFVF_XYZ = 0x002;
constexpr std::uint32_t ZR_DEVFVF_DIFFUSE = 0x040;
constexpr std::uint32_t ZR_DEVFVF_TEX1 = 0x100;
constexpr std::uint32_t ZR_DEVFVF_SPRITE = ZR_DEVFVF_XYZ | ZR_DEVFVF_DIFFUSE | ZR_DEVFVF_TEX1; // 0x142

struct zR_DevVertex {
    float x;
    float y;
    float z;
    std::uint32_t color; // A << 24 | R << 16 | G << 8 | B
    float u;
    float v;
};
static_assert(sizeof(zR_DevVertex) == 24, "the sprite vertex format is 24 bytes");

// Channels are clamped to 0..1 before they become bytes, so an overbright
// colour saturates instead of wrapping; each byte is channel x 255 truncated.
std::uint32_t DevColorFromFloats(float fR, float fG, float fB, float fA);

enum class zR_DevRenderState : std::uint32_t {
    CullMode,
    Lighting,
    ZEnable,
    ZWriteEnable,
    AlphaBlendEnable,
    BlendOp,
    SrcBlend,
    DestBlend,
    SeparateAlphaBlendEnable,
    SrcBlendAlpha,
    DestBlendAlpha,
    Count,
};

// Values of the cull mode, the blend operation and the blend factors.
constexpr std::uint32_t ZR_DEVCULL_NONE = 1;
constexpr std::uint32_t ZR_DEVBLENDOP_ADD = 1;
enum zR_DevBlend : std::uint32_t {
    ZR_DEVBLEND_ZERO = 1,
    ZR_DEVBLEND_ONE = 2,
    ZR_DEVBLEND_SRCCOLOR = 3,
    ZR_DEVBLEND_INVSRCCOLOR = 4,
    ZR_DEVBLEND_SRCALPHA = 5,
    ZR_DEVBLEND_INVSRCALPHA = 6,
};

enum class zR_DevSamplerState : std::uint32_t {
    AddressU,
    AddressV,
    MagFilter,
    MinFilter,
    MipFilter,
    Count,
};
enum zR_DevTextureAddress : std::uint32_t {
    ZR_DEVTADDRESS_WRAP = 1,
    ZR_DEVTADDRESS_CLAMP = 3, // clamp to edge
};
enum zR_DevTextureFilter : std::uint32_t {
    ZR_DEVTEXF_NONE = 0,
    ZR_DEVTEXF_POINT = 1,
    ZR_DEVTEXF_LINEAR = 2,
};

enum class zR_DevStageState : std::uint32_t {
    ColorOp,
    ColorArg1,
    ColorArg2,
    AlphaOp,
    AlphaArg1,
    AlphaArg2,
    Count,
};
constexpr std::uint32_t ZR_DEVTOP_SELECTARG2 = 3;
constexpr std::uint32_t ZR_DEVTOP_MODULATE = 4;
constexpr std::uint32_t ZR_DEVTA_DIFFUSE = 0;
constexpr std::uint32_t ZR_DEVTA_TEXTURE = 2;

enum class zR_DevTransform : std::uint32_t {
    World,
    View,
    Projection,
    Count,
};

enum class zR_DevPrimitive : std::uint32_t {
    LineStrip = 3,
    TriangleList = 4,
};

constexpr std::uint32_t ZR_DEVCLEAR_TARGET = 0x1;

// Row-vector convention, m[row][column], translation in row 3.
struct zR_DevMatrix {
    float m[4][4];
    static zR_DevMatrix Identity();
};

struct zR_DevViewport {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float minZ = 0.0f;
    float maxZ = 1.0f;
};

struct zR_DevSurfaceDesc {
    std::int32_t width = 0;
    std::int32_t height = 0;
    zR_DevFormat format = zR_DevFormat::Unknown;
    zR_DevPool pool = zR_DevPool::Managed;
    std::uint32_t usage = 0;
};

struct zR_DevLockedRect {
    std::int32_t pitch = 0; // bytes from one row to the next
    void* pBits = nullptr;
};

// A 2D block of pixels: level 0 of a texture, the back buffer, or a
// system-memory copy for reading a render target back. Rows top first.
class zR_DevSurface {
public:
    virtual ~zR_DevSurface() = default;
    virtual zR_DevSurfaceDesc GetDesc() const = 0;
    // The whole surface.
    virtual zR_DevResult LockRect(zR_DevLockedRect& locked, std::uint32_t nFlags) = 0;
    virtual zR_DevResult UnlockRect() = 0;
};
using zR_DevSurfacePtr = std::shared_ptr<zR_DevSurface>;

// Only level 0 is ever written or sampled.
class zR_DevTexture {
public:
    virtual ~zR_DevTexture() = default;
    virtual zR_DevResult GetLevelDesc(std::uint32_t nLevel, zR_DevSurfaceDesc& desc) const = 0;
    // The whole level.
    virtual zR_DevResult LockRect(std::uint32_t nLevel, zR_DevLockedRect& locked, std::uint32_t nFlags) = 0;
    virtual zR_DevResult UnlockRect(std::uint32_t nLevel) = 0;
    // The surface keeps the texture alive while it is held.
    virtual zR_DevResult GetSurfaceLevel(std::uint32_t nLevel, zR_DevSurfacePtr& surface) = 0;
    // Null once the device is gone.
    virtual zR_RenderDevice* GetDevice() const = 0;
};
using zR_DevTexturePtr = std::shared_ptr<zR_DevTexture>;

// GetLevelDesc of a texture that has only level 0, described by level0.
inline zR_DevResult DevLevelDesc(const zR_DevSurfaceDesc& level0, std::uint32_t nLevel, zR_DevSurfaceDesc& desc)
{
    if (nLevel != 0)
        return ZR_DEVERR_INVALIDCALL;
    desc = level0;
    return ZR_DEV_OK;
}

// A vertex or index buffer: bytes the device reads when drawing.
class zR_DevBuffer {
public:
    virtual ~zR_DevBuffer() = default;
    // An offset and size of 0 lock the whole buffer.
    virtual zR_DevResult Lock(std::uint32_t nOffset, std::uint32_t nSize, void** ppData, std::uint32_t nFlags) = 0;
    virtual zR_DevResult Unlock() = 0;
    virtual std::uint32_t GetSize() const = 0;
};
using zR_DevBufferPtr = std::shared_ptr<zR_DevBuffer>;

class zR_RenderDevice : public zR_Device {
public:
    // The device of the running display; null without one. Textures are only
    // made while there is one. The first device made becomes current until it
    // is destroyed; tests may publish another.
    static zR_RenderDevice* GetCurrent();
    static void SetCurrent(zR_RenderDevice* pDevice);

    zR_RenderDevice();
    ~zR_RenderDevice() override;
    zR_RenderDevice* GetRenderDevice() override { return this; }

    // The longest side a texture may have; CreateTexture refuses more.
    virtual std::uint32_t GetMaxTextureSize() const = 0;
    // Levels 0 asks for a full chain; only level 0 exists in practice.
    virtual zR_DevResult CreateTexture(std::uint32_t nWidth, std::uint32_t nHeight, std::uint32_t nLevels,
                                       std::uint32_t nUsage, zR_DevFormat format, zR_DevPool pool,
                                       zR_DevTexturePtr& texture) = 0;
    virtual zR_DevResult CreateVertexBuffer(std::uint32_t nBytes, std::uint32_t nUsage, std::uint32_t nFvf,
                                            zR_DevPool pool, zR_DevBufferPtr& buffer) = 0;
    // Only Index16.
    virtual zR_DevResult CreateIndexBuffer(std::uint32_t nBytes, std::uint32_t nUsage, zR_DevFormat format,
                                           zR_DevPool pool, zR_DevBufferPtr& buffer) = 0;
    virtual zR_DevResult CreateOffscreenPlainSurface(std::uint32_t nWidth, std::uint32_t nHeight,
                                                     zR_DevFormat format, zR_DevPool pool,
                                                     zR_DevSurfacePtr& surface) = 0;

    // Target 0 is the back buffer unless a texture's surface is set. Setting
    // a target makes the viewport the whole target.
    virtual zR_DevResult GetRenderTarget(std::uint32_t nIndex, zR_DevSurfacePtr& surface) = 0;
    virtual zR_DevResult SetRenderTarget(std::uint32_t nIndex, const zR_DevSurfacePtr& surface) = 0;
    // Copies a render target into a system-memory surface of the same size and format.
    virtual zR_DevResult GetRenderTargetData(const zR_DevSurfacePtr& target, const zR_DevSurfacePtr& destination) = 0;

    virtual zR_DevResult SetRenderState(zR_DevRenderState state, std::uint32_t nValue) = 0;
    virtual zR_DevResult SetSamplerState(std::uint32_t nSampler, zR_DevSamplerState state, std::uint32_t nValue) = 0;
    virtual zR_DevResult SetTextureStageState(std::uint32_t nStage, zR_DevStageState state, std::uint32_t nValue) = 0;
    virtual zR_DevResult SetTransform(zR_DevTransform transform, const zR_DevMatrix& matrix) = 0;
    // Refused when it reaches past the current render target.
    virtual zR_DevResult SetViewport(const zR_DevViewport& viewport) = 0;
    // Clears the viewport rectangle of the current target; no rectangles are supported.
    virtual zR_DevResult Clear(std::uint32_t nFlags, std::uint32_t nColor, float fZ, std::uint32_t nStencil) = 0;
    virtual zR_DevResult BeginScene() = 0;
    virtual zR_DevResult EndScene() = 0;

    // Bound objects are held by the device until they are unbound.
    virtual zR_DevResult SetTexture(std::uint32_t nStage, const zR_DevTexturePtr& texture) = 0;
    virtual zR_DevResult SetStreamSource(std::uint32_t nStream, const zR_DevBufferPtr& buffer, std::uint32_t nOffset,
                                         std::uint32_t nStride) = 0;
    virtual zR_DevResult SetFVF(std::uint32_t nFvf) = 0;
    virtual zR_DevResult SetIndices(const zR_DevBufferPtr& buffer) = 0;
    virtual zR_DevResult DrawPrimitive(zR_DevPrimitive type, std::uint32_t nStartVertex,
                                       std::uint32_t nPrimitiveCount) = 0;
    virtual zR_DevResult DrawIndexedPrimitive(zR_DevPrimitive type, std::int32_t nBaseVertex,
                                              std::uint32_t nMinIndex, std::uint32_t nVertexCount,
                                              std::uint32_t nStartIndex, std::uint32_t nPrimitiveCount) = 0;
};
