// A generated texture in the managed pool: filled from a colour or from
// pixels, and kept across device resets.
#pragma once

#include "scene/textures/generated_texture.h"
#include "scene/textures/texture_holder.h"

class zR_GeneratedTexture_Impl : public zR_GeneratedTexture, public zR_TexImpl_Impl {
public:
    bool Create(int nWidth, int nHeight, const float* pColor) override;
    bool CreateFromPixels(const std::uint8_t* pPixels, int nWidth, int nHeight) override;
    bool UpdatePixels(const std::uint8_t* pPixels, int nWidth, int nHeight) override;
    // Nothing to load: the program fills it.
    bool Load(const std::string& path) override;
    zR_DevTexturePtr GetDeviceTexture(int nFrame) const override;

protected:
    // On failure the sizes keep their previous values.
    void TakeHolderSizes();
};
