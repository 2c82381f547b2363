// The main loop's clock work: the frame wait, the frame time with its clamp,
// fixed step and test factor, the ring of raw times and the measured rate.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "support/engine_support.h"

namespace {

using namespace engine_fakes;

// Runs the loop on the fake platform until the application has seen a number of frames.
class EngineLoopTest : public ::testing::Test {
protected:
    EngineLoopTest() : engine(rig.platform, rig.Seams()), app(rig.journal(), "app")
    {
        app.onPostProcess = [this](const zR_FrameTime& frameTime) {
            times.push_back(frameTime);
            fps.push_back(engine.GetFPS());
            if (static_cast<int>(times.size()) == frames)
                engine.Quit();
        };
    }

    void Run(int nFrames)
    {
        frames = nFrames;
        ASSERT_TRUE(engine.Run(&app));
    }

    EngineRig rig;
    Zerova_Impl engine;
    JournalApplication app;
    int frames = 1;
    std::vector<zR_FrameTime> times;
    std::vector<float> fps;
};

struct FrameTimeRow {
    const char* szName;
    uint64_t nElapsedMs; // of the first frame
    float fMaxFps;       // 0: the default 60
    float fFixedDt;      // <= 0: off
    bool bTestMode;
    float fFactor;
    float fDt, fRawDt;       // what the listeners get
    float fLoopDt;           // what the loop itself built (the sound hub gets it)
};

void PrintTo(const FrameTimeRow& row, std::ostream* os)
{
    *os << row.szName;
}

class FrameTimeTest : public EngineLoopTest, public ::testing::WithParamInterface<FrameTimeRow> {};

TEST_P(FrameTimeTest, BuildsTheStepFromTheElapsedTime)
{
    const FrameTimeRow& row = GetParam();
    if (row.fMaxFps > 0.0f)
        engine.SetMaxFPS(row.fMaxFps);
    engine.SetFixedDT(row.fFixedDt);
    engine.SetTestMode(row.bTestMode, row.fFactor);
    // The first reading is Init's, the second the first frame's.
    rig.platform.m_clock.Script({50000, 50000 + row.nElapsedMs});
    Run(1);

    ASSERT_EQ(times.size(), 1u);
    EXPECT_FLOAT_EQ(times[0].dt, row.fDt);
    EXPECT_FLOAT_EQ(times[0].rawDt, row.fRawDt);
    EXPECT_FLOAT_EQ(times[0].time, (50000 + row.nElapsedMs) / 1000.0f);
    ASSERT_EQ(rig.sound.m_vUpdates.size(), 1u);
    EXPECT_FLOAT_EQ(rig.sound.m_vUpdates[0].dt, row.fLoopDt);
    EXPECT_FLOAT_EQ(rig.sound.m_vUpdates[0].rawDt, row.nElapsedMs / 1000.0f);
    // The ring holds the raw time the listeners saw; the other 59 entries are still 0.
    EXPECT_FLOAT_EQ(engine.GetAverageFPS(), 60.0f / row.fRawDt);
}

constexpr float kThreePeriods = 3.0f * (1.0f / 60.0f);

INSTANTIATE_TEST_SUITE_P(
    Rows, FrameTimeTest,
    ::testing::Values(
        FrameTimeRow{"Plain", 20, 0, -1, false, 5, 0.02f, 0.02f, 0.02f},
        FrameTimeRow{"StallIsClampedToThreePeriods", 1000, 0, -1, false, 5, kThreePeriods, 1.0f, kThreePeriods},
        FrameTimeRow{"JustUnderTheClamp", 49, 0, -1, false, 5, 0.049f, 0.049f, 0.049f},
        FrameTimeRow{"ClampFollowsTheFramePeriod", 1000, 30, -1, false, 5, 0.1f, 1.0f, 0.1f},
        FrameTimeRow{"FixedStepReplacesBoth", 1000, 0, 0.5f, false, 5, 0.5f, 0.5f, kThreePeriods},
        FrameTimeRow{"FixedStepTimesTestFactor", 1000, 0, 0.5f, true, 5, 2.5f, 2.5f, kThreePeriods},
        FrameTimeRow{"ZeroFixedStepIsOff", 20, 0, 0.0f, false, 5, 0.02f, 0.02f, 0.02f},
        FrameTimeRow{"TestFactorScalesTheClampedStep", 1000, 0, -1, true, 5, 5 * kThreePeriods, 5.0f,
                     kThreePeriods},
        FrameTimeRow{"TestModeOffIgnoresTheFactor", 20, 0, -1, false, 3, 0.02f, 0.02f, 0.02f}),
    [](const ::testing::TestParamInfo<FrameTimeRow>& info) { return info.param.szName; });

struct WaitRow {
    const char* szName;
    uint64_t nStart;
    float fMaxFps;
    uint64_t nOvershootUs; // how late each sleep wakes up
    uint64_t nToleranceUs; // how far a frame may start from its deadline
};

void PrintTo(const WaitRow& row, std::ostream* os)
{
    *os << row.szName;
}

class FrameWaitTest : public EngineLoopTest, public ::testing::WithParamInterface<WaitRow> {};

// Frame k is due k periods after Init, to the microsecond: the deadline moves
// on by the period, not by whole milliseconds from whenever the frame began.
TEST_P(FrameWaitTest, StartsEveryFrameOnItsDeadlineWithoutDrift)
{
    const WaitRow& row = GetParam();
    FakeClock& clock = rig.platform.m_clock;
    clock.SetNow(row.nStart);
    clock.m_nOvershootUs = row.nOvershootUs;
    engine.SetMaxFPS(row.fMaxFps);
    std::vector<uint64_t> vStartsUs;
    app.onPostProcess = [&](const zR_FrameTime&) {
        // The frame's own reading is the last one: the clock stepped once since.
        vStartsUs.push_back(clock.NowUs() - 1);
        if (vStartsUs.size() == 20)
            engine.Quit();
    };
    ASSERT_TRUE(engine.Run(&app));

    const double dPeriodUs = 1e6 / row.fMaxFps;
    ASSERT_EQ(vStartsUs.size(), 20u);
    for (size_t k = 0; k < vStartsUs.size(); ++k) {
        const double dDue = static_cast<double>(row.nStart) * 1000.0 + static_cast<double>(k + 1) * dPeriodUs;
        EXPECT_GE(static_cast<double>(vStartsUs[k]), dDue - 1.0) << "frame " << k;
        EXPECT_LE(static_cast<double>(vStartsUs[k]), dDue + static_cast<double>(row.nToleranceUs)) << "frame " << k;
    }
    // Each wait sleeps, so no core spins for the whole period, and wakes a
    // fraction of a millisecond before the deadline.
    const auto& sleeps = clock.m_vSleeps;
    ASSERT_EQ(sleeps.size(), 20u);
    for (size_t k = 0; k < sleeps.size(); ++k) {
        EXPECT_LT(sleeps[k].nUntilUs, vStartsUs[k]) << "frame " << k;
        EXPECT_GE(sleeps[k].nUntilUs + 1000u, vStartsUs[k]) << "frame " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, FrameWaitTest,
                         ::testing::Values(WaitRow{"At60", 10000, 60, 0, 1}, WaitRow{"At50", 10000, 50, 0, 1},
                                           WaitRow{"At30", 10000, 30, 0, 1},
                                           // a wake-up later than the spin keeps the frame late, not the next ones
                                           WaitRow{"LateWakeUps", 10000, 60, 400, 160},
                                           // a 32-bit millisecond count wraps during these frames
                                           WaitRow{"Across32BitWrap", 0xFFFFFF00u, 60, 0, 1}),
                         [](const ::testing::TestParamInfo<WaitRow>& info) { return info.param.szName; });

// A frame less than a period late is caught up by the next one; a frame more
// than a period late starts the schedule again from itself.
TEST_F(EngineLoopTest, LateFramesCatchUpUnlessAWholePeriodBehind)
{
    FakeClock& clock = rig.platform.m_clock;
    engine.SetMaxFPS(50); // 20 ms
    std::vector<uint64_t> vStartsMs;
    app.onPostProcess = [&](const zR_FrameTime&) {
        vStartsMs.push_back((clock.NowUs() - 1) / 1000u);
        if (vStartsMs.size() == 3)
            clock.SetNow(clock.Now() + 30); // 1.5 periods of work
        if (vStartsMs.size() == 6)
            clock.SetNow(clock.Now() + 50); // 2.5 periods
        if (vStartsMs.size() == 9)
            engine.Quit();
    };
    ASSERT_TRUE(engine.Run(&app));
    EXPECT_EQ(vStartsMs, (std::vector<uint64_t>{10020, 10040, 10060, 10090, 10100, 10120, 10170, 10190, 10210}));
}

TEST_F(EngineLoopTest, MeasuresTheRateEveryQuarterSecond)
{
    // Frames every 20 ms from 10020 on.
    engine.SetMaxFPS(50);
    Run(30);
    ASSERT_EQ(fps.size(), 30u);
    // The first frame measures against time 0.
    EXPECT_FLOAT_EQ(fps[0], 1000.0f / 10020.0f);
    // 13 frames later 260 ms have passed: more than 250, so a new measurement.
    for (size_t i = 1; i < 13; ++i)
        EXPECT_FLOAT_EQ(fps[i], fps[0]) << "frame " << i;
    EXPECT_FLOAT_EQ(fps[13], 13 * 1000.0f / 260.0f);
    EXPECT_FLOAT_EQ(fps[26], 13 * 1000.0f / 260.0f);
}

TEST_F(EngineLoopTest, AverageRateIsTooHighUntilTheRingIsFull)
{
    engine.SetMaxFPS(50);
    std::vector<float> averages;
    app.onPostProcess = [&](const zR_FrameTime&) {
        averages.push_back(engine.GetAverageFPS());
        if (averages.size() == 70)
            engine.Quit();
    };
    ASSERT_TRUE(engine.Run(&app));
    ASSERT_EQ(averages.size(), 70u);
    EXPECT_FLOAT_EQ(averages[29], 100.0f); // 30 of 60 entries written
    EXPECT_NEAR(averages[59], 50.0f, 0.01f);
    EXPECT_NEAR(averages[69], 50.0f, 0.01f); // the ring wraps
}

TEST_F(EngineLoopTest, RunsUpdatesWithoutARenderer)
{
    rig.platform.m_journal.clear();
    engine.Seams().pRenderFactory = nullptr;
    Run(3);
    EXPECT_EQ(times.size(), 3u);
    EXPECT_EQ(rig.cursor.m_nUpdates, 3);
    for (const std::string& sLine : rig.journal())
        EXPECT_NE(sLine, "present");
}

} // namespace
