// A scene module end to end: XML and Lua written into a temporary install
// folder with a picture and an atlas, loaded by the module loader, attached by
// its own script, drawn by the engine's main loop on the OpenGL device, and
// checked in the back buffer and in the renderer's JPEG screenshot.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scene/textures/image_decode.h"
#include "support/gl_scene_support.h"
#include "tools/fixtures/image_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 128;
constexpr int kHeight = 96;

using namespace gl_test;

// The module: a picture sprite, an atlas frame with its pivot at the top left,
// a centred atlas frame inside a moved group, and a sprite the script leaves
// in storage. Every box is 16 x 16 and sits on the JPEG's 16-pixel blocks.
const std::string kModuleXml = ModuleXml("scene", "scene_root", R"(
      <spr _name="red_box" res="assets/scene/red" pos_x="24" pos_y="24"/>
      <spr _name="green_box" res="assets/scene/atlas" frame="0" pos_x="64" pos_y="16"/>
      <obj _name="group" pos_x="96" pos_y="72">
        <spr _name="blue_box" res="assets/scene/atlas" frame="1" pos_x="-8" pos_y="0"/>
      </obj>
      <spr _name="ghost" res="assets/scene/red" pos_x="24" pos_y="72"/>)");

const std::string kModuleLua = AttachingScript({"red_box", "green_box", "group"});

// A page of two frames: green on the left, blue on the right.
const char* const kAtlasXml = R"(<?xml version="1.0"?>
<frametexture>
  <frame texture="page" left="0" top="0" widht="16" height="16" x="0" y="0"/>
  <frame texture="page" left="16" top="0" widht="16" height="16" x="8" y="8"/>
</frametexture>
)";

// Box edges: JPEG blurs them, only the back buffer is exact there.
struct Checked {
    gl_test::Probe probe;
    bool bEdge;
};

const std::vector<Checked> kProbes = {
    {{"picture centre", 24, 24, kRed}, false},
    {{"picture top left", 16, 16, kRed}, true},
    {{"picture bottom right", 31, 31, kRed}, true},
    {{"left of the picture", 15, 24, kBlack}, true},
    {{"below the picture", 24, 32, kBlack}, true},
    {{"atlas frame from its top-left pivot", 72, 24, kGreen}, false},
    {{"atlas frame's first pixel", 64, 16, kGreen}, true},
    {{"atlas frame's last pixel", 79, 31, kGreen}, true},
    {{"centred atlas frame in the group", 88, 72, kBlue}, false},
    {{"centred frame's top left", 80, 64, kBlue}, true},
    {{"centred frame's bottom right", 95, 79, kBlue}, true},
    {{"right of the centred frame", 96, 72, kBlack}, true},
    {{"the sprite left in storage", 24, 72, kBlack}, false},
    {{"background", 116, 8, kBlack}, false},
};

class SceneModuleTest : public gl_test::EngineLoopTest {
protected:
    SceneModuleTest() : EngineLoopTest(kWidth, kHeight, 3, "scene module test") {}

    void SetUp() override
    {
        EngineLoopTest::SetUp();
        if (HasFatalFailure())
            return;
        WriteAssets();
        RunModule("assets/scene/scene");
    }

    void WriteAssets()
    {
        const fs::path folder = Assets() / "scene";
        fs::create_directories(folder);
        file_test::WriteHostFile(folder / "scene.xml", std::string(kModuleXml));
        file_test::WriteHostFile(folder / "scene.lua", std::string(kModuleLua));
        file_test::WriteHostFile(folder / "atlas.xml", std::string(kAtlasXml));
        ASSERT_TRUE(gl_test::WriteSolidPng(folder / "red.png", 16, kRed));
        zR_FixtureImage page = zR_ImageWriter::MakeSolid(32, 16, kGreen);
        for (int y = 0; y < 16; ++y) {
            for (int x = 16; x < 32; ++x) {
                std::uint8_t* p = page.At(x, y);
                p[0] = 0;
                p[1] = 0;
                p[2] = 255;
            }
        }
        ASSERT_TRUE(zR_ImageWriter::WriteFile((folder / "page.png").string(), zR_ImageWriter::Png(page)));
    }
};

TEST_F(SceneModuleTest, TheScriptAttachesItsObjectsAndTheLoopDrawsThem)
{
    EXPECT_EQ(m_application.m_nFrames, 3);
    zR_Object* pOrigin = m_objects.GetOrigin();
    ASSERT_NE(m_objects.FindObject("group"), nullptr);
    EXPECT_EQ(m_objects.FindObject("group")->GetParent(), pOrigin);
    ASSERT_NE(m_objects.FindObject("ghost"), nullptr);
    EXPECT_EQ(m_objects.FindObject("ghost")->GetParent(), m_objects.GetStorage());

    const std::vector<std::uint32_t> vPixels = BackBuffer();
    ASSERT_EQ(vPixels.size(), static_cast<std::size_t>(kWidth) * kHeight);
    std::vector<gl_test::Probe> vAll;
    for (const Checked& checked : kProbes)
        vAll.push_back(checked.probe);
    gl_test::ExpectProbes(vPixels, kWidth, vAll);
    EXPECT_TRUE(m_log.Lines().empty()) << m_log.Lines().front();
}

TEST_F(SceneModuleTest, TheScreenshotHoldsTheSameScene)
{
    m_pEngine->GetRender()->Screenshot("assets/shot");

    std::ifstream in(Assets() / "shot.jpg", std::ios::binary);
    const std::vector<std::uint8_t> vBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(vBytes.empty());
    zR_ImageHelper::SImageFile image;
    ASSERT_TRUE(zR_ImageHelper::DecodeJpeg(vBytes.data(), vBytes.size(), image));
    ASSERT_EQ(image.m_nWidth, kWidth);
    ASSERT_EQ(image.m_nHeight, kHeight);
    for (const Checked& checked : kProbes) {
        if (checked.bEdge)
            continue;
        const gl_test::Probe& probe = checked.probe;
        const std::uint8_t* p = image.m_vPixels.data() + (static_cast<std::size_t>(probe.nY) * kWidth + probe.nX) * 4;
        const int anExpected[3] = {static_cast<int>(probe.nRgb & 0xFF), static_cast<int>(probe.nRgb >> 8 & 0xFF),
                                   static_cast<int>(probe.nRgb >> 16)};
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(p[c], anExpected[c], 24) << ::testing::PrintToString(probe) << ", byte " << c;
    }
    EXPECT_TRUE(m_log.Lines().empty()) << m_log.Lines().front();
}

} // namespace
