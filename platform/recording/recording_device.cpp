/*
 * Stands in for a real drawing device by checking arguments and keeping state, without rasterising
 * anything. A typical call validates its input, changes the stored state or creates an object if
 * that passed, and then appends a record with the outcome, so refused calls show up in the log
 * too. Draws go through one shared routine that snapshots the bound state and copies the vertices
 * and indices they read. Created objects hold a shared block that points back to the device,
 * carries the lock-failure flag and counts live objects. Draws need an open scene, and a Reset
 * succeeds only once scenes are closed and default-pool objects are released.
 */
#include "platform/recording/recording_device.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

#include "platform/device_checks.h"
#include "platform/recording/recording_resources.h"

namespace {

// A power of two has a single bit set, so clearing its lowest bit leaves nothing: 8 & 7 is 0,
// while 12 & 11 is 8. Zero would pass that test as well and is excluded first.
bool IsPow2(std::uint32_t n)
{
    return n != 0 && (n & (n - 1)) == 0;
}


std::int64_t IdArg(std::uint32_t nId)
{
    return static_cast<std::int64_t>(nId);
}

} // namespace

zR_RecordingDevice::zR_RecordingDevice(std::int32_t nWidth, std::int32_t nHeight)
    : m_pShared(std::make_shared<zR_RecordingShared>())
{
    // Objects get the shared block rather than the device itself, so this pointer has to be set
    // before MakeBackBuffer creates the first of them.
    m_pShared->pDevice = this;
    ResetStates();
    MakeBackBuffer(nWidth, nHeight);
}

zR_RecordingDevice::~zR_RecordingDevice()
{
    // The device's own references go first, while the shared block still points to a live device,
    // so whatever their release sets off can still reach it.
    m_pTarget.reset();
    m_pTexture.reset();
    m_pStream.reset();
    m_pIndices.reset();
    m_pBackBuffer.reset();
    // Objects held by callers keep the shared block alive past this point. The null tells them
    // that there is no device left to record to.
    m_pShared->pDevice = nullptr;
}

void zR_RecordingDevice::Record(std::string sName, std::vector<std::int64_t> vArgs, zR_DevResult result)
{
    zR_RecordedCall call;
    call.sName = std::move(sName);
    call.vArgs = std::move(vArgs);
    call.result = result;
    m_vCalls.push_back(std::move(call));
}

// Logs the call and hands the same code back, so a method can end in one return and the log cannot
// disagree with what the caller got.
zR_DevResult zR_RecordingDevice::RecordResult(const char* szName, std::vector<std::int64_t> vArgs,
                                              zR_DevResult result)
{
    Record(szName, std::move(vArgs), result);
    return result;
}

// Puts states back to zero and transforms to identity, and drops the texture, stream and index
// bindings. The render target and viewport are left alone because MakeBackBuffer, which both
// callers run next, sets them.
void zR_RecordingDevice::ResetStates()
{
    for (std::uint32_t& value : m_aRenderStates)
        value = 0;
    for (std::uint32_t& value : m_aSamplerStates)
        value = 0;
    for (std::uint32_t& value : m_aStageStates)
        value = 0;
    for (zR_DevMatrix& matrix : m_aTransforms)
        matrix = zR_DevMatrix::Identity();
    m_pTexture.reset();
    m_pStream.reset();
    m_pIndices.reset();
    m_nStreamOffset = 0;
    m_nStreamStride = 0;
    m_nFvf = 0;
}

void zR_RecordingDevice::MakeBackBuffer(std::int32_t nWidth, std::int32_t nHeight)
{
    // A width or height of zero or less becomes 1, so the surface always has at least one pixel: 0
    // x 480 gives 1 x 480.
    const zR_DevSurfaceDesc desc =
        DevSurfaceDescOf(nWidth > 0 ? static_cast<std::uint32_t>(nWidth) : 1, nHeight > 0 ? static_cast<std::uint32_t>(nHeight) : 1,
                         zR_DevFormat::X8R8G8B8, zR_DevPool::Default, ZR_DEVUSAGE_RENDERTARGET);
    m_pBackBuffer = std::make_shared<zR_RecSurface>(m_pShared, desc, MakeRecPixelBlock(desc.width, desc.height),
                                                    nullptr, 0, false);
    // The new back buffer becomes the render target at once and the viewport covers it entirely,
    // which keeps the viewport inside the target as Clear relies on.
    m_pTarget = m_pBackBuffer;
    m_viewport = DevWholeViewport(desc);
}

