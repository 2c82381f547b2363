// Where the back buffer lands in a larger window: scaled to fit with its
// aspect ratio kept, centred, the rest black.
#pragma once

#include <cstdint>

struct zR_Letterbox {
    // The placed picture in window pixels, rows counted from the top.
    int32_t nX = 0;
    int32_t nY = 0;
    int32_t nWidth = 0;
    int32_t nHeight = 0;

    static zR_Letterbox Fit(int32_t nOuterWidth, int32_t nOuterHeight, int32_t nWidth, int32_t nHeight);

    // A window position as a back-buffer pixel, clamped into the back buffer.
    void ToLogical(int32_t nWindowX, int32_t nWindowY, int32_t nWidth, int32_t nHeight, int32_t& nX,
                   int32_t& nY) const;
};
