// The game's script functions in the running game: applying an object as the
// level answers it, pausing the level, sizes and positions through the
// application, and volumes through the settings to the sound hub.
#include <gtest/gtest.h>

#include <string>

#include "game/app/application.h"
#include "game/app/level.h"
#include "game/kinds/zoom_view.h"
#include "scene/objects/object.h"
#include "scene/objects/object_hub.h"
#include "scene/sound/sound_hub.h"
#include "script/script_hub.h"
#include "support/game_app_support.h"

namespace {

using game_app_test::GameWorld;

// Runs the code and answers the global "answer" as text.
std::string Answer(GameWorld& world, const std::string& sCode)
{
    zR_ScriptHub* pScripts = zR_ScriptHub::GetInstance();
    // Clearing the global first keeps an answer left by an earlier call from passing for this one.
    // The trailing space parts the prefix from the code that follows.
    const zR_DataScriptFunction call = pScripts->CompileFunction("answer = nil " + sCode);
    EXPECT_FALSE(call.IsEmpty()) << sCode;
    EXPECT_TRUE(pScripts->CallFunction(call, nullptr)) << sCode;
    return world.Global("answer");
}

// The input rect starts at the object's position and is 50 by 50, so an object placed at (100,
// 100) covers 100 to 150 on both axes. ApplyObj's answers below rest on these rects and on the
// parent chosen here.
zR_Object* Place(zR_Object* pParent, const std::string& sName, float fX, float fY)
{
    auto* pObject = new zR_Object(sName);
    pObject->SetPosXY(fX, fY);
    pObject->SetInputRect(zR_Rect(0.0f, 0.0f, 50.0f, 50.0f));
    pObject->SetInputRectInit(true);
    pParent->Attach(pObject);
    return pObject;
}

TEST(GameScriptFlowTest, ApplyObjIsTrueOnlyInARunningLevel)
{
    GameWorld world;
    world.Start();
    // No frame has run, so there is no level to answer yet. The call must still succeed and give
    // false, since Answer also expects the script to run without an error.
    EXPECT_EQ(Answer(world, "answer = tostring(ApplyObj('key', 'door'))"), "false");

    world.Frame();
    ASSERT_NE(world.Level(), nullptr);
    zR_Object* pContent = world.Level()->GetZoomView();
    ASSERT_NE(pContent, nullptr);
    // Key and door share the area from x 130 to 150 and y 120 to 150. The window starts at x 400,
    // well clear of the key. The outside object overlaps the key but hangs under the origin, not
    // in the level's content.
    Place(pContent, "key", 100.0f, 100.0f);
    Place(pContent, "door", 130.0f, 120.0f);
    Place(pContent, "window", 400.0f, 100.0f);
    Place(zR_ObjectHub::GetInstance()->GetOrigin(), "outside", 110.0f, 110.0f);
    // One string holds all four calls, so the same questions can be put during the fade and after
    // it. Naming the content object as the third argument must give the same result as leaving it
    // out.
    const std::string sCalls = "answer = tostring(ApplyObj('key', 'door')) .. ' ' .. "
                               "tostring(ApplyObj('key', 'door', 'za_level_internal')) .. ' ' .. "
                               "tostring(ApplyObj('key', 'window')) .. ' ' .. tostring(ApplyObj('key', 'outside'))";
    // The loading fade: the level takes no input yet.
    EXPECT_TRUE(world.Level()->IsFading());
    // Even the overlapping pair is refused here, so the change to true below comes from the end of
    // the fade and not from the positions.
    EXPECT_EQ(Answer(world, sCalls), "false false false false");

    world.Frames(30);
    ASSERT_FALSE(world.Level()->IsFading());
    EXPECT_EQ(Answer(world, sCalls), "true true false false");

    // The fade before a switch.
    Answer(world, "SwitchLevel('assets/levels/second', 'second.Start()')");
    // SwitchLevel only starts the fade: no frame has run since, so the first level and its objects
    // are still there, and the refusal comes from the level's state.
    EXPECT_TRUE(world.Level()->IsFading());
    EXPECT_EQ(Answer(world, "answer = tostring(ApplyObj('key', 'door'))"), "false");
}

TEST(GameScriptFlowTest, PauseLevelStopsAndResumesTheContent)
{
    GameWorld world;
    world.Start();
    world.Frames(30);
    zA_ZoomView* pContent = world.Level()->GetZoomView();
    ASSERT_NE(pContent, nullptr);
    // No frame runs between the call and the check, so the pause has to take effect within the
    // call itself.
    Answer(world, "PauseLevel(1)");
    EXPECT_FALSE(pContent->IsActive());
    Answer(world, "PauseLevel(0)");
    EXPECT_TRUE(pContent->IsActive());
}

TEST(GameScriptFlowTest, SizesAndPositionsComeFromTheApplication)
{
    GameWorld world;
    world.Start();
    world.Frame();
    zA_Application& app = *world.m_pApplication;
    const int32_t nWidth = app.GetWidth();
    const int32_t nHeight = app.GetHeight();
    const bool bWide = app.IsWidescreen();
    // The mode is peeked after the three values were saved, so the checks below cover this call as
    // well as the script's GetAppSize.
    const zR_DisplayMode full = app.PeekDisplayMode(true);
    // Lua writes a float with its fraction, as in 1024.0, so the text matches only if the script
    // gets whole numbers.
    EXPECT_EQ(Answer(world, "local s = GetAppSize() answer = s.w .. 'x' .. s.h"),
              std::to_string(full.width) + "x" + std::to_string(full.height));
    // Asking changes nothing of the mode the application keeps.
    EXPECT_EQ(app.GetWidth(), nWidth);
    EXPECT_EQ(app.GetHeight(), nHeight);
    EXPECT_EQ(app.IsWidescreen(), bWide);
    // This size is compared with the engine's width and height, while GetAppSize above is compared
    // with the application's full screen mode.
    EXPECT_EQ(Answer(world, "local s = GetScreenSize() answer = s.w .. 'x' .. s.h"),
              std::to_string(world.m_pEngine->GetWidth()) + "x" + std::to_string(world.m_pEngine->GetHeight()));

    // A point of the root's own space comes back as it was placed.
    Place(app.GetRoot(), "marker", 100.0f, 50.0f);
    EXPECT_EQ(Answer(world, "local p = GetObjPosByObj('marker') answer = p[1] .. ',' .. p[2]"), "100.0,50.0");
    EXPECT_EQ(Answer(world, "answer = GetAppWidth()"), bWide ? "1366" : "1024");
}

TEST(GameScriptFlowTest, VolumesReachTheSoundHubThroughTheSettings)
{
    GameWorld world;
    world.Start();
    Answer(world, "SetSoundVolume('sfx', 1.5) SetSoundVolume('menu', 0.25)");
    // The 1.5 asked for is above the range and arrives at the hub as 1.0, while 0.25 passes
    // through unchanged.
    EXPECT_FLOAT_EQ(zR_SoundHub::GetInstance()->GetCategoryVolume("sfx"), 1.0f);
    EXPECT_FLOAT_EQ(zR_SoundHub::GetInstance()->GetCategoryVolume("menu"), 0.25f);
    EXPECT_EQ(Answer(world, "answer = GetSoundVolume('sfx') .. ' ' .. GetSoundVolume('menu')"), "1.0 0.0");
}

} // namespace
