// The game application on the real bootstrap: start-up, the display rules as
// the root sees them, pausing, the level flow frame by frame and the shutdown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/data/data_array.h"
#include "core/engine/zerova.h"
#include "core/exception.h"
#include "core/messages/mediator.h"
#include "core/messages/message_names.h"
#include "game/app/application.h"
#include "game/app/cheat_highlight.h"
#include "game/app/interface.h"
#include "game/app/level.h"
#include "game/app/screenshot_writer.h"
#include "game/kinds/zoom_view.h"
#include "game/state/profiles.h"
#include "game/state/settings.h"
#include "platform/instance_channel.h"
#include "scene/cursor/cursor.h"
#include "scene/objects/object.h"
#include "scene/objects/object_factory.h"
#include "scene/objects/object_hub.h"
#include "scene/sound/sound_hub.h"
#include "script/script_hub.h"
#include "support/file_support.h"
#include "support/game_app_support.h"
#include "support/log_support.h"
#include "tools/fixtures/vorbis_writer.h"

namespace {

using game_app_test::GameWorld;
using game_app_test::MessageJournal;
namespace fs = std::filesystem;

// Gives null for a name that is not in the hub, which the tests use to show that an object is
// gone.
zR_Object* Find(const std::string& sName)
{
    return zR_ObjectHub::GetInstance()->FindObject(sName);
}

// Saves lie in the data home under the publisher and then the game's folder. The name may contain
// a subfolder, as for the screenshots.
fs::path SaveFile(const GameWorld& world, const std::string& sName)
{
    return world.m_sandbox.DataHome() / "Pub" / "Game" / sName;
}

TEST(ApplicationStartTest, AfterInitBuildsTheRootAndTheFirstLevelStartsInTheFirstFrame)
{
    GameWorld world;
    world.Start();
    zA_Application& app = *world.m_pApplication;
    EXPECT_EQ(world.m_pEngine->GetGameName(), "Game");
    zR_Object* pRoot = app.GetRoot();
    ASSERT_NE(pRoot, nullptr);
    EXPECT_EQ(pRoot->GetName(), "za_application");
    EXPECT_EQ(pRoot->GetParent(), zR_ObjectHub::GetInstance()->GetOrigin());
    EXPECT_TRUE(zR_ObjectFactory::IsRegistered("zoomview"));
    // Starting up only records the switch; the level itself is made by the first frame.
    EXPECT_EQ(world.Level(), nullptr);
    EXPECT_TRUE(app.IsSwitchPending());

    world.Frame();
    zA_Level* pLevel = world.Level();
    ASSERT_NE(pLevel, nullptr);
    EXPECT_FALSE(app.IsSwitchPending());
    EXPECT_EQ(pLevel->GetParent(), pRoot);
    EXPECT_EQ(pLevel->GetName(), "za_level");
    EXPECT_EQ(pLevel->GetTrigger(), "first.Start()");
    // The trigger ran in the frame that made the level, the loading Init at once.
    EXPECT_EQ(world.Global("started"), "first;");
    EXPECT_EQ(world.Global("inits"), "1");
    EXPECT_NE(Find("first_picture"), nullptr);
    EXPECT_NE(pLevel->GetLoadingScreen(), nullptr);
    ASSERT_NE(pLevel->GetZoomView(), nullptr);
    EXPECT_EQ(pLevel->GetZoomView()->GetName(), "za_level_internal");
    // The frame around the content, in drawing order.
    ASSERT_NE(pLevel->GetInterface(), nullptr);
    ASSERT_NE(pLevel->GetCheatHighlight(), nullptr);
    EXPECT_EQ(pLevel->GetCheatHighlight()->GetLevel(), pLevel);
    EXPECT_EQ(world.Global("InterfaceName"), pLevel->GetInterface()->GetName());
    // Compares the whole list, so an extra child or a changed order fails as well.
    std::vector<zR_Object*> vExpected = {pLevel->GetZoomView(), pLevel->GetInterface(), pLevel->GetLoadingScreen(),
                                         pLevel->GetCheatHighlight()};
    EXPECT_EQ(pLevel->GetChildren(), vExpected);
}

TEST(ApplicationStartTest, AScriptsSwitchLevelReachesTheApplication)
{
    GameWorld world;
    world.Start();
    // 30 frames of 1/60 s are 0.5 s, past the 0.4 s fade of the loading screen, so the first level
    // is running when the script asks.
    world.Frames(30);
    zA_Level* pFirst = world.Level();
    zR_ScriptHub* pScripts = zR_ScriptHub::GetInstance();
    const zR_DataScriptFunction call = pScripts->CompileFunction("SwitchLevel('assets/levels/second', 'second.Start()')");
    ASSERT_FALSE(call.IsEmpty());
    ASSERT_TRUE(pScripts->CallFunction(call, nullptr));
    // The call leaves the old level in place and starts its fade; the application makes the change
    // in a later frame.
    EXPECT_TRUE(world.m_pApplication->IsSwitchPending());
    EXPECT_TRUE(pFirst->IsFading());
    // The fade takes 0.4 s, or 24 frames; two more leave room for rounding and for the frame that
    // makes the new level.
    world.Frames(26);
    EXPECT_EQ(world.Global("started"), "first;second;");
}

TEST(ApplicationStartTest, AConfigurationWithoutSaveFolderThrowsAndLeavesNothing)
{
    // Has a start point but no save folder, so creation fails because of the missing folder.
    GameWorld world(R"({"start_point": {"module": "assets/levels/first"}})");
    EXPECT_THROW(world.Create(), zR_Exception);
    // Both instances must be gone after the throw, or the next test would meet the remains of this
    // one.
    EXPECT_EQ(zA_Application::GetInstance(), nullptr);
    EXPECT_EQ(zA_Settings::GetInstance(), nullptr);
}

TEST(ApplicationStartTest, SettingsReachTheSoundHubAndTheCursor)
{
    GameWorld world;
    world.Start();
    zA_Settings::GetInstance()->SetVolume("sfx", 0.25f);
    // No frame runs in between: a changed setting reaches its consumer within the setter call.
    EXPECT_FLOAT_EQ(zR_SoundHub::GetInstance()->GetCategoryVolume("sfx"), 0.25f);
    zA_Settings::GetInstance()->SetSysCursor(true);
    ASSERT_NE(zR_Cursor::GetInstance(), nullptr);
    EXPECT_TRUE(zR_Cursor::GetInstance()->GetSystem());
}

// The display rules through the application: the mode the engine is asked
// for, the root's placement and what the settings keep.
struct DisplayRow {
    const char* szName;
    int32_t nDesktopWidth, nDesktopHeight;
    // What the player asks for, given to the application as default settings.
    bool bFullscreenWish, bWideWish;
    // What the rules make of the wishes on that desktop: the engine's mode and size, and whether
    // the view is wide.
    bool bFullscreen;
    int32_t nWidth, nHeight;
    bool bWide;
    // The expected placement of the root, whose own space is 1024 by 768 units.
    float fScaleX, fScaleY, fPosX, fPosY;
    // Set where full screen was imposed on a player who wished for a window, not where it was
    // chosen.
    bool bForced;
};

TEST(ApplicationDisplayTest, TheRulesPlaceTheRoot)
{
    // The wide view is 1366 units across, so at scale 1 the 1024 units of the root start at (1366
    // - 1024) / 2 = 171. On the ultra-wide desktop both scales are 1080 / 768 = 1.40625; the root
    // is then 1024 * 1.40625 = 1440 pixels wide and starts at (2560 - 1440) / 2 = 560. Without
    // widescreen the two axes scale separately: 1280 / 1024 = 1.25 and 600 / 768 = 0.78125 on the
    // low desktop.
    const std::vector<DisplayRow> rows = {
        {"wide desktop, wide window", 1920, 1080, false, true, false, 1366, 768, true, 1.0f, 1.0f, 171.0f, 0.0f,
         false},
        {"720p desktop, small window", 1280, 720, false, false, false, 800, 600, false, 800.0f / 1024.0f, 600.0f / 768.0f,
         0.0f, 0.0f, false},
        {"720p desktop, small wide window", 1280, 720, false, true, false, 1068, 600, true, 1068.0f / 1366.0f,
         600.0f / 768.0f, (1068.0f - 1024.0f * 1068.0f / 1366.0f) * 0.5f, 0.0f, false},
        {"too low for a window", 1280, 600, false, false, true, 1280, 600, false, 1280.0f / 1024.0f,
         600.0f / 768.0f, (1280.0f - 1024.0f * 1280.0f / 1024.0f) * 0.5f, 0.0f, true},
        {"4:3 drops widescreen", 1024, 768, false, true, false, 800, 600, false, 800.0f / 1024.0f, 600.0f / 768.0f,
         0.0f, 0.0f, false},
        {"ultra-wide full screen", 2560, 1080, true, true, true, 2560, 1080, true, 1.40625f, 1.40625f, 560.0f, 0.0f,
         false},
    };
    for (const DisplayRow& row : rows) {
        SCOPED_TRACE(row.szName);
        // A new world for each row, so no settings or display mode carry over from the row before.
        GameWorld world(std::string(R"({"save_settings": {"folder": "Game"}, "default_settings": {"fullscreen": )") +
                        (row.bFullscreenWish ? "true" : "false") + R"(, "widescreen": )" +
                        (row.bWideWish ? "true" : "false") + "}}");
        // Must come before Start, which already picks the first display mode from the desktop
        // size.
        world.m_platform.SetDesktop(row.nDesktopWidth, row.nDesktopHeight);
        world.Start();
        zA_Application& app = *world.m_pApplication;
        // Right after the start, and again after mode changes that asked for the
        // mode the player chose: each one runs the rules again.
        for (int nChange = 0; nChange < 3; ++nChange) {
            SCOPED_TRACE(nChange);
            // Round 0 looks at the state after the start. The later rounds show that the rules
            // give the same result when they run on their own outcome, for example without adding
            // the offset twice.
            if (nChange > 0)
                world.m_pEngine->ChangeDisplayMode(zA_Settings::GetInstance()->GetFullscreen());
            EXPECT_EQ(world.m_pEngine->IsFullscreen(), row.bFullscreen);
            EXPECT_EQ(world.m_pEngine->GetWidth(), row.nWidth);
            EXPECT_EQ(world.m_pEngine->GetHeight(), row.nHeight);
            EXPECT_EQ(app.IsWidescreen(), row.bWide);
            EXPECT_EQ(app.IsForceFullscreen(), row.bForced);
            zR_Object* pRoot = app.GetRoot();
            EXPECT_NEAR(pRoot->GetScaleX(), row.fScaleX, 1e-4f);
            EXPECT_NEAR(pRoot->GetScaleY(), row.fScaleY, 1e-4f);
            EXPECT_NEAR(pRoot->GetPosX(), row.fPosX, 1e-3f);
            EXPECT_NEAR(pRoot->GetPosY(), row.fPosY, 1e-3f);
            // The crop is in the root's own units: the wide one adds 171 on both sides of the
            // 1024, from -171 to 1195.
            EXPECT_EQ(pRoot->GetCropRect(), row.bWide ? zR_Rect(-171.0f, 0.0f, 1366.0f, 768.0f)
                                                      : zR_Rect(0.0f, 0.0f, 1024.0f, 768.0f));
            zR_DataTable answer;
            world.Send(zA_Msg::Request_Application_IsForceFullscreen, &answer);
            // Starts as the opposite of the expected answer, so a value that was never written
            // cannot pass.
            bool bForced = !row.bForced;
            EXPECT_TRUE(answer.ReadBool("result", bForced));
            EXPECT_EQ(bForced, row.bForced);
            // What the rules forced or refused is no wish of the player's.
            EXPECT_EQ(zA_Settings::GetInstance()->GetFullscreen(), row.bFullscreenWish);
            EXPECT_EQ(zA_Settings::GetInstance()->GetWidescreen(), row.bWideWish);
        }
    }
}

TEST(ApplicationDisplayTest, ThePlayersOwnChoicesAreStoredWhateverTheRulesMakeOfThem)
{
    // The player's choice, made through the settings, and what it gives:
    // stored is the choice, also where the rules refuse or force it.
    struct Row {
        const char* szName;
        int32_t nDesktopWidth, nDesktopHeight;
        // Selects which setter is called below; the other setting keeps its default of false.
        const char* szChoice; // "fullscreen" or "widescreen"
        bool bValue;
        bool bFullscreen, bWide; // the outcome
        bool bStoredFullscreen, bStoredWide;
    };
    // The first two rows are choices the desktop allows. In the last two the outcome differs from
    // what is stored: the low desktop stays full screen with false stored, and the 4:3 desktop
    // stays narrow with true stored.
    const std::vector<Row> rows = {
        {"full screen on a wide desktop", 1920, 1080, "fullscreen", true, true, false, true, false},
        {"no widescreen on a wide desktop", 1920, 1080, "widescreen", false, false, false, false, false},
        {"a window on a low desktop stays forced", 1280, 600, "fullscreen", false, true, false, false, false},
        {"widescreen on a 4:3 desktop is refused", 1024, 768, "widescreen", true, false, false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        // Both defaults are false, so a true in the stored columns can come only from the choice
        // made below.
        GameWorld world(R"({"save_settings": {"folder": "Game"}, "default_settings": {"fullscreen": false, "widescreen": false}})");
        world.m_platform.SetDesktop(row.nDesktopWidth, row.nDesktopHeight);
        world.Start();
        zA_Settings& settings = *zA_Settings::GetInstance();
        // Asked the other way first where the value equals the start's, so
        // that the choice is a change.
        if (std::string(row.szChoice) == "fullscreen") {
            // For the low desktop the start value is already false, so the setting goes to true
            // and back to false before the checks.
            if (settings.GetFullscreen() == row.bValue)
                settings.SetFullscreen(!row.bValue, false);
            settings.SetFullscreen(row.bValue, false);
        } else {
            if (settings.GetWidescreen() == row.bValue)
                settings.SetWidescreen(!row.bValue, false);
            settings.SetWidescreen(row.bValue, false);
        }
        // Checked straight after the setter, so the mode change must happen within that call.
        EXPECT_EQ(world.m_pEngine->IsFullscreen(), row.bFullscreen);
        EXPECT_EQ(world.m_pApplication->IsWidescreen(), row.bWide);
        EXPECT_EQ(settings.GetFullscreen(), row.bStoredFullscreen);
        EXPECT_EQ(settings.GetWidescreen(), row.bStoredWide);
        // An activation asks for the stored mode again and keeps it.
        world.Frames(10);
        world.m_pApplication->RestoreDisplayMode();
        EXPECT_EQ(settings.GetFullscreen(), row.bStoredFullscreen);
        EXPECT_EQ(settings.GetWidescreen(), row.bStoredWide);
    }
}

TEST(ApplicationDisplayTest, AnActivationAfterTheDesktopChangedKeepsTheWishForAWindow)
{
    // A window wished on a desktop too low for one: forced to full screen,
    // and forced again at a new size when the desktop grew in between two
    // activations. The wish stays a window, in memory and in the file.
    GameWorld world(R"({"Zerova": {"publisherName": "Pub", "gameName": "Game"}, "save_settings": {"folder": "Game"},
                        "default_settings": {"fullscreen": false, "widescreen": false}})");
    world.m_platform.SetDesktop(1280, 600);
    world.Start();
    zA_Application& app = *world.m_pApplication;
    // Ten frames are about 0.17 s, past the first tenth of a second in which an activation is
    // ignored.
    world.Frames(10);
    app.OnDeactivate();
    app.OnActivate();
    // The base case: with an unchanged desktop, leaving and coming back keeps the forced size.
    EXPECT_EQ(world.m_pEngine->GetWidth(), 1280);
    // Wider but still 600 high, so a window remains impossible and the forced mode has to take the
    // new width.
    world.m_platform.SetDesktop(1366, 600);
    app.OnDeactivate();
    app.OnActivate();
    EXPECT_TRUE(world.m_pEngine->IsFullscreen());
    EXPECT_EQ(world.m_pEngine->GetWidth(), 1366);
    EXPECT_EQ(world.m_pEngine->GetHeight(), 600);
    // The forced full screen must not be taken over as the player's wish, even after the size
    // changed.
    EXPECT_FALSE(zA_Settings::GetInstance()->GetFullscreen());
    // Deactivation writes the settings, so the file read next holds the state after the second
    // activation.
    app.OnDeactivate();
    const std::string sSaved = file_test::ReadHostFile(SaveFile(world, "settings.json"));
    // A plain text match that relies on the writer's spaces around the colon.
    EXPECT_NE(sSaved.find("\"fullscreen\" : false"), std::string::npos) << sSaved;
}

TEST(ApplicationDisplayTest, ThePortraitWarningIsShownOncePerProcess)
{
    GameWorld world;
    // Taller than wide, which is what brings up the warning.
    world.m_platform.SetDesktop(1080, 1920);
    world.Create();
    zA_Application& app = *world.m_pApplication;
    // Asks for the mode again, once for a window and once for full screen; the number of boxes
    // must still be one.
    app.GetDisplayMode(false);
    app.GetDisplayMode(true);
    ASSERT_EQ(world.m_platform.m_boxes.vShown.size(), 1u);
    EXPECT_EQ(world.m_platform.m_boxes.vShown[0].sCaption, "Error");
    EXPECT_EQ(world.m_platform.m_boxes.vShown[0].sText,
              "Game may not display correctly in the current resolution settings");
}

TEST(ApplicationDisplayTest, TheMatrixAndTheVisibleWidthFollowTheRoot)
{
    GameWorld world;
    world.Start();
    zR_DataTable matrix;
    // The answer is written into the table that was sent, as an array of the 16 entries of a 4 by
    // 4 matrix.
    world.Send(Request_Application_GetMatrix, &matrix);
    const zR_Data* pMatrix = matrix.AtKey("matrix");
    ASSERT_NE(pMatrix, nullptr);
    ASSERT_NE(pMatrix->AsArray(), nullptr);
    ASSERT_EQ(pMatrix->AsArray()->GetSize(), 16u);
    // The root sits at (171, 0) with scale 1: the translation is the last row.
    EXPECT_FLOAT_EQ(pMatrix->AsArray()->AtIndex(12)->GetFloat(), 171.0f);
    EXPECT_FLOAT_EQ(pMatrix->AsArray()->AtIndex(0)->GetFloat(), 1.0f);

    zR_DataTable width;
    world.Send(zA_Msg::Request_Application_GetWidht, &width);
    float fWidth = 0.0f;
    EXPECT_TRUE(width.ReadFloat("width", fWidth));
    // The width covers the parts beside the root too: 1366 rather than 1024 units, which fits the
    // root's offset of 171.
    EXPECT_FLOAT_EQ(fWidth, 1366.0f);
}

TEST(ApplicationPauseTest, PausingTwiceSendsOnceAndOnlyLogsTheSecondTime)
{
    GameWorld world;
    world.Start();
    world.Frame();
    // Made after the start, so it holds only messages that the calls below cause.
    MessageJournal journal({&zA_Msg::Command_Pause, &zA_Msg::Command_Pause_Show, &zA_Msg::Command_Pause_Hide});
    LogCapture log;
    zA_Application& app = *world.m_pApplication;
    app.SetPause(true);
    app.SetPause(true);
    // One pair of messages for two calls: the second call finds the pause already set and sends
    // nothing.
    EXPECT_EQ(journal.vHeard, (std::vector<std::string>{"Command_Pause", "Command_Pause_Show"}));
    // The line of the second call: the old value is already 1 when 1 is asked for.
    EXPECT_TRUE(log.Contains("zA_Application::SetPause m_bPause = 1, bValue = 1"));
    EXPECT_FALSE(app.GetRoot()->IsActive());
    // A paused root takes no input either, so clicks cannot reach the level beneath it.
    EXPECT_FALSE(app.GetRoot()->IsInputEnabled());
    app.SetPause(false);
    EXPECT_EQ(journal.Count("Command_Pause_Hide"), 1u);
    EXPECT_TRUE(app.GetRoot()->IsActive());
}

TEST(ApplicationFrontTest, EveryRequestBringsTheGameToTheFrontAndTheLineComesOnceASecond)
{
    // A second start every frame, as a loop of starts would make them.
    class AskingChannel : public zR_NullInstanceChannel {
    public:
        // Answers true on every call, so each frame of the application finds a new request.
        bool TakeRequest() override { return true; }
    };
    // Declared before the world, so it is destroyed after the application that holds a pointer to
    // it.
    AskingChannel channel;
    GameWorld world;
    world.Start();
    world.m_pApplication->SetInstanceChannel(&channel);
    LogCapture log;
    world.Frames(150); // 2.5 s
    // One call a frame: the limit of one line a second applies to the log, not to bringing the
    // window up.
    EXPECT_EQ(world.m_platform.m_nBroughtToFront, 150);
    const auto nLines = std::count(log.Lines().begin(), log.Lines().end(),
                                   "zA_Application: another start of the game brings this one to the front");
    // In 2.5 s the line comes at the first request and again after about one and two seconds.
    EXPECT_EQ(nLines, 3);
    // Takes the pointer back before the channel and the world go out of scope.
    world.m_pApplication->SetInstanceChannel(nullptr);
}

TEST(ApplicationPauseTest, ActivationInTheFirstTenthOfASecondIsIgnored)
{
    GameWorld world;
    world.Start();
    zA_Application& app = *world.m_pApplication;
    world.Frames(3); // 0.05 s
    // The early limit holds for activation alone; a deactivation pauses at once.
    app.OnDeactivate();
    EXPECT_TRUE(app.IsPaused());
    // Deactivation saved the settings.
    EXPECT_TRUE(fs::exists(SaveFile(world, "settings.json")));
    app.OnActivate();
    // Still paused: an activation after 0.05 s has no effect, not even a delayed one.
    EXPECT_TRUE(app.IsPaused());
    // Seven frames in all are about 0.117 s, so the same call now ends the pause.
    world.Frames(4); // past 0.1 s
    app.OnActivate();
    EXPECT_FALSE(app.IsPaused());
}

TEST(LevelFlowTest, TheLoadingStatesAdvanceFrameByFrame)
{
    GameWorld world;
    world.Start();
    world.Frame();
    zA_Level* pLevel = world.Level();
    ASSERT_NE(pLevel, nullptr);
    // The level's first Process came in the frame that made it.
    EXPECT_EQ(pLevel->GetLoadingState(), zA_Level::kLoadingFadeOut);
    zR_DataTable loading;
    world.Send(zA_Msg::Request_Level_IsLoading, &loading);
    // Neither 0 nor 1, so a missing answer shows as a failure below.
    int32_t nLoading = -1;
    loading.ReadInt("loading", nLoading);
    EXPECT_EQ(nLoading, 1);
    // Input stays off while the loading screen fades, and comes back with the running state.
    EXPECT_FALSE(pLevel->IsInputEnabled());
    zR_Object* pLoading = pLevel->GetLoadingScreen();
    ASSERT_NE(pLoading, nullptr);
    EXPECT_EQ(pLoading->GetParent(), pLevel);
    // Not shown by default, and drawn invisible while the run's first level starts.
    EXPECT_FALSE(pLoading->IsVisible());
    EXPECT_FLOAT_EQ(pLoading->GetDrawState().m_fAlpha, 0.0f);

    // 0.4 s of fade: 24 frames; the first of them was the state change.
    int nFrames = 0;
    // The bound of 100 ends the loop if the state never changes; the check below then fails
    // instead of the test hanging.
    while (pLevel->GetLoadingState() == zA_Level::kLoadingFadeOut && nFrames < 100) {
        world.Frame();
        ++nFrames;
    }
    // 0.4 s at 60 frames a second are 24; the tolerance of 1 covers rounding in the summed frame
    // times.
    EXPECT_NEAR(nFrames, 24, 1);
    EXPECT_EQ(pLevel->GetLoadingState(), zA_Level::kRunning);
    EXPECT_TRUE(pLevel->IsInputEnabled());
    EXPECT_FALSE(zA_Level::IsFirstLoading());
    // The loading screen is moved to the storage, not deleted, so pLoading stays valid and the
    // same object returns for the fade at the end.
    EXPECT_EQ(pLoading->GetParent(), zR_ObjectHub::GetInstance()->GetStorage());
    zR_DataTable running;
    world.Send(zA_Msg::Request_Level_IsLoading, &running);
    running.ReadInt("loading", nLoading);
    // Still held 1 from the first request, so 0 has to come from this answer.
    EXPECT_EQ(nLoading, 0);

    // The end: the loading screen shows (whatever the flag) and fades in.
    world.SwitchTo("assets/levels/second", "second.Start()");
    EXPECT_EQ(pLevel->GetLoadingState(), zA_Level::kLoadingFadeIn);
    EXPECT_EQ(pLoading->GetParent(), pLevel);
    EXPECT_FALSE(pLevel->IsInputEnabled());
    // Half of the 24 frames, so the alpha should be near 12 / 24 = 0.5.
    world.Frames(12);
    EXPECT_TRUE(pLoading->IsVisible());
    EXPECT_NEAR(pLoading->GetDrawState().m_fAlpha, 0.5f, 0.05f);
}

TEST(LevelFlowTest, ASwitchWaitsForTheFadeAndEmptiesTheStorage)
{
    GameWorld world;
    world.Start();
    world.Frames(30);
    zA_Level* pFirst = world.Level();
    ASSERT_NE(pFirst, nullptr);
    ASSERT_EQ(pFirst->GetLoadingState(), zA_Level::kRunning);
    // The next level may be made at the first one's address: its life tells.
    const std::weak_ptr<const void> firstLevelLife = static_cast<zR_Object*>(pFirst)->GetLifeToken();
    // Stands for an object that a level's script left in the storage. The switch deletes it, so
    // the test does not.
    zR_ObjectHub::GetInstance()->GetStorage()->Attach(new zR_Object("parked_object"));

    world.SwitchTo("assets/levels/second", "second.Start()");
    // One frame short of the 24 of the fade: the old level and the stored object must still be
    // there.
    world.Frames(23);
    EXPECT_EQ(world.Level(), pFirst);
    EXPECT_NE(Find("parked_object"), nullptr);
    // 25 frames in all carry the run over the end of the fade and into the new level.
    world.Frames(2);
    ASSERT_NE(world.Level(), nullptr);
    // Comparing addresses could mistake a new level for the old one; the expired token proves that
    // the old one was deleted.
    EXPECT_TRUE(firstLevelLife.expired());
    EXPECT_EQ(Find("parked_object"), nullptr);
    EXPECT_EQ(Find("first_picture"), nullptr);
    EXPECT_NE(Find("second_picture"), nullptr);
    EXPECT_EQ(world.Global("started"), "first;second;");
}

TEST(LevelFlowTest, ASwitchFadesEverySoundOut)
{
    GameWorld world;
    zR_FixtureTone tone;
    // Ten seconds are longer than the whole test, so a sound that has stopped was faded out and
    // did not just reach its end.
    tone.fSeconds = 10.0f;
    ASSERT_TRUE(zR_VorbisWriter::WriteTone((world.m_sandbox.Assets() / "loop.ogg").string(), tone));
    world.Start();
    world.Frames(30);
    zR_SoundHub* pSound = zR_SoundHub::GetInstance();
    ASSERT_NE(pSound, nullptr);
    pSound->Play("assets/loop", "music", true, false, 0.0f);
    ASSERT_TRUE(pSound->IsPlaying("assets/loop"));

    world.SwitchTo("assets/levels/second", "second.Start()");
    // The fade of the level is not over after 23 of 24 frames, and the sounds are not stopped
    // before the switch itself.
    world.Frames(23);
    EXPECT_TRUE(pSound->IsPlaying("assets/loop")) << "still the old level's fade-out";
    world.Frames(2);
    ASSERT_NE(Find("second_picture"), nullptr);
    // Switching levels fades every sound out over two seconds.
    world.Frames(150);
    EXPECT_FALSE(pSound->IsPlaying("assets/loop"));
}

TEST(LevelFlowTest, ASecondSwitchReplacesTheFirstAndRestartsTheFade)
{
    GameWorld world;
    world.Start();
    world.Frames(30);
    zA_Level* pFirst = world.Level();
    // The next level may be made at the first one's address: its life tells.
    const std::weak_ptr<const void> firstLevelLife = static_cast<zR_Object*>(pFirst)->GetLifeToken();
    world.SwitchTo("assets/levels/second", "second.Start()");
    // Brings the first fade to about its middle, so a restart can be told from a fade that just
    // goes on.
    world.Frames(12);
    world.SwitchTo("assets/levels/third", "third.Start()");
    // Back at the full value; without a restart it would be near 0.5.
    EXPECT_FLOAT_EQ(pFirst->GetFade(), 1.0f);
    // 32 frames after the first request and 20 after the second: the first fade would be over by
    // now, the restarted one is not.
    world.Frames(20);
    ASSERT_FALSE(firstLevelLife.expired());
    EXPECT_EQ(world.Level(), pFirst);
    world.Frames(6);
    EXPECT_TRUE(firstLevelLife.expired());
    EXPECT_NE(world.Level(), nullptr);
    // The second level was never started, because the later request took its place before the fade
    // ended.
    EXPECT_EQ(world.Global("started"), "first;third;");
    EXPECT_EQ(Find("second_picture"), nullptr);
}

TEST(LevelFlowTest, AScaleRequestIsAnsweredOnlyWithALevel)
{
    GameWorld world;
    world.Start();
    zR_DataTable before;
    world.Send(zA_Msg::Request_Application_Scale, &before);
    // Without a level nobody fills in the table, so the caller must be ready for a missing key.
    EXPECT_FALSE(before.HasKey("scale_x"));
    // The first frame makes the level, and the same request now gets its answer.
    world.Frame();
    zR_DataTable after;
    world.Send(zA_Msg::Request_Application_Scale, &after);
    float fScale = 0.0f;
    EXPECT_TRUE(after.ReadFloat("scale_x", fScale));
    EXPECT_FLOAT_EQ(fScale, 1.0f);
}

TEST(ApplicationScreenshotTest, TwoRequestsInOneFrameTakeOneShotAfterTheDraw)
{
    GameWorld world;
    world.Start();
    world.Frames(2);
    // A fixed time gives a file name that can be checked. The clock is static, so the previous one
    // is kept here and put back below.
    const zA_ScreenshotWriter::Clock previous =
        zA_ScreenshotWriter::SetClock([] { return zA_LocalTime{2016, 7, 21, 14, 5, 9}; });
    {
        MessageJournal journal({&zA_Msg::Event_Level_ScreenshotSaved});
        world.Send(zA_Msg::Event_Level_CheaterSaveScreenshot, nullptr);
        world.Send(zA_Msg::Event_Level_CheaterSaveScreenshot, nullptr);
        // The request only marks the shot as wanted; nothing is saved before a frame has been
        // drawn.
        EXPECT_TRUE(journal.vHeard.empty());
        world.Frame();
        EXPECT_EQ(journal.Count("Event_Level_ScreenshotSaved"), 1u);
        // More frames show that the second request was not queued for later but merged with the
        // first.
        world.Frames(2);
        EXPECT_EQ(journal.Count("Event_Level_ScreenshotSaved"), 1u);
    }
    zA_ScreenshotWriter::SetClock(previous);
    // The folder carries the date and the file the time, with each part padded to two digits: 7
    // becomes 07, and 14, 5, 9 becomes 14_05_09.
    EXPECT_TRUE(fs::exists(SaveFile(world, "screens_Game_2016_07_21/Game_14_05_09.jpg")));
}

// Notes, when the game closes, what of the game is still there.
class ClosingWatcher : public zR_Listener {
public:
    // Subscribes at once, so the mediator must exist before a watcher is made.
    explicit ClosingWatcher(fs::path profileList) : m_profileList(std::move(profileList))
    {
        zR_Mediator::GetInstance()->Subscribe(zA_Msg::Event_Application_Closing, this);
    }
    void OnMessage(const zR_MessageId&, zR_DataTable*) override
    {
        ++nHeard;
        // Looks at the state during the message, which is the point of the class: after the
        // shutdown the order could no longer be seen.
        bLevelThere = zA_Application::GetInstance()->GetLevel() != nullptr;
        bProfileSaved = fs::exists(m_profileList);
    }