// Compares the reference count with the references the device itself accounts for: one for
// m_pBackBuffer and one more while it is also the render target. With it bound, a count of 2 means
// nobody else holds it and 3 means a caller still does. A new member that stores the back buffer
// must be added to this sum, or every Reset would fail.
bool zR_RecordingDevice::IsBackBufferHeldOutside() const
{
    const long nInside = 1 + (m_pTarget == m_pBackBuffer ? 1 : 0);
    return m_pBackBuffer.use_count() > nInside;
}

zR_DeviceState zR_RecordingDevice::TestCooperativeLevel()
{
    zR_DeviceState state = zR_DeviceState::Ok;
    // Only this method counts the lost tests down. After LoseDevice(2) two calls answer Lost, and
    // the third and later ones answer NotReset until a Reset succeeds.
    if (m_bLost && m_nLostTests > 0) {
        --m_nLostTests;
        state = zR_DeviceState::Lost;
    } else if (m_bLost) {
        state = zR_DeviceState::NotReset;
    }
    Record("TestCooperativeLevel", {}, DevResultOf(state));
    return state;
}

bool zR_RecordingDevice::Reset(bool bFullscreen, std::int32_t nWidth, std::int32_t nHeight)
{
    zR_DevResult result = ZR_DEV_OK;
    // While Lost answers remain, the reset is refused without touching the counter or any state,
    // so the caller has to keep testing until it sees NotReset.
    if (m_bLost && m_nLostTests > 0)
        result = ZR_DEVERR_DEVICELOST;
    else if (m_pShared->nLiveDefault > 0 || IsBackBufferHeldOutside() || m_nSceneDepth > 0)
        result = ZR_DEVERR_INVALIDCALL;
    Record("Reset", {bFullscreen ? 1 : 0, nWidth, nHeight}, result);
    if (result == ZR_DEVERR_INVALIDCALL) {
        // A failed reset leaves the device lost, waiting for a reset that can succeed.
        m_bLost = true;
        // With no Lost answers left to give, the next test reports NotReset at once, even if the
        // device was not lost before this call.
        m_nLostTests = 0;
    }
    if (!DevSucceeded(result))
        return false;
    // From here the reset has succeeded. The caller must set states, bindings and a custom
    // viewport again, since they are all back to their starting values. The call log and the
    // present count carry on.
    m_bLost = false;
    m_pTarget.reset();
    ResetStates();
    MakeBackBuffer(nWidth, nHeight);
    return true;
}

// Returns nothing, so a present on a lost device is visible only as a failed record and a present
// count that did not move.
void zR_RecordingDevice::Present()
{
    const zR_DevResult result = m_bLost ? ZR_DEVERR_DEVICELOST : ZR_DEV_OK;
    if (DevSucceeded(result))
        ++m_nPresents;
    Record("Present", {}, result);
}

zR_DevResult zR_RecordingDevice::CreateTexture(std::uint32_t nWidth, std::uint32_t nHeight, std::uint32_t nLevels,
                                               std::uint32_t nUsage, zR_DevFormat format, zR_DevPool pool,
                                               zR_DevTexturePtr& texture)
{
    // The output is emptied before any check, so a failed creation never leaves the caller with an
    // older texture. The other creation methods do the same.
    texture.reset();
    const bool bTarget = (nUsage & ZR_DEVUSAGE_RENDERTARGET) != 0;
    // The checks run in a fixed order and the first failure decides the code: arguments, then the
    // power-of-two hook, then the hook for textures, then the one for render targets. An injected
    // failure therefore never hides an invalid argument.
    zR_DevResult result = DevCheckTexture(nWidth, nHeight, nUsage, format, pool, kMaxTextureSize);
    if (DevSucceeded(result) && m_bRefuseNonPow2 && (!IsPow2(nWidth) || !IsPow2(nHeight)))
        result = ZR_DEVERR_INVALIDCALL;
    if (DevSucceeded(result))
        result = m_aCreateFailures[static_cast<int>(zR_RecordedCreate::Texture)];
    if (DevSucceeded(result) && bTarget)
        result = m_aCreateFailures[static_cast<int>(zR_RecordedCreate::RenderTarget)];
    if (DevSucceeded(result))
        texture = std::make_shared<zR_RecTexture>(m_pShared, DevSurfaceDescOf(nWidth, nHeight, format, pool, nUsage));
    // Recorded after the creation so that the new object's id can be the last argument; it is 0
    // when the creation failed. The level count is only logged and has no effect on the texture.
    Record("CreateTexture",
           {nWidth, nHeight, nLevels, nUsage, static_cast<std::int64_t>(format), static_cast<std::int64_t>(pool),
            IdArg(GetId(texture.get()))},
           result);
    return result;
}

zR_DevResult zR_RecordingDevice::CreateVertexBuffer(std::uint32_t nBytes, std::uint32_t nUsage, std::uint32_t nFvf,
                                                    zR_DevPool pool, zR_DevBufferPtr& buffer)
{
    buffer.reset();
    zR_DevResult result = DevCheckVertexBuffer(nBytes);
    if (DevSucceeded(result))
        result = m_aCreateFailures[static_cast<int>(zR_RecordedCreate::VertexBuffer)];
    // The usage and the vertex format are logged but not given to the buffer. Draw checks the
    // format set through SetFVF instead.
    if (DevSucceeded(result))
        buffer = std::make_shared<zR_RecBuffer>(m_pShared, pool, nBytes, "VertexBuffer");
    Record("CreateVertexBuffer",
           {nBytes, nUsage, nFvf, static_cast<std::int64_t>(pool), IdArg(GetId(buffer.get()))}, result);
    return result;
}

zR_DevResult zR_RecordingDevice::CreateIndexBuffer(std::uint32_t nBytes, std::uint32_t nUsage, zR_DevFormat format,
                                                   zR_DevPool pool, zR_DevBufferPtr& buffer)
{
    buffer.reset();
    // Unlike for vertex buffers, the format takes part in the check. Draw reads indices as two
    // bytes each.
    zR_DevResult result = DevCheckIndexBuffer(nBytes, format);
    if (DevSucceeded(result))
        result = m_aCreateFailures[static_cast<int>(zR_RecordedCreate::IndexBuffer)];
    if (DevSucceeded(result))
        buffer = std::make_shared<zR_RecBuffer>(m_pShared, pool, nBytes, "IndexBuffer");
    Record("CreateIndexBuffer",
           {nBytes, nUsage, static_cast<std::int64_t>(format), static_cast<std::int64_t>(pool),
            IdArg(GetId(buffer.get()))},
           result);
    return result;
}

zR_DevResult zR_RecordingDevice::CreateOffscreenPlainSurface(std::uint32_t nWidth, std::uint32_t nHeight,
                                                             zR_DevFormat format, zR_DevPool pool,
                                                             zR_DevSurfacePtr& surface)
{
    surface.reset();
    zR_DevResult result = DevCheckOffscreenSurface(nWidth, nHeight, format, pool, kMaxTextureSize);
    if (DevSucceeded(result))
        result = m_aCreateFailures[static_cast<int>(zR_RecordedCreate::OffscreenSurface)];
    if (DevSucceeded(result)) {
        const zR_DevSurfaceDesc desc = DevSurfaceDescOf(nWidth, nHeight, format, pool, 0);
        // The surface gets a pixel block of its own, with no texture behind it.
        surface = std::make_shared<zR_RecSurface>(m_pShared, desc, MakeRecPixelBlock(desc.width, desc.height),
                                                  nullptr, 0, true);
    }
    Record("CreateOffscreenPlainSurface",
           {nWidth, nHeight, static_cast<std::int64_t>(format), static_cast<std::int64_t>(pool),
            IdArg(GetId(surface.get()))},
           result);
    return result;
}

