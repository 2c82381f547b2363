// Drawing coverage into a block of 32-bit pixels (bytes blue, green, red,
// alpha) with the text renderer's own blend, which lets a glyph drawn over
// shadow or outline keep their alpha.
#pragma once

#include <cstdint>
#include <vector>

struct zR_PixelBlock {
    int nWidth = 0;
    int nHeight = 0;
    std::vector<std::uint8_t> vPixels; // nWidth x nHeight x 4, zero-filled
    // Where the text's own box lies in the block: all of it, unless a
    // shadow or outline reaches past the box.
    int nBoxLeft = 0;
    int nBoxTop = 0;
    int nBoxWidth = 0;
    int nBoxHeight = 0;

    // The caller keeps the sides within the device's texture limit; a
    // negative side counts as none.
    zR_PixelBlock(int nW, int nH)
        : nWidth(nW > 0 ? nW : 0), nHeight(nH > 0 ? nH : 0),
          vPixels(static_cast<std::size_t>(nWidth) * static_cast<std::size_t>(nHeight) * 4u, 0), nBoxWidth(nWidth),
          nBoxHeight(nHeight)
    {
    }
};

// Blends one pixel with colour r, g, b (0..1) at coverage 0..255.
void BlendTextPixel(std::uint8_t* pPixel, float fR, float fG, float fB, int nCoverage);

// Blends a coverage bitmap (rows of nPitch bytes) with its top left at x, y;
// each coverage value is multiplied by fAlpha and truncated first. Pixels
// outside the block are skipped.
void BlendCoverage(zR_PixelBlock& block, int nX, int nY, const std::uint8_t* pRows, int nRows, int nColumns,
                   int nPitch, float fR, float fG, float fB, float fAlpha);

// Blends a picture of 32-bit pixels in its own colours and alpha.
void BlendPicture(zR_PixelBlock& block, int nX, int nY, const std::uint8_t* pPixels, int nWidth, int nHeight);
