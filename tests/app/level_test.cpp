// The level's answers to the scripts, its cheat keys and what it does when
// scripts delete the objects it frames.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data/data_table.h"
#include "core/engine/input_event.h"
#include "core/engine/zerova.h"
#include "core/maths/draw_state.h"
#include "core/messages/message_names.h"
#include "game/app/cheat_highlight.h"
#include "game/app/interface.h"
#include "game/app/level.h"
#include "game/kinds/text_edit.h"
#include "game/kinds/zoom_view.h"
#include "game/state/profiles.h"
#include "scene/objects/object.h"
#include "scene/objects/object_hub.h"
#include "script/script_hub.h"
#include "support/file_support.h"
#include "support/game_app_support.h"
#include "support/log_support.h"

namespace {

using game_app_test::GameWorld;
using game_app_test::MessageJournal;

// Runs Lua text in the game's script host; false when it fails.
bool RunLua(const std::string& sCode)
{
    zR_ScriptHub* pScripts = zR_ScriptHub::GetInstance();
    const zR_DataScriptFunction function = pScripts->CompileFunction(sCode);
    return !function.IsEmpty() && pScripts->CallFunction(function, nullptr);
}

zR_Object* InputObject(const std::string& sName, float fX, float fY)
{
    auto* pObject = new zR_Object(sName);
    pObject->SetPosXY(fX, fY);
    pObject->SetInputRect(zR_Rect(0.0f, 0.0f, 50.0f, 50.0f));
    pObject->SetInputRectInit(true);
    return pObject;
}

// A running level with a key, a box it overlaps and a far-away box.
class RunningLevelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_world.Start();
        m_world.Frames(30);
        ASSERT_NE(m_world.Level(), nullptr);
        ASSERT_EQ(m_world.Level()->GetLoadingState(), zA_Level::kRunning);
        zR_Object* pView = m_world.Level()->GetZoomView();
        pView->Attach(InputObject("key", 10.0f, 10.0f));
        pView->Attach(InputObject("box", 40.0f, 40.0f));
        pView->Attach(InputObject("far_box", 500.0f, 500.0f));
    }
    std::string ApplyObj(const std::string& sArgs)
    {
        EXPECT_TRUE(RunLua("applied = tostring(ApplyObj(" + sArgs + "))"));
        return m_world.Global("applied");
    }

    GameWorld m_world;
};

TEST_F(RunningLevelTest, ApplyObjNeedsTheOverlapTheParentAndTheLevelsInput)
{
    EXPECT_EQ(ApplyObj("'key', 'box'"), "true");
    EXPECT_EQ(ApplyObj("'key', 'far_box'"), "false");
    EXPECT_EQ(ApplyObj("'key', 'missing'"), "false");
    // The target must lie inside the parent's subtree.
    EXPECT_EQ(ApplyObj("'key', 'box', 'za_interface'"), "false");
    zR_DataTable noKeys;
    m_world.Send(zA_Msg::Request_Level_TryApplyObj, &noKeys);
    int32_t nResult = -1;
    noKeys.ReadInt("result", nResult);
    EXPECT_EQ(nResult, 0);
    // During the fade-out the level takes no input.
    m_world.SwitchTo("assets/levels/second", "second.Start()");
    EXPECT_EQ(ApplyObj("'key', 'box'"), "false");
}

TEST_F(RunningLevelTest, PauseLevelStopsTheContentOnlyForOne)
{
    zA_ZoomView* pView = m_world.Level()->GetZoomView();
    ASSERT_TRUE(RunLua("PauseLevel(1)"));
    EXPECT_FALSE(pView->IsActive());
    ASSERT_TRUE(RunLua("PauseLevel(2)"));
    EXPECT_TRUE(pView->IsActive());
    ASSERT_TRUE(RunLua("PauseLevel(1) PauseLevel(0)"));
    EXPECT_TRUE(pView->IsActive());
}

