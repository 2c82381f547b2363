// The gated particle systems in the live scene: "partsys_gm" against the game
// mode the scripts announce, "partsys_pm" against the performance setting.
// The emitter bears one particle every frame, so the count tells how many
// frames the system ran.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/messages/mediator.h"
#include "core/messages/message_names.h"
#include "game/kinds/particle_system_gm.h"
#include "game/kinds/particle_system_pm.h"
#include "game/state/settings.h"
#include "support/file_support.h"
#include "support/game_kinds_support.h"

namespace {

using namespace kinds_test;

// Uses the particle count as a frame counter to tell when a gated system runs and when it stands
// still. MakeSystem puts a system into the scene, Announce sends a mode over the bus or a test
// changes the settings, and Frame then advances the scene by one fixed step and answers the
// window's draws. A frame that ran adds one particle and one draw; a shut frame adds neither.
// Tests that install settings must take them out again before the local object ends.
constexpr float kFrame = 0.02f;

class GatedParticlesTest : public ::testing::Test {
protected:
    GatedParticlesTest()
    {
        PutSolidPicture(m_world.Sandbox(), "dot", 8);
        // With one birth per frame and a lifetime that outlasts these short tests, the count only
        // grows: two running frames give 2.
        m_world.Sandbox().Put("assets/every_frame.xml",
                              file_test::Bytes(R"(<ps type="vell"><emit res="assets/dot" lifetime="600" delay="1"
                                 born_count="1" scale_x="1" scale_y="1" alpha="1" color_r="255" color_g="255"
                                 color_b="255" speed_xf="1" speed_yf="1"/></ps>)"));
    }

    // The game mode is written for "partsys_gm" alone; for other kinds the argument has no effect.
    template <class T>
    T* MakeSystem(const std::string& sKind, const std::string& sName, int nGameMode = 0)
    {
        zR_DataTable table;
        table.SetString("res", "assets/every_frame");
        table.SetFloat("pos_x", 100.0f);
        table.SetFloat("pos_y", 100.0f);
        if (sKind == "partsys_gm")
            table.SetInt("game_mode", nGameMode);
        T* pSystem = m_world.Make<T>(sKind, sName, table);
        // An EXPECT, because ASSERT cannot be used in a function that returns a value. The pointer
        // is returned even when the check fails.
        EXPECT_TRUE(pSystem && pSystem->GetPlayer()) << sName;
        return pSystem;
    }

    // Delivery happens within Send: tests read the new mode right after this call, with no frame
    // between. The table lives only until the call returns.
    void Announce(int nMode)
    {
        zR_DataTable table;
        table.SetInt("mode", nMode);
        m_bus.Send(zA_Msg::Command_Interface_UpdateGameMode, &table);
    }

    // The window's triangle draws of one frame.
    std::vector<std::uint32_t> Frame()
    {
        m_world.Device().ClearCalls();
        m_world.Frame(kFrame);
        return m_world.WindowDraws();
    }

    // Needs a system with a player, which MakeSystem checks.
    static int Count(const zR_ParticleSystem* pSystem) { return pSystem->GetPlayer()->GetParticleCount(); }

    // Declared before the world, so it is destroyed after it, and systems still in the scene can
    // leave the bus while it exists.
    zR_Mediator m_bus;
    KindsWorld m_world;
};

// The cases follow one rule: a system runs while the announced mode is not above its own. With
// game_mode 1, modes 0 and 1 run and 2 does not; with -1, mode 0 is already too high.
TEST_F(GatedParticlesTest, GameModeTable)
{
    struct Case {
        int nGameMode;
        int nAnnounced;
        bool bRuns;
    };
    const std::vector<Case> vCases = {
        {1, 0, true}, {1, 1, true}, {1, 2, false}, {0, 0, true}, {0, 1, false},
        // A negative game mode from data shuts the system in every mode from 0 up.
        {-1, 0, false}, {-1, 5, false}, {-1, -1, true}, {3, -2, true},
    };
    int nCase = 0;
    for (const Case& c : vCases) {
        SCOPED_TRACE(::testing::Message() << "game_mode " << c.nGameMode << ", mode " << c.nAnnounced);
        auto* pSystem = MakeSystem<zA_ParticleSystemGm>("partsys_gm", "fx" + std::to_string(nCase++), c.nGameMode);
        ASSERT_NE(pSystem, nullptr);
        // Has to follow the making of the system, since a new one starts at mode 0 and knows
        // nothing of earlier announcements.
        Announce(c.nAnnounced);
        EXPECT_EQ(pSystem->GetCurrentMode(), c.nAnnounced);
        const std::vector<std::uint32_t> vDraws = Frame();
        EXPECT_EQ(Count(pSystem), c.bRuns ? 1 : 0);
        EXPECT_EQ(vDraws.size(), c.bRuns ? 1u : 0u);
        // A system left in the scene would add its draws to the next case's frame.
        pSystem->DetachFromParent();
        delete pSystem;
    }
}

TEST_F(GatedParticlesTest, AShutSystemKeepsItsParticlesAndContinuesWhereItStopped)
{
    auto* pSystem = MakeSystem<zA_ParticleSystemGm>("partsys_gm", "fx", 1);
    Frame();
    Frame();
    EXPECT_EQ(Count(pSystem), 2);

    Announce(2);
    // Shut frames neither draw nor bear particles, and those already born stay, so the count
    // remains 2.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(Count(pSystem), 2);

    // Without "mode" nothing changes.
    zR_DataTable noMode;
    // The table carries some other key, so the message arrives but must leave the mode at 2.
    noMode.SetInt("level", 1);
    m_bus.Send(zA_Msg::Command_Interface_UpdateGameMode, &noMode);
    EXPECT_EQ(pSystem->GetCurrentMode(), 2);
    EXPECT_TRUE(Frame().empty());

    Announce(1);
    EXPECT_EQ(Frame().size(), 1u);
    // 3 and not more: the frames spent shut are not made up for.
    EXPECT_EQ(Count(pSystem), 3);
}

TEST_F(GatedParticlesTest, EachSystemHearsTheModeFromItsOwnCreationOn)
{
    auto* pEarly = MakeSystem<zA_ParticleSystemGm>("partsys_gm", "early", 0);
    Announce(1);
    // Made after the announcement: it starts at mode 0 and runs.
    auto* pLate = MakeSystem<zA_ParticleSystemGm>("partsys_gm", "late", 0);
    EXPECT_EQ(pEarly->GetCurrentMode(), 1);
    EXPECT_EQ(pLate->GetCurrentMode(), 0);
    Frame();
    EXPECT_EQ(Count(pEarly), 0);
    EXPECT_EQ(Count(pLate), 1);

    // A deleted system is off the bus.
    pLate->DetachFromParent();
    delete pLate;
    // Sent after the deletion, so only the early system may be reached. It opens now and bears its
    // first particle.
    Announce(0);
    Frame();
    EXPECT_EQ(Count(pEarly), 1);
}

TEST_F(GatedParticlesTest, GameModeIsSavedAndLoaded)
{
    auto* pSystem = MakeSystem<zA_ParticleSystemGm>("partsys_gm", "fx", -1);
    zR_DataTable saved;
    pSystem->Save(saved, false);
    // Starts at a value other than the expected -1, so a read that leaves it untouched is noticed.
    int nMode = 0;
    EXPECT_TRUE(saved.ReadInt("game_mode", nMode));
    EXPECT_EQ(nMode, -1);
    // The particle system's own keys are there too.
    std::string sRes;
    EXPECT_TRUE(saved.ReadString("res", sRes));
    EXPECT_EQ(sRes, "assets/every_frame");
}

TEST_F(GatedParticlesTest, ThePerformanceSettingShutsTheSystemFromTheNextFrame)
{
    zA_Settings settings;
    zA_Settings::SetInstance(&settings);
    auto* pSystem = MakeSystem<zA_ParticleSystemPm>("partsys_pm", "fx");
    struct Step {
        int nPerformance;
        int nCountAfter;
        std::size_t nDraws;
    };
    // Setting 1 shuts the system. The counts run 1, 2, 2, 2, 3: it holds at 2 for two frames and
    // goes on from there.
    const std::vector<Step> vSteps = {{0, 1, 1}, {0, 2, 1}, {1, 2, 0}, {1, 2, 0}, {0, 3, 1}};
    for (const Step& step : vSteps) {
        // No message is sent; the system picks up the changed setting in the frame that follows.
        settings.SetPerformance(step.nPerformance);
        EXPECT_EQ(Frame().size(), step.nDraws);
        EXPECT_EQ(Count(pSystem), step.nCountAfter);
    }
    // Also keeps the global pointer from outliving the local settings object.
    zA_Settings::SetInstance(nullptr);
    // Outside the game there are no settings and nothing is shut.
    EXPECT_EQ(Frame().size(), 1u);
    EXPECT_EQ(Count(pSystem), 4);
}

TEST_F(GatedParticlesTest, ChildrenOfAShutSystemStillRunAndDraw)
{
    zA_Settings settings;
    settings.SetPerformance(1);
    zA_Settings::SetInstance(&settings);
    PutSolidPicture(m_world.Sandbox(), "child");
    auto* pPm = MakeSystem<zA_ParticleSystemPm>("partsys_pm", "pm");
    auto* pGm = MakeSystem<zA_ParticleSystemGm>("partsys_gm", "gm", 0);
    // Mode 4 is above game_mode 0, so this shuts pGm, while pPm is shut by the performance
    // setting. Both gates are closed before the frame.
    Announce(4);
    zR_DataTable childTable;
    childTable.SetString("res", "assets/child");
    auto* pSprite = m_world.Make<zR_Object>("spr", "under_pm", childTable, pPm);
    // A plain particle system under the shut one still bears its particles.
    RegisterParticleObjectKinds();
    zR_DataTable systemTable;
    systemTable.SetString("res", "assets/every_frame");
    auto* pPlain = m_world.Make<zR_ParticleSystem>("partsys", "under_gm", systemTable, pGm);

    const std::vector<std::uint32_t> vDraws = Frame();
    EXPECT_EQ(Count(pPm), 0);
    EXPECT_EQ(Count(pGm), 0);
    EXPECT_EQ(Count(pPlain), 1);
    const std::uint32_t nChild = DeviceId(pSprite->GetTexture());
    // Zero would mean that the child has no device texture, and the comparisons below would prove
    // nothing.
    ASSERT_NE(nChild, 0u);
    // One draw for the sprite and one for the plain system's particle. The shut parents add none,
    // and the sprite comes first because its parent was made first.
    ASSERT_EQ(vDraws.size(), 2u);
    EXPECT_EQ(vDraws[0], nChild);
    EXPECT_NE(vDraws[1], nChild);
    zA_Settings::SetInstance(nullptr);
}

} // namespace
