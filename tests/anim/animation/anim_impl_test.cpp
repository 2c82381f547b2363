// The state that every animation player shares: "animfunc", "endtrig" and
// "playing", in the order the keys are taken, and the base operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim/animation/anim_impl.h"
#include "support/animation_support.h"
#include "support/anim_player_support.h"

namespace {

using namespace anim_test;

// The base behaviour with a log of the calls that a player may override.
class BasePlayer : public anim_test::EmptyAnimPlayer {
public:
    // Calls the base Play before logging, so the name, trigger and playing flag are already set
    // when the entry is written. The entry carries the trigger's text, which lets a test see the
    // trigger LoadState passed on.
    void Play(const std::string& sFunction, const zR_DataScriptFunction& endTrigger) override
    {
        // Names the base class explicitly because this override would otherwise call itself
        // without end.
        zR_AnimImpl::Play(sFunction, endTrigger);
        m_vCalls.push_back("Play " + sFunction + " " + endTrigger.GetString());
    }
    void OnFunctionChanged(const std::string& sOld, const std::string& sNew) override
    {
        m_vCalls.push_back("Changed " + sOld + ">" + sNew);
    }
    // Gives the tests a public way to reach FinishPlay, the step that ends a function and queues
    // its end trigger.
    void End() { FinishPlay(); }

    std::vector<std::string> m_vCalls;
};

class AnimImplTest : public ::testing::Test {
protected:
    // Declared before the player so that it is built first and destroyed last, and the player
    // lives entirely inside the sandbox.
    AnimationSandbox m_sandbox;
    BasePlayer m_player;
};

TEST_F(AnimImplTest, LoadStateTakesTheFunctionThenTheTriggerThenThePlayingFlag)
{
    struct Case {
        std::vector<std::pair<std::string, zR_Data*>> vKeys;
        std::vector<std::string> vCalls;
        bool bPlaying;
        const char* szFunction;
        const char* szTrigger;
    };
    // The player starts each case playing "walk" with the trigger "old".
    const std::vector<Case> vCases = {
        {{}, {"Changed walk>walk"}, true, "walk", "old"},
        {{{"animfunc", new zR_DataString("run")}, {"endtrig", new zR_DataString("arrived")},
          {"playing", new zR_DataBool(true)}},
         {"Changed walk>run", "Play run arrived"},
         true,
         "run",
         "arrived"},
        {{{"animfunc", new zR_DataString("run")}, {"playing", new zR_DataBool(false)}},
         {"Changed walk>run"},
         false,
         "run",
         "old"},
        {{{"playing", new zR_DataInt(1)}}, {"Changed walk>walk", "Play walk old"}, true, "walk", "old"},
        {{{"playing", new zR_DataString("false")}}, {"Changed walk>walk"}, false, "walk", "old"},
    };
    // All rows share one player, so each starts by playing "walk" with "old" again. The log is
    // cleared afterwards, or that Play would appear as the row's first call.
    for (size_t i = 0; i < vCases.size(); ++i) {
        const Case& c = vCases[i];
        m_player.Play("walk", MakeScript("old"));
        m_player.m_vCalls.clear();
        zR_DataTable table;
        for (const auto& key : c.vKeys)
            table.Set(key.first, key.second);
        // The name is taken first, then the trigger, and a true flag then calls Play with both. So
        // the second row logs "Changed walk>run" before "Play run arrived". The change is reported
        // even for an empty table, as "walk>walk", and absent keys keep their old values. The flag
        // is converted: the number 1 counts as true and the text "false" as false.
        m_player.LoadState(table);
        EXPECT_EQ(m_player.m_vCalls, c.vCalls) << i;
        EXPECT_EQ(m_player.IsPlaying(), c.bPlaying) << i;
        EXPECT_EQ(m_player.GetFunctionName(), c.szFunction) << i;
        EXPECT_EQ(m_player.GetEndTrigger().GetString(), c.szTrigger) << i;
    }

    m_player.Play("walk", MakeScript("old"));
    m_sandbox.Log().Clear();
    zR_DataTable wrong;
    // An array cannot become a boolean, so the load logs one error and the flag keeps its earlier
    // value, here true.
    wrong.AddArray("playing");
    m_player.LoadState(wrong);
    EXPECT_TRUE(m_player.IsPlaying());
    EXPECT_EQ(m_sandbox.Log().Lines(),
              std::vector<std::string>{"Error: Can not convert a value of 'playing' (Data_Array) to Data_Bool"});
}

TEST_F(AnimImplTest, SaveStateWritesTheThreeKeysAndLoadsBackIntoAFreshPlayer)
{
    m_player.Play("wave", MakeScript("waved"));
    zR_DataTable table;
    m_player.SaveState(table, false);
    EXPECT_EQ(DescribeData(&table), "{animfunc=str:wave,endtrig=fn,playing=bool:true}");

    BasePlayer fresh;
    fresh.LoadState(table);
    EXPECT_TRUE(fresh.IsPlaying());
    EXPECT_EQ(fresh.GetFunctionName(), "wave");
    // Compares the scripts themselves, because the description above shows a trigger only as "fn"
    // and could not tell two of them apart.
    EXPECT_EQ(fresh.GetEndTrigger().GetScript(), m_player.GetEndTrigger().GetScript());
}

TEST_F(AnimImplTest, PauseStopAndTheEndOfPlay)
{
    auto pOwner = std::make_unique<zR_Animation>("owner");
    // The owner's name becomes part of the queued event, "waved@owner", so it has to be set before
    // the trigger fires.
    m_player.SetOwner(pOwner.get());
    m_player.Play("wave", MakeScript("waved"));
    m_player.Pause(true);
    EXPECT_FALSE(m_player.IsPlaying());
    m_player.Pause(false);
    EXPECT_TRUE(m_player.IsPlaying());
    EXPECT_EQ(m_player.GetFunctionName(), "wave");
    m_player.Stop();
    EXPECT_FALSE(m_player.IsPlaying());

    m_player.Play("wave", MakeScript("waved"));
    // The events are read only after both endings below. The single entry therefore shows that one
    // ending queued its trigger, and that neither Stop nor the ending with an empty trigger added
    // another.
    m_player.End();
    EXPECT_FALSE(m_player.IsPlaying());
    m_player.Play("wave", zR_DataScriptFunction());
    m_player.End();
    EXPECT_EQ(m_sandbox.Events().Take(), std::vector<std::string>{"waved@owner"}) << "an empty trigger queues nothing";

    // What the base answers for the operations only some players have.
    zR_Matrix4 matrix;
    EXPECT_FALSE(m_player.GetObjectMatrix("hand", matrix));
    EXPECT_EQ(m_player.GetRect(), zR_Rect());
    EXPECT_FALSE(m_player.GetTexture());
    zR_Object hit("hit");
    // The base player takes no input itself: the hit found so far comes back unchanged.
    EXPECT_EQ(m_player.HandleInput(zR_InputEvent(), &hit, zR_DrawState()), &hit);
    EXPECT_EQ(zR_AnimImpl::GetDefinitionKey("anims/door"), "anims/door_zr_animation___");
}

} // namespace
