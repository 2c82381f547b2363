// The frame animation: its definition, timing with the carried overshoot,
// the end of play, the cross-fade, the atlas path and the state keys.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "anim/animation/anim_impl_frame.h"
#include "support/animation_support.h"

namespace {

using namespace anim_test;

// Frames 4, 5 and 6 of the atlas, 100 ms each, in several flavours.
const char* const kDoorXml = R"(<animation type="frame" frame_texture="door_atlas">
  <function name="once" frametime="100"><frame idx="4"/><frame idx="5"/><frame idx="6"/></function>
  <function name="loop" frametime="100" loop="1"><frame idx="4"/><frame idx="5"/><frame idx="6"/></function>
  <function name="fade" frametime="100" alpha="1"><frame idx="4"/><frame idx="5"/></function>
  <function name="fadeloop" frametime="100" alpha="1" loop="1"><frame idx="4"/><frame idx="5"/></function>
  <function name="instant" frametime="0" alpha="1" loop="1"><frame idx="4"/><frame idx="5"/></function>
  <function name="empty" frametime="100"/>
  <function name="loop" frametime="50"><frame idx="1"/></function>
</animation>)";

// All tests share the one definition above and an atlas of eight frames. The animation is called
// "door", which is why the queued triggers read "done@door".
class FrameAnimationTest : public ::testing::Test {
protected:
    FrameAnimationTest()
    {
        m_sandbox.PutAtlas("assets/anims/door_atlas", 8);
        m_sandbox.Put("assets/anims/door.xml", kDoorXml);
        m_pAnimation = m_sandbox.Make("assets/anims/door", "door");
        m_pAnimation->LoadGraphicTree();
        m_pPlayer = dynamic_cast<zR_AnimImpl_Frame*>(m_pAnimation->GetPlayer());
    }

    // Every play through this helper arms the end trigger, also for looping functions, so a
    // trigger queued by mistake would show up in the events.
    void Play(const std::string& sName) { m_pPlayer->Play(sName, MakeScript("done")); }

    AnimationSandbox m_sandbox;
    std::unique_ptr<zR_Animation> m_pAnimation;
    // Borrowed from m_pAnimation and null if the player is of another type, which the first test
    // checks.
    zR_AnimImpl_Frame* m_pPlayer = nullptr;
};

TEST_F(FrameAnimationTest, TheDefinitionReadsEveryFunction)
{
    ASSERT_TRUE(m_pPlayer);
    const auto& vFunctions = m_pPlayer->GetDefinition()->m_vFunctions;
    // The empty function and the second "loop" are kept in the list as well; what to do with them
    // is decided when a name is played.
    ASSERT_EQ(vFunctions.size(), 7u);
    EXPECT_EQ(m_pPlayer->GetDefinition()->m_sFrameTexture, "door_atlas");
    EXPECT_EQ(vFunctions[0].sName, "once");
    // The definition gives milliseconds, the player counts seconds: 100 becomes 0.1.
    EXPECT_FLOAT_EQ(vFunctions[0].fFrameTime, 0.1f);
    EXPECT_FALSE(vFunctions[0].bLoop);
    EXPECT_FALSE(vFunctions[0].bAlpha);
    // These are indices into the atlas, and GetCurrentFrame returns them too, so the first frame
    // of a function is 4 here and not 0.
    EXPECT_EQ(vFunctions[0].vFrames, (std::vector<int>{4, 5, 6}));
    EXPECT_TRUE(vFunctions[1].bLoop);
    EXPECT_TRUE(vFunctions[2].bAlpha);
    EXPECT_TRUE(vFunctions[5].vFrames.empty());
    EXPECT_EQ(m_pPlayer->GetFrameTexturePath(), "assets/anims/door_atlas");
    EXPECT_TRUE(m_pPlayer->GetTexture());
}

