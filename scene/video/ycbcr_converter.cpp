/*
 * Turns planar Y'CbCr rows into interleaved B, G, R, A bytes. Both public entries run Convert,
 * which checks the planes, finds the subsampling shifts and gathers one SourceRow per output row;
 * the horizontal shift and the alpha kind then pick a template instance. The fast path does the
 * columns in blocks of eight and leaves the rest of the row to the table loop, so both must keep
 * the same arithmetic: a changed coefficient has to change in BuildTables and in the Pairs
 * constants of ConvertRowSse2 alike.
 */
#include "scene/video/ycbcr_converter.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The 128 in aYt is half of the later division by 256. It sits in the luma term because a channel
// sum takes that term exactly once, so the rounding is added once. Luma 235 gives 298 * 219 + 128
// = 65390, which shifts to 255; luma 16 gives 128, which shifts to 0.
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

// Entry i holds the clamped value of i - 384, so 1024 entries cover -384..639, wider than the sums
// need. The lowest sum, -277, reads entry 107 and gets 0; the highest, 534, reads entry 918 and
// gets 255. Larger coefficients would need this range checked again, as the look-up has no bounds
// test.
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

// Filled at compile time, so it needs no first-use guard and does not depend on start-up order.
constexpr ClampTable kClamp;

// The shift of a negative sum rounds toward minus infinity (arithmetic shift).
inline std::uint8_t Clamp255(int nValue)
{
    // The offset counts output levels, so it is added after the shift: a sum of -1 shifts to -1
    // and reads entry 383, which is 0.
    return kClamp.a[(nValue >> 8) + kClampOffset];
}

// The row number is widened before the multiplication, so the byte offset is not limited to the
// range of int, and a negative stride steps backwards through memory.
inline const unsigned char* RowOf(const th_img_plane& plane, int nRow)
{
    return plane.data + static_cast<std::ptrdiff_t>(nRow) * plane.stride;
}

// Used as a template argument, so the alpha source is settled once per row and not tested for each
// pixel.
enum AlphaKind { Alpha_Opaque, Alpha_Plane, Alpha_Video };

// The planes' rows that one output row reads.
struct SourceRow {
    const unsigned char* pY;
    const unsigned char* pCb;
    const unsigned char* pCr;
    // At most one of pAlphaPlane and pAlphaY is set; both null means opaque.
    const std::uint8_t* pAlphaPlane;
    const unsigned char* pAlphaY;
    const unsigned char* pAlphaCr;
    // The alpha picture's own horizontal shift, kept apart because its pixel format may differ
    // from the colour's.
    int nAlphaHs;
};

// For an alpha video this is the red formula of the colour path: with Cr at 128 the second term is
// 0, so luma 16 gives alpha 0 and luma 235 gives 255.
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