TEST_F(RunningLevelTest, CheatKeysNeedTheCheaterProfile)
{
    MessageJournal journal({&zA_Msg::Event_Cheater_KeyPressed, &zA_Msg::Event_Level_CheatKeyPressed});
    zA_Level* pLevel = m_world.Level();
    const zR_InputEvent key(zR_Input_KeyDown, 9, 0, 0.0f, 0.0f);
    const zR_DrawState state;
    EXPECT_TRUE(pLevel->OnInput(key, nullptr, state));
    EXPECT_TRUE(journal.vHeard.empty());

    zA_Profiles* pProfiles = zA_Profiles::GetInstance();
    ASSERT_TRUE(pProfiles->AddProfile("Cheater"));
    pProfiles->SelectByName("Cheater");
    EXPECT_TRUE(pLevel->OnInput(key, nullptr, state));
    EXPECT_EQ(journal.vHeard, (std::vector<std::string>{"Event_Cheater_KeyPressed", "Event_Level_CheatKeyPressed"}));
    // Tab toggled the highlight through the level's message.
    EXPECT_TRUE(pLevel->GetCheatHighlight()->IsHighlightOn());

    journal.vHeard.clear();
    pLevel->SetActive(false);
    EXPECT_TRUE(pLevel->OnInput(key, nullptr, state));
    EXPECT_EQ(journal.vHeard, std::vector<std::string>{"Event_Cheater_KeyPressed"});
    // Other events are taken without a message.
    journal.vHeard.clear();
    const zR_InputEvent up(zR_Input_KeyUp, 9, 0, 0.0f, 0.0f);
    EXPECT_TRUE(pLevel->OnInput(up, nullptr, state));
    EXPECT_TRUE(journal.vHeard.empty());
}

// Keys typed into a text field are the field's: a cheater who types a name
// (an "s", a Tab) saves no screenshot and switches no highlight. Key events
// reach every object whose input, and whose parents' input, is on.
TEST_F(RunningLevelTest, CheatKeysDoNothingWhileATextFieldTakesTheKeys)
{
    zA_Profiles* pProfiles = zA_Profiles::GetInstance();
    ASSERT_TRUE(pProfiles->AddProfile("cheater"));
    pProfiles->SelectByName("cheater");
    zA_Level* pLevel = m_world.Level();
    struct Case {
        const char* szWhat;
        zR_Object* pParent;
        bool bFieldInput;
        bool bGroupInput;
        bool bGroupInputChildren;
        bool bHeard;
    };
    const std::vector<Case> vCases = {
        {"a field of the scene takes the keys", pLevel->GetZoomView(), true, true, true, false},
        {"a field of the interface takes the keys", pLevel->GetInterface(), true, true, true, false},
        {"the field takes no input", pLevel->GetZoomView(), false, true, true, true},
        {"the field's group takes no input", pLevel->GetZoomView(), true, false, true, true},
        {"the field's group passes no input on", pLevel->GetZoomView(), true, true, false, true},
    };
    const std::vector<std::string> vCheatMessages = {"Event_Cheater_KeyPressed", "Event_Level_CheatKeyPressed"};
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.szWhat);
        auto* pGroup = new zR_Object("fields");
        auto* pField = new zA_TextEdit();
        pField->SetName("name_field");
        pGroup->Attach(pField);
        c.pParent->Attach(pGroup);
        pField->SetInputEnabled(c.bFieldInput);
        pGroup->SetInputEnabled(c.bGroupInput);
        pGroup->SetInputChildren(c.bGroupInputChildren);
        const bool bHighlight = pLevel->GetCheatHighlight()->IsHighlightOn();
        MessageJournal journal({&zA_Msg::Event_Cheater_KeyPressed, &zA_Msg::Event_Level_CheatKeyPressed});
        for (int nKey : {83, 9}) {
            zR_InputEvent key(zR_Input_KeyDown, nKey, 0, 0.0f, 0.0f);
            Zerova::GetInstance()->HandleInput(key);
        }
        std::vector<std::string> vWant;
        if (c.bHeard) {
            for (int i = 0; i < 2; ++i)
                vWant.insert(vWant.end(), vCheatMessages.begin(), vCheatMessages.end());
        }
        EXPECT_EQ(journal.vHeard, vWant);
        EXPECT_EQ(pLevel->GetCheatHighlight()->IsHighlightOn(), c.bHeard ? !bHighlight : bHighlight);
        delete pGroup;
    }
}

