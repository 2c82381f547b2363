// The textures, surfaces and buffers the recording device makes: plain CPU
// pixel and byte blocks whose calls are recorded on the device while it lives.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render_device.h"

class zR_RecordingDevice;

// The state the device and the objects it made share; it outlives the device
// while objects are held, so releasing them late is harmless.
struct zR_RecordingShared {
    zR_RecordingDevice* pDevice = nullptr;
    std::uint32_t nNextId = 1;
    int nLiveDefault = 0;
    int nLiveTextures = 0;
    bool bFailLocks = false;
};
using zR_RecordingSharedPtr = std::shared_ptr<zR_RecordingShared>;

// The pixels of a texture level or a surface; the lock belongs to the block,
// so a texture and its level surface cannot both hold it.
struct zR_RecPixelBlock {
    std::int32_t nWidth = 0;
    std::int32_t nHeight = 0;
    std::vector<std::uint8_t> vBytes;
    bool bLocked = false;
};
// A block of that size, every byte 0.
std::shared_ptr<zR_RecPixelBlock> MakeRecPixelBlock(std::int32_t nWidth, std::int32_t nHeight);

// Counts itself among the live objects of its pool for as long as it lives.
class zR_RecPoolMember {
public:
    zR_RecPoolMember(zR_RecordingSharedPtr pShared, zR_DevPool pool);
    virtual ~zR_RecPoolMember();
    zR_RecPoolMember(const zR_RecPoolMember&) = delete;
    zR_RecPoolMember& operator=(const zR_RecPoolMember&) = delete;

    std::uint32_t GetObjectId() const { return m_nId; }

protected:
    void Record(std::string sName, std::vector<std::int64_t> vArgs, zR_DevResult result) const;

    zR_RecordingSharedPtr m_pShared;
    zR_DevPool m_pool;
    std::uint32_t m_nId = 0;
};

class zR_RecSurface : public zR_DevSurface, public zR_RecPoolMember {
public:
    // pOwner keeps the texture whose level this is alive; it is null for the
    // back buffer and offscreen surfaces, which own their block. A level
    // counts through its texture, the back buffer through the device.
    zR_RecSurface(zR_RecordingSharedPtr pShared, zR_DevSurfaceDesc desc, std::shared_ptr<zR_RecPixelBlock> pBlock,
                  std::shared_ptr<zR_DevTexture> pOwner, std::uint32_t nOwnerId, bool bCounted);

    zR_DevSurfaceDesc GetDesc() const override { return m_desc; }
    zR_DevResult LockRect(zR_DevLockedRect& locked, std::uint32_t nFlags) override;
    zR_DevResult UnlockRect() override;

    bool IsRenderTarget() const { return (m_desc.usage & ZR_DEVUSAGE_RENDERTARGET) != 0; }
    zR_RecPixelBlock& Block() { return *m_pBlock; }

private:
    zR_DevSurfaceDesc m_desc;
    std::shared_ptr<zR_RecPixelBlock> m_pBlock;
    std::shared_ptr<zR_DevTexture> m_pOwner;
};

class zR_RecTexture : public zR_DevTexture,
                      public zR_RecPoolMember,
                      public std::enable_shared_from_this<zR_RecTexture> {
public:
    zR_RecTexture(zR_RecordingSharedPtr pShared, zR_DevSurfaceDesc desc);
    ~zR_RecTexture() override;

    zR_DevResult GetLevelDesc(std::uint32_t nLevel, zR_DevSurfaceDesc& desc) const override;
    zR_DevResult LockRect(std::uint32_t nLevel, zR_DevLockedRect& locked, std::uint32_t nFlags) override;
    zR_DevResult UnlockRect(std::uint32_t nLevel) override;
    zR_DevResult GetSurfaceLevel(std::uint32_t nLevel, zR_DevSurfacePtr& surface) override;
    zR_RenderDevice* GetDevice() const override;

    const std::vector<std::uint8_t>& Pixels() const { return m_pBlock->vBytes; }

private:
    zR_DevSurfaceDesc m_desc;
    std::shared_ptr<zR_RecPixelBlock> m_pBlock;
};

class zR_RecBuffer : public zR_DevBuffer, public zR_RecPoolMember {
public:
    // szKind names the buffer in the recorded calls: "VertexBuffer.Lock".
    zR_RecBuffer(zR_RecordingSharedPtr pShared, zR_DevPool pool, std::uint32_t nBytes, const char* szKind);

    zR_DevResult Lock(std::uint32_t nOffset, std::uint32_t nSize, void** ppData, std::uint32_t nFlags) override;
    zR_DevResult Unlock() override;
    std::uint32_t GetSize() const override { return static_cast<std::uint32_t>(m_vBytes.size()); }

    bool IsLocked() const { return m_bLocked; }
    const std::vector<std::uint8_t>& Bytes() const { return m_vBytes; }

private:
    std::vector<std::uint8_t> m_vBytes;
    const char* m_szKind;
    bool m_bLocked = false;
};
