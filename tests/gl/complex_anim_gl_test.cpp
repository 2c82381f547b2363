// One complex animation with a picture, a text and an embedded particle
// system, played by an "anim" object and drawn through the renderer on the
// OpenGL device: each part lands where its object stands.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "anim/animation/animation.h"
#include "anim/complex/anim_impl_complex.h"
#include "anim/particles/particle_random.h"
#include "core/data/data_table.h"
#include "platform/gl/gl_device.h"
#include "scene/objects/name_registry.h"
#include "scene/render/render_impl.h"
#include "support/font_support.h"
#include "support/gl_support.h"
#include "support/render_support.h"
#include "tools/fixtures/image_writer.h"

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 64;
// Colours are 0xRRGGBB, the form At returns once the alpha is masked off.
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kRed = 0xFF0000;

// Builds a curve with a single key at time 0, so the value is meant to hold throughout:
// Constant("alpha", 1.0f) gives an alpha element with one p, t 0 and v 1.000000.
std::string Constant(const char* szCurve, float fValue)
{
    return std::string("<") + szCurve + "><p t=\"0\" v=\"" + std::to_string(fValue) + "\"/></" + szCurve + ">";
}

// A 16 x 16 green box at (16, 16), the blue text "ww" from (60, 16) and one
// 8 x 8 red particle at (48, 48); the box fades in over the first second.
const std::string kScene =
    "<animation type=\"complex\"><objs>"
    "<obj name=\"box\" res=\"box\" pos_x=\"16\" pos_y=\"16\"/>"
    "<obj name=\"label\" pos_x=\"60\" pos_y=\"16\"><text fname=\"mono\" fsize=\"17\" r=\"0\" g=\"0\" b=\"1\"/></obj>"
    "<obj name=\"spark\" pos_x=\"48\" pos_y=\"48\"><ps/></obj>"
    "</objs><funcs><func name=\"show\">"
    "<obj name=\"box\"><anim tp=\"alpha\"><fr t=\"0\" v=\"0\"/><fr t=\"1\" v=\"1\"/></anim></obj>"
    "<obj name=\"label\"><anim tp=\"text\"><fr t=\"0\" v=\"ww\"/></anim></obj>"
    "<obj name=\"spark\"><ps type=\"rnd\" ver=\"1.3\"><emit playing=\"1\" lifetime=\"10\" res=\"dot\">" +
    Constant("part_count", 1.0f) + Constant("part_lifetime", 100.0f) + "<particles>" + Constant("scale_x", 1.0f) +
    Constant("scale_y", 1.0f) + Constant("alpha", 1.0f) + Constant("color_r", 1.0f) + Constant("color_g", 1.0f) +
    Constant("color_b", 1.0f) +
    "</particles></emit></ps><anim tp=\"alpha\"><fr t=\"0\" v=\"1\"/></anim></obj>"
    "</func></funcs></animation>";

// Sets up a window, device, engine and renderer for one animation. The setup order matters, since
// later parts are given earlier ones, and TearDown takes them apart the other way round.
class ComplexAnimGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The registry is static and outlives a test, so it is emptied before and after; Register
        // then adds the complex kind that the scene file needs.
        zR_NameRegistry::Clear();
        zR_AnimImpl_Complex::Register();
        ASSERT_TRUE(gl_test::Platform().IsVideoReady()) << SDL_GetError();
        gl_test::OpenGlWindow(kWidth, kHeight, "complex animation gl test", m_pWindow, m_pDevice);
        ASSERT_TRUE(m_pDevice);
        // SetCurrent gets a plain pointer while the fixture keeps ownership, so TearDown has to
        // clear it before the device goes.
        zR_RenderDevice::SetCurrent(m_pDevice.get());
        zR_EngineSeams seams;
        seams.pScene = &m_scene;
        m_pEngine = std::make_unique<render_test::TestEngine>(seams);
        m_pRender = std::make_unique<zR_Render_Impl>(*m_pDevice);
        // The logical size equals the window's, so positions in the scene file are pixel positions
        // in the read-back picture.
        m_pRender->Init(static_cast<float>(kWidth), static_cast<float>(kHeight));
        ASSERT_TRUE(m_pRender->IsInitialised());
        // A fixed number in place of chance makes the particle the same on every run.
        zR_ParticleRandom::SetSource([] { return 5000; });
    }
    void TearDown() override
    {
        zR_ParticleRandom::SetSource(nullptr);
        // The animation goes first, then the resources it used, and only then the renderer, engine
        // and device.
        m_pAnimation.reset();
        m_fonts.Hub().ClearUsedRes(true);
        m_pRender.reset();
        m_pEngine.reset();
        zR_RenderDevice::SetCurrent(nullptr);
        m_pDevice.reset();
        m_pWindow.reset();
        zR_NameRegistry::Clear();
    }

    // Draws the animation as it stands, without advancing it, and reads the pixels back after the
    // frame has ended.
    std::vector<std::uint32_t> DrawFrame()
    {
        m_pRender->BeginFrame();
        m_pRender->BeginDraw();
        m_pAnimation->Draw(m_pRender.get(), zR_DrawState());
        m_pRender->EndDraw();
        m_pRender->EndFrame();
        return gl_test::ReadBackBuffer(*m_pDevice);
    }

    font_test::FontSandbox m_fonts;
    std::unique_ptr<zR_Window> m_pWindow;
    std::unique_ptr<zR_GlDevice> m_pDevice;
    // Declared before m_pEngine, which is given its address, so it is destroyed after the engine.
    render_test::SceneStandIn m_scene;
    std::unique_ptr<render_test::TestEngine> m_pEngine;
    std::unique_ptr<zR_Render_Impl> m_pRender;
    std::unique_ptr<zR_Animation> m_pAnimation;
};