    // The start values are the opposite of what the test expects, so an event that never comes
    // fails the checks.
    int nHeard = 0;
    bool bLevelThere = false;
    bool bProfileSaved = true;

private:
    fs::path m_profileList;
};

TEST(ApplicationShutdownTest, ClosingSendsTheEventThenSavesTheSettingsAndTheLevelSavesTheProfile)
{
    GameWorld world;
    world.Start();
    world.Frames(30);
    // A precondition of the profile check below: a level that is still loading saves no profile.
    ASSERT_EQ(world.Level()->GetLoadingState(), zA_Level::kRunning);
    // Changes a setting without a save, so the value found in the file later must have been
    // written by the shutdown.
    zA_Settings::GetInstance()->SetVolume("sfx", 0.25f);
    {
        ClosingWatcher watcher(SaveFile(world, "profile_list.json"));
        world.Done();
        EXPECT_EQ(watcher.nHeard, 1);
        // The event comes first, while the level still runs and nothing is saved.
        EXPECT_TRUE(watcher.bLevelThere);
        EXPECT_FALSE(watcher.bProfileSaved);
    }
    // Done removes the root and the level, but the application object lives on until it is reset
    // below.
    EXPECT_EQ(world.m_pApplication->GetRoot(), nullptr);
    EXPECT_EQ(world.m_pApplication->GetLevel(), nullptr);
    EXPECT_EQ(Find("za_application"), nullptr);
    EXPECT_NE(file_test::ReadHostFile(SaveFile(world, "settings.json")).find("\"sfx_volume\" : 0.25"),
              std::string::npos);
    // The running level saved the current profile on its way out (the list first).
    EXPECT_TRUE(fs::exists(SaveFile(world, "profile_list.json")));
    // The profiles are gone after Done, whereas the settings last as long as the application
    // object.
    EXPECT_EQ(zA_Profiles::GetInstance(), nullptr);
    world.m_pApplication.reset();
    EXPECT_EQ(zA_Settings::GetInstance(), nullptr);
    EXPECT_EQ(zA_Application::GetInstance(), nullptr);
}

TEST(ApplicationShutdownTest, ALevelStillLoadingSavesNoProfile)
{
    GameWorld world;
    world.Start();
    // One frame makes the level but leaves its loading screen fading, so the shutdown meets a
    // level that is not running yet.
    world.Frame();
    world.Done();
    EXPECT_FALSE(fs::exists(SaveFile(world, "profile_list.json")));
}

} // namespace
