/*
 * Implements GPU-style resources on plain memory, so drawing code can lock, write and read them
 * while each lock and unlock is logged with its arguments and result. Textures and surfaces lock
 * through a shared pixel block; buffers keep their own bytes and lock flag. The objects hold one
 * shared state that supplies ids, keeps the live counts and points to the device. Log entries go
 * through that pointer, so they stop once it is null while the objects go on working.
 */
#include "platform/recording/recording_resources.h"

#include <cstddef>
#include <utility>

#include "platform/device_checks.h"
#include "platform/recording/recording_device.h"

namespace {

// The caller decides bLockable; a block already locked, or bFailLocks, refuses the lock as well. A
// refused lock leaves both the block and the caller's struct untouched.
zR_DevResult LockBlock(const zR_RecordingSharedPtr& pShared, zR_RecPixelBlock& block, bool bLockable,
                       zR_DevLockedRect& locked)
{
    if (!bLockable || block.bLocked || pShared->bFailLocks)
        return ZR_DEVERR_INVALIDCALL;
    block.bLocked = true;
    // Four bytes a pixel whatever the format says, with no row padding: 100 pixels wide gives a
    // pitch of 400.
    locked.pitch = block.nWidth * 4;
    locked.pBits = block.vBytes.data();
    return ZR_DEV_OK;
}

zR_DevResult UnlockBlock(zR_RecPixelBlock& block)
{
    // An unlock needs an outstanding lock. bFailLocks is not consulted, so a lock taken before it
    // was set can still be released.
    if (!block.bLocked)
        return ZR_DEVERR_INVALIDCALL;
    block.bLocked = false;
    return ZR_DEV_OK;
}

} // namespace

std::shared_ptr<zR_RecPixelBlock> MakeRecPixelBlock(std::int32_t nWidth, std::int32_t nHeight)
{
    auto pBlock = std::make_shared<zR_RecPixelBlock>();
    pBlock->nWidth = nWidth;
    pBlock->nHeight = nHeight;
    // The cast makes the whole product a size_t rather than a 32-bit int; 64 x 32 gives 8192
    // bytes.
    pBlock->vBytes.assign(static_cast<std::size_t>(nWidth) * nHeight * 4, 0);
    return pBlock;
}

zR_RecPoolMember::zR_RecPoolMember(zR_RecordingSharedPtr pShared, zR_DevPool pool)
    : m_pShared(std::move(pShared)), m_pool(pool)
{
    // Every construction uses up a number, even a level surface that then takes its texture's id:
    // texture 1, its surface uses 2 but reports 1, the next object is 3.
    m_nId = m_pShared->nNextId++;
    if (m_pool == zR_DevPool::Default)
        ++m_pShared->nLiveDefault;
}

zR_RecPoolMember::~zR_RecPoolMember()
{
    // Must mirror the constructor's test, or nLiveDefault drifts. The shared state is still alive
    // here because this object holds a reference to it.
    if (m_pool == zR_DevPool::Default)
        --m_pShared->nLiveDefault;
}

void zR_RecPoolMember::Record(std::string sName, std::vector<std::int64_t> vArgs, zR_DevResult result) const
{
    if (m_pShared->pDevice)
        m_pShared->pDevice->Record(std::move(sName), std::move(vArgs), result);
}

zR_RecSurface::zR_RecSurface(zR_RecordingSharedPtr pShared, zR_DevSurfaceDesc desc,
                             std::shared_ptr<zR_RecPixelBlock> pBlock, std::shared_ptr<zR_DevTexture> pOwner,
                             std::uint32_t nOwnerId, bool bCounted)
    : zR_RecPoolMember(std::move(pShared), bCounted ? desc.pool : zR_DevPool::Managed), m_desc(desc),
      m_pBlock(std::move(pBlock)), m_pOwner(std::move(pOwner))
{
    if (nOwnerId != 0)
        m_nId = nOwnerId;
}

zR_DevResult zR_RecSurface::LockRect(zR_DevLockedRect& locked, std::uint32_t nFlags)
{
    // Render targets live in video memory and cannot be locked.
    const zR_DevResult result = LockBlock(m_pShared, *m_pBlock, !IsRenderTarget(), locked);
    // Refused locks are recorded too, with their error code.
    Record("Surface.LockRect", {m_nId, nFlags}, result);
    return result;
}