// Hands out a shared reference to the current target. A caller that keeps the back buffer this way
// makes Reset fail until it lets go.
zR_DevResult zR_RecordingDevice::GetRenderTarget(std::uint32_t nIndex, zR_DevSurfacePtr& surface)
{
    surface.reset();
    zR_DevResult result = nIndex == 0 ? ZR_DEV_OK : ZR_DEVERR_INVALIDCALL;
    if (DevSucceeded(result))
        surface = m_pTarget;
    return RecordResult("GetRenderTarget", {nIndex, IdArg(GetId(surface.get()))}, result);
}

zR_DevResult zR_RecordingDevice::SetRenderTarget(std::uint32_t nIndex, const zR_DevSurfacePtr& surface)
{
    auto* pSurface = dynamic_cast<zR_RecSurface*>(surface.get());
    zR_DevResult result = ZR_DEV_OK;
    // A null surface, or one made by another kind of device, fails the cast and is refused, so
    // target 0 can be replaced but not unbound.
    if (nIndex != 0 || !pSurface || !pSurface->IsRenderTarget())
        result = ZR_DEVERR_INVALIDCALL;
    if (DevSucceeded(result)) {
        m_pTarget = surface;
        // Changing the target widens the viewport to the whole new surface, so a custom viewport
        // has to be set after the target, not before. Keeping the old one could let Clear write
        // outside a smaller surface.
        m_viewport = DevWholeViewport(surface->GetDesc());
    }
    return RecordResult("SetRenderTarget", {nIndex, IdArg(GetId(surface.get()))}, result);
}

zR_DevResult zR_RecordingDevice::GetRenderTargetData(const zR_DevSurfacePtr& target,
                                                     const zR_DevSurfacePtr& destination)
{
    auto* pTarget = dynamic_cast<zR_RecSurface*>(target.get());
    auto* pDestination = dynamic_cast<zR_RecSurface*>(destination.get());
    zR_DevResult result = ZR_DEV_OK;
    // Read-back goes only from a render target to a system-memory surface. Both must have the same
    // size, because the bytes are copied as a whole without scaling, and the destination must not
    // be locked.
    if (!pTarget || !pDestination || !pTarget->IsRenderTarget() ||
        pDestination->GetDesc().pool != zR_DevPool::SystemMem)
        result = ZR_DEVERR_INVALIDCALL;
    else if (pTarget->Block().nWidth != pDestination->Block().nWidth ||
             pTarget->Block().nHeight != pDestination->Block().nHeight || pDestination->Block().bLocked)
        result = ZR_DEVERR_INVALIDCALL;
    if (DevSucceeded(result))
        pDestination->Block().vBytes = pTarget->Block().vBytes;
    return RecordResult("GetRenderTargetData", {IdArg(GetId(target.get())), IdArg(GetId(destination.get()))},
                        result);
}

zR_DevResult zR_RecordingDevice::SetRenderState(zR_DevRenderState state, std::uint32_t nValue)
{
    const zR_DevResult result = DevStoreState(m_aRenderStates, state, nValue);
    return RecordResult("SetRenderState", {static_cast<int>(state), nValue}, result);
}

zR_DevResult zR_RecordingDevice::SetSamplerState(std::uint32_t nSampler, zR_DevSamplerState state,
                                                 std::uint32_t nValue)
{
    // Only sampler 0 exists here; any other index fails without touching the stored values.
    // Texture stages, streams and render targets follow the same rule.
    const zR_DevResult result = nSampler == 0 ? DevStoreState(m_aSamplerStates, state, nValue) : ZR_DEVERR_INVALIDCALL;
    return RecordResult("SetSamplerState", {nSampler, static_cast<int>(state), nValue}, result);
}