// One row from column nFirst on, with the subsampling and the alpha source
// fixed at compile time: the reference the vector path is held to, and what
// finishes a row the vector path leaves short. The pixels that share a
// chroma sample share its table values.
template <int kHs, AlphaKind kAlpha>
void ConvertRow(const zR_YCbCrTables& t, const SourceRow& row, int nFirst, int nColumns, std::uint8_t* pOut)
{
    constexpr int kRun = 1 << kHs;
    // nFirst must be a multiple of kRun, or the runs would straddle two chroma samples; the vector
    // path's multiple of eight and the plain start at 0 both satisfy this.
    for (int j = nFirst; j < nColumns; j += kRun) {
        const int nCb = row.pCb[j >> kHs];
        const int nCr = row.pCr[j >> kHs];
        const int nBlue = t.aUb[nCb];
        const int nGreen = t.aVg[nCr] + t.aUg[nCb];
        const int nRed = t.aVr[nCr];
        // The second bound cuts the last run of an odd width: with 5 columns and kHs 1, the run at
        // 4 writes pixel 4 alone, from chroma sample 2.
        for (int k = j; k < j + kRun && k < nColumns; ++k) {
            std::uint8_t* pPixel = pOut + static_cast<std::ptrdiff_t>(k) * 4;
            const std::uint8_t nAlpha = AlphaAt<kAlpha>(t, row, k);
            // Alpha is stored before the test, so a transparent pixel still gets its 0 while its
            // colour bytes stay.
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

#if defined(__SSE2__)

// Eight pixels at a time in SSE2, with the tables' own arithmetic: each table
// is linear, so a pair of 16-bit terms multiplied and added into 32 bits
// (pmaddwd) gives exactly the sum of two table entries, the arithmetic shift
// is the same, and the two saturating packs are the clamp. Every result is
// therefore bit for bit the scalar one.
inline __m128i Load8(const unsigned char* p)
{
    // Reads exactly eight bytes, at any alignment, and widens them with zeros to 16 bits.
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
}

// Eight 16-bit chroma values for eight pixels from column j: with kHs 1 four
// samples, each for two pixels.
template <int kHs>
inline __m128i LoadChroma8(const unsigned char* pRow, int j)
{
    if constexpr (kHs == 1) {
        std::int32_t nFour;
        // Copies just the four samples that eight pixels share, without asking for alignment.
        std::memcpy(&nFour, pRow + (j >> 1), sizeof nFour);
        const __m128i v = _mm_cvtsi32_si128(nFour);
        // Interleaving v with itself doubles the samples, a b c d into a a b b c c d d, before
        // they are widened.
        return _mm_unpacklo_epi8(_mm_unpacklo_epi8(v, v), _mm_setzero_si128());
    } else {
        return Load8(pRow + j);
    }
}

// ((a * ka + b * kb + 128) >> 8) for eight pixels, saturated to 16 bits.
inline __m128i Weighted(__m128i a, __m128i b, __m128i k, __m128i extraLo, __m128i extraHi)
{
    const __m128i kRound = _mm_set1_epi32(128);
    // The products need 32 bits: 239 * 298 is already 71222. Interleaving puts a and b of one
    // pixel side by side, so one multiply-add yields that pixel's sum; lo holds pixels 0 to 3 and
    // hi 4 to 7.
    __m128i lo = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(a, b), k), kRound);
    __m128i hi = _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(a, b), k), kRound);
    lo = _mm_srai_epi32(_mm_add_epi32(lo, extraLo), 8);
    hi = _mm_srai_epi32(_mm_add_epi32(hi, extraHi), 8);
    return _mm_packs_epi32(lo, hi);
}

inline __m128i Pairs(std::int16_t nFirst, std::int16_t nSecond)
{
    // nFirst goes into the low half, which meets a in Weighted, and nSecond into the high half,
    // which meets b. The casts through uint16_t keep a negative weight such as -100 (0xff9c) from
    // spreading its sign bits over the other half.
    return _mm_set1_epi32(static_cast<std::int32_t>(static_cast<std::uint16_t>(nFirst)) |
                          static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(nSecond)) << 16));
}

