// Drawing coverage into a block of 32-bit pixels (bytes blue, green, red,
// alpha) with the text renderer's own blend, which lets a glyph drawn over
// shadow or outline keep their alpha.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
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

// The blend of one colour over clear pixels (all four bytes 0), worked out
// once per coverage value and then copied: the bytes BlendTextPixel gives.
// Full coverage gives those bytes over any pixel.
class zR_ClearBlend {
public:
    zR_ClearBlend(float fR, float fG, float fB) : m_fR(fR), m_fG(fG), m_fB(fB) {}
    const std::uint8_t* Bytes(int nCoverage);
    float Red() const { return m_fR; }
    float Green() const { return m_fG; }
    float Blue() const { return m_fB; }

private:
    float m_fR;
    float m_fG;
    float m_fB;
    bool m_abFilled[256] = {};
    std::uint8_t m_anBytes[256 * 4] = {};
};

// The clear-pixel tables of one rendering, one per colour. A colour is
// found by its bits, so a NaN, which equals nothing, still has one table.
// A text may name a colour in every tag: past kMaxTables colours (a third of
// a megabyte of tables) a colour gets a table made again whenever the colour
// changes, which gives the same bytes.
class zR_ClearBlendSet {
public:
    static constexpr std::size_t kMaxTables = 256;

    zR_ClearBlend& For(float fR, float fG, float fB);
    // The tables kept, the one made again past them not counted.
    std::size_t Size() const { return m_mTables.size(); }

private:
    using Key = std::array<std::uint32_t, 3>;
    std::map<Key, zR_ClearBlend> m_mTables;
    Key m_lastKey = {};
    std::unique_ptr<zR_ClearBlend> m_pLast;
};

// BlendCoverage with the clear pixels taken from the colour's table.
void BlendCoverage(zR_PixelBlock& block, int nX, int nY, const std::uint8_t* pRows, int nRows, int nColumns,
                   int nPitch, float fAlpha, zR_ClearBlend& clear);

// Blends a picture of 32-bit pixels in its own colours and alpha.
void BlendPicture(zR_PixelBlock& block, int nX, int nY, const std::uint8_t* pPixels, int nWidth, int nHeight);
