// The engine's blend modes and the device blend factors they stand for.
// Alpha is blended separately (one, inverse source alpha) in every mode.
#pragma once

#include <cstdint>

enum zR_BlendMode : int {
    ZR_BLEND_NORMAL = 0,
    ZR_BLEND_ADDITIVE = 2,
    // Darkens by the inverse of the source colour.
    ZR_BLEND_DARKEN = 3,
    ZR_BLEND_MULTIPLY = 4,
};

struct zR_BlendFactors {
    std::uint32_t nSource;      // a zR_DevBlend value
    std::uint32_t nDestination; // a zR_DevBlend value
};

// Any mode not listed blends as normal.
zR_BlendFactors GetBlendFactors(int nMode);
