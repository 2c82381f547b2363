// The SDL platform the GL tests share, on the offscreen driver.
#pragma once

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gl/gl_device.h"
#include "platform/render_device.h"
#include "platform/sdl/sdl_platform.h"

namespace gl_test {

// Made once and kept to the end of the process: when SDL closes, the GL
// driver is unloaded, and the leak checker could then no longer tell the
// driver's own allocations from ours.
inline zR_SdlPlatform& Platform()
{
    static zR_SdlPlatform* s_pPlatform = [] {
        // Always the offscreen driver: no display, and the same pixels everywhere.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        auto* pPlatform = new zR_SdlPlatform();
        // Keeps the driver loaded between the tests' windows.
        SDL_GL_LoadLibrary(nullptr);
        return pPlatform;
    }();
    return *s_pPlatform;
}

// A window of the shared platform and its OpenGL device; the device stays
// empty when the window or the context cannot be made.
inline void OpenGlWindow(int nWidth, int nHeight, const char* szTitle, std::unique_ptr<zR_Window>& pWindow,
                         std::unique_ptr<zR_GlDevice>& pDevice)
{
    pDevice.reset();
    pWindow = Platform().CreateAppWindow(false, nWidth, nHeight, szTitle);
    if (!pWindow)
        return;
    std::unique_ptr<zR_Device> pAny = Platform().CreateDevice(*pWindow, false, nWidth, nHeight);
    if (auto* pGl = dynamic_cast<zR_GlDevice*>(pAny.get())) {
        pAny.release();
        pDevice.reset(pGl);
    }
}

// A managed A8R8G8B8 texture with each texel argbAt(x, y).
inline zR_DevTexturePtr MakeArgbTexture(zR_RenderDevice& device, int nWidth, int nHeight,
                                        const std::function<std::uint32_t(int x, int y)>& argbAt)
{
    zR_DevTexturePtr pTexture;
    EXPECT_EQ(device.CreateTexture(nWidth, nHeight, 0, 0, zR_DevFormat::A8R8G8B8, zR_DevPool::Managed, pTexture),
              ZR_DEV_OK);
    if (!pTexture)
        return pTexture;
    zR_DevLockedRect locked;
    EXPECT_EQ(pTexture->LockRect(0, locked, 0), ZR_DEV_OK);
    for (int y = 0; y < nHeight; ++y) {
        auto* pRow = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.pitch);
        for (int x = 0; x < nWidth; ++x)
            pRow[x] = argbAt(x, y); // little-endian: bytes B, G, R, A
    }
    EXPECT_EQ(pTexture->UnlockRect(0), ZR_DEV_OK);
    return pTexture;
}

// The back buffer read through a system-memory copy, a pixel a word
// (A << 24 | R << 16 | G << 8 | B), rows top first; empty when it cannot be read.
inline std::vector<std::uint32_t> ReadBackBuffer(zR_RenderDevice& device)
{
    std::vector<std::uint32_t> vArgb;
    zR_DevSurfacePtr pBack;
    if (device.GetRenderTarget(0, pBack) != ZR_DEV_OK || !pBack)
        return vArgb;
    const zR_DevSurfaceDesc desc = pBack->GetDesc();
    zR_DevSurfacePtr pCopy;
    if (device.CreateOffscreenPlainSurface(desc.width, desc.height, desc.format, zR_DevPool::SystemMem, pCopy) !=
            ZR_DEV_OK ||
        device.GetRenderTargetData(pBack, pCopy) != ZR_DEV_OK)
        return vArgb;
    zR_DevLockedRect locked;
    if (pCopy->LockRect(locked, ZR_DEVLOCK_READONLY) != ZR_DEV_OK)
        return vArgb;
    const std::size_t nWidth = static_cast<std::size_t>(desc.width);
    vArgb.resize(nWidth * desc.height);
    for (int y = 0; y < desc.height; ++y)
        std::memcpy(vArgb.data() + y * nWidth, static_cast<const std::uint8_t*>(locked.pBits) + y * locked.pitch,
                    nWidth * 4);
    pCopy->UnlockRect();
    return vArgb;
}

} // namespace gl_test