zR_DevResult zR_RecordingDevice::SetTextureStageState(std::uint32_t nStage, zR_DevStageState state,
                                                      std::uint32_t nValue)
{
    const zR_DevResult result = nStage == 0 ? DevStoreState(m_aStageStates, state, nValue) : ZR_DEVERR_INVALIDCALL;
    return RecordResult("SetTextureStageState", {nStage, static_cast<int>(state), nValue}, result);
}

// The record holds only which transform was set. The matrix itself can be read through
// GetTransform or from the snapshot of a later draw.
zR_DevResult zR_RecordingDevice::SetTransform(zR_DevTransform transform, const zR_DevMatrix& matrix)
{
    const zR_DevResult result = DevStoreState(m_aTransforms, transform, matrix);
    return RecordResult("SetTransform", {static_cast<int>(transform)}, result);
}

zR_DevResult zR_RecordingDevice::SetViewport(const zR_DevViewport& viewport)
{
    // A viewport that does not fit the current target is refused and the previous one stays, which
    // is what lets Clear write its rows without further bounds checks.
    const zR_DevResult result =
        m_pTarget && DevViewportFits(viewport, m_pTarget->GetDesc()) ? ZR_DEV_OK : ZR_DEVERR_INVALIDCALL;
    if (DevSucceeded(result))
        m_viewport = viewport;
    return RecordResult("SetViewport", {viewport.x, viewport.y, viewport.width, viewport.height}, result);
}

// Fills only the viewport's rectangle of the current target, and only when the target flag is set.
// Depth and stencil have no storage, so the call succeeds without them; the stencil value is
// logged and the depth is not.
zR_DevResult zR_RecordingDevice::Clear(std::uint32_t nFlags, std::uint32_t nColor, float fZ, std::uint32_t nStencil)
{
    auto* pTarget = dynamic_cast<zR_RecSurface*>(m_pTarget.get());
    if ((nFlags & ZR_DEVCLEAR_TARGET) != 0 && pTarget) {
        zR_RecPixelBlock& block = pTarget->Block();
        // Splits the colour into memory order, lowest byte first: 0xFF102030 is stored as 30, 20,
        // 10, FF, which is B, G, R, A.
        const std::uint8_t aBgra[4] = {static_cast<std::uint8_t>(nColor), static_cast<std::uint8_t>(nColor >> 8),
                                       static_cast<std::uint8_t>(nColor >> 16),
                                       static_cast<std::uint8_t>(nColor >> 24)};
        for (std::uint32_t y = m_viewport.y; y < m_viewport.y + m_viewport.height; ++y) {
            // Rows are packed without padding, four bytes per pixel: in a block 640 wide, row 2
            // starts at byte 5120.
            std::uint8_t* pRow = block.vBytes.data() + static_cast<std::size_t>(y) * block.nWidth * 4;
            for (std::uint32_t x = m_viewport.x; x < m_viewport.x + m_viewport.width; ++x)
                std::memcpy(pRow + x * 4, aBgra, 4);
        }
    }
    (void)fZ;
    return RecordResult("Clear", {nFlags, nColor, nStencil}, ZR_DEV_OK);
}

zR_DevResult zR_RecordingDevice::BeginScene()
{
    // Scenes may nest: a render-target pass runs inside the frame's scene.
    ++m_nSceneDepth;
    // The logged depth is the one after the change, here and in EndScene, so an outermost pair
    // logs 1 and then 0.
    return RecordResult("BeginScene", {m_nSceneDepth}, ZR_DEV_OK);
}

zR_DevResult zR_RecordingDevice::EndScene()
{
    // An end without a matching begin fails and leaves the depth at 0, so the counter never goes
    // negative.
    zR_DevResult result = m_nSceneDepth > 0 ? ZR_DEV_OK : ZR_DEVERR_INVALIDCALL;
    if (DevSucceeded(result))
        --m_nSceneDepth;
    return RecordResult("EndScene", {m_nSceneDepth}, result);
}