TEST_F(FrameAnimationTest, FramesAdvanceOncePerUpdateAndCarryTheOvershoot)
{
    // One play of a function with its update steps; fRemaining is the time left for the current
    // frame at the end, negative if an overshoot is carried.
    struct Case {
        const char* szFunction;
        std::vector<float> vSteps;
        // After each step.
        std::vector<int> vFrames;
        bool bPlayingAtEnd;
        size_t nTriggers;
        float fRemaining;
    };
    // An update takes its step off the remaining time and, at zero or below, moves one frame and
    // adds 0.1. For 0.35 that is 0.1 - 0.35 + 0.1 = -0.15, and 0.01 more gives -0.06. The end of
    // "once" adds no new period, so three steps of 1 s leave -0.8, -1.7 and then -2.7.
    const std::vector<Case> vCases = {
        {"once", {0.1f, 0.1f, 0.1f}, {5, 6, 6}, false, 1, 0.0f},
        {"once", {0.1f, 0.1f, 0.1f, 0.1f, 0.1f}, {5, 6, 6, 6, 6}, false, 1, 0.0f},
        {"loop", {0.1f, 0.1f, 0.1f}, {5, 6, 4}, true, 0, 0.1f},
        {"loop", {0.35f}, {5}, true, 0, -0.15f},
        {"loop", {0.35f, 0.01f}, {5, 6}, true, 0, -0.06f},
        {"loop", {0.05f, 0.04f}, {4, 4}, true, 0, 0.01f},
        {"once", {1.0f, 1.0f, 1.0f}, {5, 6, 6}, false, 1, -2.7f},
    };
    for (size_t i = 0; i < vCases.size(); ++i) {
        const Case& c = vCases[i];
        // The cases share one player, so Play has to reset both frame and remaining time; a debt
        // left by one case would spoil the next.
        Play(c.szFunction);
        EXPECT_EQ(m_pPlayer->GetCurrentFrame(), 4) << i;
        m_sandbox.Events().Take();
        std::vector<int> vFrames;
        for (float fStep : c.vSteps) {
            m_pAnimation->Update(Step(fStep));
            // The frame is read from the object, not the player, to see that the player passes it
            // on.
            vFrames.push_back(m_pAnimation->GetDrawState().m_nFrame);
        }
        EXPECT_EQ(vFrames, c.vFrames) << i;
        EXPECT_EQ(m_pPlayer->IsPlaying(), c.bPlayingAtEnd) << i;
        EXPECT_EQ(m_sandbox.Events().Take(), std::vector<std::string>(c.nTriggers, "done@door")) << i;
        EXPECT_NEAR(m_pPlayer->GetRemaining(), c.fRemaining, 1e-5f) << i;
    }
}

TEST_F(FrameAnimationTest, UnknownAndEmptyFunctionsLeaveTheCurrentOneGoing)
{
    Play("loop");
    EXPECT_EQ(m_pPlayer->GetCurrentFunction(), 1) << "the first function of a name is played";
    // Moves on to frame 5, so that a restart by the failed plays would be noticed at the end.
    m_pAnimation->Update(Step(0.1f));
    for (const char* szName : {"nothing", "empty"}) {
        Play(szName);
        EXPECT_EQ(m_pPlayer->GetCurrentFunction(), 1) << szName;
        // The name reported is the one last asked for, even though function 1 goes on playing.
        EXPECT_EQ(m_pPlayer->GetFunctionName(), szName);
        EXPECT_TRUE(m_pPlayer->IsPlaying());
    }
    // The loop continues from 5 to 6; had a failed play restarted it, this step would lead from 4
    // to 5.
    m_pAnimation->Update(Step(0.1f));
    EXPECT_EQ(m_pPlayer->GetCurrentFrame(), 6);

    // Nothing was ever played: updates and draws without a function are harmless.
    auto pOther = m_sandbox.Make("assets/anims/door", "other");
    auto* pFresh = static_cast<zR_AnimImpl_Frame*>(pOther->GetPlayer());
    pFresh->Play("empty", zR_DataScriptFunction());
    pOther->Update(Step(1.0f));
    SpriteRecorder render;
    pFresh->Draw(&render, zR_DrawState());
    EXPECT_EQ(render.Take().size(), 1u);
    // The index -1 stands for no function.
    EXPECT_EQ(pFresh->GetCurrentFunction(), -1);
}

