/*
 * Pure functions over plain values: they keep no state and call no device, so a caller must act on
 * the result itself. The creation checks share one side test and one format test, so a change to
 * either reaches textures and offscreen surfaces alike.
 */
#include "platform/device_checks.h"

namespace {

bool SidesFit(std::uint32_t nWidth, std::uint32_t nHeight, std::uint32_t nMaxSide)
{
    return nWidth != 0 && nHeight != 0 && nWidth <= nMaxSide && nHeight <= nMaxSide;
}

} // namespace

bool DevIsPixelFormat(zR_DevFormat format)
{
    return format == zR_DevFormat::A8R8G8B8 || format == zR_DevFormat::X8R8G8B8;
}

zR_DevResult DevCheckTexture(std::uint32_t nWidth, std::uint32_t nHeight, std::uint32_t nUsage, zR_DevFormat format,
                             zR_DevPool pool, std::uint32_t nMaxSide)
{
    const bool bTarget = (nUsage & ZR_DEVUSAGE_RENDERTARGET) != 0;
    // Only the render target bit of the usage is judged; other bits pass unchecked.
    if (!SidesFit(nWidth, nHeight, nMaxSide) || !DevIsPixelFormat(format) || pool == zR_DevPool::SystemMem ||
        (bTarget && pool != zR_DevPool::Default))
        return ZR_DEVERR_INVALIDCALL;
    return ZR_DEV_OK;
}

zR_DevResult DevCheckOffscreenSurface(std::uint32_t nWidth, std::uint32_t nHeight, zR_DevFormat format,
                                      zR_DevPool pool, std::uint32_t nMaxSide)
{
    // System memory is accepted here, unlike for textures.
    if (!SidesFit(nWidth, nHeight, nMaxSide) || !DevIsPixelFormat(format) || pool == zR_DevPool::Managed)
        return ZR_DEVERR_INVALIDCALL;
    return ZR_DEV_OK;
}

zR_DevResult DevCheckVertexBuffer(std::uint32_t nBytes)
{
    return nBytes == 0 ? ZR_DEVERR_INVALIDCALL : ZR_DEV_OK;
}

zR_DevResult DevCheckIndexBuffer(std::uint32_t nBytes, zR_DevFormat format)
{
    return nBytes == 0 || format != zR_DevFormat::Index16 ? ZR_DEVERR_INVALIDCALL : ZR_DEV_OK;
}

bool DevFitBufferLock(std::uint32_t nOffset, std::uint32_t& nSize, std::size_t nBufferBytes)
{
    // Both must be zero to mean the whole buffer: offset 16 with size 0 stays an empty lock.
    if (nOffset == 0 && nSize == 0)
        nSize = static_cast<std::uint32_t>(nBufferBytes);
    // Summed in 64 bits, since offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 and pass.
    return static_cast<std::uint64_t>(nOffset) + nSize <= nBufferBytes;
}

zR_DevSurfaceDesc DevSurfaceDescOf(std::uint32_t nWidth, std::uint32_t nHeight, zR_DevFormat format, zR_DevPool pool,
                                   std::uint32_t nUsage)
{
    zR_DevSurfaceDesc desc;
    desc.width = static_cast<std::int32_t>(nWidth);
    desc.height = static_cast<std::int32_t>(nHeight);
    desc.format = format;
    desc.pool = pool;
    desc.usage = nUsage;
    return desc;
}

zR_DevViewport DevWholeViewport(const zR_DevSurfaceDesc& target)
{
    // Only the size is set; the position keeps the struct's defaults.
    zR_DevViewport viewport;
    viewport.width = static_cast<std::uint32_t>(target.width);
    viewport.height = static_cast<std::uint32_t>(target.height);
    return viewport;
}

bool DevViewportFits(const zR_DevViewport& viewport, const zR_DevSurfaceDesc& target)
{
    // Touching the edge still fits: x 600 and width 200 on an 800 wide target pass, x 601 does
    // not.
    return static_cast<std::uint64_t>(viewport.x) + viewport.width <= static_cast<std::uint64_t>(target.width) &&
           static_cast<std::uint64_t>(viewport.y) + viewport.height <= static_cast<std::uint64_t>(target.height);
}
