// The objects the game keeps plain pointers to (the root "za_application" and
// the running level "za_level") against the scripts: whatever a script asks,
// from a running level, from the level's Start() or from its module's own
// lines, they stay where the application left them, and the next level
// switch and the quit find them alive.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/app/application.h"
#include "game/app/cheat_highlight.h"
#include "game/app/level.h"
#include "scene/objects/object.h"
#include "scene/objects/object_hub.h"
#include "script/script_hub.h"
#include "support/game_app_support.h"
#include "support/log_support.h"

namespace {

using game_app_test::GameWorld;
using Texts = std::vector<std::string>;

// Where the script's code runs.
enum class Where { kRunningLevel, kStart, kModule };

// One row of the table: a script, the moment it runs and the exact refusals it must log, in order.
// One refusal too many fails the case just as a missing one does.
struct HeldCase {
    const char* szName;
    Where where;
    const char* szCode;
    Texts vRefused;
};

// Both endings finish with the quit; kSwitch puts a change of level before it.
enum class Ending { kSwitch, kQuit };

// Appending instead of assigning makes the global show how often and in what order the levels
// started. It stands after the case's code in Start(), so it also proves that a refused call did
// not break off the script.
const char* const kNote = "started = (started or '') .. 'first;'";

// False means that the text did not compile or that the call failed. A refused request is neither:
// the cases below expect true here and look for the refusal in the log.
bool RunLua(const std::string& sCode)
{
    zR_ScriptHub* pScripts = zR_ScriptHub::GetInstance();
    const zR_DataScriptFunction function = pScripts->CompileFunction(sCode);
    return !function.IsEmpty() && pScripts->CallFunction(function, nullptr);
}

zR_Object* Find(const std::string& sName)
{
    return zR_ObjectHub::GetInstance()->FindObject(sName);
}

Texts Refusals(const LogCapture& log)
{
    Texts vLines;
    for (const std::string& sLine : log.Lines()) {
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test. Other log lines, errors included, are left out of the comparison.
        if (sLine.rfind("Error: Can not ", 0) == 0)
            vLines.push_back(sLine);
    }
    return vLines;
}

// The root under the origin and the level under the root, each under its name.
void ExpectHeldInPlace(GameWorld& world)
{
    // Each object is checked from both sides: through the pointer the application holds, and by
    // looking up its name. The lookup would expose another object that had taken the name. A
    // failed ASSERT leaves this helper only, and the calling test goes on.
    zR_Object* pRoot = world.m_pApplication->GetRoot();
    ASSERT_NE(pRoot, nullptr);
    EXPECT_EQ(pRoot->GetName(), "za_application");
    EXPECT_EQ(pRoot->GetParent(), zR_ObjectHub::GetInstance()->GetOrigin());
    EXPECT_EQ(Find("za_application"), pRoot);
    zA_Level* pLevel = world.Level();
    ASSERT_NE(pLevel, nullptr);
    EXPECT_EQ(pLevel->GetName(), "za_level");
    EXPECT_EQ(pLevel->GetParent(), pRoot);
    EXPECT_EQ(Find("za_level"), pLevel);
}

class HeldObjectsTest : public ::testing::TestWithParam<std::tuple<HeldCase, Ending>> {};

TEST_P(HeldObjectsTest, ScriptsLeaveThemWhereTheApplicationPutThem)
{
    const HeldCase& c = std::get<0>(GetParam());
    const Ending ending = std::get<1>(GetParam());
    GameWorld world;
    const std::string sCode = c.szCode;
    // The module file has to be written before the level loads it, so the script is put in place
    // ahead of Start(). Here it stands outside any function and runs while the module loads,
    // before public.Start().
    if (c.where == Where::kModule)
        game_app_test::WriteModule(world.m_sandbox, "assets/levels/first", "first", "",
                                   sCode + "\nfunction public.Start() " + kNote + " end\n");
    if (c.where == Where::kStart)
        game_app_test::WriteModule(world.m_sandbox, "assets/levels/first", "first", "",
                                   "function public.Start() " + sCode + " " + kNote + " end\n");
    // The capture begins before the world starts, because the module and Start() cases log their
    // refusals while the first level is loading.
    LogCapture log;
    world.Start();
    // Enough frames for the first level to load and finish its fade, so a kRunningLevel script
    // really meets a running level.
    world.Frames(30);
    if (c.where == Where::kRunningLevel) {
        ASSERT_TRUE(RunLua(sCode));
    }
    // Two more frames give anything the script left for a later frame the chance to happen before
    // the objects are checked.
    world.Frames(2);
    EXPECT_EQ(Refusals(log), c.vRefused);
    ExpectHeldInPlace(world);

    if (ending == Ending::kSwitch) {
        world.SwitchTo("assets/levels/second", "second.Start()");
        world.Frames(30);
        // The first level adds "first;" and the second "second;". A level that started twice or
        // not at all would change this text.
        EXPECT_EQ(world.Global("started"), "first;second;");
        ExpectHeldInPlace(world);
    }
    // The quit must clear the application's own pointer as well as take both names out of the
    // object hub.
    world.Done();
    EXPECT_EQ(world.m_pApplication->GetRoot(), nullptr);
    EXPECT_EQ(Find("za_application"), nullptr);
    EXPECT_EQ(Find("za_level"), nullptr);
}

// Each row runs once with each ending. In the rows that use a holder, only the attach is refused
// and the script goes on, so deleting the holder shows whether the held object had become its
// child after all.
const HeldCase kHeldCases[] = {
    {"DeleteLevel", Where::kRunningLevel, "zr.obj.Delete('za_level')",
     {"Error: Can not delete the root object 'za_level'"}},
    {"DeleteLevelFromStart", Where::kStart, "zr.obj.Delete('za_level')",
     {"Error: Can not delete the root object 'za_level'"}},
    {"DeleteLevelFromItsModule", Where::kModule, "zr.obj.Delete('za_level')",
     {"Error: Can not delete the root object 'za_level'"}},
    {"DeleteApplication", Where::kRunningLevel, "zr.obj.Delete('za_application')",
     {"Error: Can not delete the root object 'za_application'"}},
    {"DeleteApplicationFromStart", Where::kStart, "zr.obj.Delete('za_application')",
     {"Error: Can not delete the root object 'za_application'"}},
    {"DetachLevel", Where::kRunningLevel, "zr.obj.Detach('za_level')",
     {"Error: Can not detach the root object 'za_level'"}},
    // "zr_storage" is emptied after every level.
    {"DetachApplication", Where::kRunningLevel, "zr.obj.Detach('za_application')",
     {"Error: Can not detach the root object 'za_application'"}},
    // A held object freed with a parent a script gave it.
    {"MoveLevelAndDeleteItsNewParent", Where::kRunningLevel,
     "zr.obj.Create('holder', 'obj') zr.obj.Attach('za_level', 'holder') zr.obj.Delete('holder')",
     {"Error: Can not attach the root object 'za_level'"}},
    {"MoveApplicationAndDeleteItsNewParent", Where::kStart,
     "zr.obj.Create('holder', 'obj') zr.obj.Attach('za_application', 'holder') zr.obj.Delete('holder')",
     {"Error: Can not attach the root object 'za_application'"}},
    // The transporter takes the object it flies as its child.
    {"FlyLevelWithAMovedTransporter", Where::kRunningLevel,
     "zr.obj.Create('holder', 'obj') zr.obj.Attach('holder', 'zr_origin') "
     "zr.obj.Attach('za_interface_transporter', 'holder') "
     "zr.msg.Send('Command_Transporter_MoveObject', {obj_name = 'za_level', toobj_name = 'holder', type = 1}) "
     "zr.obj.Delete('holder')",
     {"Error: Can not attach the root object 'za_level'"}},
    {"Rename", Where::kRunningLevel,
     "zr.obj.Set('za_level', {name = 'level'}) zr.obj.MultiSet({{'za_application', {name = 'app'}}})",
     {"Error: Can not rename the root object 'za_level'", "Error: Can not rename the root object 'za_application'"}},
    {"TakeTheirNames", Where::kModule,
     "zr.obj.Create('za_level', 'obj') zr.obj.Clone('za_application', '', 0, 'zr_origin') "
     "zr.obj.Create('box', 'obj') zr.obj.Set('box', {name = 'za_level'})",
     {"Error: Can not give the name 'za_level' of a root object to another object",
      "Error: Can not give the name 'za_application' of a root object to another object",
      "Error: Can not give the name 'za_level' of a root object to another object"}},
};

// Joins the row's name and the ending, as in DeleteLevel_ThenSwitch. GoogleTest accepts only
// letters, digits and underscores here and needs unique names, so a new row's szName must keep to
// that.
std::string CaseName(const ::testing::TestParamInfo<std::tuple<HeldCase, Ending>>& info)
{
    return std::string(std::get<0>(info.param).szName) +
           (std::get<1>(info.param) == Ending::kSwitch ? "_ThenSwitch" : "_ThenQuit");
}

INSTANTIATE_TEST_SUITE_P(Cases, HeldObjectsTest,
                         ::testing::Combine(::testing::ValuesIn(kHeldCases),
                                            ::testing::Values(Ending::kSwitch, Ending::kQuit)),
                         CaseName);

// The highlight frames its level's tree; a script may take it out of the
// level, which then goes at the switch while the highlight stays on stage.
TEST(HighlightLevelTest, AHighlightTakenOutOfItsLevelOutlivesIt)
{
    GameWorld world;
    world.Start();
    world.Frames(30);
    auto* pHighlight = dynamic_cast<zA_CheatHighlight*>(Find("za_cheat_highlight"));
    ASSERT_NE(pHighlight, nullptr);
    // A plain pointer cannot tell whether its object is still alive. The weak token can, and it
    // does not keep the object alive itself.
    const std::weak_ptr<const void> highlightLife = static_cast<zR_Object*>(pHighlight)->GetLifeToken();
    // The highlight is moved before the key message is sent, so it has to hear the message and
    // switch on while it is outside the level's tree.
    ASSERT_TRUE(RunLua("zr.obj.Attach('za_cheat_highlight', 'zr_origin') "
                       "zr.msg.Send('Event_Level_CheatKeyPressed', {key = 9})"));
    ASSERT_TRUE(pHighlight->IsHighlightOn());
    // Moving it to another parent does not change the level it frames.
    EXPECT_EQ(pHighlight->GetLevel(), world.Level());
    world.SwitchTo("assets/levels/second", "second.Start()");
    world.Frames(30);
    ASSERT_EQ(world.Global("started"), "first;second;");
    // This has to come before any further use of pHighlight: had the highlight gone with the old
    // level, the checks below would read a freed object.
    ASSERT_FALSE(highlightLife.expired());
    EXPECT_EQ(pHighlight->GetParent(), zR_ObjectHub::GetInstance()->GetOrigin());
    // The highlight must let go of the level that went and does not take up the new one by itself,
    // though it stays switched on.
    EXPECT_EQ(pHighlight->GetLevel(), nullptr);
    EXPECT_TRUE(pHighlight->IsHighlightOn());
}

} // namespace