zR_DevResult zR_RecordingDevice::SetTexture(std::uint32_t nStage, const zR_DevTexturePtr& texture)
{
    // A null texture is accepted and unbinds the stage. The device shares ownership of what is
    // bound, so a default-pool texture left here still blocks Reset.
    zR_DevResult result = nStage == 0 ? ZR_DEV_OK : ZR_DEVERR_INVALIDCALL;
    if (DevSucceeded(result))
        m_pTexture = texture;
    return RecordResult("SetTexture", {nStage, IdArg(GetId(texture.get()))}, result);
}

zR_DevResult zR_RecordingDevice::SetStreamSource(std::uint32_t nStream, const zR_DevBufferPtr& buffer,
                                                 std::uint32_t nOffset, std::uint32_t nStride)
{
    // Offset and stride are stored unchecked. Whether they suit the buffer and the vertex format
    // is decided at the next draw, so the order of the binding calls does not matter.
    zR_DevResult result = nStream == 0 ? ZR_DEV_OK : ZR_DEVERR_INVALIDCALL;
    if (DevSucceeded(result)) {
        m_pStream = buffer;
        m_nStreamOffset = nOffset;
        m_nStreamStride = nStride;
    }
    return RecordResult("SetStreamSource", {nStream, IdArg(GetId(buffer.get())), nOffset, nStride}, result);
}

zR_DevResult zR_RecordingDevice::SetFVF(std::uint32_t nFvf)
{
    m_nFvf = nFvf;
    return RecordResult("SetFVF", {nFvf}, ZR_DEV_OK);
}

zR_DevResult zR_RecordingDevice::SetIndices(const zR_DevBufferPtr& buffer)
{
    m_pIndices = buffer;
    return RecordResult("SetIndices", {IdArg(GetId(buffer.get()))}, ZR_DEV_OK);
}

zR_DevResult zR_RecordingDevice::DrawPrimitive(zR_DevPrimitive type, std::uint32_t nStartVertex,
                                               std::uint32_t nPrimitiveCount)
{
    zR_RecordedCall call;
    call.sName = "DrawPrimitive";
    call.vArgs = {static_cast<std::int64_t>(type), nStartVertex, nPrimitiveCount};
    // A line strip shares its end points, so 4 lines read 5 vertices, while 4 triangles read 12.
    // The index count of 0 passed to Draw marks the draw as not indexed.
    const std::uint32_t nVertices = type == zR_DevPrimitive::LineStrip ? nPrimitiveCount + 1 : nPrimitiveCount * 3;
    return Draw(std::move(call), nStartVertex, nVertices, 0, 0, 0);
}

zR_DevResult zR_RecordingDevice::DrawIndexedPrimitive(zR_DevPrimitive type, std::int32_t nBaseVertex,
                                                      std::uint32_t nMinIndex, std::uint32_t nVertexCount,
                                                      std::uint32_t nStartIndex, std::uint32_t nPrimitiveCount)
{
    zR_RecordedCall call;
    call.sName = "DrawIndexedPrimitive";
    call.vArgs = {static_cast<std::int64_t>(type), nBaseVertex, nMinIndex, nVertexCount, nStartIndex,
                  nPrimitiveCount};
    const std::uint32_t nIndices = type == zR_DevPrimitive::LineStrip ? nPrimitiveCount + 1 : nPrimitiveCount * 3;
    // Refused before the conversion to unsigned would turn it into a huge offset. This record
    // skips Draw, so it has no state snapshot, vertices or indices.
    if (nBaseVertex < 0) {
        call.result = ZR_DEVERR_INVALIDCALL;
        m_vCalls.push_back(std::move(call));
        return ZR_DEVERR_INVALIDCALL;
    }
    // The vertices copied start at base plus minimum index: base 100, minimum 4 and count 8 give
    // vertices 104 to 111.
    return Draw(std::move(call), static_cast<std::uint32_t>(nBaseVertex) + nMinIndex, nVertexCount, nStartIndex,
                nIndices, nBaseVertex);
}

