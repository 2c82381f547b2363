// The argument rules every drawing device applies the same way, so that the
// recording device refuses exactly what the GL device refuses.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/render_device.h"

// The two 32-bit pixel formats; every other format is refused for pixels.
bool DevIsPixelFormat(zR_DevFormat format);

// Sides of 1 to nMaxSide, a pixel format, a pool that can be sampled (render
// targets only in the default pool).
zR_DevResult DevCheckTexture(std::uint32_t nWidth, std::uint32_t nHeight, std::uint32_t nUsage, zR_DevFormat format,
                             zR_DevPool pool, std::uint32_t nMaxSide);
// Sides of 1 to nMaxSide, a pixel format, not the managed pool.
zR_DevResult DevCheckOffscreenSurface(std::uint32_t nWidth, std::uint32_t nHeight, zR_DevFormat format,
                                      zR_DevPool pool, std::uint32_t nMaxSide);
zR_DevResult DevCheckVertexBuffer(std::uint32_t nBytes);
// 16-bit indices only.
zR_DevResult DevCheckIndexBuffer(std::uint32_t nBytes, zR_DevFormat format);

// A buffer lock of nSize bytes at nOffset (0 and 0: the whole buffer): false
// when it reaches past the end; nSize becomes the locked size.
bool DevFitBufferLock(std::uint32_t nOffset, std::uint32_t& nSize, std::size_t nBufferBytes);

zR_DevSurfaceDesc DevSurfaceDescOf(std::uint32_t nWidth, std::uint32_t nHeight, zR_DevFormat format, zR_DevPool pool,
                                   std::uint32_t nUsage);
// The viewport that setting a render target starts with: the whole target.
zR_DevViewport DevWholeViewport(const zR_DevSurfaceDesc& target);
// Whether the viewport lies inside the target.
bool DevViewportFits(const zR_DevViewport& viewport, const zR_DevSurfaceDesc& target);

// Stores a state value at its enum's index; the tables are sized by the
// enum's Count, so an out-of-range value is refused.
template <typename Enum, typename T, std::size_t N>
zR_DevResult DevStoreState(T (&aTable)[N], Enum state, const T& value)
{
    const auto nIndex = static_cast<std::size_t>(state);
    if (nIndex >= N)
        return ZR_DEVERR_INVALIDCALL;
    aTable[nIndex] = value;
    return ZR_DEV_OK;
}