// The columns it converted: a multiple of eight.
template <int kHs, AlphaKind kAlpha>
int ConvertRowSse2(const SourceRow& row, int nColumns, std::uint8_t* pOut)
{
    const __m128i kZero = _mm_setzero_si128();
    const __m128i k16 = _mm_set1_epi16(16);
    const __m128i k128 = _mm_set1_epi16(128);
    const __m128i kBlue = Pairs(298, 516);   // Yt + Ub
    const __m128i kRed = Pairs(298, 409);    // Yt + Vr
    const __m128i kGreen = Pairs(298, -100); // Yt - Ug, then - Vg
    const __m128i kVg = Pairs(-208, 0);
    const __m128i kColour = _mm_set1_epi32(0x00ffffff);
    // Rounds down to a multiple of eight: 21 columns give 16, and the last 5 are left to
    // ConvertRow.
    const int nEnd = nColumns & ~7;
    for (int j = 0; j < nEnd; j += 8) {
        const __m128i y = _mm_sub_epi16(Load8(row.pY + j), k16);
        const __m128i cb = _mm_sub_epi16(LoadChroma8<kHs>(row.pCb, j), k128);
        const __m128i cr = _mm_sub_epi16(LoadChroma8<kHs>(row.pCr, j), k128);
        const __m128i blue = Weighted(y, cb, kBlue, kZero, kZero);
        const __m128i red = Weighted(y, cr, kRed, kZero, kZero);
        // Green has three terms and a multiply-add takes two, so the Cr product comes in as the
        // extra term. It must join before the shift: shifted on its own it would round separately
        // and could differ from the table result.
        const __m128i green = Weighted(y, cb, kGreen, _mm_madd_epi16(_mm_unpacklo_epi16(cr, kZero), kVg),
                                       _mm_madd_epi16(_mm_unpackhi_epi16(cr, kZero), kVg));
        __m128i alpha;
        if constexpr (kAlpha == Alpha_Plane) {
            alpha = Load8(row.pAlphaPlane + j);
        } else if constexpr (kAlpha == Alpha_Video) {
            const __m128i ay = _mm_sub_epi16(Load8(row.pAlphaY + j), k16);
            const __m128i acr = _mm_sub_epi16(
                row.nAlphaHs ? LoadChroma8<1>(row.pAlphaCr, j) : LoadChroma8<0>(row.pAlphaCr, j), k128);
            // Its red channel, clamped as a colour is.
            alpha = _mm_packus_epi16(Weighted(ay, acr, kRed, kZero, kZero), kZero);
            // Widened back to 16 bits, because the pack with red below expects words.
            alpha = _mm_unpacklo_epi8(alpha, kZero);
        } else {
            alpha = _mm_set1_epi16(255);
        }
        const __m128i bg = _mm_packus_epi16(blue, green);  // B0..B7 G0..G7
        const __m128i ra = _mm_packus_epi16(red, alpha);   // R0..R7 A0..A7
        // Moving the upper half down sets the greens beside the blues, giving B0 G0 B1 G1 and so
        // on; the next line pairs red with alpha the same way.
        const __m128i bgLo = _mm_unpacklo_epi8(bg, _mm_srli_si128(bg, 8));
        const __m128i raLo = _mm_unpacklo_epi8(ra, _mm_srli_si128(ra, 8));
        // Interleaving those byte pairs as words completes B G R A, pixels 0 to 3 here and 4 to 7
        // in second.
        __m128i first = _mm_unpacklo_epi16(bgLo, raLo);
        __m128i second = _mm_unpackhi_epi16(bgLo, raLo);
        auto* pDest = reinterpret_cast<__m128i*>(pOut + static_cast<std::ptrdiff_t>(j) * 4);
        if constexpr (kAlpha != Alpha_Opaque) {
            // A fully transparent pixel keeps the colour bytes it had.
            const __m128i clearLo = _mm_cmpeq_epi32(_mm_srli_epi32(first, 24), kZero);
            const __m128i clearHi = _mm_cmpeq_epi32(_mm_srli_epi32(second, 24), kZero);
            // The destination is read back only when one of the eight pixels is transparent.
            if (_mm_movemask_epi8(_mm_or_si128(clearLo, clearHi)) != 0) {
                const __m128i oldLo = _mm_and_si128(_mm_loadu_si128(pDest), kColour);
                const __m128i oldHi = _mm_and_si128(_mm_loadu_si128(pDest + 1), kColour);
                // Where the mask is set, the new pixel is dropped and the old colour put in;
                // kColour has cleared the old alpha byte, so the alpha comes out as 0.
                first = _mm_or_si128(_mm_andnot_si128(clearLo, first), _mm_and_si128(clearLo, oldLo));
                second = _mm_or_si128(_mm_andnot_si128(clearHi, second), _mm_and_si128(clearHi, oldHi));
            }
        }
        _mm_storeu_si128(pDest, first);
        _mm_storeu_si128(pDest + 1, second);
    }
    return nEnd;
}

#endif

template <int kHs, AlphaKind kAlpha>
void ConvertRowFast(const zR_YCbCrTables& t, const SourceRow& row, int nColumns, std::uint8_t* pOut)
{
#if defined(__SSE2__)
    const int nDone = ConvertRowSse2<kHs, kAlpha>(row, nColumns, pOut);
#else
    const int nDone = 0;
#endif
    // Finishes the columns from nDone on; without SSE2 that is the whole row.
    ConvertRow<kHs, kAlpha>(t, row, nDone, nColumns, pOut);
}

