#include "scene/video/ycbcr_converter.h"

#include <cstddef>

namespace {

zR_YCbCrTables BuildTables()
{
    zR_YCbCrTables tables;
    for (int i = 0; i < 256; ++i) {
        tables.aYt[i] = 298 * (i - 16) + 128;
        tables.aUb[i] = 516 * (i - 128);
        tables.aUg[i] = 100 * (i - 128);
        tables.aVg[i] = 208 * (i - 128);
        tables.aVr[i] = 409 * (i - 128);
    }
    return tables;
}

// The shift of a negative sum rounds toward minus infinity (arithmetic shift).
inline std::uint8_t Clamp255(int nValue)
{
    nValue >>= 8;
    return static_cast<std::uint8_t>(nValue < 0 ? 0 : nValue > 255 ? 255 : nValue);
}

inline const unsigned char* RowOf(const th_img_plane& plane, int nRow)
{
    return plane.data + static_cast<std::ptrdiff_t>(nRow) * plane.stride;
}

} // namespace

const zR_YCbCrTables& GetYCbCrTables()
{
    static const zR_YCbCrTables s_tables = BuildTables();
    return s_tables;
}

bool GetChromaShifts(int nPixelFormat, int& nHorizontal, int& nVertical)
{
    switch (nPixelFormat) {
    case TH_PF_420:
        nHorizontal = 1;
        nVertical = 1;
        return true;
    case TH_PF_422:
        nHorizontal = 1;
        nVertical = 0;
        return true;
    case TH_PF_444:
        nHorizontal = 0;
        nVertical = 0;
        return true;
    default:
        return false;
    }
}

bool ConvertYCbCrToBgra(const th_img_plane* pColour, int nPixelFormat, const zR_AlphaSource& alpha, int nRows,
                        int nColumns, std::uint8_t* pDestination, int nStride)
{
    int nHs = 0;
    int nVs = 0;
    int nAlphaHs = 0;
    int nAlphaVs = 0;
    if (!pColour || !pColour[0].data || !pColour[1].data || !pColour[2].data || !pDestination ||
        !GetChromaShifts(nPixelFormat, nHs, nVs))
        return false;
    if (alpha.pVideo && (!alpha.pVideo[0].data || !alpha.pVideo[2].data ||
                         !GetChromaShifts(alpha.nVideoFormat, nAlphaHs, nAlphaVs)))
        return false;
    if (nStride == 0)
        nStride = nColumns;

    const zR_YCbCrTables& t = GetYCbCrTables();
    for (int i = 0; i < nRows; ++i) {
        const unsigned char* pY = RowOf(pColour[0], i);
        const unsigned char* pCb = RowOf(pColour[1], i >> nVs);
        const unsigned char* pCr = RowOf(pColour[2], i >> nVs);
        const std::uint8_t* pPlaneRow =
            alpha.pPlane ? alpha.pPlane + static_cast<std::size_t>(i) * static_cast<std::size_t>(nColumns) : nullptr;
        const unsigned char* pAlphaY = alpha.pVideo ? RowOf(alpha.pVideo[0], i) : nullptr;
        const unsigned char* pAlphaCr = alpha.pVideo ? RowOf(alpha.pVideo[2], i >> nAlphaVs) : nullptr;
        std::uint8_t* pOut = pDestination + static_cast<std::ptrdiff_t>(i) * nStride * 4;
        for (int j = 0; j < nColumns; ++j, pOut += 4) {
            std::uint8_t nAlpha = 255;
            if (pPlaneRow)
                nAlpha = pPlaneRow[j];
            else if (pAlphaY)
                nAlpha = Clamp255(t.aYt[pAlphaY[j]] + t.aVr[pAlphaCr[j >> nAlphaHs]]);
            pOut[3] = nAlpha;
            if (nAlpha == 0)
                continue;
            const int nY = t.aYt[pY[j]];
            const int nCb = pCb[j >> nHs];
            const int nCr = pCr[j >> nHs];
            pOut[0] = Clamp255(nY + t.aUb[nCb]);
            pOut[1] = Clamp255(nY - t.aVg[nCr] - t.aUg[nCb]);
            pOut[2] = Clamp255(nY + t.aVr[nCr]);
        }
    }
    return true;
}
