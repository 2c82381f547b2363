// The passes of the process, draw and input listeners: who is asked, who is
// told afterwards, and what a veto keeps from running.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/engine_support.h"

namespace {

using namespace engine_fakes;

// Drives the engine's process, draw and input passes one call at a time, without the main loop,
// and compares what was called, in order, with an expected journal. The listeners and the rig's
// fakes write to one shared journal, so a single comparison covers both who was called and when.
// The table-driven tests fix the listeners' answers beforehand, while the ActingListener tests
// change the registrations in the middle of a pass. The last tests check the values handed over,
// the cursor position and the swapping of applications. The journal only grows, so a test clears
// it after set-up or between two steps it wants to compare separately.
class ListenerPassTest : public ::testing::Test {
protected:
    ListenerPassTest() : engine(rig.platform, rig.Seams())
    {
        // The listeners are made but not registered. Each test adds the ones it needs, because the
        // order of registration is the order the journal shows.
        for (const char* szName : {"A", "B", "C"})
            listeners.push_back(std::make_unique<JournalListener>(rig.journal(), szName));
    }

    // A display, a device and a renderer, without the main loop.
    void MakeDisplay()
    {
        zR_DisplayMode mode;
        mode.width = 800;
        mode.height = 600;
        ASSERT_TRUE(engine.CreateDisplay(mode));
        engine.CreateRender();
        ASSERT_NE(engine.GetRender(), nullptr);
        // Drops whatever the set-up wrote, so that a draw test's journal starts at "begin frame".
        rig.journal().clear();
    }

