// zr.obj.anim through real Lua snippets: a frame animation shows the on-end
// script compiled and fired once; a recording player, made through the
// complex-player hook, shows what each call hands the player.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim/animation/anim_impl.h"
#include "anim/animation/animation.h"
#include "core/res_hub.h"
#include "scene/textures/frame_texture.h"
#include "scene/textures/texture_impl.h"
#include "support/script_api_support.h"
#include "support/anim_player_support.h"

namespace {

using Texts = std::vector<std::string>;

// "once" lasts three frames of 100 ms, 0.3 s in all; "loop" repeats every 0.2 s. The update counts
// in the tests follow from these times.
const char* const kDoorXml = R"(<animation type="frame" frame_texture="door_atlas">
  <function name="once" frametime="100"><frame idx="0"/><frame idx="1"/><frame idx="2"/></function>
  <function name="loop" frametime="100" loop="1"><frame idx="0"/><frame idx="1"/></function>
</animation>)";

// The hook that makes the players takes no arguments, so they reach the running test's list
// through this pointer. It must be set before a player receives a call.
Texts* g_pCalls = nullptr;

// Writes each call as one line of text, so a test can compare order and arguments in one go. Only
// Play also passes the call on, straight to the zR_AnimImpl version; the others just record.
class RecordingPlayer : public anim_test::EmptyAnimPlayer {
public:
    void Play(const std::string& sFunction, const zR_DataScriptFunction& endTrigger) override
    {
        g_pCalls->push_back("play " + sFunction + (endTrigger.IsEmpty() ? " without end" : " with end"));
        zR_AnimImpl::Play(sFunction, endTrigger);
    }
    void Stop() override { g_pCalls->push_back("stop"); }
    void Pause(bool bPause) override { g_pCalls->push_back(bPause ? "pause" : "resume"); }
    void AttachChildToObj(const std::string& sChild, const std::string& sObjectId) override
    {
        g_pCalls->push_back("child " + sChild + " to " + sObjectId);
    }
    void AttachObject(const std::string& sTag, zR_Object* pObject) override
    {
        g_pCalls->push_back("attach " + sTag + " " + pObject->GetName());
    }
    void DetachObject(const std::string& sTag) override { g_pCalls->push_back("detach " + sTag); }
};

class AnimationScriptApiTest : public ScriptApiTest {
protected:
    // Order matters: the hook, the resource kinds and the files have to be in place before the
    // script sets "res", which is what gives an object its player. "bare" gets no resource and so
    // stays without one.
    AnimationScriptApiTest()
    {
        g_pCalls = &m_vCalls;
        zR_Animation::SetComplexPlayerHook(
            {[] { return std::make_unique<RecordingPlayer>(); }, [](const zR_Resource&) { return false; }});
        zR_Texture_Impl::RegisterKind(m_cache);
        zR_FrameTexture::RegisterKind(m_cache);
        file_test::WriteHostFile(m_sandbox.Assets() / "door.xml", std::string(kDoorXml));
        file_test::WriteHostFile(m_sandbox.Assets() / "rig.xml", std::string(R"(<animation type="complex"/>)"));
        Run("ObjCreate('door', 'anim') ObjSet('door', {res = 'assets/door'}) ObjCreate('rig', 'anim') "
            "ObjSet('rig', {res = 'assets/rig'}) ObjCreate('bare', 'anim') ObjCreate('spr', 'spr')");
    }
    // Hook and pointer are global and would leak into the next test. This body runs before
    // m_vCalls is destroyed, so the pointer is not left dangling.
    ~AnimationScriptApiTest() override
    {
        zR_Animation::SetComplexPlayerHook({});
        g_pCalls = nullptr;
    }

    zR_AnimImpl* Player(const std::string& sName) const
    {
        // The cast is unchecked, so the name must belong to an animation or to nothing. Null comes
        // back both for an absent object and for an animation without a player.
        auto* pAnimation = static_cast<zR_Animation*>(Find(sName));
        return pAnimation ? pAnimation->GetPlayer() : nullptr;
    }
    // Updates the door, then runs the queued script calls.
    void Frames(int nCount)
    {
        // Each update advances 0.1 s, which is one frame of the door's functions.
        for (int i = 0; i < nCount; ++i)
            Find("door")->Update(zR_FrameTime(0.1f, 0.1f, 0.0f));
        // On-end scripts are queued, not run inside the update, so without this call nothing would
        // be captured.
        m_pHub->RunQueuedCalls();
    }

    zR_ResHub m_cache;
    Texts m_vCalls;
};

