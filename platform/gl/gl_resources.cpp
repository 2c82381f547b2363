/*
 * Implements the device's textures, surfaces and buffers. Locks hand out plain memory; unlocking a
 * texture uploads that memory to GL, while buffers and system-memory surfaces make no GL calls
 * here. Each object holds the shared block with the GL entry points, the device pointer and the
 * count of live default-pool objects, so it can be destroyed after the device.
 */
#include "platform/gl/gl_resources.h"

#include <cstddef>
#include <utility>

#include "platform/device_checks.h"
#include "platform/gl/gl_device.h"

zR_GlPoolMember::zR_GlPoolMember(zR_GlSharedPtr pShared, bool bCounted)
    : m_pShared(std::move(pShared)), m_bCounted(bCounted)
{
    if (m_bCounted)
        ++m_pShared->nLiveDefault;
}

zR_GlPoolMember::~zR_GlPoolMember()
{
    if (m_bCounted)
        --m_pShared->nLiveDefault;
}

zR_GlTexture::zR_GlTexture(zR_GlSharedPtr pShared, zR_DevSurfaceDesc desc, bool bCounted)
    : zR_GlPoolMember(std::move(pShared), bCounted), m_desc(desc)
{
    if (!IsRenderTarget())
        m_vShadow.assign(static_cast<std::size_t>(desc.width) * desc.height * 4, 0);
}

zR_GlTexture::~zR_GlTexture()
{
    // The base class still holds the shared block while this body runs. Once the device pointer is
    // null, the GL names are left alone.
    if (!HasContext())
        return;
    if (m_nFramebuffer != 0)
        Gl().DeleteFramebuffers(1, &m_nFramebuffer);
    if (m_nTexture != 0)
        Gl().DeleteTextures(1, &m_nTexture);
}

// Call once, since another call would overwrite the GL names. Names made before a failure stay in
// the members, so the destructor frees them. The texture stays bound on unit 0, and a render
// target's framebuffer stays bound too, so callers must bind their own before drawing.
zR_DevResult zR_GlTexture::Make()
{
    const zR_GlApi& gl = Gl();
    // Errors left over from earlier calls must not count against this texture.
    while (gl.GetError() != GL_NO_ERROR) {
    }
    gl.GenTextures(1, &m_nTexture);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, m_nTexture);
    // Only level 0 exists; without this limit a mipmapping filter, GL's default, would leave the
    // texture incomplete.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // The fourth byte of X8R8G8B8 is not alpha, so sampling reads alpha as 1.
    if (m_desc.format == zR_DevFormat::X8R8G8B8)
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, m_desc.width, m_desc.height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                  m_vShadow.empty() ? nullptr : m_vShadow.data());
    zR_DevResult result = ZR_DEV_OK;
    if (gl.GetError() != GL_NO_ERROR)
        result = ZR_DEVERR_OUTOFVIDEOMEMORY;
    if (DevSucceeded(result) && IsRenderTarget()) {
        gl.GenFramebuffers(1, &m_nFramebuffer);
        gl.BindFramebuffer(GL_FRAMEBUFFER, m_nFramebuffer);
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_nTexture, 0);
        if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            result = ZR_DEVERR_NOTAVAILABLE;
    }
    return result;
}

zR_DevResult zR_GlTexture::GetLevelDesc(std::uint32_t nLevel, zR_DevSurfaceDesc& desc) const
{
    return DevLevelDesc(m_desc, nLevel, desc);
}

zR_DevResult zR_GlTexture::LockRect(std::uint32_t nLevel, zR_DevLockedRect& locked, std::uint32_t nFlags)
{
    // Render targets live in video memory only.
    if (nLevel != 0 || IsRenderTarget() || m_bLocked)
        return ZR_DEVERR_INVALIDCALL;
    m_bLocked = true;
    m_nLockFlags = nFlags;
    locked.pitch = m_desc.width * 4;
    locked.pBits = m_vShadow.data();
    return ZR_DEV_OK;
}

