// A level of the game's kinds end to end: one object of every kind in a
// module (XML and Lua written into a temporary install folder, the texts on
// a packed font), loaded by the module loader, attached by its own script,
// drawn by the engine's main loop on the OpenGL device, and checked at a few
// pixels of the back buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "game/kinds/bake_container.h"
#include "game/kinds/game_kinds.h"
#include "game/kinds/particle_system_gm.h"
#include "game/kinds/particle_system_pm.h"
#include "game/kinds/puzzle_mask.h"
#include "game/kinds/sprite_gm.h"
#include "game/kinds/text_adapt.h"
#include "game/kinds/text_edit.h"
#include "game/state/settings.h"
#include "anim/particles/particle_random.h"
#include "anim/particles/particle_system.h"
#include "scene/text/font.h"
#include "support/font_support.h"
#include "support/gl_scene_support.h"
#include "tools/fixtures/image_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 128;
constexpr int kHeight = 96;
constexpr int kFrames = 3;

using namespace gl_test;

// Every box is 16 x 16 around its position; the particle systems each show
// one 8 x 8 red dot. The puzzle piece is cut from a white picture by a mask
// whose left half is clear. The texts are full blocks (U+2588) of the mono
// font: the adaptive one narrows six blocks, 82 wide at size 20, to 66; the
// text edit shows its two preset blocks at size 17 with its caret after them.
const std::string kModuleXml = ModuleXml("level", "level_root", R"(
    <partsys_pm _name="fx_pm" res="assets/level/dot_fx" pos_x="56" pos_y="24"/>
    <partsys_gm _name="fx_gm" res="assets/level/dot_fx" game_mode="1" pos_x="40" pos_y="24"/>
    <bakecontainer _name="baked" bake="1" pos_x="24" pos_y="24">
      <spr _name="baked_red" res="assets/level/red"/>
    </bakecontainer>
    <spr_gm _name="gm" bake="1" res="assets/level/blue" pos_x="24" pos_y="72"/>
    <zoomview _name="view" candrag="0" canzoom="0">
      <obj _name="layer">
        <spr _name="green_box" res="assets/level/green" pos_x="72" pos_y="24"/>
      </obj>
    </zoomview>
    <scrollcontainer _name="row" cellsize="16" croprect_init="1" croprect_x="64" croprect_y="56" croprect_w="64" croprect_h="32">
      <spr _name="cell0" res="assets/level/blue" pos_y="72"/>
      <spr _name="cell1" res="assets/level/blue" pos_y="72"/>
    </scrollcontainer>
    <puzzle _name="piece" res="assets/level/picture" mask="assets/level/mask" offset_x="8" offset_y="8" pos_x="104" pos_y="24"/>
    <transparentobject _name="glass">
      <spr _name="glass_red" res="assets/level/red" pos_x="8" pos_y="88"/>
    </transparentobject>
    <textadapt _name="label" res="assets/fonts/mono" text="&#x2588;&#x2588;&#x2588;&#x2588;&#x2588;&#x2588;" disprawtext="1"
               maxwidth="66" align="0" fontcolor_r="0" fontcolor_b="0" pos_x="2" pos_y="48"/>
    <textedit _name="name_field" res="assets/fonts/mono" text="&#x2588;&#x2588;" fontsize="17" align="0"
              fontcolor_b="0" pos_x="80" pos_y="48"/>)");

const std::string kModuleLua =
    AttachingScript({"fx_pm", "fx_gm", "baked", "gm", "view", "row", "piece", "glass", "label", "name_field"});

const char* const kDotFx = R"(<ps type="vell"><emit res="assets/level/dot" lifetime="600" delay="600" scale_x="1"
    scale_y="1" alpha="1" color_r="255" color_g="255" color_b="255" speed_xf="1" speed_yf="1"/></ps>)";

const std::vector<gl_test::Probe> kProbes = {
    {"performance-gated particle", 56, 24, kRed},
    {"game-mode-gated particle", 40, 24, kRed},
    {"between the particles", 48, 24, kBlack},
    {"bake container's baked content", 24, 24, kRed},
    {"beside the bake", 33, 24, kBlack},
    {"baked sprite", 24, 72, kBlue},
    {"zoom view's content", 72, 24, kGreen},
    {"first scroll cell, centred in the view", 88, 72, kBlue},
    {"second scroll cell", 104, 72, kBlue},
    {"left of the centred row", 76, 72, kBlack},
    {"puzzle piece's clear half", 100, 24, kBlack},
    {"puzzle piece's solid half", 108, 24, kWhite},
    {"transparent object's child", 8, 88, kRed},
    {"adaptive text's first block", 10, 48, kGreen},
    {"adaptive text's last block", 60, 48, kGreen},
    {"right of the narrowed text", 70, 48, kBlack},
    {"text edit's blocks", 94, 48, kYellow},
    {"text edit's caret, in the object's colour", 105, 48, kWhite},
    {"right of the text edit", 112, 48, kBlack},
    {"background", 120, 4, kBlack},
};