TEST_F(AnimationScriptApiTest, PlayCompilesTheOnEndTextAndFiresItOnce)
{
    ASSERT_NE(Player("door"), nullptr);
    m_vCaptured.clear();
    Run("AnimPlay('door', 'once', 'Capture(\"ended\")')");
    EXPECT_TRUE(Player("door")->IsPlaying());
    EXPECT_EQ(Player("door")->GetFunctionName(), "once");
    // 0.2 s of 0.3 s have passed. The four updates that follow run well beyond the end, which also
    // shows that the script is not fired again.
    Frames(2);
    EXPECT_EQ(Captured(), Texts{}) << "still playing";
    Frames(4);
    EXPECT_FALSE(Player("door")->IsPlaying());
    EXPECT_EQ(Captured(), Texts{"[str:ended]"});

    // A function value as it is; an empty text fires nothing.
    m_vCaptured.clear();
    Run("zr.obj.anim.Play('door', 'once', function(t) Capture('fn', t.sender) end)");
    Frames(6);
    Run("AnimPlay('door', 'once', '')");
    Frames(6);
    // One entry for two plays: the function value ran with the object's name as sender, and the
    // empty text added nothing.
    EXPECT_EQ(Captured(), Texts{"[str:fn,str:door]"});
    // Looping never ends.
    Run("AnimPlay('door', 'loop', 'Capture(\"looped\")')");
    // Ten updates are five full rounds of the loop.
    Frames(10);
    EXPECT_TRUE(Player("door")->IsPlaying());
    EXPECT_EQ(Captured(), Texts{"[str:fn,str:door]"});
}

TEST_F(AnimationScriptApiTest, PauseTestsForMoreThanZero)
{
    struct Case {
        const char* szCode;
        Texts vCalls;
    };
    // True counts as more than zero, and a missing argument as not. Numbers given as names arrive
    // as text, and missing names as empty strings, hence the two spaces in the last case.
    const std::vector<Case> vCases = {
        {"AnimPause('rig', 1)", {"pause"}},
        {"AnimPause('rig', 2)", {"pause"}},
        {"AnimPause('rig', true)", {"pause"}},
        {"AnimPause('rig', 0)", {"resume"}},
        {"AnimPause('rig', -1)", {"resume"}},
        {"AnimPause('rig', false)", {"resume"}},
        {"zr.obj.anim.Pause('rig')", {"resume"}},
        {"AnimStop('rig') zr.obj.anim.Stop('rig', 1)", {"stop", "stop"}},
        {"AnimAttachChildToObj('rig', 'key', 'hand') zr.obj.anim.AttachChildToObj('rig', 5, 6)",
         {"child key to hand", "child 5 to 6"}},
        {"AnimAttachChildToObj('rig')", {"child  to "}},
    };
    for (const Case& c : vCases) {
        m_vCalls.clear();
        Run(c.szCode);
        EXPECT_EQ(m_vCalls, c.vCalls) << c.szCode;
    }
}

TEST_F(AnimationScriptApiTest, PlayHandsTheTaggedChildrenToThePlayerAgain)
{
    Run("ObjCreate('hand', 'obj') ObjSet('hand', {anim_tag = 'grip'}) ObjCreate('plain', 'obj') "
        "ObjAttach('hand', 'rig') ObjAttach('plain', 'rig')");
    ASSERT_EQ(static_cast<zR_Animation*>(Find("rig"))->GetTaggedChildren().size(), 1u);
    // Drops whatever attaching the objects recorded, leaving only the calls caused by Play.
    m_vCalls.clear();
    Run("AnimPlay('rig', 'wave')");
    // The tag is detached before it is attached again, and both come after the play call. "plain"
    // has no tag and is not handed over.
    EXPECT_EQ(m_vCalls, (Texts{"play wave without end", "detach grip", "attach grip hand"}));
}

TEST_F(AnimationScriptApiTest, OtherKindsAndAnimationsWithoutAPlayerAreLeftAlone)
{
    ASSERT_EQ(Player("bare"), nullptr);
    m_vCaptured.clear();
    // Three ways to have nothing to play: an object of another kind, an animation without a
    // player, and a name that does not exist.
    for (const char* szName : {"spr", "bare", "absent"}) {
        const std::string sName = std::string("'") + szName + "'";
        Run("AnimPlay(" + sName + ", 'once', 'Capture(1)') AnimPause(" + sName + ", 1) AnimStop(" + sName +
            ") AnimAttachChildToObj(" + sName + ", 'a', 'b')");
    }
    Run("AnimPlay() AnimStop() AnimPause() AnimAttachChildToObj()");
    // Runs the queue, so an on-end script scheduled by mistake would show up in the captures.
    Frames(6);
    EXPECT_EQ(Captured(), Texts{});
    EXPECT_EQ(m_vCalls, Texts{});
    EXPECT_FALSE(Player("door")->IsPlaying());
    EXPECT_EQ(Find("spr")->GetTypeName(), "spr");
}

} // namespace