TEST_F(FrameAnimationTest, TheNextFrameFadesInWhileTheCurrentOneRunsOut)
{
    // vSprites lists the current frame first and then the one fading in, in the order they are
    // drawn.
    struct Case {
        const char* szFunction;
        std::vector<float> vSteps;
        // Frame and alpha of each sprite drawn.
        std::vector<std::pair<int, float>> vSprites;
    };
    // The current frame keeps the object's alpha of 0.8, and the next one gets it times the part
    // of the frame time that has passed: after 0.05 of 0.1 s 0.8 * 0.5 = 0.4, after 0.075 s 0.6. A
    // looping function fades from its last frame to its first.
    const std::vector<Case> vCases = {
        {"fade", {}, {{4, 0.8f}, {5, 0.0f}}},
        {"fade", {0.05f}, {{4, 0.8f}, {5, 0.4f}}},
        {"fade", {0.075f}, {{4, 0.8f}, {5, 0.6f}}},
        // The last frame of a function that does not loop fades into nothing.
        {"fade", {0.1f, 0.05f}, {{5, 0.8f}}},
        {"fadeloop", {0.1f, 0.05f}, {{5, 0.8f}, {4, 0.4f}}},
        {"once", {0.05f}, {{4, 0.8f}}},
        // A frame time of 0 shows the next frame fully, without dividing by it.
        {"instant", {}, {{4, 0.8f}, {5, 0.8f}}},
    };
    SpriteRecorder render;
    zR_DrawState state;
    state.m_fAlpha = 0.8f;
    for (size_t i = 0; i < vCases.size(); ++i) {
        const Case& c = vCases[i];
        Play(c.szFunction);
        for (float fStep : c.vSteps)
            m_pAnimation->Update(Step(fStep));
        m_pPlayer->Draw(&render, state);
        std::vector<std::pair<int, float>> vSprites;
        for (const RecordedSprite& sprite : render.Take()) {
            EXPECT_EQ(sprite.pTexture, m_pPlayer->GetTexture()) << i;
            // Rounding to three decimals removes the float error of the fade, as the pairs are
            // compared exactly.
            vSprites.emplace_back(sprite.state.m_nFrame, std::round(sprite.state.m_fAlpha * 1000.0f) / 1000.0f);
        }
        EXPECT_EQ(vSprites, c.vSprites) << i;
    }
    // Stopped, there is no cross-fade.
    Play("fade");
    m_pAnimation->Update(Step(0.05f));
    // Half way through the frame two sprites would be drawn; with the player paused just the
    // current one is.
    m_pPlayer->Pause(true);
    m_pPlayer->Draw(&render, state);
    EXPECT_EQ(render.Take().size(), 1u);
}

TEST_F(FrameAnimationTest, FramesSetTheObjectsFrameAndInputRectangle)
{
    Play("once");
    // Play sets the rectangle at once, before any update. In this atlas the frames have different
    // widths: 50 for frame 4, 60 for 5 and 70 for 6.
    EXPECT_EQ(m_pAnimation->GetInputRect(), zR_Rect(0, 0, 50, 8));
    m_pAnimation->Update(Step(0.1f));
    EXPECT_EQ(m_pAnimation->GetInputRect(), zR_Rect(0, 0, 60, 8));
    EXPECT_EQ(m_pAnimation->GetRect(), zR_Rect(0, 0, 60, 8));

    // A rectangle the object was given stays.
    m_pAnimation->SetInputRectInit(true);
    m_pAnimation->SetInputRect(zR_Rect(1, 2, 3, 4));
    m_pAnimation->Update(Step(0.1f));
    EXPECT_EQ(m_pAnimation->GetInputRect(), zR_Rect(1, 2, 3, 4));
    EXPECT_EQ(m_pAnimation->GetRect(), zR_Rect(0, 0, 70, 8));

    // Stop forgets the function; the object keeps the frame it shows.
    m_pPlayer->Stop();
    EXPECT_FALSE(m_pPlayer->IsPlaying());
    EXPECT_EQ(m_pPlayer->GetCurrentFunction(), -1);
    // The player falls back to 0, but the object's draw state is not touched and still says 6.
    EXPECT_EQ(m_pPlayer->GetCurrentFrame(), 0);
    EXPECT_EQ(m_pAnimation->GetDrawState().m_nFrame, 6);

    m_pAnimation->UnloadGraphicTree();
    EXPECT_FALSE(m_pPlayer->GetTexture());
    // Without the texture there is no frame size, so the rectangle becomes empty.
    EXPECT_EQ(m_pAnimation->GetRect(), zR_Rect());
}

