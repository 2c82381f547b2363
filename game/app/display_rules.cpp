/*
 * Turns the desktop size and the player's wishes into a mode, then into the scale, offset and crop
 * of the logical picture. ApplyRules comes first, as it may change both the mode and the
 * widescreen flag that GetAppInfo and CropRect take.
 */
#include "game/app/display_rules.h"

#include <algorithm>

namespace zA_Display {

int ClampMinWidth(int nWidth)
{
    // A configured 640 becomes 800, and 1400 becomes 1280.
    return std::clamp(nWidth, 800, 1280);
}

int ClampMinHeight(int nHeight)
{
    return std::clamp(nHeight, 600, 800);
}

void ApplyRules(zR_DisplayMode& mode, bool& bWide, float fDesktopWidth, float fDesktopHeight, int nMinWidth,
                int nMinHeight)
{
    nMinWidth = ClampMinWidth(nMinWidth);
    nMinHeight = ClampMinHeight(nMinHeight);
    // A desktop of no height has no aspect: never widescreen.
    const bool bWideAspect = fDesktopHeight > 0.0f && fDesktopWidth / fDesktopHeight > kAspect4x3;
    if (bWide && (!bWideAspect || fDesktopWidth < static_cast<float>(kWideDesktopWidth)))
        bWide = false;

    bool bSmall = false;
    if (!mode.fullscreen) {
        // With a minimum height of 664, a desktop 600 high forces full screen, 720 gets the small
        // window and 900 the full logical height.
        if (fDesktopHeight < static_cast<float>(nMinHeight))
            mode.fullscreen = true;
        else if (fDesktopHeight <= 800.0f)
            bSmall = true;
    }
    if (!mode.fullscreen && bWide && fDesktopWidth < kLogicalWidth)
        mode.fullscreen = true;

    if (mode.fullscreen) {
        mode.width = static_cast<int>(fDesktopWidth);
        mode.height = static_cast<int>(fDesktopHeight);
    } else if (bSmall) {
        mode.height = kSmallHeight;
        if (!bWide)
            mode.width = nMinWidth;
        else if (nMinWidth <= 800)
            mode.width = kSmallWideWidth;
        else
            mode.width = static_cast<int>(static_cast<float>(nMinWidth) * kAspect4x3);
    } else {
        mode.width = static_cast<int>(bWide ? kWideLogicalWidth : kLogicalWidth);
        mode.height = static_cast<int>(kLogicalHeight);
    }
}

zA_AppInfo GetAppInfo(const zR_DisplayMode& mode, bool bWide, float fAspect)
{
    zA_AppInfo info;
    info.widescreen = bWide;
    const float fWidth = static_cast<float>(mode.width);
    const float fHeight = static_cast<float>(mode.height);
    info.scaleY = fHeight / kLogicalHeight;
    // On such wide desktops the divisor follows the real aspect instead of the fixed wide width.
    if (bWide && fAspect >= kAspectWide)
        info.scaleX = fWidth / (kLogicalHeight * fAspect);
    else
        info.scaleX = fWidth / (bWide ? kWideLogicalWidth : kLogicalWidth);
    // Centres the plain logical width even in widescreen, so the extra width falls equally on both
    // sides. Vertically the scale fills the height, leaving an offset of about zero.
    info.posX = (fWidth - kLogicalWidth * info.scaleX) * 0.5f;
    info.posY = (fHeight - kLogicalHeight * info.scaleY) * 0.5f;
    return info;
}

zR_Rect CropRect(bool bWide)
{
    return bWide ? zR_Rect(-kWideMargin, 0.0f, kWideLogicalWidth, kLogicalHeight)
                 : zR_Rect(0.0f, 0.0f, kLogicalWidth, kLogicalHeight);
}

} // namespace zA_Display
