// The display and the device: creating them at Init, the device check of each
// frame (lost, reset, failed reset) and the switch between full screen and window.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/engine_support.h"
#include "support/log_support.h"

namespace {

using namespace engine_fakes;

// Runs an engine against a fake platform and checks what happened by comparing text. The platform,
// renderer, scene, application and listeners append lines to one shared journal, and each test
// compares it with an expected sequence, so order matters as much as content. The fixture owns the
// engine and stops its loop after a set number of frames. Table rows script the fake's device
// states, reset results, creation failures or listener vetoes, which have to be in place before
// the engine call that meets them.
const char* const kResetError = "Error. Could not reset DirectX device.";

class EngineDeviceTest : public ::testing::Test {
protected:
    // The hook runs once per frame, writes the marker that opens the frame's lines, and calls Quit
    // in the last wanted frame. Quit does not cut that frame short: its drawing still follows the
    // marker in the journal.
    EngineDeviceTest() : engine(rig.platform, rig.Seams()), app(rig.journal(), "app"), listener(rig.journal(), "L")
    {
        app.onPostProcess = [this](const zR_FrameTime&) {
            rig.journal().push_back("-- frame");
            // This is an equality test on a counter that nothing resets, so a test can run its
            // frames once per fixture. A second run asking for no more frames than were already
            // counted would not reach Quit.
            if (++frame == frames)
                engine.Quit();
        };
    }

    // What the device check and the drawing of each frame did.
    Journal RunFrames(int nFrames)
    {
        frames = nFrames;
        EXPECT_TRUE(engine.Init(&app));
        engine.AddDrawListener(&listener);
        // Drops the lines written by Init, so that the result holds frames only.
        rig.journal().clear();
        engine.RunMainLoop();
        Journal lines;
        for (const std::string& sLine : rig.journal()) {
            // rfind with position 0 matches only at the start of the line, so this is a prefix
            // test. It also removes "app pre draw", while the "-- frame" marker stays because it
            // lacks the prefix.
            if (sLine.rfind("app ", 0) != 0 && sLine != "scripts" && sLine != "scene update" &&
                sLine != "scene input 5")
                lines.push_back(sLine);
        }
        return lines;
    }

