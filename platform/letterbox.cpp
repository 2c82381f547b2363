/*
 * Fit places a picture in a window, and ToLogical uses that placement to turn window positions
 * back into picture pixels. Sizes of zero or less give an empty box, which ToLogical maps to 0, 0.
 */
#include "platform/letterbox.h"

#include <algorithm>
#include <cmath>

zR_Letterbox zR_Letterbox::Fit(int32_t nOuterWidth, int32_t nOuterHeight, int32_t nWidth, int32_t nHeight)
{
    zR_Letterbox box;
    if (nOuterWidth <= 0 || nOuterHeight <= 0 || nWidth <= 0 || nHeight <= 0)
        return box;
    // The tighter axis sets the scale: 640x480 in 1920x1080 gives min(3, 2.25) = 2.25, so a
    // 1440x1080 box at x 240, y 0.
    const double dScale = std::min(static_cast<double>(nOuterWidth) / nWidth,
                                   static_cast<double>(nOuterHeight) / nHeight);
    box.nWidth = std::min(nOuterWidth, static_cast<int32_t>(std::lround(nWidth * dScale)));
    box.nHeight = std::min(nOuterHeight, static_cast<int32_t>(std::lround(nHeight * dScale)));
    box.nX = (nOuterWidth - box.nWidth) / 2;
    box.nY = (nOuterHeight - box.nHeight) / 2;
    return box;
}

void zR_Letterbox::ToLogical(int32_t nWindowX, int32_t nWindowY, int32_t nWidth, int32_t nHeight, int32_t& nX,
                             int32_t& nY) const
{
    if (this->nWidth <= 0 || this->nHeight <= 0 || nWidth <= 0 || nHeight <= 0) {
        nX = 0;
        nY = 0;
        return;
    }
    const double dX = static_cast<double>(nWindowX - this->nX) * nWidth / this->nWidth;
    const double dY = static_cast<double>(nWindowY - this->nY) * nHeight / this->nHeight;
    // Positions on the black bars land on the nearest edge pixel; in that example window x 100
    // gives -63 and becomes 0.
    nX = std::clamp(static_cast<int32_t>(std::floor(dX)), 0, nWidth - 1);
    nY = std::clamp(static_cast<int32_t>(std::floor(dY)), 0, nHeight - 1);
}
