/*
 * Composes glyph coverage and pictures into a 32-bit pixel block. The block functions clip to its
 * edges and leave the arithmetic to BlendTextPixel, directly or through a table of its results.
 * zR_ClearBlendSet picks the table for a colour, and the second BlendCoverage copies from it
 * wherever the old pixel can't affect the result. Both routes must give the same bytes, so a
 * change to the blend has to hold for the shortcut too.
 */
#include "scene/text/text_blend.h"

#include <algorithm>
#include <cstring>

namespace {

// Truncates, so 127.5 gives 127. The argument order in the clamp turns a NaN into 0 before the
// cast.
std::uint8_t ToByte(float f)
{
    const float fClamped = std::min(255.0f, std::max(0.0f, f));
    return static_cast<std::uint8_t>(fClamped);
}

} // namespace

// Source-over with colour that is not premultiplied: the weighted sum is divided by the resulting
// alpha. White at coverage 255 over any pixel gives 255 in all four bytes, because the old pixel's
// weight, 1 - a, is 0.
void BlendTextPixel(std::uint8_t* pPixel, float fR, float fG, float fB, int nCoverage)
{
    nCoverage = std::min(255, std::max(0, nCoverage));
    const float a = static_cast<float>(nCoverage) / 255.0f;
    // Taken before the alpha byte is overwritten, since mix still needs the old alpha.
    const float d = static_cast<float>(pPixel[3]) / 255.0f;
    float fOut = 0.0f;
    if (pPixel[3] == 0) {
        fOut = a;
        // Stored directly, so truncation after a float round trip can't lower it.
        pPixel[3] = static_cast<std::uint8_t>(nCoverage);
    } else {
        fOut = (1.0f - a) * d + a;
        pPixel[3] = ToByte(fOut * 255.0f);
    }
    // Coverage 0 on a clear pixel ends here; mix would divide by zero.
    if (fOut <= 0.0f)
        return;
    const auto mix = [&](std::uint8_t nByte, float fSource) {
        return ToByte(255.0f * (static_cast<float>(nByte) / 255.0f * d * (1.0f - a) / fOut + a * fSource / fOut));
    };
    pPixel[2] = mix(pPixel[2], fR);
    pPixel[1] = mix(pPixel[1], fG);
    pPixel[0] = mix(pPixel[0], fB);
}

void BlendCoverage(zR_PixelBlock& block, int nX, int nY, const std::uint8_t* pRows, int nRows, int nColumns,
                   int nPitch, float fR, float fG, float fB, float fAlpha)
{
    for (int row = 0; row < nRows; ++row) {
        const int y = nY + row;
        if (y < 0 || y >= block.nHeight)
            continue;
        const std::uint8_t* pRow = pRows + static_cast<std::ptrdiff_t>(row) * nPitch;
        for (int column = 0; column < nColumns; ++column) {
            const int x = nX + column;
            if (x < 0 || x >= block.nWidth || pRow[column] == 0)
                continue;
            // Coverage 255 at fAlpha 0.5 becomes 127.
            const int nCoverage = static_cast<int>(static_cast<float>(pRow[column]) * fAlpha);
            BlendTextPixel(&block.vPixels[(static_cast<std::size_t>(y) * block.nWidth + x) * 4u], fR, fG, fB,
                           nCoverage);
        }
    }
}

const std::uint8_t* zR_ClearBlend::Bytes(int nCoverage)
{
    nCoverage = std::min(255, std::max(0, nCoverage));
    std::uint8_t* pBytes = &m_anBytes[static_cast<std::size_t>(nCoverage) * 4u];
    // A separate flag is needed because coverage 0 leaves its entry all zero even once worked out.
    if (!m_abFilled[nCoverage]) {
        m_abFilled[nCoverage] = true;
        BlendTextPixel(pBytes, m_fR, m_fG, m_fB, nCoverage);
    }
    return pBytes;
}

// A reference to a kept table stays valid as the map grows; one to the table past the limit lasts
// only until another colour beyond it is asked for.
zR_ClearBlend& zR_ClearBlendSet::For(float fR, float fG, float fB)
{
    const auto bits = [](float f) {
        std::uint32_t n = 0;
        std::memcpy(&n, &f, sizeof n);
        return n;
    };
    const Key key = {bits(fR), bits(fG), bits(fB)};
    const auto found = m_mTables.find(key);
    if (found != m_mTables.end())
        return found->second;
    if (m_mTables.size() < kMaxTables)
        return m_mTables.try_emplace(key, fR, fG, fB).first->second;
    // m_lastKey starts as all zero bits, which is also the key of black, so the null test must
    // come first.
    if (!m_pLast || m_lastKey != key) {
        m_pLast = std::make_unique<zR_ClearBlend>(fR, fG, fB);
        m_lastKey = key;
    }
    return *m_pLast;
}

void BlendCoverage(zR_PixelBlock& block, int nX, int nY, const std::uint8_t* pRows, int nRows, int nColumns,
                   int nPitch, float fAlpha, zR_ClearBlend& clear)
{
    for (int row = 0; row < nRows; ++row) {
        const int y = nY + row;
        if (y < 0 || y >= block.nHeight)
            continue;
        const std::uint8_t* pRow = pRows + static_cast<std::ptrdiff_t>(row) * nPitch;
        std::uint8_t* pLine = &block.vPixels[static_cast<std::size_t>(y) * block.nWidth * 4u];
        for (int column = 0; column < nColumns; ++column) {
            const int x = nX + column;
            if (x < 0 || x >= block.nWidth || pRow[column] == 0)
                continue;
            const int nCoverage = static_cast<int>(static_cast<float>(pRow[column]) * fAlpha);
            std::uint8_t* pPixel = pLine + static_cast<std::size_t>(x) * 4u;
            // Full coverage replaces whatever is there, exactly as over a clear pixel.
            if (nCoverage >= 255 || (pPixel[0] | pPixel[1] | pPixel[2] | pPixel[3]) == 0) {
                // All four bytes are tested, not just alpha: at coverage 0 the blend leaves
                // leftover colour under zero alpha alone, while a copy would erase it.
                const std::uint8_t* pBytes = clear.Bytes(nCoverage);
                pPixel[0] = pBytes[0];
                pPixel[1] = pBytes[1];
                pPixel[2] = pBytes[2];
                pPixel[3] = pBytes[3];
                continue;
            }
            BlendTextPixel(pPixel, clear.Red(), clear.Green(), clear.Blue(), nCoverage);
        }
    }
}

void BlendPicture(zR_PixelBlock& block, int nX, int nY, const std::uint8_t* pPixels, int nWidth, int nHeight)
{
    for (int row = 0; row < nHeight; ++row) {
        const int y = nY + row;
        if (y < 0 || y >= block.nHeight)
            continue;
        for (int column = 0; column < nWidth; ++column) {
            const int x = nX + column;
            if (x < 0 || x >= block.nWidth)
                continue;
            // Source rows are packed without padding, and their alpha serves as the coverage.
            const std::uint8_t* p = pPixels + (static_cast<std::size_t>(row) * nWidth + column) * 4u;
            if (p[3] == 0)
                continue;
            BlendTextPixel(&block.vPixels[(static_cast<std::size_t>(y) * block.nWidth + x) * 4u], p[2] / 255.0f,
                           p[1] / 255.0f, p[0] / 255.0f, p[3]);
        }
    }
}