// Takes the half-filled record, adds the state snapshot, validates the draw against the bound
// buffers, copies the data it reads and logs it. nFirstVertex already includes nBaseVertex, which
// is passed along only so that the index check can take it out again.
zR_DevResult zR_RecordingDevice::Draw(zR_RecordedCall call, std::uint32_t nFirstVertex, std::uint32_t nVertexCount,
                                      std::uint32_t nStartIndex, std::uint32_t nIndexCount, std::int32_t nBaseVertex)
{
    // The snapshot is taken before validation, so a refused draw also shows the state it was tried
    // with.
    call.nTexture = GetId(m_pTexture.get());
    call.nTarget = GetId(m_pTarget.get());
    call.viewport = m_viewport;
    // The sizes come from the device's arrays. The arrays in the record are declared with the same
    // Count values and must stay that way, or these copies would overrun them.
    std::memcpy(call.aRenderStates, m_aRenderStates, sizeof m_aRenderStates);
    std::memcpy(call.aSamplerStates, m_aSamplerStates, sizeof m_aSamplerStates);
    std::memcpy(call.aStageStates, m_aStageStates, sizeof m_aStageStates);
    for (int i = 0; i < static_cast<int>(zR_DevTransform::Count); ++i)
        call.aTransforms[i] = m_aTransforms[i];

    auto* pStream = dynamic_cast<zR_RecBuffer*>(m_pStream.get());
    auto* pIndices = dynamic_cast<zR_RecBuffer*>(m_pIndices.get());
    const bool bIndexed = nIndexCount > 0;
    zR_DevResult result = ZR_DEV_OK;
    // Calculated in 64 bits so that large vertex numbers cannot wrap round to a small end and pass
    // the size check.
    const std::uint64_t nVertexEnd =
        m_nStreamOffset + (static_cast<std::uint64_t>(nFirstVertex) + nVertexCount) * sizeof(zR_DevVertex);
    if (m_nSceneDepth == 0 || !pStream || pStream->IsLocked() || m_nFvf != ZR_DEVFVF_SPRITE ||
        m_nStreamStride != sizeof(zR_DevVertex) || nVertexEnd > pStream->Bytes().size())
        result = ZR_DEVERR_INVALIDCALL;
    else if (bIndexed && (!pIndices || pIndices->IsLocked() ||
                          (static_cast<std::uint64_t>(nStartIndex) + nIndexCount) * 2 > pIndices->Bytes().size()))
        result = ZR_DEVERR_INVALIDCALL;

    if (DevSucceeded(result)) {
        // The checks above guarantee that this range lies inside an unlocked buffer. The copy
        // keeps the record valid after the caller refills or releases the buffer.
        const std::uint8_t* pFirst =
            pStream->Bytes().data() + m_nStreamOffset + static_cast<std::size_t>(nFirstVertex) * sizeof(zR_DevVertex);
        call.vVertices.resize(nVertexCount);
        std::memcpy(call.vVertices.data(), pFirst, nVertexCount * sizeof(zR_DevVertex));
    }
    if (DevSucceeded(result) && bIndexed) {
        call.vIndices.resize(nIndexCount);
        std::memcpy(call.vIndices.data(), pIndices->Bytes().data() + static_cast<std::size_t>(nStartIndex) * 2,
                    static_cast<std::size_t>(nIndexCount) * 2);
        // Indices in the buffer are relative to the base vertex, so the base is subtracted to get
        // the lowest one allowed. With base 100, first vertex 104 and count 8, indices 4 to 11
        // pass.
        const std::uint64_t nMin = nFirstVertex - static_cast<std::uint32_t>(nBaseVertex);
        for (std::uint16_t nIndex : call.vIndices) {
            // An index outside the announced range fails the whole draw, but the copied vertices
            // and indices stay in the record, where the offending value can be found.
            if (nIndex < nMin || nIndex >= nMin + nVertexCount)
                result = ZR_DEVERR_INVALIDCALL;
        }
    }
    call.result = result;
    m_vCalls.push_back(std::move(call));
    return result;
}

void zR_RecordingDevice::SetCreateFailure(zR_RecordedCreate kind, zR_DevResult result)
{
    const int nKind = static_cast<int>(kind);
    // Ignores values outside the enumeration, Count included, since the kind is used directly as
    // an array index.
    if (nKind >= 0 && nKind < static_cast<int>(zR_RecordedCreate::Count))
        m_aCreateFailures[nKind] = result;
}

