// Textures the program makes rather than loads: rendered text, video frames,
// puzzle pieces, the renderer's overlays and its render targets.
#pragma once

#include <cstdint>
#include <memory>

#include "core/maths/bit_mask.h"
#include "scene/textures/texture.h"

class zR_GeneratedTexture : public zR_Texture {
public:
    // A new empty zR_GeneratedTexture_Impl; null when it cannot be allocated.
    static std::shared_ptr<zR_GeneratedTexture> Create();

    zR_GeneratedTexture() = default;
    ~zR_GeneratedTexture() override;

    // Each call replaces the device texture. The colour is r, g, b in 0..1, or none.
    virtual bool Create(int nWidth, int nHeight, const float* pColor) = 0;
    virtual bool CreateFromPixels(const std::uint8_t* pPixels, int nWidth, int nHeight) = 0;
    // Like CreateFromPixels, but a texture of that size keeps its device texture.
    virtual bool UpdatePixels(const std::uint8_t* pPixels, int nWidth, int nHeight) = 0;

    // Without a hit mask the texture is opaque everywhere; outside the mask is transparent.
    bool IsTransparentAt(int nX, int nY) const override;
    // Takes ownership; the previous mask is freed.
    void SetAlphaMask(BitMask* pMask);

    // Where the texture is drawn around the object's position, and the box
    // within it that measures it (a text's own box, without the shadow that
    // reaches past it). Without them both are the centred texture.
    void SetFrameRects(const zR_Rect& frame, const zR_Rect& content);
    zR_Rect GetFrameRect(int nFrame) const override;
    zR_Rect GetContentRect(int nFrame) const;

protected:
    BitMask* m_pHitMask = nullptr;
    bool m_bFrameRectsSet = false;
    zR_Rect m_frameRect;
    zR_Rect m_contentRect;
};

using zR_GeneratedTexturePtr = std::shared_ptr<zR_GeneratedTexture>;