// A level that never loads the profile must not save its empty state over
// the game an earlier level loaded.
TEST(LevelSaveTest, ALevelThatLoadedNoProfileSavesNoGameOverAnotherLevels)
{
    GameWorld world;
    world.Start();
    world.Frames(30);
    ASSERT_TRUE(RunLua("AddProfile('Ann') SetCurrentProfile('Ann') LoadCurrentProfile() "
                       "za_global = {progress = 99} SaveProfiles()"));
    const file_test::fs::path save = world.m_sandbox.DataHome() / "Pub" / "Game" / "p_000000.json";
    const std::string before = file_test::ReadHostFile(save);
    ASSERT_NE(before.find("\"progress\":99"), std::string::npos) << before;
    // The first level ends (and saves Ann), the second never loads a profile.
    world.SwitchTo("assets/levels/second", "second.Start()");
    world.Frames(60);
    ASSERT_EQ(world.Global("started"), "first;second;");
    EXPECT_EQ(file_test::ReadHostFile(save), before);
    world.SwitchTo("assets/levels/third", "third.Start()");
    world.Frames(60);
    ASSERT_EQ(world.Global("started"), "first;second;third;");
    EXPECT_EQ(file_test::ReadHostFile(save), before);
}

TEST_F(RunningLevelTest, ObjectsDeletedByScriptsAreNotTouchedAgain)
{
    zA_Level* pLevel = m_world.Level();
    // The next level may be made at the old one's address: its life tells.
    const std::weak_ptr<const void> firstLevelLife = static_cast<zR_Object*>(pLevel)->GetLifeToken();
    ASSERT_TRUE(RunLua("zr.obj.Delete('int_loading') zr.obj.Delete('za_level_internal')"));
    m_world.Frame();
    EXPECT_EQ(pLevel->GetLoadingScreen(), nullptr);
    EXPECT_EQ(pLevel->GetZoomView(), nullptr);
    ASSERT_TRUE(RunLua("PauseLevel(1)"));
    zR_DataTable scale;
    m_world.Send(zA_Msg::Request_Application_Scale, &scale);
    float fScale = 0.0f;
    EXPECT_TRUE(scale.ReadFloat("scale_x", fScale));
    EXPECT_FLOAT_EQ(fScale, 1.0f);
    // The fade runs on without a loading screen and the switch happens.
    m_world.SwitchTo("assets/levels/second", "second.Start()");
    m_world.Frames(26);
    EXPECT_TRUE(firstLevelLife.expired());
    EXPECT_NE(m_world.Level(), nullptr);
    EXPECT_EQ(m_world.Global("started"), "first;second;");
}

TEST(LevelLoadingTest, CanShowLoadingLetsTheNextLevelShowItsScreen)
{
    // The message may come from the running level, or from the next level
    // while it loads: from its loading screen's Init or from its module's
    // script. The loading level hears it, and answers that it loads.
    const char* const kAsk = "zr.msg.Send('Command_Level_CanShowLoading', {}) "
                             "asked = (asked or '') .. zr.msg.Send('Request_Level_IsLoading', {}).loading .. ';' ";
    struct Case {
        const char* szName;
        bool bFromRunningLevel;
        bool bFromLoadingInit;
        bool bFromModule;
    };
    for (const Case& c : {Case{"from the running level", true, false, false},
                          Case{"from the loading screen's Init", false, true, false},
                          Case{"from the next level's module", false, false, true}}) {
        SCOPED_TRACE(c.szName);
        GameWorld world;
        game_app_test::WriteModule(world.m_sandbox, "assets/shared/interface/int_loading", "int_loading_module",
                                   "<obj _name=\"int_loading\"/>",
                                   std::string("-- name=int_loading\nfunction public.Init() if ask_in_init then ") +
                                       kAsk + "end end\n");
        game_app_test::WriteModule(world.m_sandbox, "assets/levels/second", "second", "<spr _name=\"second_picture\"/>",
                                   std::string("if ask_in_module then ") + kAsk +
                                       "end\nfunction public.Start() end\n");
        world.Start();
        world.Frames(30);
        EXPECT_FALSE(zA_Level::GetShowLoading());
        if (c.bFromRunningLevel) {
            zR_DataTable show;
            world.Send(zA_Msg::Command_Level_CanShowLoading, &show);
            EXPECT_TRUE(zA_Level::GetShowLoading());
        }
        ASSERT_TRUE(RunLua(std::string("ask_in_init = ") + (c.bFromLoadingInit ? "true" : "false") +
                           " ask_in_module = " + (c.bFromModule ? "true" : "false")));
        world.SwitchTo("assets/levels/second", "second.Start()");
        world.Frames(25);
        EXPECT_TRUE(zA_Level::GetShowLoading());
        EXPECT_EQ(world.Global("asked"), c.bFromRunningLevel ? "" : "1;");
        zA_Level* pSecond = world.Level();
        ASSERT_NE(pSecond, nullptr);
        ASSERT_EQ(pSecond->GetLoadingState(), zA_Level::kLoadingFadeOut);
        zR_Object* pLoading = pSecond->GetLoadingScreen();
        ASSERT_NE(pLoading, nullptr);
        EXPECT_TRUE(pLoading->IsVisible());
        // No longer the run's first level: the screen is drawn with its alpha.
        EXPECT_GT(pLoading->GetDrawState().m_fAlpha, 0.9f);

        zR_DataTable hide;
        hide.SetBool("visible", false);
        world.Send(zA_Msg::Command_Level_CanShowLoading, &hide);
        EXPECT_FALSE(zA_Level::GetShowLoading());
    }
}

