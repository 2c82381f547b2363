// The desktop shapes on SDL's system cursors, with the stand-ins for shapes
// that SDL does not have.
#include <gtest/gtest.h>

#include <vector>

#include <SDL2/SDL.h>

#include "platform/sdl/sdl_system_cursor.h"

namespace {

// Help, Icon and UpArrow have no SDL twin and fall back to the arrow, while Size shares the
// four-way cursor with SizeAll. None is left out here because it hides the pointer, which the next
// test checks.
TEST(SdlSystemCursorTest, EveryShapeMapsToItsTwinOrTheNearestCursor)
{
    const std::vector<std::pair<zR_CursorShape, SDL_SystemCursor>> vRows = {
        {zR_CursorShape::AppStarting, SDL_SYSTEM_CURSOR_WAITARROW},
        {zR_CursorShape::Arrow, SDL_SYSTEM_CURSOR_ARROW},
        {zR_CursorShape::Cross, SDL_SYSTEM_CURSOR_CROSSHAIR},
        {zR_CursorShape::Hand, SDL_SYSTEM_CURSOR_HAND},
        {zR_CursorShape::Help, SDL_SYSTEM_CURSOR_ARROW},
        {zR_CursorShape::IBeam, SDL_SYSTEM_CURSOR_IBEAM},
        {zR_CursorShape::Icon, SDL_SYSTEM_CURSOR_ARROW},
        {zR_CursorShape::No, SDL_SYSTEM_CURSOR_NO},
        {zR_CursorShape::Size, SDL_SYSTEM_CURSOR_SIZEALL},
        {zR_CursorShape::SizeAll, SDL_SYSTEM_CURSOR_SIZEALL},
        {zR_CursorShape::SizeNesw, SDL_SYSTEM_CURSOR_SIZENESW},
        {zR_CursorShape::SizeNs, SDL_SYSTEM_CURSOR_SIZENS},
        {zR_CursorShape::SizeWe, SDL_SYSTEM_CURSOR_SIZEWE},
        {zR_CursorShape::UpArrow, SDL_SYSTEM_CURSOR_ARROW},
        {zR_CursorShape::Wait, SDL_SYSTEM_CURSOR_WAIT},
    };
    for (const auto& [shape, expected] : vRows)
        EXPECT_EQ(zR_SdlSystemCursor::MapShape(shape), expected) << static_cast<int>(shape);
}

TEST(SdlSystemCursorTest, HidingAndShowingFollowTheShape)
{
    // The driver is chosen when video starts, so the hint has to come before SDL_InitSubSystem.
    // Override priority makes it win over a driver set in the environment.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    {
        // The inner block ends the cursor's life before SDL_QuitSubSystem, since SDL's cursors
        // belong to the video subsystem.
        zR_SdlSystemCursor cursor;
        cursor.SetCursor(zR_CursorShape::None);
        // SDL_QUERY reads the pointer's state without changing it.
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
        cursor.SetCursor(zR_CursorShape::Hand);
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
        EXPECT_EQ(cursor.GetCursor(), zR_CursorShape::Hand);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace
