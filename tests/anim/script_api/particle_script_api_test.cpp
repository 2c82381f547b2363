// zr.obj.ps through real Lua snippets, on a script-driven particle system:
// its Lua state and live particles show what Stop's clear flag did.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim/particles/part_sys_impl.h"
#include "anim/particles/particle_system.h"
#include "support/particle_support.h"
#include "support/script_api_support.h"

namespace {

// Makes one emitter on the first frame, which makes two particles a frame.
const char* const kEffectXml =
    "<ps><emit><spark res=\"spark\"><bornpart>DieAfter(10)</bornpart><diepart></diepart>"
    "<process>CreateParticles(2)</process><processpart></processpart></spark></emit>"
    "<process>if ps_state == 0 then CreateEmitter('spark', 0, 0) ps_state = 1 end</process></ps>";

// Three objects cover the cases: "fx" has a resource and so a player, "bare" is a particle system
// without one, and "spr" is another kind of object.
class ParticleScriptApiTest : public ScriptApiTest {
protected:
    ParticleScriptApiTest()
    {
        // Written before the script runs, because setting res to 'assets/fx' loads this file.
        file_test::WriteHostFile(m_sandbox.Assets() / "fx.xml", std::string(kEffectXml));
        Run("ObjCreate('fx', 'partsys') ObjSet('fx', {res = 'assets/fx'}) ObjCreate('spr', 'spr') "
            "ObjCreate('bare', 'partsys')");
    }

    // Null when the object is absent or has no player. The cast is unchecked, so the name must
    // belong to a particle system.
    zR_PartSysImpl* Player() const
    {
        auto* pSystem = static_cast<zR_ParticleSystem*>(Find("fx"));
        return pSystem ? pSystem->GetPlayer() : nullptr;
    }

    // Dereferences the player without a check, so the resource must have loaded.
    void Frames(int nCount) { particle_test::RunFrames(*Player(), nCount); }
};

TEST_F(ParticleScriptApiTest, PauseAndStopTestTheirFlagForExactlyOne)
{
    struct Case {
        const char* szCode;
        bool bPlaying;
        bool bPaused;
        int nParticles; // after two frames of play and the code
    };
    // The number 1, true and the string '1' count as set; 2, 0, false and a missing argument do
    // not. For Pause an unset flag resumes a paused system. For Stop it still stops, but the four
    // particles stay.
    const std::vector<Case> vCases = {
        {"PartSysPause('fx', 1)", true, true, 4},
        {"zr.obj.ps.Pause('fx', true)", true, true, 4},
        {"PartSysPause('fx', 1) PartSysPause('fx', 2)", true, false, 4},
        {"PartSysPause('fx', 1) PartSysPause('fx', 0)", true, false, 4},
        {"PartSysPause('fx', 1) PartSysPause('fx')", true, false, 4},
        {"PartSysPause('fx', 1) PartSysPause('fx', '1')", true, true, 4},
        {"PartSysStop('fx', 1)", false, false, 0},
        {"zr.obj.ps.Stop('fx', true)", false, false, 0},
        {"PartSysStop('fx', 2)", false, false, 4},
        {"PartSysStop('fx', false)", false, false, 4},
        {"PartSysStop('fx')", false, false, 4},
    };
    for (const Case& c : vCases) {
        // The rows share one system, so this removes the particles and the pause that the row
        // before may have left.
        Run("PartSysStop('fx', 1) PartSysPause('fx', 0) PartSysStart('fx')");
        ASSERT_NE(Player(), nullptr);
        Frames(2);
        // The emitter already emits in the frame that makes it: 2 frames of 2 particles give 4.
        ASSERT_EQ(Player()->GetParticleCount(), 4) << c.szCode;
        Run(c.szCode);
        EXPECT_EQ(Player()->IsPlaying(), c.bPlaying) << c.szCode;
        EXPECT_EQ(Player()->IsPaused(), c.bPaused) << c.szCode;
        EXPECT_EQ(Player()->GetParticleCount(), c.nParticles) << c.szCode;
    }
}

TEST_F(ParticleScriptApiTest, RestartClearsThenStartsAFreshState)
{
    // No Start is needed: the system plays as soon as its resource is set.
    Frames(2);
    ASSERT_EQ(Player()->GetParticleCount(), 4);
    Run("PartSysRestart('fx')");
    EXPECT_TRUE(Player()->IsPlaying());
    // Checked before the next frame, so the call itself must remove the particles.
    EXPECT_EQ(Player()->GetParticleCount(), 0);
    Frames(1);
    // A ps_state still at 1 would make no emitter and leave 0 particles; an old emitter kept
    // beside the new one would give 4.
    EXPECT_EQ(Player()->GetParticleCount(), 2) << "the emitter is made again from ps_state 0";

    // Restart also plays a stopped system.
    Run("PartSysStop('fx', 1) zr.obj.ps.Restart('fx')");
    EXPECT_TRUE(Player()->IsPlaying());
}

TEST_F(ParticleScriptApiTest, StartAfterAStopWithoutClearBeginsAFreshState)
{
    Frames(2);
    Run("PartSysStop('fx', 0) PartSysStart('fx')");
    EXPECT_TRUE(Player()->IsPlaying());
    // Stop with 0 kept the four particles, so it is Start that drops them.
    EXPECT_EQ(Player()->GetParticleCount(), 0) << "the kept particles went with the old state";
    Frames(1);
    EXPECT_EQ(Player()->GetParticleCount(), 2);
}

TEST_F(ParticleScriptApiTest, SetMaskObjKeepsTheMaskForAnAbsentName)
{
    Run("ObjCreate('mask', 'spr') ObjCreate('other', 'spr')");
    Run("PartSysSetMaskObj('fx', 'mask')");
    EXPECT_EQ(Player()->GetMaskObject(), Find("mask"));
    // An unknown mask name, no mask name at all, and a target that is no particle system: none may
    // change the mask of 'fx'.
    Run("PartSysSetMaskObj('fx', 'nobody') zr.obj.ps.SetMaskObj('fx') PartSysSetMaskObj('spr', 'other')");
    EXPECT_EQ(Player()->GetMaskObject(), Find("mask"));
    // A valid name still replaces the mask, so the unchanged value above does not come from a
    // setter that works once.
    Run("zr.obj.ps.SetMaskObj('fx', 'other')");
    EXPECT_EQ(Player()->GetMaskObject(), Find("other"));
}

TEST_F(ParticleScriptApiTest, OtherKindsAndSystemsWithoutAPlayerAreLeftAlone)
{
    Frames(1);
    ASSERT_EQ(static_cast<zR_ParticleSystem*>(Find("bare"))->GetPlayer(), nullptr);
    // Three ways to have no player: another kind of object, a system without a resource, and no
    // object at all.
    for (const char* szName : {"spr", "bare", "absent"}) {
        const std::string sName = std::string("'") + szName + "'";
        Run("PartSysStart(" + sName + ") PartSysPause(" + sName + ", 1) PartSysStop(" + sName + ", 1) " +
            "PartSysRestart(" + sName + ") PartSysSetMaskObj(" + sName + ", 'fx')");
    }
    // Without a name the calls must neither fail nor fall back to some other system.
    Run("PartSysStart() PartSysStop() PartSysPause() PartSysRestart() PartSysSetMaskObj()");
    EXPECT_EQ(Find("spr")->GetTypeName(), "spr");
    EXPECT_TRUE(Player()->IsPlaying());
    EXPECT_EQ(Player()->GetParticleCount(), 2) << "the system of the name 'fx' was not touched";
    EXPECT_EQ(Player()->GetMaskObject(), nullptr);
}

} // namespace