// A level whose module file failed, or whose script did not compile, says
// that file's lines only: its start, which could only fail on the module's
// missing table, is not run.
TEST(LevelLoadingTest, AStartLevelWhoseModuleFileFailedSaysOnlyThat)
{
    struct Case {
        std::optional<std::string> xml;
        std::vector<std::string> vLines;
        std::string sStarted;
        std::optional<std::string> lua = std::nullopt;
    };
    const std::vector<Case> cases = {
        {std::nullopt, {}, "first;"},
        {std::nullopt,
         {"Error: module first try to compile - lua error: [string \"first\"]:2: 'end' expected (to close "
          "'function' at line 1) near <eof> (assets/levels/first.lua:2)"},
         "",
         "function public.Start() started = 'first;'\n"},
        {"<module name=\"first\"><objs><obj _name=\"a\"></objs></module>",
         {"Error: assets/levels/first.xml does not parse: line 1, XML_ERROR_MISMATCHED_ELEMENT."},
         ""},
        {"<?xml version=\"1.0\"?>\n<modul name=\"first\"><objs/></modul>\n",
         {"Error: assets/levels/first.xml is not a module file: line 2, its root element is <modul>, not <module>."},
         ""},
        {"<?xml version=\"1.0\"?>\n<!-- nothing yet -->\n",
         {"Error: assets/levels/first.xml is not a module file: it holds no element."},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml.value_or(c.lua.value_or("the standard module")));
        GameWorld world;
        if (c.xml)
            file_test::WriteHostFile(world.m_sandbox.Install() / "assets/levels/first.xml", *c.xml);
        if (c.lua)
            file_test::WriteHostFile(world.m_sandbox.Install() / "assets/levels/first.lua", *c.lua);
        world.Start();
        // The start level is made in the first frame.
        LogCapture log;
        world.Frames(30);
        std::vector<std::string> vLines;
        for (const std::string& sLine : log.Lines()) {
            if (sLine.rfind("Error", 0) == 0 || sLine.rfind("Warning", 0) == 0)
                vLines.push_back(sLine);
        }
        EXPECT_EQ(vLines, c.vLines);
        EXPECT_EQ(world.Global("started"), c.sStarted);
    }
}

// A start text that does not compile is said once, with the level's name:
// the level would otherwise start with nothing run and nothing said.
TEST(LevelLoadingTest, AStartThatDoesNotCompileIsSaid)
{
    GameWorld world;
    world.Start();
    world.Frames(30);
    LogCapture log;
    world.SwitchTo("assets/levels/second", "second.Start(");
    world.Frames(30);
    std::vector<std::string> vLines;
    for (const std::string& sLine : log.Lines()) {
        if (sLine.rfind("Error", 0) == 0 || sLine.rfind("Warning", 0) == 0)
            vLines.push_back(sLine);
    }
    EXPECT_EQ(vLines, std::vector<std::string>{"Error: the script \"second.Start(\" of object za_level does not "
                                               "compile: [string \"second.Start(\"]:1: unexpected symbol near <eof>"});
    EXPECT_EQ(world.Global("started"), "first;");
}

TEST(LevelLoadingTest, WithoutALoadingScreenTheStatesStillAdvance)
{
    GameWorld world;
    std::filesystem::remove(world.m_sandbox.Install() / "assets/shared/interface/int_loading.xml");
    world.Start();
    world.Frame();
    ASSERT_NE(world.Level(), nullptr);
    EXPECT_EQ(world.Level()->GetLoadingScreen(), nullptr);
    EXPECT_FALSE(world.Level()->IsInputEnabled());
    world.Frames(25);
    EXPECT_EQ(world.Level()->GetLoadingState(), zA_Level::kRunning);
    EXPECT_TRUE(world.Level()->IsInputEnabled());
}

} // namespace
