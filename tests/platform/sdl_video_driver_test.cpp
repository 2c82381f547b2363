// Which of SDL's video drivers count as a display.
#include <gtest/gtest.h>

#include "platform/sdl/sdl_platform.h"

namespace {

TEST(SdlVideoDriverTest, DriversWithoutADisplayCountOnlyWhenAskedForByName)
{
    struct Case {
        const char* szDriver;
        const char* szRequested;
        bool bDisplayless;
    };
    const Case kCases[] = {
        {"x11", nullptr, false},
        {"wayland", nullptr, false},
        {"x11", "x11", false},
        {"offscreen", nullptr, true},
        {"dummy", nullptr, true},
        {"offscreen", "offscreen", false},
        {"dummy", "dummy", false},
        // Asking for another driver does not make the fallback a display.
        {"offscreen", "x11", true},
        {"dummy", "offscreen", true},
        {"offscreen", "", true},
        {nullptr, nullptr, true},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(IsDisplaylessVideoDriver(c.szDriver, c.szRequested), c.bDisplayless)
            << (c.szDriver ? c.szDriver : "(none)") << " asked for " << (c.szRequested ? c.szRequested : "(none)");
    }
}

} // namespace
