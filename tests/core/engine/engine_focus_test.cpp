// Activation: the order of the engine's OnActivate and OnDeactivate, and the
// main loop's focus watch over the first two seconds of run time.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/engine_support.h"

namespace {

using namespace engine_fakes;

TEST(EngineActivation, ListenersHearActivationBeforeTheEventAndDeactivationAfterIt)
{
    EngineRig rig;
    Zerova_Impl engine(rig.platform, rig.Seams());
    JournalListener a(rig.journal(), "A"), b(rig.journal(), "B");
    engine.AddInputListener(&a);
    engine.AddInputListener(&b);
    rig.cursor.SetPosition(5, 6);

    engine.OnActivate();
    EXPECT_EQ(rig.journal(), (Journal{"A activate", "B activate", "A pre input 8", "B pre input 8", "scene input 8",
                                      "A post input 8", "B post input 8"}));
    rig.journal().clear();
    engine.OnDeactivate();
    EXPECT_EQ(rig.journal(), (Journal{"A pre input 9", "B pre input 9", "scene input 9", "A post input 9",
                                      "B post input 9", "A deactivate", "B deactivate", "clear used res"}));

    for (const zR_InputEvent& event : rig.scene.m_vEvents) {
        EXPECT_EQ(event.key, 0);
        EXPECT_EQ(event.value, 0);
        EXPECT_EQ(event.x, 0.0f);
        EXPECT_EQ(event.y, 0.0f);
        EXPECT_FALSE(event.clipped);
    }
    // Activation events are not pointer events: the cursor stays.
    EXPECT_EQ(rig.cursor.GetX(), 5);
    EXPECT_EQ(rig.cursor.GetY(), 6);
}

struct FocusRow {
    const char* szName;
    bool bForegroundAtStart;
    std::vector<std::pair<uint64_t, bool>> vChanges;
    uint64_t nEnd;
    Journal expected; // "<frame time> <what>"
};

void PrintTo(const FocusRow& row, std::ostream* os)
{
    *os << row.szName;
}

class FocusWatchTest : public ::testing::TestWithParam<FocusRow> {};

// Frames come every 20 ms from 10020 on. The run time grows at each rate
// measurement: 250 at the first frame, then by 260 every 13 frames, so the
// watch sees 250 from the second frame and passes 2000 after the frame at 11840.
TEST_P(FocusWatchTest, NoticesFocusChangesInItsWindow)
{
    const FocusRow& row = GetParam();
    EngineRig rig;
    rig.platform.m_bForegroundAtStart = row.bForegroundAtStart;
    rig.platform.m_vForegroundChanges = row.vChanges;
    Zerova_Impl engine(rig.platform, rig.Seams());
    engine.SetMaxFPS(50);
    JournalApplication app(rig.journal(), "app");
    JournalListener listener(rig.journal(), "L");
    app.onPostProcess = [&](const zR_FrameTime&) {
        rig.journal().push_back("@" + std::to_string(rig.platform.m_clock.Now()));
        if (rig.platform.m_clock.Now() >= row.nEnd)
            engine.Quit();
    };
    ASSERT_TRUE(engine.Init(&app));
    engine.AddInputListener(&listener);
    engine.RunMainLoop();

    // Each watched line belongs to the frame whose marker follows it.
    Journal seen, pending;
    for (const std::string& sLine : rig.journal()) {
        if (sLine[0] == '@') {
            for (const std::string& sEvent : pending)
                seen.push_back(sLine.substr(1) + " " + sEvent);
            pending.clear();
        } else if (sLine == "pause sounds" || sLine == "resume sounds" || sLine == "L activate" ||
                   sLine == "L deactivate" || sLine == "clear used res") {
            pending.push_back(sLine);
        }
    }
    EXPECT_EQ(seen, row.expected);
}

const Journal kActivatedAt10300 = {"10300 resume sounds", "10300 L activate"};

INSTANTIATE_TEST_SUITE_P(
    Rows, FocusWatchTest,
    ::testing::Values(
        // The active flag starts clear and only the window's messages or the
        // watch's own activation set it, so a window that is still in the
        // background when the watch starts is not deactivated: there is
        // nothing to deactivate. It is activated when it comes to the front.
        FocusRow{"BackgroundAtStartIsActivatedLaterButNeverDeactivated",
                 false,
                 {{10300, true}},
                 10400,
                 kActivatedAt10300},
        FocusRow{"ForegroundAtStartIsLeftToTheWindowMessages", true, {}, 10600, {}},
        FocusRow{"FirstFrameIsNotWatched", false, {{10040, true}}, 10400, {}},
        FocusRow{"LossWithinTheWatchDeactivates",
                 false,
                 {{10300, true}, {10600, false}, {10800, true}},
                 10900,
                 {"10300 resume sounds", "10300 L activate", "10600 pause sounds", "10600 L deactivate",
                  "10600 clear used res", "10800 resume sounds", "10800 L activate"}},
        FocusRow{"LossAtTheLastWatchedFrame",
                 false,
                 {{10300, true}, {11840, false}},
                 11900,
                 {"10300 resume sounds", "10300 L activate", "11840 pause sounds", "11840 L deactivate",
                  "11840 clear used res"}},
        FocusRow{"LossAfterTwoSecondsIsNotNoticed",
                 false,
                 {{10300, true}, {11860, false}},
                 12300,
                 kActivatedAt10300},
        FocusRow{"RegainAfterTwoSecondsStillActivates",
                 false,
                 {{12000, true}},
                 12100,
                 {"12000 resume sounds", "12000 L activate"}}),
    [](const ::testing::TestParamInfo<FocusRow>& info) { return info.param.szName; });

} // namespace