void zR_RecordingDevice::SetLockFailure(bool bFail)
{
    // The flag lives in the shared block, so it also affects objects created before this call.
    m_pShared->bFailLocks = bFail;
}

void zR_RecordingDevice::LoseDevice(int nLostTests)
{
    m_bLost = true;
    // Zero or a negative number skips the Lost phase, so the very next test answers NotReset.
    m_nLostTests = nLostTests > 0 ? nLostTests : 0;
}

// Matches the name exactly and keeps the order of the calls. The pointers lead into the device's
// own log, so use them before another call is recorded or the log is cleared, either of which can
// invalidate them.
std::vector<const zR_RecordedCall*> zR_RecordingDevice::FindCalls(const std::string& name) const
{
    std::vector<const zR_RecordedCall*> vFound;
    for (const zR_RecordedCall& call : m_vCalls) {
        if (call.sName == name)
            vFound.push_back(&call);
    }
    return vFound;
}

// Reads the stored value without logging anything. The state must lie below Count, as the index is
// not checked; the same holds for the three getters that follow.
std::uint32_t zR_RecordingDevice::GetRenderState(zR_DevRenderState state) const
{
    return m_aRenderStates[static_cast<int>(state)];
}

std::uint32_t zR_RecordingDevice::GetSamplerState(zR_DevSamplerState state) const
{
    return m_aSamplerStates[static_cast<int>(state)];
}

std::uint32_t zR_RecordingDevice::GetTextureStageState(zR_DevStageState state) const
{
    return m_aStageStates[static_cast<int>(state)];
}

const zR_DevMatrix& zR_RecordingDevice::GetTransform(zR_DevTransform transform) const
{
    return m_aTransforms[static_cast<int>(transform)];
}

int zR_RecordingDevice::GetLiveDefaultPoolCount() const
{
    return m_pShared->nLiveDefault;
}

int zR_RecordingDevice::GetLiveTextureCount() const
{
    return m_pShared->nLiveTextures;
}

// Always reads the back buffer, even while another render target is bound. The reference belongs
// to the current back buffer, which a successful Reset replaces.
const std::vector<std::uint8_t>& zR_RecordingDevice::GetBackBufferPixels() const
{
    return static_cast<zR_RecSurface*>(m_pBackBuffer.get())->Block().vBytes;
}

const std::vector<std::uint8_t>* zR_RecordingDevice::GetPixels(const zR_DevTexture* pTexture)
{
    const auto* pRec = dynamic_cast<const zR_RecTexture*>(pTexture);
    return pRec ? &pRec->Pixels() : nullptr;
}

const std::vector<std::uint8_t>* zR_RecordingDevice::GetPixels(const zR_DevSurface* pSurface)
{
    // The const is removed only to reach Block(); what goes out is again a pointer to const bytes.
    auto* pRec = dynamic_cast<zR_RecSurface*>(const_cast<zR_DevSurface*>(pSurface));
    return pRec ? &pRec->Block().vBytes : nullptr;
}

// The cast also yields null for a null pointer, so callers can pass an empty handle and log 0
// without checking first.
std::uint32_t zR_RecordingDevice::GetId(const zR_DevTexture* pTexture)
{
    const auto* pRec = dynamic_cast<const zR_RecTexture*>(pTexture);
    return pRec ? pRec->GetObjectId() : 0;
}

std::uint32_t zR_RecordingDevice::GetId(const zR_DevSurface* pSurface)
{
    const auto* pRec = dynamic_cast<const zR_RecSurface*>(pSurface);
    return pRec ? pRec->GetObjectId() : 0;
}

std::uint32_t zR_RecordingDevice::GetId(const zR_DevBuffer* pBuffer)
{
    const auto* pRec = dynamic_cast<const zR_RecBuffer*>(pBuffer);
    return pRec ? pRec->GetObjectId() : 0;
}
