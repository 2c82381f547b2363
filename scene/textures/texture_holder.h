// zR_TexImpl_Impl: the device side that every texture implementation embeds.
// It loads image files into managed device textures and makes the textures
// the program fills itself (one colour, pixels from memory, render targets).
// Devices that refuse a size get the next powers of two, and the picture
// then sits in the top-left corner of a padded texture.
#pragma once

#include <cstdint>
#include <string>

#include "core/maths/bit_mask.h"
#include "platform/render_device.h"

// 0 for 0; otherwise the smallest power of two not below n, except that 1 gives 2.
std::uint32_t NextPow2(std::uint32_t n);

class zR_TexImpl_Impl {
public:
    zR_TexImpl_Impl() = default;
    virtual ~zR_TexImpl_Impl();
    zR_TexImpl_Impl(const zR_TexImpl_Impl&) = delete;
    zR_TexImpl_Impl& operator=(const zR_TexImpl_Impl&) = delete;

    // path + ".png", else path + ".jpg". A PNG gets an alpha mask; a JPEG is opaque.
    bool LoadFromFile(const std::string& path);
    // Odd sizes grow by one. Without a colour the whole texture is transparent
    // black; with one (r, g, b in 0..1) the rows of the picture are that colour, opaque.
    bool CreateFilled(int nWidth, int nHeight, const float* pColor);
    bool CreateRenderTarget(int nWidth, int nHeight);
    // Rows of nWidth x 4 bytes; the rest of the texture is transparent black.
    bool CreateFromPixels(const std::uint8_t* pPixels, int nWidth, int nHeight);
    // New rows for a texture that CreateFromPixels made at the same even size:
    // written into the device texture it has. Otherwise as CreateFromPixels.
    bool UpdateFromPixels(const std::uint8_t* pPixels, int nWidth, int nHeight);
    const zR_DevTexturePtr& GetHolderTexture() const { return m_pDevTexture; }
    void ReleaseDeviceTexture() { m_pDevTexture.reset(); }

protected:
    float m_fPicWidth = 0.0f;
    float m_fPicHeight = 0.0f;
    float m_fDevWidth = 0.0f;
    float m_fDevHeight = 0.0f;
    BitMask* m_pAlphaMask = nullptr;
    zR_DevTexturePtr m_pDevTexture;
    bool m_bFromJpeg = false;

private:
    // The texture at the size, else at the padded size (given back for the
    // caller's message); the holder's sizes are set on success.
    zR_DevResult CreateDeviceTexture(int nWidth, int nHeight, std::uint32_t nUsage, zR_DevPool pool,
                                     std::uint32_t& nPaddedWidth, std::uint32_t& nPaddedHeight);
    bool CreateSimple(int& nWidth, int& nHeight, std::uint32_t nUsage, zR_DevPool pool);
    void BuildAlphaMask(const std::uint8_t* pPixels, int nWidth, int nHeight);
};