zR_DevResult zR_RecSurface::UnlockRect()
{
    const zR_DevResult result = UnlockBlock(*m_pBlock);
    Record("Surface.UnlockRect", {m_nId}, result);
    return result;
}

zR_RecTexture::zR_RecTexture(zR_RecordingSharedPtr pShared, zR_DevSurfaceDesc desc)
    : zR_RecPoolMember(std::move(pShared), desc.pool), m_desc(desc),
      m_pBlock(MakeRecPixelBlock(desc.width, desc.height))
{
    // The base has already taken pShared by move, so only m_pShared may be used here. Textures of
    // every pool count.
    ++m_pShared->nLiveTextures;
}

zR_RecTexture::~zR_RecTexture()
{
    --m_pShared->nLiveTextures;
}

zR_DevResult zR_RecTexture::GetLevelDesc(std::uint32_t nLevel, zR_DevSurfaceDesc& desc) const
{
    return DevLevelDesc(m_desc, nLevel, desc);
}

zR_DevResult zR_RecTexture::LockRect(std::uint32_t nLevel, zR_DevLockedRect& locked, std::uint32_t nFlags)
{
    const bool bLockable = nLevel == 0 && (m_desc.usage & ZR_DEVUSAGE_RENDERTARGET) == 0;
    const zR_DevResult result = LockBlock(m_pShared, *m_pBlock, bLockable, locked);
    Record("Texture.LockRect", {m_nId, nLevel, nFlags}, result);
    return result;
}

zR_DevResult zR_RecTexture::UnlockRect(std::uint32_t nLevel)
{
    const zR_DevResult result = nLevel == 0 ? UnlockBlock(*m_pBlock) : ZR_DEVERR_INVALIDCALL;
    Record("Texture.UnlockRect", {m_nId, nLevel}, result);
    return result;
}

zR_DevResult zR_RecTexture::GetSurfaceLevel(std::uint32_t nLevel, zR_DevSurfacePtr& surface)
{
    // Cleared first, so a refused level leaves the caller with null rather than an old surface.
    surface.reset();
    if (nLevel != 0)
        return ZR_DEVERR_INVALIDCALL;
    // Each call makes a new surface over the same pixels and lock. shared_from_this needs the
    // texture to be owned by a shared_ptr already.
    surface = std::make_shared<zR_RecSurface>(m_pShared, m_desc, m_pBlock, shared_from_this(), m_nId, false);
    return ZR_DEV_OK;
}

zR_RenderDevice* zR_RecTexture::GetDevice() const
{
    return m_pShared->pDevice;
}

zR_RecBuffer::zR_RecBuffer(zR_RecordingSharedPtr pShared, zR_DevPool pool, std::uint32_t nBytes, const char* szKind)
    : zR_RecPoolMember(std::move(pShared), pool), m_vBytes(nBytes, 0), m_szKind(szKind)
{
}

zR_DevResult zR_RecBuffer::Lock(std::uint32_t nOffset, std::uint32_t nSize, void** ppData, std::uint32_t nFlags)
{
    zR_DevResult result = ZR_DEV_OK;
    // Unlike the pixel blocks, buffers do not look at bFailLocks. *ppData is written only on
    // success.
    if (m_bLocked || !ppData || !DevFitBufferLock(nOffset, nSize, m_vBytes.size()))
        result = ZR_DEVERR_INVALIDCALL;
    if (DevSucceeded(result)) {
        m_bLocked = true;
        *ppData = m_vBytes.data() + nOffset;
    }
    Record(std::string(m_szKind) + ".Lock", {m_nId, nOffset, nSize, nFlags}, result);
    return result;
}

zR_DevResult zR_RecBuffer::Unlock()
{
    // Taken before the flag is cleared; the other way round every unlock would report failure.
    const zR_DevResult result = m_bLocked ? ZR_DEV_OK : ZR_DEVERR_INVALIDCALL;
    m_bLocked = false;
    Record(std::string(m_szKind) + ".Unlock", {m_nId}, result);
    return result;
}