// Looks up a pixel row by row and drops its alpha: (16, 16) is entry 16 * 96 + 16 = 1552. There is
// no range check, so the vector must hold the whole frame.
std::uint32_t At(const std::vector<std::uint32_t>& vArgb, int nX, int nY)
{
    return vArgb[static_cast<std::size_t>(nY) * kWidth + nX] & 0xFFFFFFu;
}

TEST_F(ComplexAnimGlTest, PictureTextAndParticlesLandAtTheirObjects)
{
    // The pictures and the scene must be in the sandbox before Load, which finds them by their
    // assets paths.
    m_fonts.Sandbox().Put("assets/anims/box.png", zR_ImageWriter::Png(zR_ImageWriter::MakeSolid(16, 16, kGreen)));
    m_fonts.Sandbox().Put("assets/anims/dot.png", zR_ImageWriter::Png(zR_ImageWriter::MakeSolid(8, 8, kRed)));
    m_fonts.Sandbox().Put("assets/anims/scene.xml", std::vector<std::uint8_t>(kScene.begin(), kScene.end()));

    m_pAnimation = std::make_unique<zR_Animation>("scene");
    zR_DataTable table;
    table.SetString("res", "assets/anims/scene");
    table.SetString("animfunc", "show");
    table.SetBool("playing", true);
    m_pAnimation->Load(table);
    // Shows that the type in the file chose the complex player, not merely that some player
    // exists.
    ASSERT_TRUE(dynamic_cast<zR_AnimImpl_Complex*>(m_pAnimation->GetPlayer()));
    m_pAnimation->LoadGraphic();

    // The box's alpha runs from 0 to 1 in one second, so half a second gives 0.5. Over black,
    // green is then 0.5 * 255 = 127.5, hence 128 with a tolerance of 2.
    const zR_FrameTime half(0.5f, 0.5f, 0.0f);
    m_pAnimation->Process(half);
    std::vector<std::uint32_t> vArgb = DrawFrame();
    ASSERT_EQ(vArgb.size(), static_cast<std::size_t>(kWidth) * kHeight);
    // Half faded in over black.
    const std::uint32_t nHalf = At(vArgb, 16, 16);
    // Red and blue must be 0; only the green channel may carry the fade.
    EXPECT_EQ(nHalf & 0xFF00FFu, 0u);
    EXPECT_NEAR(static_cast<int>((nHalf >> 8) & 0xFFu), 128, 2);

    // The second half brings the time to 1 s, the fade's last key, so the box can be compared with
    // full green.
    m_pAnimation->Process(half);
    vArgb = DrawFrame();
    struct Probe {
        const char* szWhat;
        int nX;
        int nY;
        std::uint32_t nRgb;
    };
    // Pictures are centred on their objects here. The box spans 8 to 23, so (9, 9) is inside and x
    // 6 outside; the particle spans 44 to 51, so x 56 is clear of it.
    const std::vector<Probe> vProbes = {
        {"box centre", 16, 16, kGreen}, {"box corner", 9, 9, kGreen},     {"left of the box", 6, 16, 0},
        {"particle", 48, 48, kRed},     {"beside the particle", 56, 48, 0}, {"empty corner", 4, 60, 0},
    };
    for (const Probe& probe : vProbes)
        EXPECT_EQ(At(vArgb, probe.nX, probe.nY), probe.nRgb) << probe.szWhat;

    // The text: mostly blue pixels (its edges are blended) right of its
    // object, none left of it.
    int nBlueRight = 0;
    int nBlueLeft = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const std::uint32_t n = At(vArgb, x, y);
            // Counts only pixels with no red or green and a blue of at least 0x80: 0x000080
            // counts, 0x00007F does not, and the box and the particle drop out.
            if ((n & 0xFFFF00u) != 0 || (n & 0xFFu) < 0x80u)
                continue;
            // The conditional picks the variable itself, so the increment reaches the right
            // counter.
            ++(x >= 60 ? nBlueRight : nBlueLeft);
        }
    }
    // A lower limit instead of an exact count leaves room for the shape and blending of the
    // letters.
    EXPECT_GT(nBlueRight, 20);
    EXPECT_EQ(nBlueLeft, 0);
    EXPECT_TRUE(m_fonts.Log().Lines().empty()) << m_fonts.Log().Lines().front();
}

} // namespace
