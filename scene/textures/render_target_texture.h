// A texture the renderer draws into. Render targets live in the device's
// default pool, which a device reset does not keep, so every live one is
// listed and ReleaseDeviceTextures lets go of them all before a reset.
#pragma once

#include "scene/textures/generated_texture_impl.h"

class zR_RenderTargetTexture_Impl : public zR_GeneratedTexture_Impl {
public:
    // Before a device reset. The textures stay alive with their sizes and
    // have no device texture until they are created again.
    static void ReleaseDeviceTextures();
    static std::size_t GetLiveCount();

    zR_RenderTargetTexture_Impl();
    ~zR_RenderTargetTexture_Impl() override;

    // The colour is ignored: the renderer clears a new target.
    bool Create(int nWidth, int nHeight, const float* pColor) override;
    // Does nothing: a render target is only drawn into.
    bool CreateFromPixels(const std::uint8_t* pPixels, int nWidth, int nHeight) override;
};
