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

// Every sum of the tables, shifted, lies in -277..534: one look-up clamps it.
constexpr int kClampOffset = 384;

struct ClampTable {
    std::uint8_t a[1024];
    constexpr ClampTable() : a{}
    {
        for (int i = 0; i < 1024; ++i) {
            const int nValue = i - kClampOffset;
            a[i] = static_cast<std::uint8_t>(nValue < 0 ? 0 : nValue > 255 ? 255 : nValue);
        }
    }
};

constexpr ClampTable kClamp;

// The shift of a negative sum rounds toward minus infinity (arithmetic shift).
inline std::uint8_t Clamp255(int nValue)
{
    return kClamp.a[(nValue >> 8) + kClampOffset];
}

inline const unsigned char* RowOf(const th_img_plane& plane, int nRow)
{
    return plane.data + static_cast<std::ptrdiff_t>(nRow) * plane.stride;
}

enum AlphaKind { Alpha_Opaque, Alpha_Plane, Alpha_Video };

// The planes' rows that one output row reads.
struct SourceRow {
    const unsigned char* pY;
    const unsigned char* pCb;
    const unsigned char* pCr;
    const std::uint8_t* pAlphaPlane;
    const unsigned char* pAlphaY;
    const unsigned char* pAlphaCr;
    int nAlphaHs;
};

template <AlphaKind kAlpha>
inline std::uint8_t AlphaAt(const zR_YCbCrTables& t, const SourceRow& row, int j)
{
    if constexpr (kAlpha == Alpha_Plane)
        return row.pAlphaPlane[j];
    else if constexpr (kAlpha == Alpha_Video)
        return Clamp255(t.aYt[row.pAlphaY[j]] + t.aVr[row.pAlphaCr[j >> row.nAlphaHs]]);
    else
        return 255;
}

// One row, with the subsampling and the alpha source fixed at compile time:
// this loop is most of the cost of a shown frame. The pixels that share a
// chroma sample share its table values.
template <int kHs, AlphaKind kAlpha>
void ConvertRow(const zR_YCbCrTables& t, const SourceRow& row, int nColumns, std::uint8_t* pOut)
{
    constexpr int kRun = 1 << kHs;
    for (int j = 0; j < nColumns; j += kRun) {
        const int nCb = row.pCb[j >> kHs];
        const int nCr = row.pCr[j >> kHs];
        const int nBlue = t.aUb[nCb];
        const int nGreen = t.aVg[nCr] + t.aUg[nCb];
        const int nRed = t.aVr[nCr];
        for (int k = j; k < j + kRun && k < nColumns; ++k) {
            std::uint8_t* pPixel = pOut + static_cast<std::ptrdiff_t>(k) * 4;
            const std::uint8_t nAlpha = AlphaAt<kAlpha>(t, row, k);
            pPixel[3] = nAlpha;
            if (kAlpha != Alpha_Opaque && nAlpha == 0)
                continue;
            const int nY = t.aYt[row.pY[k]];
            pPixel[0] = Clamp255(nY + nBlue);
            pPixel[1] = Clamp255(nY - nGreen);
            pPixel[2] = Clamp255(nY + nRed);
        }
    }
}

template <int kHs>
void ConvertRowAnyAlpha(const zR_YCbCrTables& t, const SourceRow& row, int nColumns, std::uint8_t* pOut)
{
    if (row.pAlphaPlane)
        ConvertRow<kHs, Alpha_Plane>(t, row, nColumns, pOut);
    else if (row.pAlphaY)
        ConvertRow<kHs, Alpha_Video>(t, row, nColumns, pOut);
    else
        ConvertRow<kHs, Alpha_Opaque>(t, row, nColumns, pOut);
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
        SourceRow row;
        row.pY = RowOf(pColour[0], i);
        row.pCb = RowOf(pColour[1], i >> nVs);
        row.pCr = RowOf(pColour[2], i >> nVs);
        row.pAlphaPlane =
            alpha.pPlane ? alpha.pPlane + static_cast<std::size_t>(i) * static_cast<std::size_t>(nColumns) : nullptr;
        row.pAlphaY = alpha.pVideo && !alpha.pPlane ? RowOf(alpha.pVideo[0], i) : nullptr;
        row.pAlphaCr = alpha.pVideo && !alpha.pPlane ? RowOf(alpha.pVideo[2], i >> nAlphaVs) : nullptr;
        row.nAlphaHs = nAlphaHs;
        std::uint8_t* pOut = pDestination + static_cast<std::ptrdiff_t>(i) * nStride * 4;
        if (nHs)
            ConvertRowAnyAlpha<1>(t, row, nColumns, pOut);
        else
            ConvertRowAnyAlpha<0>(t, row, nColumns, pOut);
    }
    return true;
}