// Turns the run-time choice of alpha source into a template argument; a plane comes before a
// video.
template <int kHs, bool kFast>
void ConvertRowAnyAlpha(const zR_YCbCrTables& t, const SourceRow& row, int nColumns, std::uint8_t* pOut)
{
    if (row.pAlphaPlane) {
        if constexpr (kFast)
            ConvertRowFast<kHs, Alpha_Plane>(t, row, nColumns, pOut);
        else
            ConvertRow<kHs, Alpha_Plane>(t, row, 0, nColumns, pOut);
    } else if (row.pAlphaY) {
        if constexpr (kFast)
            ConvertRowFast<kHs, Alpha_Video>(t, row, nColumns, pOut);
        else
            ConvertRow<kHs, Alpha_Video>(t, row, 0, nColumns, pOut);
    } else {
        if constexpr (kFast)
            ConvertRowFast<kHs, Alpha_Opaque>(t, row, nColumns, pOut);
        else
            ConvertRow<kHs, Alpha_Opaque>(t, row, 0, nColumns, pOut);
    }
}

template <bool kFast>
bool Convert(const th_img_plane* pColour, int nPixelFormat, const zR_AlphaSource& alpha, int nFirstRow, int nRows,
             int nColumns, std::uint8_t* pDestination, int nStride)
{
    int nHs = 0;
    int nVs = 0;
    int nAlphaHs = 0;
    int nAlphaVs = 0;
    if (!pColour || !pColour[0].data || !pColour[1].data || !pColour[2].data || !pDestination ||
        !GetChromaShifts(nPixelFormat, nHs, nVs))
        return false;
    // Plane 1 of the alpha picture is not asked for, since red takes only luma and Cr. The picture
    // is checked even when a byte plane is given as well.
    if (alpha.pVideo && (!alpha.pVideo[0].data || !alpha.pVideo[2].data ||
                         !GetChromaShifts(alpha.nVideoFormat, nAlphaHs, nAlphaVs)))
        return false;
    // A stride of 0 means rows packed without a gap.
    if (nStride == 0)
        nStride = nColumns;

    const zR_YCbCrTables& t = GetYCbCrTables();
    for (int i = std::max(nFirstRow, 0); i < nRows; ++i) {
        SourceRow row;
        row.pY = RowOf(pColour[0], i);
        // With nVs 1, output rows 6 and 7 both read chroma row 3.
        row.pCb = RowOf(pColour[1], i >> nVs);
        row.pCr = RowOf(pColour[2], i >> nVs);
        row.pAlphaPlane =
            alpha.pPlane ? alpha.pPlane + static_cast<std::size_t>(i) * static_cast<std::size_t>(nColumns) : nullptr;
        row.pAlphaY = alpha.pVideo && !alpha.pPlane ? RowOf(alpha.pVideo[0], i) : nullptr;
        row.pAlphaCr = alpha.pVideo && !alpha.pPlane ? RowOf(alpha.pVideo[2], i >> nAlphaVs) : nullptr;
        row.nAlphaHs = nAlphaHs;
        // nStride counts pixels, hence the factor 4 for bytes.
        std::uint8_t* pOut = pDestination + static_cast<std::ptrdiff_t>(i) * nStride * 4;
        if (nHs)
            ConvertRowAnyAlpha<1, kFast>(t, row, nColumns, pOut);
        else
            ConvertRowAnyAlpha<0, kFast>(t, row, nColumns, pOut);
    }
    return true;
}

} // namespace

const zR_YCbCrTables& GetYCbCrTables()
{
    // A function-local static is initialised once even when several threads make the first call
    // together.
    static const zR_YCbCrTables s_tables = BuildTables();
    return s_tables;
}

// On false the two outputs are left as they were.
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
    return Convert<true>(pColour, nPixelFormat, alpha, 0, nRows, nColumns, pDestination, nStride);
}

bool ConvertYCbCrToBgraReference(const th_img_plane* pColour, int nPixelFormat, const zR_AlphaSource& alpha,
                                 int nRows, int nColumns, std::uint8_t* pDestination, int nStride)
{
    return Convert<false>(pColour, nPixelFormat, alpha, 0, nRows, nColumns, pDestination, nStride);
}