    // The engine is constructed from the rig's platform and seams, so the rig has to be declared
    // first. Members are destroyed in reverse order, so the rig also outlives the engine.
    EngineRig rig;
    Zerova_Impl engine;
    std::vector<std::unique_ptr<JournalListener>> listeners;
};

// One row type serves the process, draw and input suites. The length of vAnswers decides how many
// listeners are registered: an empty list registers none, and more than three would index past the
// fixture's listeners.
struct VetoRow {
    const char* szName;
    std::vector<bool> vAnswers; // of listeners A, B, C
    Journal expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name when a
// case fails, instead of the bytes of the struct.
void PrintTo(const VetoRow& row, std::ostream* os)
{
    *os << row.szName;
}

class ProcessVetoTest : public ListenerPassTest, public ::testing::WithParamInterface<VetoRow> {};

// With the answers true, false, true, A and B are asked and C is not, yet all three get
// PostProcess. The veto takes away the scene input, the scripts and the scene update. Telling
// listeners that were never asked is particular to this pass; the draw and input passes tell only
// those they asked.
TEST_P(ProcessVetoTest, AsksUntilTheFirstFalseAndTellsEveryoneAfterwards)
{
    const VetoRow& row = GetParam();
    for (size_t i = 0; i < row.vAnswers.size(); ++i) {
        listeners[i]->m_bAnswer = row.vAnswers[i];
        engine.AddProcessListener(listeners[i].get());
    }
    engine.Update(zR_FrameTime(0.02f, 0.02f, 1.0f));
    EXPECT_EQ(rig.journal(), row.expected);
}

// The number after "scene input" is the event's type. Type 5 is the pointer move that Update
// itself sends to the scene, so it appears here although no test code raised an input event.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProcessVetoTest,
    ::testing::Values(
        VetoRow{"NoVeto",
                {true, true, true},
                {"A pre process", "B pre process", "C pre process", "A post process", "B post process",
                 "C post process", "scene input 5", "scripts", "scene update"}},
        VetoRow{"SecondVetoes",
                {true, false, true},
                {"A pre process", "B pre process", "A post process", "B post process", "C post process"}},
        VetoRow{"FirstVetoes",
                {false, true, true},
                {"A pre process", "A post process", "B post process", "C post process"}},
        VetoRow{"NoListeners", {}, {"scene input 5", "scripts", "scene update"}}),
    [](const ::testing::TestParamInfo<VetoRow>& info) { return info.param.szName; });

class DrawVetoTest : public ListenerPassTest, public ::testing::WithParamInterface<VetoRow> {};

// A veto removes only "scene draw". When B refuses, C is neither asked nor told; when C refuses,
// all three have already been asked, so all three are told.
TEST_P(DrawVetoTest, TellsOnlyTheAskedListenersAfterTheScene)
{
    MakeDisplay();
    const VetoRow& row = GetParam();
    for (size_t i = 0; i < row.vAnswers.size(); ++i) {
        listeners[i]->m_bAnswer = row.vAnswers[i];
        engine.AddDrawListener(listeners[i].get());
    }
    engine.Draw();
    // The rows list only what happens between "begin draw" and "end draw". The four bracket lines
    // are added here for every row, which also checks that a vetoed frame is still properly ended.
    Journal expected = {"begin frame", "begin draw"};
    expected.insert(expected.end(), row.expected.begin(), row.expected.end());
    expected.insert(expected.end(), {"end draw", "end frame"});
    EXPECT_EQ(rig.journal(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DrawVetoTest,
    ::testing::Values(VetoRow{"NoVeto",
                              {true, true, true},
                              {"A pre draw", "B pre draw", "C pre draw", "scene draw", "A post draw", "B post draw",
                               "C post draw"}},
                      VetoRow{"SecondVetoes",
                              {true, false, true},
                              {"A pre draw", "B pre draw", "A post draw", "B post draw"}},
                      VetoRow{"LastVetoes",
                              {true, true, false},
                              {"A pre draw", "B pre draw", "C pre draw", "A post draw", "B post draw",
                               "C post draw"}}),
    [](const ::testing::TestParamInfo<VetoRow>& info) { return info.param.szName; });

class InputVetoTest : public ListenerPassTest, public ::testing::WithParamInterface<VetoRow> {};

// When B refuses, the event reaches neither C nor the scene, but A and B still get their post
// call.
TEST_P(InputVetoTest, KeepsAVetoedEventFromTheScene)
{
    const VetoRow& row = GetParam();
    for (size_t i = 0; i < row.vAnswers.size(); ++i) {
        listeners[i]->m_bAnswer = row.vAnswers[i];
        engine.AddInputListener(listeners[i].get());
    }
    // The journal records the event's type, here 0 for a key press, and not its key, so the 27
    // does not show up in the expected lines.
    zR_InputEvent event(zR_Input_KeyDown, 27, 0, 0.0f, 0.0f);
    engine.HandleInput(event);
    EXPECT_EQ(rig.journal(), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, InputVetoTest,
    ::testing::Values(VetoRow{"NoVeto",
                              {true, true, true},
                              {"A pre input 0", "B pre input 0", "C pre input 0", "scene input 0", "A post input 0",
                               "B post input 0", "C post input 0"}},
                      VetoRow{"SecondVetoes",
                              {true, false, true},
                              {"A pre input 0", "B pre input 0", "A post input 0", "B post input 0"}}),
    [](const ::testing::TestParamInfo<VetoRow>& info) { return info.param.szName; });

// A listener whose first callback runs an action on the engine.
class ActingListener : public JournalListener {
public:
    using JournalListener::JournalListener;
    // Each hook is optional and fires once: an empty one does nothing, and a set one is cleared
    // when it runs. A test that updates twice therefore gets its action in the first frame only.
    std::function<void()> onPreProcess, onPostProcess, onPreDraw, onPreInput;

    // The base call is an argument of Run, so the journal line is written and the answer fixed
    // before the action changes the engine's lists.
    bool PreProcess(const zR_FrameTime& t) override { return Run(onPreProcess, JournalListener::PreProcess(t)); }
    void PostProcess(const zR_FrameTime& t) override
    {
        JournalListener::PostProcess(t);
        // PostProcess has no answer to give; the true only fills the parameter and the result is
        // dropped.
        Run(onPostProcess, true);
    }
    bool PreDraw(zR_Render* p) override { return Run(onPreDraw, JournalListener::PreDraw(p)); }
    bool PreInput(zR_InputEvent& e) override { return Run(onPreInput, JournalListener::PreInput(e)); }

private:
    static bool Run(std::function<void()>& action, bool bAnswer)
    {
        if (action) {
            // The action is moved out and the hook emptied before the call, so a nested call of
            // the same callback cannot run it again. The explicit nullptr is needed because a
            // moved-from std::function is left in an unspecified state.
            auto once = std::move(action);
            action = nullptr;
            once();
        }
        return bAnswer;
    }
};

// X removes B while X itself is being asked. B drops out of both passes, and C, which stood behind
// it, must still be asked: the removal may not make the pass skip a neighbour.
TEST_F(ListenerPassTest, ProcessListenerRemovedInTheFirstPassIsNeitherAskedNorTold)
{
    ActingListener first(rig.journal(), "X");
    first.onPreProcess = [&] { engine.RemoveProcessListener(listeners[1].get()); };
    engine.AddProcessListener(&first);
    engine.AddProcessListener(listeners[1].get());
    engine.AddProcessListener(listeners[2].get());
    engine.Update(zR_FrameTime(0.02f, 0.02f, 1.0f));
    EXPECT_EQ(rig.journal(), (Journal{"X pre process", "C pre process", "X post process", "C post process",
                                      "scene input 5", "scripts", "scene update"}));
}

// The listener removes itself from inside its own callback. The pass has to go on to A, and X's
// answer still counts, so the scene runs as usual.
TEST_F(ListenerPassTest, ProcessListenerRemovingItselfIsNotToldAfterwards)
{
    ActingListener self(rig.journal(), "X");
    self.onPreProcess = [&] { engine.RemoveProcessListener(&self); };
    engine.AddProcessListener(&self);
    engine.AddProcessListener(listeners[0].get());
    engine.Update(zR_FrameTime(0.02f, 0.02f, 1.0f));
    EXPECT_EQ(rig.journal(), (Journal{"X pre process", "A pre process", "A post process", "scene input 5",
                                      "scripts", "scene update"}));
}

// Here A has been asked and is removed only while X is being told, so the second pass has to
// notice removals made during that same pass.
TEST_F(ListenerPassTest, ProcessListenerRemovedInTheSecondPassMissesItsPostProcess)
{
    ActingListener first(rig.journal(), "X");
    first.onPostProcess = [&] { engine.RemoveProcessListener(listeners[0].get()); };
    engine.AddProcessListener(&first);
    engine.AddProcessListener(listeners[0].get());
    engine.Update(zR_FrameTime(0.02f, 0.02f, 1.0f));
    EXPECT_EQ(rig.journal(), (Journal{"X pre process", "A pre process", "X post process", "scene input 5",
                                      "scripts", "scene update"}));
}

TEST_F(ListenerPassTest, ProcessListenerAddedDuringTheFrameWaitsForTheNextOne)
{
    ActingListener first(rig.journal(), "X");
    first.onPreProcess = [&] { engine.AddProcessListener(listeners[0].get()); };
    engine.AddProcessListener(&first);
    engine.Update(zR_FrameTime(0.02f, 0.02f, 1.0f));
    // Only the second frame is compared. The hook has fired by then, so A is registered once and
    // appears once in each pass.
    rig.journal().clear();
    engine.Update(zR_FrameTime(0.02f, 0.02f, 1.0f));
    EXPECT_EQ(rig.journal(), (Journal{"X pre process", "A pre process", "X post process", "A post process",
                                      "scene input 5", "scripts", "scene update"}));
}

TEST_F(ListenerPassTest, DrawListenerRemovedDuringTheFrameIsSkippedAndNotToldAfterwards)
{
    MakeDisplay();
    ActingListener first(rig.journal(), "X");
    // B goes before it is asked; A goes after it was asked and, being gone, is not told.
    first.onPreDraw = [&] { engine.RemoveDrawListener(listeners[1].get()); };
    // The order is A, X, B, Y. X removes B before its turn, then Y removes A after its turn, which
    // leaves X and Y to be told after the scene.
    engine.AddDrawListener(listeners[0].get());
    engine.AddDrawListener(&first);
    engine.AddDrawListener(listeners[1].get());
    ActingListener last(rig.journal(), "Y");
    last.onPreDraw = [&] { engine.RemoveDrawListener(listeners[0].get()); };
    engine.AddDrawListener(&last);
    engine.Draw();
    EXPECT_EQ(rig.journal(), (Journal{"begin frame", "begin draw", "A pre draw", "X pre draw", "Y pre draw",
                                      "scene draw", "X post draw", "Y post draw", "end draw", "end frame"}));
}

TEST_F(ListenerPassTest, InputListenerRemovedDuringTheEventIsNotToldAfterwards)
{
    ActingListener first(rig.journal(), "X");
    first.onPreInput = [&] { engine.RemoveInputListener(&first); };
    engine.AddInputListener(&first);
    engine.AddInputListener(listeners[0].get());
    zR_InputEvent event(zR_Input_Char, 0, 'a', 0.0f, 0.0f);
    engine.HandleInput(event);
    EXPECT_EQ(rig.journal(), (Journal{"X pre input 1", "A pre input 1", "scene input 1", "A post input 1"}));
}

TEST_F(ListenerPassTest, ListenersGetTheUpdatedFrameTimeAndTheSceneTheSyntheticPointerMove)
{
    rig.cursor.SetPosition(12, 34);
    engine.AddInputListener(listeners[0].get());
    engine.AddProcessListener(listeners[1].get());
    engine.SetFixedDT(0.5f);
    // The step and the raw time differ on purpose: the fixed step of 0.5 must replace both 0.02
    // and 0.03, while the time of 7 passes through unchanged.
    engine.Update(zR_FrameTime(0.02f, 0.03f, 7.0f));

    // The pointer move goes straight to the scene, not through the input listeners.
    EXPECT_EQ(rig.journal(), (Journal{"B pre process", "B post process", "scene input 5", "scripts",
                                      "scene update"}));
    ASSERT_EQ(rig.scene.m_vEvents.size(), 1u);
    const zR_InputEvent& move = rig.scene.m_vEvents[0];
    EXPECT_EQ(move.type, zR_Input_PointerMove);
    EXPECT_EQ(move.key, 3840);
    EXPECT_EQ(move.value, 0);
    EXPECT_EQ(move.x, 12.0f);
    EXPECT_EQ(move.y, 34.0f);
    EXPECT_FALSE(move.clipped);
    ASSERT_EQ(rig.scene.m_vUpdates.size(), 1u);
    EXPECT_EQ(rig.scene.m_vUpdates[0].dt, 0.5f);
    EXPECT_EQ(rig.scene.m_vUpdates[0].rawDt, 0.5f);
    EXPECT_EQ(rig.scene.m_vUpdates[0].time, 7.0f);
    ASSERT_EQ(listeners[1]->m_vTimes.size(), 1u);
    EXPECT_EQ(listeners[1]->m_vTimes[0].dt, 0.5f);
}

// The expected nX and nY count only when bMoves is set; otherwise the cursor must stay where the
// test put it.
struct CursorRow {
    int32_t nType;
    float fX, fY;
    bool bMoves;
    int nX, nY;
};

void PrintTo(const CursorRow& row, std::ostream* os)
{
    *os << "type " << row.nType << " at " << row.fX << ", " << row.fY;
}

class CursorFollowTest : public ListenerPassTest, public ::testing::WithParamInterface<CursorRow> {};

TEST_P(CursorFollowTest, PointerEventsMoveTheCursorToTheTruncatedPosition)
{
    const CursorRow& row = GetParam();
    // No moving row ends at -1, -1, so this start tells an untouched cursor from one that was
    // moved to 0, 0.
    rig.cursor.SetPosition(-1, -1);
    zR_InputEvent event(row.nType, row.nType >= 3 && row.nType <= 5 ? zR_PointerKey : 0, 0, row.fX, row.fY);
    engine.HandleInput(event);
    EXPECT_EQ(rig.cursor.GetX(), row.bMoves ? row.nX : -1);
    EXPECT_EQ(rig.cursor.GetY(), row.bMoves ? row.nY : -1);
}

// Positions are cut toward zero, so 767.99 gives 767 and -3.7 gives -3, not -4. NaN becomes 0 and
// values beyond the int range stop at its ends; a bare float-to-int cast would be undefined for
// these. The lowest int is written as a subtraction because the literal 2147483648 does not fit an
// int.
INSTANTIATE_TEST_SUITE_P(Rows, CursorFollowTest,
                         ::testing::Values(CursorRow{zR_Input_PointerDown, 10.9f, 20.2f, true, 10, 20},
                                           CursorRow{zR_Input_PointerUp, 0.5f, 767.99f, true, 0, 767},
                                           CursorRow{zR_Input_PointerMove, 1023.0f, 1.0f, true, 1023, 1},
                                           CursorRow{zR_Input_PointerMove, NAN, 1e20f, true, 0, 2147483647},
                                           CursorRow{zR_Input_PointerDown, -1e20f, -3.7f, true, -2147483647 - 1, -3},
                                           CursorRow{zR_Input_Wheel, 5.0f, 5.0f, false, 0, 0},
                                           CursorRow{zR_Input_PointerLeave, 5.0f, 5.0f, false, 0, 0},
                                           CursorRow{zR_Input_KeyDown, 5.0f, 5.0f, false, 0, 0}));

TEST_F(ListenerPassTest, ReplacingTheApplicationSwapsAllFourParts)
{
    JournalApplication first(rig.journal(), "first"), second(rig.journal(), "second");
    engine.AddProcessListener(listeners[0].get());
    engine.SetApplication(&first);
    // The process list is now A, first, first. Setting the second application takes out the
    // earlier "first" and appends "second", which gives the order A, first, second expected below.
    // For input, "first" was registered only as the application, so it is gone there.
    engine.AddProcessListener(&first); // a second registration: only the first occurrence goes
    engine.SetApplication(&second);
    EXPECT_EQ(engine.GetApplication(), &second);

    engine.Update(zR_FrameTime(0.02f, 0.02f, 1.0f));
    zR_InputEvent event(zR_Input_KeyUp, 13, 0, 0.0f, 0.0f);
    engine.HandleInput(event);
    EXPECT_EQ(rig.journal(), (Journal{"A pre process", "first pre process", "second pre process",
                                      "A post process", "first post process", "second post process",
                                      "scene input 5", "scripts", "scene update", "second pre input 2",
                                      "scene input 2"}));

    rig.journal().clear();
    // A null application takes the current one out without a replacement, so the same event now
    // reaches the scene alone.
    engine.SetApplication(nullptr);
    engine.HandleInput(event);
    EXPECT_EQ(rig.journal(), (Journal{"scene input 2"}));
}

} // namespace
