// Level flow, debugging and the fixed answers kept for other platforms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine/zerova.h"
#include "core/messages/message_names.h"
#include "support/game_script_api_support.h"
#include "support/log_support.h"

namespace {

using Texts = std::vector<std::string>;

// Each row pairs a script function with the text expected from both ways of calling it, without
// arguments and with five mixed ones.
struct FixedAnswer {
    std::string name;
    std::string result; // as Capture describes the returned values
};

TEST_F(GameScriptApiTest, OtherPlatformsFunctionsAnswerFixedValuesWhateverTheArguments)
{
    // In the result texts "[]" stands for a call that returned no values at all, which Capture
    // tells apart from an empty string, described as "[str:]".
    const std::vector<FixedAnswer> cases = {
        {"IsEditor", "[bool:false]"},
        {"IsIpad", "[bool:false]"},
        {"IsIphone", "[bool:false]"},
        {"iOS_IsiSplashPressed", "[int:0]"},
        {"iOS_IsRated", "[int:0]"},
        {"iOS_IsWayfarnInstalled", "[int:0]"},
        {"iOS_InternetConnection", "[int:0]"},
        {"iOS_IsGameCanStart", "[int:1]"},
        {"iOS_GetLang", "[str:en]"},
        {"ObbInit", "[str:ready]"},
        {"iOS_iSplashPressed", "[]"},
        {"iOS_MoreGamesPressed", "[]"},
        {"iOS_RateItPressed", "[]"},
        {"iOS_FeedbackPress", "[]"},
        {"iOS_Terms", "[]"},
        {"iOS_Policy", "[]"},
        {"iOS_Support", "[]"},
        {"iOS_RateMe", "[]"},
        {"iOS_RegisterGameplay", "[]"},
        {"iOS_LogEvents", "[]"},
        {"iOS_EnableMultiTouch", "[]"},
        {"iOS_InstallWayfarn", "[]"},
        {"iOS_InstallGameApp", "[]"},
        {"iOS_LaunchGameApp", "[]"},
        {"iOS_LaunchForum", "[]"},
        {"iOS_LaunchGameAppMoreGames", "[]"},
        {"iOS_PerformanceWarning", "[]"},
        {"iOS_Exit", "[]"},
        {"iOS_NeedDrag", "[]"},
        {"OpenAppStore", "[]"},
        {"DbgPrintCallstack", "[]"},
    };
    for (const FixedAnswer& c : cases) {
        // A new capture for each row means that a logged line is blamed on the function that
        // caused it.
        LogCapture log;
        EXPECT_EQ(Eval("Capture(" + c.name + "())"), Texts{c.result}) << c.name;
        // The number, string, table, nil and boolean fit no single signature, so an equal result
        // shows that the arguments have no influence.
        EXPECT_EQ(Eval("Capture(" + c.name + "(1, 'x', {}, nil, true))"), Texts{c.result}) << c.name;
        // Both calls must also stay silent: a complaint about missing or wrong arguments would
        // show up here.
        EXPECT_EQ(log.Lines(), Texts{}) << c.name;
    }
}

TEST_F(GameScriptApiTest, TheGamesIsEditorReplacesTheGlobalAndLeavesTheEnginesOwn)
{
    // In Lua ~= compares the function values themselves, so the first true proves that two
    // separate functions exist. Had the game's function been written into the zr table as well,
    // the two would be equal and this would turn false.
    EXPECT_EQ(Eval("Capture(IsEditor ~= zr.IsEditor, zr.IsEditor(), IsEditor())"),
              Texts{"[bool:true,bool:false,bool:false]"});
}

TEST_F(GameScriptApiTest, LevelCommandsCarryTheirArgumentsConverted)
{
    // One recorder listens to all three ids, so the expected list below also fixes the order in
    // which the different messages arrive.
    MessageRecorder recorder;
    recorder.Listen(zA_Msg::Command_Application_SwitchLevel);
    recorder.Listen(zA_Msg::Command_Level_Pause);
    recorder.Listen(zA_Msg::Event_QVX_Version_Check_Perform_Update);
    // The calls cover the conversions: the number 12 becomes the module text "12", a missing
    // second argument becomes an empty func, the string '0' becomes the integer 0, and a bare
    // PauseLevel() sends 0 as well, not 1.
    Run("SwitchLevel('assets/levels/room2', 'Start()') SwitchLevel(12) PauseLevel(1) PauseLevel('0') PauseLevel() "
        "PerformUpdate()");
    EXPECT_EQ(recorder.m_vMessages,
              (Texts{"Command_Application_SwitchLevel {func=str:Start(),module=str:assets/levels/room2}",
                     "Command_Application_SwitchLevel {func=str:,module=str:12}", "Command_Level_Pause {pause=int:1}",
                     "Command_Level_Pause {pause=int:0}", "Command_Level_Pause {pause=int:0}",
                     "Event_QVX_Version_Check_Perform_Update {}"}));
}

TEST_F(GameScriptApiTest, PerformUpdateReachesScriptSubscribers)
{
    // The subscriber is a Lua function that receives the message name as its first argument, so
    // this covers delivery to scripts, where the test above covers delivery to C++ listeners.
    EXPECT_EQ(Eval("zr.msg.Subscribe('Event_QVX_Version_Check_Perform_Update', function(name) Capture(name) end) "
                   "PerformUpdate()"),
              Texts{"[str:Event_QVX_Version_Check_Perform_Update]"});
}

TEST_F(GameScriptApiTest, ApplyObjAsksTheLevelAndIsFalseWhenNothingAnswers)
{
    // This runs before any listener exists, so the false comes from the request going unanswered.
    // It is also missing from the messages compared at the end.
    EXPECT_EQ(Eval("Capture(ApplyObj('key', 'door'))"), Texts{"[bool:false]"});

    MessageRecorder level;
    int nAnswer = 1;
    // The handler replies by writing into the request's own table. It captures nAnswer by
    // reference, so assigning the variable later changes the answer without listening again.
    level.Listen(zA_Msg::Request_Level_TryApplyObj, [&](zR_DataTable& table) { table.SetInt("result", nAnswer); });
    // The optional third argument names the parent object. Without it the request carries
    // za_level_internal, as the first and second recorded messages show.
    EXPECT_EQ(Eval("Capture(ApplyObj('key', 'door'), ApplyObj('key', 'door', 'room'))"),
              Texts{"[bool:true,bool:true]"});
    nAnswer = 0;
    EXPECT_EQ(Eval("Capture(ApplyObj('key', 'door'))"), Texts{"[bool:false]"});
    // A nonzero answer is not enough: 1 gave true, while 2 gives false just as 0 does.
    nAnswer = 2;
    EXPECT_EQ(Eval("Capture(ApplyObj('key', 'door'))"), Texts{"[bool:false]"});
    // Four messages for the four calls made since Listen: two from the first Capture and one each
    // for the answers 0 and 2. The recorded text holds the request's fields without the result
    // that the handler adds.
    EXPECT_EQ(level.m_vMessages,
              (Texts{"Request_Level_TryApplyObj {obj_name=str:key,parentobj_name=str:za_level_internal,"
                     "toobj_name=str:door}",
                     "Request_Level_TryApplyObj {obj_name=str:key,parentobj_name=str:room,toobj_name=str:door}",
                     "Request_Level_TryApplyObj {obj_name=str:key,parentobj_name=str:za_level_internal,"
                     "toobj_name=str:door}",
                     "Request_Level_TryApplyObj {obj_name=str:key,parentobj_name=str:za_level_internal,"
                     "toobj_name=str:door}"}));
}

TEST_F(GameScriptApiTest, DebugLinesAndTheSceneTrace)
{
    // One child below the origin is enough to show that the trace descends into the tree and lists
    // the parent before its child.
    m_objects.AttachToOrigin(new zR_Object("room"));
    LogCapture log;
    Run("DbgBreak() LogTraceObjsInfo()");
    // The trace is framed by a heading that starts with a newline and a last entry that is just a
    // newline. Both objects show the values of an object nobody has changed.
    EXPECT_EQ(log.Lines(), (Texts{"DbgBreak", "\nzA_ScriptFunc::LogTraceObjsInfo GetOrigin():",
                                  "zr_origin; type=obj; act=1; v=1; a=1.000000; res=",
                                  "room; type=obj; act=1; v=1; a=1.000000; res=", "\n"}));
}

// Counts the quit requests that reach the engine. The remaining overrides are empty, so neither a
// main loop nor a renderer comes into play.
class QuitEngine : public Zerova {
public:
    void Quit() override { ++m_nQuits; }
    void RunMainLoop() override {}
    void CreateRender() override {}
    void OnReleaseRender() override {}
    int m_nQuits = 0;
};

TEST_F(GameScriptApiTest, QuitAsksTheEngineAndDoesNothingWithoutOne)
{
    // The fixture's own engine has to go first. The first Quit() then finds none and must still
    // run without an error.
    m_sandbox.DropEngine();
    Run("Quit()");
    // Constructing the engine is enough for Quit() to reach it; no separate call registers it
    // here.
    QuitEngine engine;
    Run("Quit()");
    // Exactly one: the request made while there was no engine is dropped, not delivered to the
    // next engine.
    EXPECT_EQ(engine.m_nQuits, 1);
}

} // namespace