class GameKindsLevelTest : public gl_test::EngineLoopTest {
protected:
    GameKindsLevelTest() : EngineLoopTest(kWidth, kHeight, kFrames, "game kinds level test") {}

    void SetUp() override
    {
        // The game's settings with the performance switch off.
        m_settings.SetPerformance(0);
        zA_Settings::SetInstance(&m_settings);
        zR_ParticleRandom::SetSource([] { return 5000; });
        EngineLoopTest::SetUp();
        if (HasFatalFailure())
            return;
        zR_Font::RegisterKind(m_resources);
        ClearPuzzleMasks();
        RegisterParticleObjectKinds();
        RegisterGameObjectKinds();
        WriteAssets();
        ASSERT_TRUE(LoadPuzzleMask("assets/level/mask"));
        RunModule("assets/level/level");
    }
    void TearDown() override
    {
        EngineLoopTest::TearDown();
        ClearPuzzleMasks();
        zR_ParticleRandom::SetSource(nullptr);
        zA_Settings::SetInstance(nullptr);
    }

    void WriteAssets()
    {
        const fs::path folder = Assets() / "level";
        fs::create_directories(folder);
        file_test::WriteHostFile(folder / "level.xml", kModuleXml);
        file_test::WriteHostFile(folder / "level.lua", kModuleLua);
        file_test::WriteHostFile(folder / "dot_fx.xml", std::string(kDotFx));
        file_test::WriteHostFile(Assets() / "fonts" / "mono.zrfnt", font_test::PackedFont("DejaVu Sans Mono"));
        for (const auto& [szName, nRgb, nSide] :
             {std::tuple<const char*, std::uint32_t, int>{"red", kRed, 16}, {"green", kGreen, 16}, {"blue", kBlue, 16},
              {"dot", kRed, 8}, {"picture", kWhite, 64}})
            ASSERT_TRUE(gl_test::WriteSolidPng(folder / (std::string(szName) + ".png"), nSide, nRgb));
        zR_FixtureImage mask = zR_ImageWriter::MakeSolid(16, 16, kBlack);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 8; ++x)
                mask.At(x, y)[3] = 0;
        }
        ASSERT_TRUE(zR_ImageWriter::WriteFile((folder / "mask.png").string(), zR_ImageWriter::Png(mask)));
    }

    zA_Settings m_settings;
};

TEST_F(GameKindsLevelTest, EveryKindDrawsInTheLevel)
{
    EXPECT_EQ(m_application.m_nFrames, kFrames);
    // One object of every kind the game registers.
    for (const std::string& sKind : GetGameObjectKinds()) {
        bool bFound = false;
        for (const zR_Object* pChild : m_objects.GetOrigin()->GetChildren())
            bFound = bFound || pChild->GetTypeName() == sKind;
        EXPECT_TRUE(bFound) << sKind;
    }
    auto* pBaked = dynamic_cast<zA_BakeContainer*>(m_objects.FindObject("baked"));
    ASSERT_NE(pBaked, nullptr);
    EXPECT_TRUE(pBaked->GetBakeState().m_bValid);
    auto* pGm = dynamic_cast<zA_SpriteGm*>(m_objects.FindObject("gm"));
    ASSERT_NE(pGm, nullptr);
    EXPECT_TRUE(pGm->GetBakeState().m_bValid);
    auto* pLabel = dynamic_cast<zA_TextAdapt*>(m_objects.FindObject("label"));
    ASSERT_NE(pLabel, nullptr);
    EXPECT_FLOAT_EQ(pLabel->GetScaleX(), 66.0f / 82.0f);
    auto* pField = dynamic_cast<zA_TextEdit*>(m_objects.FindObject("name_field"));
    ASSERT_NE(pField, nullptr);
    EXPECT_EQ(pField->GetEntries().size(), 2u);

    const std::vector<std::uint32_t> vPixels = BackBuffer();
    ASSERT_EQ(vPixels.size(), static_cast<std::size_t>(kWidth) * kHeight);
    gl_test::ExpectProbes(vPixels, kWidth, kProbes);
    EXPECT_TRUE(m_log.Lines().empty()) << m_log.Lines().front();
}

} // namespace
