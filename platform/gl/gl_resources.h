// The textures, surfaces and buffers the GL device makes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gl/gl_api.h"
#include "platform/render_device.h"

class zR_GlDevice;

// What the device and the objects it made share. Objects may outlive the
// device; once it is gone they no longer touch GL.
struct zR_GlShared {
    zR_GlDevice* pDevice = nullptr;
    zR_GlApi gl;
    int nLiveDefault = 0;
};
using zR_GlSharedPtr = std::shared_ptr<zR_GlShared>;

// Counts itself among the live objects of the default pool for as long as it lives.
class zR_GlPoolMember {
public:
    zR_GlPoolMember(zR_GlSharedPtr pShared, bool bCounted);
    virtual ~zR_GlPoolMember();
    zR_GlPoolMember(const zR_GlPoolMember&) = delete;
    zR_GlPoolMember& operator=(const zR_GlPoolMember&) = delete;

protected:
    bool HasContext() const { return m_pShared->pDevice != nullptr; }
    const zR_GlApi& Gl() const { return m_pShared->gl; }

    zR_GlSharedPtr m_pShared;
    bool m_bCounted;
};

// A GL texture with a copy of its pixels in memory for locks; a render
// target has no copy and a framebuffer instead.
class zR_GlTexture : public zR_DevTexture, public zR_GlPoolMember, public std::enable_shared_from_this<zR_GlTexture> {
public:
    zR_GlTexture(zR_GlSharedPtr pShared, zR_DevSurfaceDesc desc, bool bCounted);
    ~zR_GlTexture() override;

    // Makes the GL objects; an error code when GL refuses.
    zR_DevResult Make();

    zR_DevResult GetLevelDesc(std::uint32_t nLevel, zR_DevSurfaceDesc& desc) const override;
    zR_DevResult LockRect(std::uint32_t nLevel, zR_DevLockedRect& locked, std::uint32_t nFlags) override;
    zR_DevResult UnlockRect(std::uint32_t nLevel) override;
    zR_DevResult GetSurfaceLevel(std::uint32_t nLevel, zR_DevSurfacePtr& surface) override;
    zR_RenderDevice* GetDevice() const override;

    bool IsRenderTarget() const { return (m_desc.usage & ZR_DEVUSAGE_RENDERTARGET) != 0; }
    const zR_DevSurfaceDesc& Desc() const { return m_desc; }
    GLuint GetTexture() const { return m_nTexture; }
    GLuint GetFramebuffer() const { return m_nFramebuffer; }

private:
    zR_DevSurfaceDesc m_desc;
    std::vector<std::uint8_t> m_vShadow;
    GLuint m_nTexture = 0;
    GLuint m_nFramebuffer = 0;
    bool m_bLocked = false;
    std::uint32_t m_nLockFlags = 0;
};

// Level 0 of a texture (it keeps the texture alive), or a block of system memory.
class zR_GlSurface : public zR_DevSurface, public zR_GlPoolMember {
public:
    zR_GlSurface(zR_GlSharedPtr pShared, std::shared_ptr<zR_GlTexture> pOwner);
    zR_GlSurface(zR_GlSharedPtr pShared, zR_DevSurfaceDesc desc);

    zR_DevSurfaceDesc GetDesc() const override { return m_desc; }
    zR_DevResult LockRect(zR_DevLockedRect& locked, std::uint32_t nFlags) override;
    zR_DevResult UnlockRect() override;

    // The framebuffer to draw into or read from; 0 when this is no render target.
    GLuint GetFramebuffer() const { return m_pOwner && m_pOwner->IsRenderTarget() ? m_pOwner->GetFramebuffer() : 0; }
    bool IsSystemMemory() const { return !m_pOwner; }
    std::vector<std::uint8_t>& Bytes() { return m_vBytes; }
    const zR_GlTexture* GetOwner() const { return m_pOwner.get(); }

private:
    zR_DevSurfaceDesc m_desc;
    std::shared_ptr<zR_GlTexture> m_pOwner;
    std::vector<std::uint8_t> m_vBytes;
    bool m_bLocked = false;
};

// Vertices and indices stay in system memory; a draw streams what it reads.
class zR_GlBuffer : public zR_DevBuffer, public zR_GlPoolMember {
public:
    zR_GlBuffer(zR_GlSharedPtr pShared, zR_DevPool pool, std::uint32_t nBytes);

    zR_DevResult Lock(std::uint32_t nOffset, std::uint32_t nSize, void** ppData, std::uint32_t nFlags) override;
    zR_DevResult Unlock() override;
    std::uint32_t GetSize() const override { return static_cast<std::uint32_t>(m_vBytes.size()); }

    const std::vector<std::uint8_t>& Bytes() const { return m_vBytes; }

private:
    std::vector<std::uint8_t> m_vBytes;
    bool m_bLocked = false;
};
