// How the game's logical picture (1024 x 768, 1366 x 768 in widescreen) is
// fitted into a window or a screen: the mode chosen for a desktop, and the
// scale and position of the application's root for that mode.
#pragma once

#include "core/engine/display_mode.h"
#include "core/maths/rect.h"

struct zA_AppInfo {
    float posX = 0.0f;
    float posY = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    bool widescreen = false;
};

namespace zA_Display {

constexpr float kLogicalHeight = 768.0f;
constexpr float kLogicalWidth = 1024.0f;
constexpr float kWideLogicalWidth = 1366.0f;
constexpr float kWideMargin = 171.0f;
constexpr float kAspect4x3 = 1.3333334f;
constexpr float kAspectWide = 1.7786459f;
constexpr int kWideDesktopWidth = 1176;
constexpr int kSmallHeight = 600;
constexpr int kSmallWideWidth = 1068;

// The configured minimum window size, clamped to 800..1280 and 600..800.
int ClampMinWidth(int nWidth);
int ClampMinHeight(int nHeight);

// Fills in the size of the mode (its fullscreen flag is the wish going in
// and may be forced on) for the desktop. bWide is the widescreen wish going
// in and whether the mode is widescreen coming out.
void ApplyRules(zR_DisplayMode& mode, bool& bWide, float fDesktopWidth, float fDesktopHeight, int nMinWidth,
                int nMinHeight);

// The root's placement for the mode; fAspect is the desktop's width / height.
zA_AppInfo GetAppInfo(const zR_DisplayMode& mode, bool bWide, float fAspect);

// The part of the logical picture that is drawn and takes input.
zR_Rect CropRect(bool bWide);

} // namespace zA_Display
