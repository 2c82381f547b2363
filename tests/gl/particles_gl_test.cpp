// One particle system of each kind, loaded from its definition file, drawn
// by the renderer on the OpenGL device and checked in the back buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "anim/particles/particle_random.h"
#include "anim/particles/particle_system.h"
#include "core/data/data_table.h"
#include "core/files/file_manager.h"
#include "core/res_hub.h"
#include "scene/objects/name_registry.h"
#include "scene/textures/texture_impl.h"
#include "support/file_support.h"
#include "support/gl_scene_support.h"
#include "support/log_support.h"
#include "tools/fixtures/image_writer.h"

namespace {

namespace fs = std::filesystem;

// Three columns of 32 pixels, one per particle system: the objects stand at x 16, 48 and 80,
// halfway down at y 24, so that no two 8 x 8 dots touch.
constexpr int kWidth = 96;
constexpr int kHeight = 48;

// A curve with a single key at t 0. Key("alpha", 1.0f) gives <alpha><p t="0"
// v="1.000000"/></alpha>.
std::string Key(const char* szCurve, float fValue)
{
    return std::string("<") + szCurve + "><p t=\"0\" v=\"" + std::to_string(fValue) + "\"/></" + szCurve + ">";
}

// Each effect shows one 8 x 8 red dot at its object's origin.
const std::string kCurves =
    std::string("<ps type=\"rnd\" ver=\"1.3\"><emit playing=\"1\" lifetime=\"10\" res=\"dot\">") +
    Key("part_count", 1.0f) + Key("part_lifetime", 100.0f) + "<particles>" + Key("scale_x", 1.0f) +
    Key("scale_y", 1.0f) + Key("alpha", 1.0f) + Key("color_r", 1.0f) + Key("color_g", 1.0f) + Key("color_b", 1.0f) +
    "</particles></emit></ps>";
// Colours are written as 255 here and as 1.0 in the curves; both have to leave the dot's red
// unchanged, as the probes expect the same colour.
const std::string kAttributes =
    R"(<ps type="vell"><emit res="assets/fx/dot" lifetime="600" delay="600" scale_x="1" scale_y="1" alpha="1"
       color_r="255" color_g="255" color_b="255" speed_xf="1" speed_yf="1"/></ps>)";
// Both process scripts guard themselves, so running them again adds nothing: ps_state goes from 0
// to 1 once the emitter is made, and done is set after its one particle.
const std::string kScripts = R"(<!-- Blend: 0 --><ps><emit><dot res="assets/fx/dot">
      <bornpart>DieAfter(100)</bornpart>
      <process>if not done then CreateParticles(1) done = true end</process></dot></emit>
    <process>if ps_state == 0 then CreateEmitter('dot', 0, 0) ps_state = 1 end</process></ps>)";

class ParticlesGlTest : public gl_test::GlSceneTest {
protected:
    ParticlesGlTest() : GlSceneTest(kWidth, kHeight, "particles gl test") {}

    void SetUp() override
    {
        GlSceneTest::SetUp();
        // A constant source makes every random draw the same on each run. It is static state, so
        // ReleaseObjects takes it out again.
        zR_ParticleRandom::SetSource([] { return 5000; });
    }
    void ReleaseObjects() override
    {
        zR_ParticleRandom::SetSource(nullptr);
        m_vSystems.clear();
    }

    // Writes the definition before loading it by its path without the extension. A failed
    // assertion leaves only this function, and the system is then not stored, so the test's loops
    // never meet one without a player.
    void Add(const std::string& sName, const std::string& sXml, float fX)
    {
        file_test::WriteHostFile(m_sandbox.Assets() / "fx" / (sName + ".xml"), sXml);
        auto pSystem = std::make_unique<zR_ParticleSystem>(sName);
        zR_DataTable table;
        table.SetString("res", "assets/fx/" + sName);
        table.SetFloat("pos_x", fX);
        table.SetFloat("pos_y", 24.0f);
        pSystem->Load(table);
        pSystem->LoadGraphic();
        ASSERT_TRUE(pSystem->GetPlayer()) << sName;
        m_vSystems.push_back(std::move(pSystem));
    }

    std::vector<std::unique_ptr<zR_ParticleSystem>> m_vSystems;
};

TEST_F(ParticlesGlTest, EachKindDrawsItsParticle)
{
    using gl_test::kRed;
    // All three definitions name this picture, so it is written before any of them loads.
    ASSERT_TRUE(gl_test::WriteSolidPng(m_sandbox.Assets() / "fx" / "dot.png", 8, kRed));
    Add("curves", kCurves, 16.0f);
    Add("attributes", kAttributes, 48.0f);
    Add("scripts", kScripts, 80.0f);

    // A single step of a 60th of a second must be enough for each kind to have its particle.
    const zR_FrameTime frame(1.0f / 60.0f, 1.0f / 60.0f, 0.0f);
    for (auto& pSystem : m_vSystems)
        pSystem->Process(frame);
    // The counter is a running total, so only the difference belongs to this frame: at most one
    // call per system.
    const int nCallsBefore = zR_Render::GetNumDrawCalls();
    const std::vector<std::uint32_t> vArgb = m_gl.DrawFrame([&](zR_Render* pRender) {
        for (auto& pSystem : m_vSystems) {
            EXPECT_EQ(pSystem->GetPlayer()->GetParticleCount(), 1) << pSystem->GetName();
            pSystem->Draw(pRender, zR_DrawState());
        }
    });
    EXPECT_LE(zR_Render::GetNumDrawCalls() - nCallsBefore, 3);

    ASSERT_EQ(vArgb.size(), static_cast<std::size_t>(kWidth) * kHeight);
    // A dot reaches 4 pixels from its centre: the last ends at x 84, short of 90, and the first
    // starts at y 20, below 10.
    gl_test::ExpectProbes(vArgb, kWidth,
                          {{"curve-driven dot", 16, 24, kRed},
                           {"attribute-driven dot", 48, 24, kRed},
                           {"script-driven dot", 80, 24, kRed},
                           {"between the dots", 32, 24, 0},
                           {"above a dot", 16, 10, 0},
                           {"right of the last dot", 90, 24, 0}});
    // The message is evaluated only on failure, when there is a first line to show.
    EXPECT_TRUE(m_log.Lines().empty()) << m_log.Lines().front();
}

} // namespace
