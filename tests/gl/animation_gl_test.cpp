// A frame animation and a flash animation, loaded from their definition
// files, drawn by the renderer on the OpenGL device and checked in the back
// buffer as their frames change.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "anim/animation/animation.h"
#include "core/data/data_table.h"
#include "core/files/file_manager.h"
#include "core/res_hub.h"
#include "scene/objects/name_registry.h"
#include "scene/textures/frame_texture.h"
#include "scene/textures/texture_impl.h"
#include "support/file_support.h"
#include "support/gl_scene_support.h"
#include "support/log_support.h"
#include "tools/fixtures/image_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 96;
constexpr int kHeight = 48;
using namespace gl_test;

// A 30 x 10 page of a red, a green and a blue strip, each a 10 x 10 frame.
const char* const kAtlas = R"(<frametexture>
  <frame texture="strips" left="0" top="0" widht="10" height="10" x="0" y="0"/>
  <frame texture="strips" left="10" top="0" widht="10" height="10" x="0" y="0"/>
  <frame texture="strips" left="20" top="0" widht="10" height="10" x="0" y="0"/>
</frametexture>)";
// A frame lasts 100 ms, which is the 0.1 s that Update passes, so one Update moves the strip on by
// one frame.
const char* const kFrames = R"(<animation type="frame" frame_texture="strips_atlas">
  <function name="cycle" frametime="100" loop="1"><frame idx="0"/><frame idx="1"/><frame idx="2"/></function>
</animation>)";
// A white 8 x 8 dot, red in frame 0 and blue, 20 pixels further, in frame 1.
const char* const kFlash = R"(<animation version="1" fps="10" loop="1" pos_x="50">
  <objects><object res="dot" type="texture" w="8" h="8" id="dot"/></objects>
  <frames>
    <frame><object id="0" pos_x="0" pos_y="20" color_g="0" color_b="0"/></frame>
    <frame><object id="0" pos_x="20" color_r="0" color_b="1"/></frame>
  </frames>
</animation>)";

// Paints the page in memory: x 0 to 9 is red, 10 to 19 green and 20 to 29 blue, all opaque.
zR_FixtureImage Strips()
{
    zR_FixtureImage image = zR_ImageWriter::MakeSolid(30, 10, 0);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 30; ++x) {
            // Four bytes a pixel, row after row, in the order red, green, blue, alpha: pixel (12,
            // 1) starts at byte (30 + 12) * 4 = 168.
            std::uint8_t* pPixel = image.vRgba.data() + (static_cast<std::size_t>(y) * 30 + x) * 4;
            pPixel[0] = x < 10 ? 255 : 0;
            pPixel[1] = x >= 10 && x < 20 ? 255 : 0;
            pPixel[2] = x >= 20 ? 255 : 0;
            pPixel[3] = 255;
        }
    }
    return image;
}

// Writes the pictures and definitions into the sandbox, then lets a test add animations by name,
// step them and read the drawn pixels.
class AnimationGlTest : public gl_test::GlSceneTest {
protected:
    AnimationGlTest() : GlSceneTest(kWidth, kHeight, "animation gl test") {}

    void SetUp() override
    {
        GlSceneTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so it has to be asked for
        // here before going on.
        if (HasFatalFailure())
            return;
        const fs::path folder = m_sandbox.Assets() / "anims";
        fs::create_directories(folder);
        ASSERT_TRUE(zR_ImageWriter::WriteFile((folder / "strips.png").string(), zR_ImageWriter::Png(Strips())));
        ASSERT_TRUE(gl_test::WriteSolidPng(folder / "dot.png", 8, gl_test::kWhite));
        file_test::WriteHostFile(folder / "strips_atlas.xml", kAtlas);
        file_test::WriteHostFile(folder / "cycle.xml", kFrames);
        file_test::WriteHostFile(folder / "bird.xml", kFlash);
    }
    // The fixture owns the animations; clearing the list destroys them.
    void ReleaseObjects() override { m_vAnimations.clear(); }

    // sName is both the object's name and its definition file under assets/anims, so the file must
    // exist before this is called. sFunction is empty for the flash animation, which has no named
    // functions.
    void Add(const std::string& sName, const std::string& sFunction, float fX, float fY)
    {
        auto pAnimation = std::make_unique<zR_Animation>(sName);
        zR_DataTable table;
        table.SetString("res", "assets/anims/" + sName);
        table.SetFloat("pos_x", fX);
        table.SetFloat("pos_y", fY);
        table.SetString("animfunc", sFunction);
        table.SetBool("playing", true);
        pAnimation->Load(table);
        pAnimation->LoadGraphicTree();
        // A failure here returns from Add alone: the animation is dropped and the calling test
        // continues.
        ASSERT_TRUE(pAnimation->GetPlayer()) << sName;
        m_vAnimations.push_back(std::move(pAnimation));
    }

    // Draws the animations in the order they were added and returns the pixels of the back buffer.
    std::vector<std::uint32_t> Frame()
    {
        return m_gl.DrawFrame([&](zR_Render* pRender) {
            for (auto& pAnimation : m_vAnimations)
                pAnimation->Draw(pRender, zR_DrawState());
        });
    }

    void Update()
    {
        // 0.1 s is one frame for both animations: 100 ms in the strip, and a tenth of a second at
        // the dot's 10 fps.
        for (auto& pAnimation : m_vAnimations)
            pAnimation->Update(zR_FrameTime(0.1f, 0.1f, 0.0f));
    }

    std::vector<std::unique_ptr<zR_Animation>> m_vAnimations;
};

TEST_F(AnimationGlTest, FramesAndPicturesChangeOnScreen)
{
    // The strip covers 10 to 19 both ways, so (15, 15) lies inside it. The bird is added at 0; its
    // 50 pixels to the right come from pos_x in its definition.
    Add("cycle", "cycle", 10.0f, 10.0f);
    Add("bird", "", 0.0f, 0.0f);

    std::vector<std::uint32_t> vArgb = Frame();
    // Checked first, because the probes look up pixels by position in this vector.
    ASSERT_EQ(vArgb.size(), static_cast<std::size_t>(kWidth) * kHeight);
    // The dot's picture is placed from its corner: 8 x 8 from (50, 20).
    gl_test::ExpectProbes(vArgb, kWidth,
                          {{"frame 0", 15, 15, kRed},
                           {"left of the strip", 8, 15, 0},
                           {"right of the strip", 22, 15, 0},
                           {"dot in frame 0", 54, 24, kRed},
                           {"left of the dot", 48, 24, 0},
                           {"where the dot goes next", 74, 24, 0}});

    // Both step to their second frame: the strip turns green in place, and the dot's probe moves
    // from x 54 to 74.
    Update();
    vArgb = Frame();
    gl_test::ExpectProbes(vArgb, kWidth,
                          {{"frame 1", 15, 15, kGreen},
                           {"dot in frame 1, moved and coloured", 74, 24, kBlue},
                           {"where the dot was", 54, 24, 0}});

    // Two steps without a draw between them: the frame shown must follow the time passed, not the
    // number of pictures drawn.
    Update();
    Update();
    vArgb = Frame();
    // Three frames against two: the strip is back at its first, the dot at its second.
    gl_test::ExpectProbes(vArgb, kWidth, {{"looped to frame 0", 15, 15, kRed}, {"dot looped", 74, 24, kBlue}});
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(m_log.Lines().empty()) << m_log.Lines().front();
}

} // namespace