zR_DevResult zR_GlTexture::UnlockRect(std::uint32_t nLevel)
{
    if (nLevel != 0 || !m_bLocked)
        return ZR_DEVERR_INVALIDCALL;
    m_bLocked = false;
    // The whole level is uploaded, however little was written. A read-only lock skips this, so the
    // GL texture keeps its old pixels.
    if ((m_nLockFlags & ZR_DEVLOCK_READONLY) == 0 && HasContext()) {
        const zR_GlApi& gl = Gl();
        gl.ActiveTexture(GL_TEXTURE0);
        gl.BindTexture(GL_TEXTURE_2D, m_nTexture);
        gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
        gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, m_desc.width, m_desc.height, GL_BGRA, GL_UNSIGNED_BYTE,
                         m_vShadow.data());
    }
    return ZR_DEV_OK;
}

zR_DevResult zR_GlTexture::GetSurfaceLevel(std::uint32_t nLevel, zR_DevSurfacePtr& surface)
{
    surface.reset();
    if (nLevel != 0)
        return ZR_DEVERR_INVALIDCALL;
    // Each call makes a new surface, so two pointers to the same level differ; their owner is what
    // they share. shared_from_this needs the texture to be held by a shared_ptr.
    surface = std::make_shared<zR_GlSurface>(m_pShared, shared_from_this());
    return ZR_DEV_OK;
}

zR_RenderDevice* zR_GlTexture::GetDevice() const
{
    return m_pShared->pDevice;
}

// m_desc is declared before m_pOwner, so it is read from pOwner before the move. The surface is
// not counted, since the texture it keeps alive does its own counting.
zR_GlSurface::zR_GlSurface(zR_GlSharedPtr pShared, std::shared_ptr<zR_GlTexture> pOwner)
    : zR_GlPoolMember(std::move(pShared), false), m_desc(pOwner->Desc()), m_pOwner(std::move(pOwner))
{
}

zR_GlSurface::zR_GlSurface(zR_GlSharedPtr pShared, zR_DevSurfaceDesc desc)
    : zR_GlPoolMember(std::move(pShared), desc.pool == zR_DevPool::Default), m_desc(desc),
      m_vBytes(static_cast<std::size_t>(desc.width) * desc.height * 4, 0)
{
}

zR_DevResult zR_GlSurface::LockRect(zR_DevLockedRect& locked, std::uint32_t nFlags)
{
    if (m_pOwner)
        return m_pOwner->LockRect(0, locked, nFlags);
    if (m_bLocked)
        return ZR_DEVERR_INVALIDCALL;
    m_bLocked = true;
    locked.pitch = m_desc.width * 4;
    locked.pBits = m_vBytes.data();
    return ZR_DEV_OK;
}

zR_DevResult zR_GlSurface::UnlockRect()
{
    if (m_pOwner)
        return m_pOwner->UnlockRect(0);
    if (!m_bLocked)
        return ZR_DEVERR_INVALIDCALL;
    m_bLocked = false;
    return ZR_DEV_OK;
}

zR_GlBuffer::zR_GlBuffer(zR_GlSharedPtr pShared, zR_DevPool pool, std::uint32_t nBytes)
    : zR_GlPoolMember(std::move(pShared), pool == zR_DevPool::Default), m_vBytes(nBytes, 0)
{
}

zR_DevResult zR_GlBuffer::Lock(std::uint32_t nOffset, std::uint32_t nSize, void** ppData, std::uint32_t)
{
    if (m_bLocked || !ppData || !DevFitBufferLock(nOffset, nSize, m_vBytes.size()))
        return ZR_DEVERR_INVALIDCALL;
    // One lock at a time, whatever its range. The bytes are never resized, so the pointer does not
    // move.
    m_bLocked = true;
    *ppData = m_vBytes.data() + nOffset;
    return ZR_DEV_OK;
}

zR_DevResult zR_GlBuffer::Unlock()
{
    if (!m_bLocked)
        return ZR_DEVERR_INVALIDCALL;
    m_bLocked = false;
    return ZR_DEV_OK;
}