TEST_F(FrameAnimationTest, TheStateRoundTripsIntoAFreshObject)
{
    Play("loop");
    m_pAnimation->Update(Step(0.1f));
    zR_DataTable saved;
    m_pAnimation->Save(saved, false);
    saved.Set("name", nullptr);
    EXPECT_EQ(DescribeData(saved.AtKey("animfunc")), "str:loop");
    // The saved frame is 5, which makes the restart at 4 below distinguishable from a restored
    // frame.
    EXPECT_EQ(DescribeData(saved.AtKey("frame")), "int:5");
    EXPECT_EQ(DescribeData(saved.AtKey("playing")), "bool:true");

    // Loading restarts the function from its first frame and arms the trigger.
    auto pCopy = m_sandbox.Make("assets/anims/door", "copy");
    pCopy->Load(saved);
    auto* pPlayer = static_cast<zR_AnimImpl_Frame*>(pCopy->GetPlayer());
    EXPECT_TRUE(pPlayer->IsPlaying());
    EXPECT_EQ(pPlayer->GetFunctionName(), "loop");
    EXPECT_EQ(pPlayer->GetEndTrigger().GetString(), "done");
    EXPECT_EQ(pPlayer->GetCurrentFrame(), 4);

    // Not playing: the saved frame is shown and the function name kept.
    zR_DataTable stopped;
    // The table has no animfunc key, so the name must survive from the load before. The copy was
    // playing until now, and the load has to stop it.
    stopped.SetInt("frame", 6);
    stopped.SetBool("playing", false);
    pCopy->Load(stopped);
    EXPECT_FALSE(pPlayer->IsPlaying());
    EXPECT_EQ(pPlayer->GetFunctionName(), "loop");
    EXPECT_EQ(pCopy->GetDrawState().m_nFrame, 6);

    m_sandbox.Log().Clear();
    zR_DataTable wrong;
    // A table where a number is expected is reported as one error line, and the load returns
    // normally.
    wrong.AddTable("frame");
    pCopy->Load(wrong);
    EXPECT_EQ(m_sandbox.Log().Lines(),
              std::vector<std::string>{"Error: Can not convert a value of 'frame' (Data_Table) to Data_Int"});
}

TEST_F(FrameAnimationTest, PauseResumesWithoutRestarting)
{
    Play("loop");
    m_pAnimation->Update(Step(0.1f));
    m_pPlayer->Pause(true);
    // Paused time must not count: the frame stays 5 here, and after resuming one full period is
    // needed to reach 6. A restart on resuming would give 5 again.
    m_pAnimation->Update(Step(0.1f));
    EXPECT_EQ(m_pPlayer->GetCurrentFrame(), 5);
    m_pPlayer->Pause(false);
    m_pAnimation->Update(Step(0.1f));
    EXPECT_EQ(m_pPlayer->GetCurrentFrame(), 6);
}

TEST(FrameAnimationFolderTest, PathsInADefinitionAreRelativeToItsFolder)
{
    // The result is everything up to and including the last separator, with backslashes turned
    // into slashes, so a file name can be appended directly. Without a separator it is empty, and
    // a path that ends in one comes back whole.
    const std::vector<std::pair<const char*, const char*>> vCases = {
        {"anims/door", "anims/"},
        {"door", ""},
        {"a\\b\\door", "a/b/"},
        {"a/b\\door", "a/b/"},
        {"anims/", "anims/"},
    };
    for (const auto& c : vCases)
        EXPECT_EQ(zR_AnimImpl::GetFolder(c.first), c.second) << c.first;
}

} // namespace