    // The order of these members matters: engine, app and listener are built from rig, so rig has
    // to be constructed first and destroyed last.
    EngineRig rig;
    Zerova_Impl engine;
    JournalApplication app;
    JournalListener listener;
    int frames = 1;
    int frame = 0;
};

// The lines of one fully drawn frame as RunFrames returns them, without its marker and without the
// application's own lines.
Journal Drawn()
{
    return {"begin frame", "begin draw", "L pre draw", "scene draw", "L post draw", "end draw", "end frame",
            "present"};
}

Journal Concat(std::initializer_list<Journal> parts)
{
    Journal all;
    for (const Journal& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

struct DeviceRow {
    const char* szName;
    std::deque<zR_DeviceState> dqStates; // one per frame; Ok after them
    // One result per reset attempt, so it is matched to the NotReset frames and not to all frames:
    // the failing row has three states but two results.
    std::deque<bool> dqResets;
    Journal expected;
    size_t nResetErrors;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in failure
// messages instead of its raw bytes.
void PrintTo(const DeviceRow& row, std::ostream* os)
{
    *os << row.szName;
}

class DeviceCheckTest : public EngineDeviceTest, public ::testing::WithParamInterface<DeviceRow> {};

TEST_P(DeviceCheckTest, DrawsOnlyOnAUsableDevice)
{
    const DeviceRow& row = GetParam();
    rig.platform.m_dqDeviceStates = row.dqStates;
    rig.platform.m_dqResetResults = row.dqResets;
    LogCapture log;
    // One frame more than there are states, so each row ends with a frame on a usable device. Two
    // Lost states give three frames, of which only the third is drawn.
    EXPECT_EQ(RunFrames(static_cast<int>(row.dqStates.size()) + 1), row.expected);
    size_t nErrors = 0;
    for (const std::string& sLine : log.Lines())
        nErrors += sLine == kResetError;
    EXPECT_EQ(nErrors, row.nResetErrors);
}

// Written by every attempt, whatever its result: the renderer shuts down before the device is
// reset. kRestored follows only when the reset succeeded.
const Journal kReset = {"render shutdown", "device reset 0 1024x768"};
const Journal kRestored = {"render init 1024x768", "scene textures", "L textures"};

// In the last row, frame 1 is lost and leaves just its marker. Frame 2 tries a reset, gets false,
// logs the one error and draws nothing. Frame 3 tries again, gets true, restores and draws. Frame
// 4 draws normally. The names also become test names, so they have to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, DeviceCheckTest,
    ::testing::Values(
        DeviceRow{"Usable", {zR_DeviceState::Ok}, {}, Concat({{"-- frame"}, Drawn(), {"-- frame"}, Drawn()}), 0},
        DeviceRow{"LostSkipsDrawingAndPresenting",
                  {zR_DeviceState::Lost, zR_DeviceState::Lost},
                  {},
                  Concat({{"-- frame", "-- frame", "-- frame"}, Drawn()}),
                  0},
        // The listeners re-create their targets before that frame is drawn.
        DeviceRow{"ResetRestoresBeforeDrawing",
                  {zR_DeviceState::NotReset},
                  {true},
                  Concat({{"-- frame"}, kReset, kRestored, Drawn(), {"-- frame"}, Drawn()}),
                  0},
        DeviceRow{"FailedResetSkipsTheFrameAndIsTriedAgain",
                  {zR_DeviceState::Lost, zR_DeviceState::NotReset, zR_DeviceState::NotReset},
                  {false, true},
                  Concat({{"-- frame", "-- frame"}, kReset, {"-- frame"}, kReset, kRestored, Drawn(), {"-- frame"},
                          Drawn()}),
                  1}),
    [](const ::testing::TestParamInfo<DeviceRow>& info) { return info.param.szName; });

struct FailedDisplayRow {
    const char* szName;
    bool bFailWindow, bFailDevice;
    Journal expected;
};

void PrintTo(const FailedDisplayRow& row, std::ostream* os)
{
    *os << row.szName;
}

class FailedDisplayTest : public EngineDeviceTest, public ::testing::WithParamInterface<FailedDisplayRow> {};

TEST_P(FailedDisplayTest, InitReportsItAndTheEngineDoesNotRun)
{
    const FailedDisplayRow& row = GetParam();
    rig.platform.m_bFailWindow = row.bFailWindow;
    rig.platform.m_bFailDevice = row.bFailDevice;
    LogCapture log;
    // Run is called directly, so the journal is compared unfiltered. The fixture's hook would have
    // written a "-- frame" line had a frame been run.
    EXPECT_FALSE(engine.Run(&app));
    // No renderer, no registration, no AfterInit, no frame, no BeforeDone.
    EXPECT_EQ(rig.journal(), row.expected);
    EXPECT_EQ(engine.GetRender(), nullptr);
    EXPECT_EQ(engine.GetApplication(), nullptr);
    // The window or device side logs its own failure first; the engine's line
    // comes once, last.
    const std::string sInitLine =
        "Error: Zerova::Init: could not create the display (1024 x 768), the engine does not run";
    // Stops the test here if nothing was logged, since back() on an empty list is undefined.
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines().back(), sInitLine);
    EXPECT_EQ(std::count(log.Lines().begin(), log.Lines().end(), sInitLine), 1);
}

// The window comes before the device, so a window failure leaves no "create device" line. The 0
// after "create window" means not full screen.
INSTANTIATE_TEST_SUITE_P(
    Rows, FailedDisplayTest,
    ::testing::Values(FailedDisplayRow{"NoWindow", true, false, {"app start mode", "create window 0 1024x768 ''"}},
                      FailedDisplayRow{"NoDevice",
                                       false,
                                       true,
                                       {"app start mode", "create window 0 1024x768 ''", "create device"}}),
    [](const ::testing::TestParamInfo<FailedDisplayRow>& info) { return info.param.szName; });

TEST_F(EngineDeviceTest, RunCreatesTheDisplayThenTheRendererThenRegistersTheApplication)
{
    app.m_startMode = JournalApplication::MakeMode(true, 1366, 768);
    app.m_startMode.title = "Demo";
    frames = 1;
    EXPECT_TRUE(engine.Run(&app));
    // The complete journal of a run with one frame, from the question for the start mode to Done.
    // The fixture's listener is not added here, so no "L" lines appear.
    EXPECT_EQ(rig.journal(),
              (Journal{"app start mode", "create window 1 1366x768 'Demo'", "create device", "start sound output",
                       "make render", "render init 1366x768", "app after init", "app pre process", "app post process", "-- frame",
                       "scene input 5", "scripts", "scene update", "begin frame", "begin draw", "app pre draw",
                       "scene draw", "end draw", "end frame", "present", "app before done"}));
    EXPECT_EQ(engine.GetWidth(), 1366);
    EXPECT_EQ(engine.GetHeight(), 768);
    EXPECT_TRUE(engine.IsFullscreen());
    EXPECT_EQ(engine.GetRender(), nullptr); // Done deleted it
}

struct SwitchRow {
    const char* szName;
    bool bHasApplication;
    std::vector<bool> vAnswers; // of A, B, C
    // Also the expected full screen state afterwards, because the display starts windowed and each
    // row asks for full screen.
    bool bResult;
    Journal expected;
};

void PrintTo(const SwitchRow& row, std::ostream* os)
{
    *os << row.szName;
}

class DisplaySwitchTest : public EngineDeviceTest, public ::testing::WithParamInterface<SwitchRow> {};

TEST_P(DisplaySwitchTest, AsksTheDrawListenersAndAppliesOnlyWithoutAVeto)
{
    const SwitchRow& row = GetParam();
    ASSERT_TRUE(engine.Init(&app));
    // The engine is given raw pointers, so each listener lives in its own allocation and keeps its
    // address when the vector grows.
    std::vector<std::unique_ptr<JournalListener>> listeners;
    for (size_t i = 0; i < row.vAnswers.size(); ++i) {
        listeners.push_back(std::make_unique<JournalListener>(rig.journal(), std::string(1, char('A' + i))));
        listeners.back()->m_bAnswer = row.vAnswers[i];
        engine.AddDrawListener(listeners.back().get());
    }
    // The application is taken away only after Init, which needs it to create the display that the
    // switch is tried on.
    if (!row.bHasApplication)
        engine.SetApplication(nullptr);
    rig.journal().clear();

    EXPECT_EQ(engine.ChangeDisplayMode(true), row.bResult);
    EXPECT_EQ(rig.journal(), row.expected);
    EXPECT_EQ(engine.IsFullscreen(), row.bResult);
    // 1366 is the width the application gives for full screen, and 1024 is the start width, which
    // a refused switch has to leave alone.
    EXPECT_EQ(engine.GetWidth(), row.bResult ? 1366 : 1024);
}

// The questions stop at the first refusal: with answers true, false, true, C is neither asked nor
// told. When A refuses, nobody has agreed yet, so no "changed" line follows. Without an
// application not even A is asked.
INSTANTIATE_TEST_SUITE_P(
    Rows, DisplaySwitchTest,
    ::testing::Values(
        SwitchRow{"Applied",
                  true,
                  {true, true, true},
                  true,
                  {"A can change 1", "B can change 1", "C can change 1", "app mode for 1", "window mode 1 1366x768",
                   "render shutdown", "device reset 1 1366x768", "render init 1366x768", "scene textures",
                   "A textures", "B textures", "C textures", "scene textures", "A mode set 1 1366x768",
                   "B mode set 1 1366x768", "C mode set 1 1366x768", "A changed 1", "B changed 1",
                   "C changed 1"}},
        // Only the listener that agreed is told, with the flag as it still is.
        SwitchRow{"VetoedBySecond", true, {true, false, true}, false,
                  {"A can change 1", "B can change 1", "A changed 0"}},
        SwitchRow{"VetoedByFirst", true, {false, true, true}, false, {"A can change 1"}},
        SwitchRow{"RefusedWithoutApplication", false, {true, true, true}, false, {}}),
    [](const ::testing::TestParamInfo<SwitchRow>& info) { return info.param.szName; });

} // namespace
