// The texture loaded from an image file: what the resource cache makes for
// image textures.
#pragma once

#include "core/res_hub.h"
#include "scene/textures/texture.h"
#include "scene/textures/texture_holder.h"

class zR_Texture_Impl : public zR_Texture, public zR_TexImpl_Impl {
public:
    // Makes the resource cache build image textures as this class.
    static void RegisterKind(zR_ResHub& hub);

    bool Load(const std::string& path) override;
    // Outside the picture counts as transparent; a picture without an alpha
    // mask (a JPEG, or one that failed to load) is never transparent.
    bool IsTransparentAt(int nX, int nY) const override;
    zR_DevTexturePtr GetDeviceTexture(int nFrame) const override;

    bool IsFromJpeg() const { return m_bFromJpeg; }
};
