// The display rules on the desktops a player has, and where the root lands.
#include <gtest/gtest.h>

#include <ostream>

#include "game/app/display_rules.h"

namespace {

// Runs a table of desktops through zA_Display::ApplyRules, then feeds the mode and wide flag it
// rewrote into GetAppInfo, and compares both results with the row. A Case holds the input (desktop
// size, wishes, minimum window size) and the expected mode, scale and root position. Two separate
// tests cover a desktop of zero size and the crop rectangle, which need no placement.
struct Case {
    const char* szWhat;
    int nDesktopW, nDesktopH;
    bool bFullscreenWish, bWideWish;
    int nMinW, nMinH;
    // The outcome.
    bool bFullscreen;
    int nWidth, nHeight;
    bool bWide;
    float fScaleX, fScaleY, fPosX, fPosY;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case. A
// failing row is then printed by its description instead of as raw bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.szWhat;
}

class DisplayRules : public ::testing::TestWithParam<Case> {};

TEST_P(DisplayRules, ChooseTheModeAndPlaceTheRoot)
{
    const Case& c = GetParam();
    zR_DisplayMode mode;
    mode.fullscreen = c.bFullscreenWish;
    mode.height = 768;
    bool bWide = c.bWideWish;
    const float fW = static_cast<float>(c.nDesktopW);
    const float fH = static_cast<float>(c.nDesktopH);
    // mode and bWide go in as wishes and come out as decisions. The 1024x768 row, for instance,
    // enters with bWide true and height 768 and leaves with false and 600.
    zA_Display::ApplyRules(mode, bWide, fW, fH, c.nMinW, c.nMinH);
    EXPECT_EQ(mode.fullscreen, c.bFullscreen);
    EXPECT_EQ(mode.width, c.nWidth);
    EXPECT_EQ(mode.height, c.nHeight);
    EXPECT_EQ(bWide, c.bWide);

    // Must follow ApplyRules, since it places the root in the mode chosen there. The aspect passed
    // is the desktop's, not the window's: the 1920x800 row gives 2.4, although its window is
    // 1706x600.
    const zA_AppInfo info = zA_Display::GetAppInfo(mode, bWide, fW / fH);
    EXPECT_EQ(info.widescreen, c.bWide);
    EXPECT_NEAR(info.scaleX, c.fScaleX, 1e-4f);
    EXPECT_NEAR(info.scaleY, c.fScaleY, 1e-4f);
    EXPECT_NEAR(info.posX, c.fPosX, 1e-2f);
    EXPECT_NEAR(info.posY, c.fPosY, 1e-2f);
}

// Rows fill Case by position, so a member added in the middle shifts every value after it. Example
// for 2560x1080: the scale is 1080 / 768 = 1.40625, the 1024 wide scene covers 1440 pixels, and
// (2560 - 1440) / 2 = 560 centres it.
INSTANTIATE_TEST_SUITE_P(
    Desktops, DisplayRules,
    ::testing::Values(
        Case{"1920x1080 window, widescreen", 1920, 1080, false, true, 800, 664, false, 1366, 768, true, 1.0f, 1.0f,
             171.0f, 0.0f},
        Case{"1920x1080 window", 1920, 1080, false, false, 800, 664, false, 1024, 768, false, 1.0f, 1.0f, 0.0f, 0.0f},
        Case{"1280x720 window: small", 1280, 720, false, false, 800, 664, false, 800, 600, false, 800.0f / 1024.0f,
             600.0f / 768.0f, 0.0f, 0.0f},
        Case{"1280x720 window, widescreen: small wide", 1280, 720, false, true, 800, 664, false, 1068, 600, true,
             1068.0f / 1366.0f, 600.0f / 768.0f, (1068.0f - 1024.0f * 1068.0f / 1366.0f) * 0.5f, 0.0f},
        Case{"1280x600 window: forced full screen", 1280, 600, false, false, 800, 664, true, 1280, 600, false,
             1.25f, 600.0f / 768.0f, 0.0f, 0.0f},
        Case{"1024x768 widescreen wish: exactly 4:3 drops it", 1024, 768, false, true, 800, 664, false, 800, 600,
             false, 800.0f / 1024.0f, 600.0f / 768.0f, 0.0f, 0.0f},
        Case{"2560x1080 full screen widescreen keeps proportions", 2560, 1080, true, true, 800, 664, true, 2560,
             1080, true, 1.40625f, 1.40625f, 560.0f, 0.0f},
        Case{"1150x647 wide aspect but narrower than 1176", 1150, 647, true, true, 800, 600, true, 1150, 647, false,
             1150.0f / 1024.0f, 647.0f / 768.0f, 0.0f, 0.0f},
        Case{"minimum width 2000 is 1280", 1280, 720, false, false, 2000, 664, false, 1280, 600, false, 1.25f,
             600.0f / 768.0f, 0.0f, 0.0f},
        Case{"minimum width 1280, widescreen small window", 1920, 800, false, true, 1280, 664, false, 1706, 600,
             true, 1706.0f / (768.0f * 2.4f), 600.0f / 768.0f, (1706.0f - 1024.0f * 1706.0f / (768.0f * 2.4f)) * 0.5f,
             0.0f},
        Case{"minimum height 100 is 600: 590 high is full screen", 1280, 590, false, false, 800, 100, true, 1280,
             590, false, 1.25f, 590.0f / 768.0f, 0.0f, 0.0f}));

TEST(DisplayRulesEdges, ADesktopOfNoSizeIsNeverWidescreen)
{
    zR_DisplayMode mode;
    mode.fullscreen = true;
    bool bWide = true;
    // The wide wish is true on entry, so the false below has to come from the rule. No aspect can
    // be formed from 0 / 0.
    zA_Display::ApplyRules(mode, bWide, 0.0f, 0.0f, 800, 664);
    EXPECT_FALSE(bWide);
    EXPECT_EQ(mode.width, 0);
    EXPECT_EQ(mode.height, 0);
}

TEST(DisplayRulesEdges, TheCropShowsTheWideMargins)
{
    const zR_Rect wide = zA_Display::CropRect(true);
    // The margin is (1366 - 1024) / 2 = 171 on either side, so the wide crop runs from -171 to
    // 1195.
    EXPECT_EQ(wide.x, -171.0f);
    EXPECT_EQ(wide.w, 1366.0f);
    const zR_Rect narrow = zA_Display::CropRect(false);
    EXPECT_EQ(narrow.x, 0.0f);
    EXPECT_EQ(narrow.w, 1024.0f);
    EXPECT_EQ(narrow.h, 768.0f);
}

} // namespace
