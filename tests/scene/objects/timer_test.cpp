/*
 * Tests a timer that counts down while it plays, queues its end trigger when the time runs out and
 * then stops, or counts up without firing when it is infinite. The tests set its state through
 * data tables, move it on with fixed time steps, and read the outcome from the timer, from a
 * recording event queue or from a saved table. The trigger is loaded once by the fixture and must
 * survive the later loads, which do not mention it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/data/data_bool.h"
#include "core/data/data_float.h"
#include "core/data/data_script_function.h"
#include "core/data/data_string.h"
#include "core/data/data_table.h"
#include "core/engine/frame_time.h"
#include "core/data/script_interface.h"
#include "scene/objects/object_hub.h"
#include "scene/objects/script_event_queue.h"
#include "scene/objects/timer_object.h"
#include "support/object_support.h"
#include "support/log_support.h"

namespace {

zR_FrameTime Step(float fDt)
{
    return zR_FrameTime(fDt, fDt, 0.0f);
}

class TimerTest : public ::testing::Test {
protected:
    // A timer named "countdown" whose end trigger is "ring()".
    TimerTest()
    {
        zR_DataTable table;
        table.Set("endtrig", new zR_DataScriptFunction(MakeScript("ring()")));
        m_timer.Load(table);
    }

    // Writes all three keys on every call, so a value left from an earlier load does not carry
    // over. The end trigger is not among them and stays as the fixture set it.
    void Load(float fTime, bool bPlaying, bool bInfinite = false)
    {
        zR_DataTable table;
        table.SetFloat("time", fTime);
        table.SetBool("playing", bPlaying);
        table.SetBool("infinite", bInfinite);
        m_timer.Load(table);
    }

    // Declared before the timer, so it exists first and is destroyed last. It is not handed to the
    // timer, yet it receives the timer's calls.
    RecordingEventQueue m_queue;
    zR_TimerObj m_timer{"countdown"};
};

TEST_F(TimerTest, StartsIdleAtZero)
{
    zR_TimerObj timer;
    EXPECT_EQ(timer.GetTypeName(), "timer");
    EXPECT_EQ(timer.GetTime(), 0.0f);
    EXPECT_FALSE(timer.IsPlaying());
    EXPECT_FALSE(timer.IsInfinite());
    // A timer that is not playing ignores the step, so the time neither moves nor drops below
    // zero.
    timer.Process(Step(1.0f));
    EXPECT_EQ(timer.GetTime(), 0.0f);
}

TEST_F(TimerTest, FiresInTheUpdateWhereTheTimeRunsOut)
{
    Load(1.0f, true);
    // Steps of 0.25 are exact in binary, so three of them leave 0.25 of the 1.0 and the fourth
    // lands on zero without a remainder.
    for (int i = 0; i < 3; ++i)
        m_timer.Process(Step(0.25f));
    EXPECT_TRUE(m_queue.Calls().empty());
    EXPECT_FLOAT_EQ(m_timer.GetTime(), 0.25f);

    m_timer.Process(Step(0.25f));
    // The recorded text joins the script call and the name of the object that raised it.
    EXPECT_EQ(m_queue.Calls(), std::vector<std::string>{"ring()@countdown"});
    EXPECT_EQ(m_timer.GetTime(), 0.0f);
    zR_DataTable saved;
    // The stop is checked in the saved data too, as that is what a later load would start from.
    m_timer.Save(saved, false);
    bool bPlaying = true;
    ASSERT_TRUE(saved.ReadBool("playing", bPlaying));
    EXPECT_FALSE(bPlaying);

    m_timer.Process(Step(0.25f));
    EXPECT_EQ(m_queue.Calls().size(), 1u) << "fires once";
}

TEST_F(TimerTest, OvershootIsClampedToZero)
{
    Load(0.1f, true);
    // 0.1 - 0.5 would leave -0.4; the time ends at 0 and the trigger still fires once.
    m_timer.Process(Step(0.5f));
    EXPECT_EQ(m_timer.GetTime(), 0.0f);
    EXPECT_EQ(m_queue.Calls().size(), 1u);
}

TEST_F(TimerTest, ZeroTimeFiresAtTheFirstUpdate)
{
    Load(0.0f, true);
    // A playing timer with no time left does not count as already finished: it fires in its first
    // update and then stops.
    m_timer.Process(Step(0.016f));
    EXPECT_EQ(m_queue.Calls().size(), 1u);
    EXPECT_FALSE(m_timer.IsPlaying());
}

TEST_F(TimerTest, AnInfiniteTimerCountsUpAndNeverFires)
{
    Load(2.0f, true, true);
    for (int i = 0; i < 8; ++i)
        m_timer.Process(Step(0.5f));
    // Counting up from the loaded time: 2.0 + 8 x 0.5 = 6.0.
    EXPECT_FLOAT_EQ(m_timer.GetTime(), 6.0f);
    EXPECT_TRUE(m_timer.IsPlaying());
    EXPECT_TRUE(m_queue.Calls().empty());
}

TEST_F(TimerTest, AStoppedTimerKeepsItsTime)
{
    Load(3.0f, false);
    m_timer.Process(Step(1.0f));
    EXPECT_EQ(m_timer.GetTime(), 3.0f);
    EXPECT_TRUE(m_queue.Calls().empty());
}

TEST_F(TimerTest, RunsOnlyInTheLiveScene)
{
    zR_ObjectHub hub;
    auto* pTimer = new zR_TimerObj("parked");
    hub.GetStorage()->Attach(pTimer);
    zR_DataTable table;
    table.SetFloat("time", 1.0f);
    table.SetBool("playing", true);
    pTimer->Load(table);

    hub.Update(Step(0.5f));
    // The update went past the timer, because it sits in storage although it is marked as playing.
    EXPECT_EQ(pTimer->GetTime(), 1.0f);
    hub.AttachToOrigin(pTimer);
    hub.Update(Step(0.5f));
    // Once in the live tree it loses one step: 1.0 - 0.5 = 0.5.
    EXPECT_FLOAT_EQ(pTimer->GetTime(), 0.5f);
}

TEST_F(TimerTest, PropertiesConvertOrAreLoggedAndKept)
{
    Load(4.0f, true);
    {
        zR_DataTable table;
        table.SetString("time", "2.5");
        // The text "1" is accepted as true, just as "2.5" is accepted as a float.
        table.SetString("infinite", "1");
        m_timer.Load(table);
    }
    EXPECT_EQ(m_timer.GetTime(), 2.5f);
    EXPECT_TRUE(m_timer.IsInfinite());

    LogCapture log;
    zR_DataTable table;
    // Tables and arrays have no scalar value. Each key fails by itself with its own log line and
    // keeps what was loaded before.
    table.AddTable("time");
    table.AddArray("playing");
    table.AddTable("infinite");
    m_timer.Load(table);
    EXPECT_TRUE(log.Contains("Error: Can not convert a value of 'time' (Data_Table) to Data_Float"));
    EXPECT_TRUE(log.Contains("Error: Can not convert a value of 'playing' (Data_Array) to Data_Bool"));
    EXPECT_TRUE(log.Contains("Error: Can not convert a value of 'infinite' (Data_Table) to Data_Bool"));
    EXPECT_EQ(m_timer.GetTime(), 2.5f);
    EXPECT_TRUE(m_timer.IsPlaying());
    EXPECT_TRUE(m_timer.IsInfinite());
}

TEST_F(TimerTest, SaveWritesItsKeysAfterTheObjects)
{
    Load(1.5f, true, true);
    zR_DataTable saved;
    m_timer.Save(saved, false);
    ASSERT_NE(saved.AtKey("name"), nullptr);
    ASSERT_NE(saved.AtKey("infinite"), nullptr);
    ASSERT_NE(saved.AtKey("playing"), nullptr);
    ASSERT_NE(saved.AtKey("time"), nullptr);
    ASSERT_NE(saved.AtKey("endtrig"), nullptr);
    EXPECT_EQ(saved.AtKey("infinite")->GetType(), Data_Bool);
    EXPECT_EQ(saved.AtKey("time")->GetType(), Data_Float);
    EXPECT_EQ(saved.AtKey("endtrig")->GetString(), "ring()");

    zR_TimerObj copy("copy");
    // The copy has no trigger of its own, so this also shows that the script text survives a save
    // and a load.
    copy.Load(saved);
    EXPECT_EQ(copy.GetTime(), 1.5f);
    EXPECT_TRUE(copy.IsPlaying());
    EXPECT_TRUE(copy.IsInfinite());
    EXPECT_EQ(copy.GetEndTrigger().GetString(), "ring()");
}

} // namespace
