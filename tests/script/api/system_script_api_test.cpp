/*
 * Runs script calls as Lua text and compares what they return, log or cause in the engine with
 * exact expected values. The first tests use the plain script fixture; the later ones add an
 * engine on a fake platform, joined to the fixture's objects. There the effects are seen through
 * listeners: one records frame steps, one records input events, and one answers the matrix request
 * that input coordinates pass through. Settings made by a script last within a test, so the order
 * of its calls matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine/input_listener.h"
#include "core/engine/process_listener.h"
#include "core/engine/zerova_impl.h"
#include "core/messages/listener_base.h"
#include "core/messages/message_names.h"
#include "support/engine_support.h"
#include "support/log_support.h"
#include "support/script_api_support.h"

namespace {

using Texts = std::vector<std::string>;

struct Utf8Case {
    std::string call;
    std::string result; // empty: the function returns nothing
    std::string logged;
};

// Positions and lengths count characters, not bytes: 'Länge' has length 5 though it takes 6 bytes
// in UTF-8. A text that is not found returns nothing and logs nothing, while a bad argument
// returns nothing and logs one line.
TEST_F(ScriptApiTest, Utf8FunctionsAndTheirErrorTexts)
{
    // Edge cases worth keeping: an empty search text is found at 1 from the front and at 4, one
    // past the end, from the back of 'abc'. A byte that is not valid UTF-8 makes the length -1.
    // Negative starts count from the end, and Sub without a start gives the last character.
    const std::vector<Utf8Case> cases = {
        {"zr.utf8.Find('abcabc', 'b')", "int:2", ""},
        {"zr.utf8.Find('abcabc', 'b', 2)", "int:5", ""},
        {"zr.utf8.Find('abc', 'x')", "", ""},
        {"zr.utf8.Find('abc', '')", "int:1", ""},
        {"zr.utf8.FindLast('abcabc', 'b')", "int:5", ""},
        {"zr.utf8.FindLast('abc', '')", "int:4", ""},
        {"zr.utf8.Len('Länge')", "int:5", ""},
        {"zr.utf8.Len('\\xff')", "int:-1", ""},
        {"zr.utf8.Sub('Länge', 2, 3)", "str:än", ""},
        {"zr.utf8.Sub('Länge', -2)", "str:ge", ""},
        {"zr.utf8.Sub('Länge')", "str:e", ""},
        {"zr.utf8.Replace('aba', 'a', 'aa')", "str:aabaa", ""},
        {"zr.utf8.Find('abc')", "", "Error: zr.utf8.Sub must be two arguments"},
        {"zr.utf8.Find(1, 'a')", "", "Error: zr.utf8.Sub - first arg is invalid"},
        {"zr.utf8.FindLast('a', 2)", "", "Error: zr.utf8.Sub - second arg is invalid"},
        {"zr.utf8.Len()", "", "Error: zr.utf8.Utf8Replace must be one arguments"},
        {"zr.utf8.Len(5)", "", "Error: zr.utf8.Sub - first arg is invalid"},
        {"zr.utf8.Replace('a', 'b')", "", "Error: zr.utf8.Utf8Replace must be three arguments"},
        {"zr.utf8.Replace('a', 'b', 3)", "", "Error: zr.utf8.Sub - third arg is invalid"},
        {"zr.utf8.Sub()", "", "Error: zr.utf8.Sub must be one argument or more"},
        {"zr.utf8.Sub(true)", "", "Error: zr.utf8.Sub - first arg is invalid"},
        {"zr.utf8.Sub('Länge', 0)", "", "Error: zr.utf8.Sub - second arg must not equal to 0"},
        {"zr.utf8.Sub('Länge', 1, 0)", "", "Error: zr.utf8.Sub - third arg must not equal to 0"},
    };
    for (const Utf8Case& c : cases) {
        // A new capture for each case keeps the lines of one call out of the next comparison.
        LogCapture log;
        EXPECT_EQ(Eval("Capture(" + c.call + ")"), Texts{"[" + c.result + "]"}) << c.call;
        // An empty expected text means no line at all, so a successful call that logs something
        // fails too.
        EXPECT_EQ(log.Lines(), c.logged.empty() ? Texts{} : Texts{c.logged}) << c.call;
    }
}

TEST_F(ScriptApiTest, PlatformFactsWithoutAnEngine)
{
    // Test mode is reported as a number, 0 or 1, not as a boolean. The version text is compared
    // whole and has to change here along with the engine's.
    EXPECT_EQ(Eval("Capture(zr.GetEngineVersion(), GetPlatform(), IsEditor(), EnableStartScreens(), "
                   "zr.GetTestMode(), zr.GetNumDrawCalls())"),
              Texts{"[str:1.4.295.Jul 21 2016,str:pc,bool:false,bool:true,int:0,int:0]"});
}

TEST_F(ScriptApiTest, DebugTraceAndProfilerStubs)
{
    LogCapture log;
    // The percent signs must come out untouched, which shows that traced text is not used as a
    // format. The profiler calls each log one line whether or not they get an argument.
    Run("zr.dbg.Trace('100%') DbgTrace('%s %d') zr.dbg.ProfilerStart() zr.dbg.ProfilerStop() "
        "zr.dbg.ProfilerFunctionStart('x') zr.dbg.ProfilerFunctionStop(1) zr.dbg.Screenshot('assets/shot') "
        "zr.dbg.Screenshot('../shot')");
    EXPECT_EQ(log.Lines(), (Texts{"100%", "%s %d", "Error: try call DbgProfilerStart", "Error: try call DbgProfilerStop",
                                  "Error: try call DbgProfilerFunctionStart", "Error: try call DbgProfilerFunctionStop",
                                  "Error: zr.dbg.Screenshot: refused assets/shot: screenshots are written only below "
                                  "save/.",
                                  "Error: zr.dbg.Screenshot: refused ../shot: screenshots are written only below "
                                  "save/."}));
}

// The engine facts and input through a running engine with a fake platform.
class EngineScriptApiTest : public ScriptApiTest {
protected:
    // Static because it runs while the members are still being initialized; it needs nothing but
    // the hub it is given.
    static zR_EngineSeams SceneSeams(zR_ObjectHub& objects)
    {
        zR_EngineSeams seams;
        seams.pScene = &objects;
        return seams;
    }

    engine_fakes::FakePlatform m_platform;
    // Declared after the platform it refers to, so it is built later and destroyed earlier. The
    // object hub comes from the base fixture and outlives both.
    Zerova_Impl m_engine{m_platform, SceneSeams(m_objects)};
};

// The step and the raw step of each frame the engine runs.
class StepRecorder : public zR_ProcessListener {
public:
    // Each frame adds two numbers, so the two updates of a row below give the four values expected
    // there.
    void PostProcess(const zR_FrameTime& frameTime) override
    {
        m_vDt.push_back(frameTime.dt);
        m_vDt.push_back(frameTime.rawDt);
    }
    std::vector<float> m_vDt;
};

TEST_F(EngineScriptApiTest, TestModeDefaultsAndFixedStep)
{
    Run("zr.SetTestMode(true, 2)");
    EXPECT_TRUE(m_engine.IsTestMode());
    EXPECT_FLOAT_EQ(m_engine.GetTestFactor(), 2.0f);
    EXPECT_EQ(Eval("Capture(zr.GetTestMode())"), Texts{"[int:1]"});
    // Accepts 1 as well as true. The factor left out falls back to 5 instead of keeping the 2 set
    // before.
    Run("zr.SetTestMode(1)");
    EXPECT_TRUE(m_engine.IsTestMode());
    EXPECT_FLOAT_EQ(m_engine.GetTestFactor(), 5.0f);
    Run("zr.SetTestMode()");
    EXPECT_FALSE(m_engine.IsTestMode());
    EXPECT_FLOAT_EQ(m_engine.GetTestFactor(), 5.0f);
    EXPECT_EQ(Eval("Capture(zr.GetTestMode())"), Texts{"[int:0]"});

    // The fixed step replaces the measured one in every later frame, under
    // the test factor; a step that is not above 0 is off.
    struct StepRow {
        const char* szCalls;
        float fDt;
    };
    // Rows build on one another. The 0.25 from the first row is still set in the second, where
    // factor 2 makes it 0.5; the third turns test mode off and passes its number as a string. In
    // the last, -1 clears the 3 and the measured 0.02 returns.
    const std::vector<StepRow> rows = {
        {"zr.dbg.SetFixedDT(0.25)", 0.25f},
        {"zr.SetTestMode(true, 2)", 0.5f},
        {"zr.SetTestMode(false) zr.dbg.SetFixedDT('0.125')", 0.125f},
        {"zr.dbg.SetFixedDT(0)", 0.02f},
        {"zr.dbg.SetFixedDT(3) zr.dbg.SetFixedDT(-1)", 0.02f},
    };
    StepRecorder recorder;
    m_engine.AddProcessListener(&recorder);
    for (const StepRow& row : rows) {
        Run(row.szCalls);
        recorder.m_vDt.clear();
        m_engine.Update(zR_FrameTime(0.02f, 0.02f, 1.0f));
        m_engine.Update(zR_FrameTime(0.02f, 0.02f, 1.02f));
        EXPECT_EQ(recorder.m_vDt, (std::vector<float>{row.fDt, row.fDt, row.fDt, row.fDt})) << row.szCalls;
    }
    // The recorder is local to the test while the engine lives as long as the fixture, so it has
    // to be taken out first.
    m_engine.RemoveProcessListener(&recorder);
}

// Answers the matrix request as the game application does, with a matrix
// whose every used entry differs: x' = 2x + 5y + 10, y' = 3x + 7y + 20.
class MatrixAnswerer : public zR_Listener {
public:
    void OnMessage(const zR_MessageId&, zR_DataTable* pTable) override
    {
        zR_DataArray* pMatrix = pTable->AddArray("matrix");
        // The translation stands at indexes 12 and 13, and x' takes its factors from 0 and 4.
        // Reading the array the other way round would give 2x + 3y, which the expected numbers
        // would expose.
        for (float f : {2.f, 3.f, 0.f, 0.f, 5.f, 7.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 10.f, 20.f, 0.f, 1.f})
            pMatrix->AddFloat(f);
    }
};

class RecordingInput : public zR_InputListener {
public:
    bool PreInput(zR_InputEvent& event) override
    {
        m_vEvents.push_back(std::to_string(event.type) + " " + std::to_string(event.key) + " " +
                            std::to_string(event.value) + " " + std::to_string(event.x) + " " +
                            std::to_string(event.y));
        return true;
    }
    std::vector<std::string> m_vEvents;
};

TEST_F(EngineScriptApiTest, FireInputEventGoesThroughTheApplicationsMatrix)
{
    RecordingInput input;
    m_engine.AddInputListener(&input);
    // The coordinate that stands in for a missing or non-numeric one; the negative x of -1.5 below
    // ends up as this too.
    const std::string lowest = std::to_string(-3.40282347e38f);
    // Without an answer the identity: the fallbacks arrive as they are.
    Run("zr.dbg.FireInputEvent(100, 200, 3) zr.dbg.FireInputEvent(-1.5, 10, 4, 7, 9) "
        "zr.dbg.FireInputEvent(10, 'x', 'y') zr.dbg.FireInputEvent()");
    // Stops the test on a wrong count, since the next lines index the vector.
    ASSERT_EQ(input.m_vEvents.size(), 4u);
    // Arguments come as x, y, type, key, value, and the record reads type, key, value, x, y. Left
    // out, the type is 5, the key 3840 and the value 0.
    EXPECT_EQ(input.m_vEvents[0], "3 3840 0 100.000000 200.000000");
    EXPECT_EQ(input.m_vEvents[1], "4 7 9 " + lowest + " 10.000000");
    EXPECT_EQ(input.m_vEvents[2], "5 3840 0 10.000000 " + lowest);
    EXPECT_EQ(input.m_vEvents[3], "5 3840 0 " + lowest + " " + lowest);

    input.m_vEvents.clear();
    MatrixAnswerer answerer;
    m_mediator.Subscribe(Request_Application_GetMatrix, &answerer);
    Run("zr.dbg.FireInputEvent(100, 200, 3) zr.dbg.FireInputEvent(1, 0, 0, 2.5) zr.dbg.FireInputEvent(0, 1)");
    ASSERT_EQ(input.m_vEvents.size(), 3u);
    // 2 * 100 + 5 * 200 + 10 = 1210 and 3 * 100 + 7 * 200 + 20 = 1720.
    EXPECT_EQ(input.m_vEvents[0], "3 3840 0 1210.000000 1720.000000");
    // A type of 0 is kept, not replaced by the default, and the key 2.5 is cut to 2.
    EXPECT_EQ(input.m_vEvents[1], "0 2 0 12.000000 23.000000");
    EXPECT_EQ(input.m_vEvents[2], "5 3840 0 15.000000 27.000000");
    m_engine.RemoveInputListener(&input);
}

} // namespace
