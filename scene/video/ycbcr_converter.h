// Y'CbCr pictures of the Theora decoder into 32-bit pixels (B, G, R, A), with
// integer tables and one shift per channel, the alpha from a plane of bytes,
// from the red channel of a second picture, or opaque.
#pragma once

#include <theora/codec.h>

#include <cstdint>

// Index 0..255: Yt = 298 (i - 16) + 128, Ub = 516 (i - 128), Ug = 100 (i - 128),
// Vg = 208 (i - 128), Vr = 409 (i - 128).
struct zR_YCbCrTables {
    int aYt[256];
    int aUb[256];
    int aUg[256];
    int aVg[256];
    int aVr[256];
};

// Shared by every player; built on first use.
const zR_YCbCrTables& GetYCbCrTables();

// The chroma subsampling of a pixel format: (1, 1) for 4:2:0, (1, 0) for
// 4:2:2, (0, 0) for 4:4:4; false for any other format.
bool GetChromaShifts(int nPixelFormat, int& nHorizontal, int& nVertical);

struct zR_AlphaSource {
    // Row-major, nColumns bytes a row.
    const std::uint8_t* pPlane = nullptr;
    // The alpha video's picture; its red channel is the alpha.
    const th_img_plane* pVideo = nullptr;
    int nVideoFormat = TH_PF_420;
};

// Writes nRows x nColumns pixels, each output row nStride pixels after the
// previous one. A pixel whose alpha is 0 gets only its alpha byte: its colour
// bytes keep what the destination held. Nothing is written (false) when the
// colour picture has no data or either format is not 4:2:0, 4:2:2 or 4:4:4.
// Eight pixels at a time where the processor allows, bit for bit the result
// of the per-pixel table look-ups of ConvertYCbCrToBgraReference.
bool ConvertYCbCrToBgra(const th_img_plane* pColour, int nPixelFormat, const zR_AlphaSource& alpha, int nRows,
                        int nColumns, std::uint8_t* pDestination, int nStride);
// The same with one table look-up per channel and pixel: the reference.
bool ConvertYCbCrToBgraReference(const th_img_plane* pColour, int nPixelFormat, const zR_AlphaSource& alpha,
                                 int nRows, int nColumns, std::uint8_t* pDestination, int nStride);
