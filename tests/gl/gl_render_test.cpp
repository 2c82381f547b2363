// The renderer on the OpenGL device: sprites, the brightness overlay, the
// screenshot and the device reset of a mode switch, checked in pixels.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/engine/application.h"
#include "core/files/file_manager.h"
#include "core/maths/rect.h"
#include "core/engine/zerova.h"
#include "core/engine/zerova_impl.h"
#include "support/gl_scene_support.h"
#include "platform/gl/gl_api.h"
#include "platform/gl/gl_device.h"
#include "scene/textures/image_decode.h"
#include "scene/render/render_impl.h"
#include "support/render_support.h"
#include "scene/textures/texture.h"
#include "support/log_support.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

using render_test::PagedTexture;

std::uint32_t TexelAt(int x, int y)
{
    return 0xFF000000u | static_cast<std::uint32_t>(x * 50 + 20) << 16 | static_cast<std::uint32_t>(y * 50 + 20) << 8 |
           static_cast<std::uint32_t>(x * 12 + y * 3 + 7);
}

struct SpriteRow {
    const char* szName;
    zR_Rect clip; // empty: the whole screen
    int nLeft;    // where the 4 x 4 sprite lands
    int nTop;
};

void PrintTo(const SpriteRow& row, std::ostream* os)
{
    *os << row.szName;
}

class GlRenderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_gl.Open(kWidth, kHeight, "gl render test")); }
    void TearDown() override
    {
        m_vTextures.clear();
        m_gl.Close();
    }

    zR_TexturePtr MakeTexture(int nWidth, int nHeight, const std::function<std::uint32_t(int, int)>& argbAt)
    {
        const zR_DevTexturePtr pTexture = gl_test::MakeArgbTexture(m_gl.Device(), nWidth, nHeight, argbAt);
        auto pResult = std::make_shared<PagedTexture>(static_cast<float>(nWidth), static_cast<float>(nHeight));
        pResult->SetPage(0, pTexture);
        m_vTextures.push_back(pResult);
        return pResult;
    }

    // One frame as the engine draws it, the scene given by the function.
    void Frame(const std::function<void()>& draw)
    {
        m_gl.Frame([&](zR_Render*) { draw(); });
    }

    static zR_DrawState At(float x, float y)
    {
        zR_DrawState state;
        state.m_fOffsetX = x;
        state.m_fOffsetY = y;
        return state;
    }

    // A << 24 | R << 16 | G << 8 | B of every pixel of the back buffer, rows top first.
    std::vector<std::uint32_t> BackBuffer()
    {
        std::vector<std::uint32_t> vArgb = gl_test::ReadBackBuffer(m_gl.Device());
        EXPECT_EQ(vArgb.size(), static_cast<std::size_t>(kWidth) * kHeight);
        vArgb.resize(static_cast<std::size_t>(kWidth) * kHeight);
        return vArgb;
    }

    // The window's pixels as presented, in the same form.
    std::vector<std::uint32_t> Window()
    {
        zR_GlApi gl;
        EXPECT_TRUE(gl.Load());
        std::vector<std::uint32_t> vArgb(static_cast<std::size_t>(kWidth) * kHeight);
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
        // GL's rows count from the bottom of the window.
        for (int y = 0; y < kHeight; ++y)
            gl.ReadPixels(0, kHeight - 1 - y, kWidth, 1, GL_BGRA, GL_UNSIGNED_BYTE, &vArgb[static_cast<std::size_t>(y) * kWidth]);
        return vArgb;
    }

    void CheckSprite(const SpriteRow& row);

    static std::uint32_t ArgbAt(const std::vector<std::uint32_t>& vArgb, int x, int y)
    {
        return vArgb[static_cast<std::size_t>(y) * kWidth + x];
    }

    gl_test::GlRenderWindow m_gl;
    std::vector<zR_TexturePtr> m_vTextures;
};

class GlSpriteTest : public GlRenderTest, public ::testing::WithParamInterface<SpriteRow> {};

// Drawn into the window itself and into a framebuffer object presented
// through the letterbox, the same pixels.
TEST_P(GlSpriteTest, AnUnscaledSpriteLandsExactlyOnItsPixels)
{
    for (const bool bDirect : {true, false}) {
        SCOPED_TRACE(bDirect ? "direct" : "letterboxed");
        m_gl.Device().SetDirectDrawing(bDirect);
        ASSERT_EQ(m_gl.Device().IsDrawingDirect(), bDirect);
        CheckSprite(GetParam());
    }
}

void GlRenderTest::CheckSprite(const SpriteRow& row)
{
    zR_TexturePtr pTexture = MakeTexture(4, 4, TexelAt);
    Frame([&] {
        const bool bClip = row.clip.w > 0;
        if (bClip) {
            ASSERT_TRUE(m_gl.Render().PushClipRect(row.clip));
        }
        // The frame rectangle of a 4 x 4 picture is -2..2 around the offset.
        m_gl.Render().DrawSprite(pTexture, At(static_cast<float>(row.nLeft + 2), static_cast<float>(row.nTop + 2)));
        if (bClip) {
            m_gl.Render().FlushBatch();
            m_gl.Render().PopClipRect();
        }
    });

    const std::vector<std::uint32_t> vPixels = BackBuffer();
    const bool bClip = row.clip.w > 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool bInClip = !bClip || (x >= row.clip.x && x < row.clip.x + row.clip.w && y >= row.clip.y &&
                                            y < row.clip.y + row.clip.h);
            const bool bInside = bInClip && x >= row.nLeft && x < row.nLeft + 4 && y >= row.nTop && y < row.nTop + 4;
            const std::uint32_t nExpected = bInside ? TexelAt(x - row.nLeft, y - row.nTop) : 0xFF000000u;
            ASSERT_EQ(ArgbAt(vPixels, x, y), nExpected) << "at " << x << ", " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, GlSpriteTest,
                         ::testing::Values(SpriteRow{"TopLeftCorner", zR_Rect(), 0, 0},
                                           SpriteRow{"Inside", zR_Rect(), 13, 21},
                                           SpriteRow{"BottomRightCorner", zR_Rect(), kWidth - 4, kHeight - 4},
                                           SpriteRow{"CutByAClipRectangle", zR_Rect(12, 22, 30, 20), 10, 20}),
                         [](const ::testing::TestParamInfo<SpriteRow>& info) { return info.param.szName; });

// A busy frame: scaled, tinted and half-transparent sprites at fractional
// positions, a clipped sprite, triangles and a line. Drawn into the window and
// drawn through the letterbox's framebuffer object, it is the same image, both
// as the back buffer reads back and as the window shows it. (Turned sprites
// can differ in a few edge pixels: the window's rows are mirrored inside the
// driver, and an edge through a pixel centre may round the other way.)
TEST_F(GlRenderTest, ADirectFrameAndALetterboxedFrameAreTheSameImage)
{
    zR_TexturePtr pTexture = MakeTexture(8, 8, [](int x, int y) {
        return static_cast<std::uint32_t>((x + y) * 16 + 15) << 24 | TexelAt(x % 4, y % 4) % 0x1000000u;
    });
    auto frame = [&] {
        Frame([&] {
            for (int i = 0; i < 300; ++i) {
                zR_DrawState state;
                state.m_fAlpha = 0.3f + static_cast<float>(i % 7) / 10.0f;
                state.m_fColorG = static_cast<float>(i % 5) / 4.0f;
                state.m_matWorld.SetTransform(static_cast<float>((i * 37) % kWidth), static_cast<float>((i * 23) % kHeight),
                                              0.0f, 0.5f + static_cast<float>(i % 3),
                                              0.75f + static_cast<float>(i % 4) * 0.5f);
                m_gl.Render().DrawSprite(pTexture, state);
            }
            m_gl.Render().FlushBatch();
            ASSERT_TRUE(m_gl.Render().PushClipRect(zR_Rect(5, 7, 30, 20)));
            m_gl.Render().DrawSprite(pTexture, At(10.5f, 12.25f));
            zR_VertexList triangles;
            triangles.AddVertex(0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.5f);
            triangles.AddVertex(40.0f, 5.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f);
            triangles.AddVertex(8.0f, 30.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f);
            m_gl.Render().AddTriangles(pTexture, triangles, zR_BatchState());
            m_gl.Render().FlushBatch();
            m_gl.Render().PopClipRect();
            const float afRgb[3] = {1.0f, 0.5f, 0.25f};
            m_gl.Render().DrawLine(2.0f, 40.0f, 0.0f, 60.0f, 3.0f, 0.0f, afRgb, zR_DrawState());
        });
    };
    std::vector<std::uint32_t> avBack[2];
    std::vector<std::uint32_t> avShown[2];
    for (const bool bDirect : {true, false}) {
        m_gl.Device().SetDirectDrawing(bDirect);
        ASSERT_EQ(m_gl.Device().IsDrawingDirect(), bDirect);
        frame();
        avBack[bDirect] = BackBuffer();
        m_gl.Device().Present();
        avShown[bDirect] = Window();
    }
    // Not a blank frame: the scene left marks of several colours.
    std::vector<std::uint32_t> vColours = avBack[1];
    std::sort(vColours.begin(), vColours.end());
    EXPECT_GT(std::unique(vColours.begin(), vColours.end()) - vColours.begin(), 50);
    EXPECT_EQ(avBack[1], avBack[0]);
    EXPECT_EQ(avShown[1], avShown[0]);
    EXPECT_EQ(avShown[1], avBack[1]);
}

struct GammaRow {
    const char* szName;
    float fGamma;
    bool bWhiteScene; // else the black of the frame's clear
    int nExpected;    // every colour channel
};

void PrintTo(const GammaRow& row, std::ostream* os)
{
    *os << row.szName;
}

class GlGammaTest : public GlRenderTest, public ::testing::WithParamInterface<GammaRow> {};

TEST_P(GlGammaTest, TheBrightnessOverlayCoversTheScreen)
{
    const GammaRow& row = GetParam();
    m_gl.Engine().SetGamma(row.fGamma);
    zR_TexturePtr pWhite = MakeTexture(kWidth, kHeight, [](int, int) { return 0xFFFFFFFFu; });
    Frame([&] {
        if (row.bWhiteScene)
            m_gl.Render().DrawSprite(pWhite, At(kWidth / 2.0f, kHeight / 2.0f));
    });

    const std::vector<std::uint32_t> vPixels = BackBuffer();
    for (const auto& point : {std::pair<int, int>{0, 0}, {kWidth - 1, kHeight - 1}, {kWidth / 2, 7}}) {
        const std::uint32_t nArgb = ArgbAt(vPixels, point.first, point.second);
        for (int nShift : {0, 8, 16})
            EXPECT_NEAR(static_cast<int>(nArgb >> nShift & 0xFF), row.nExpected, 1)
                << "at " << point.first << ", " << point.second;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, GlGammaTest,
                         ::testing::Values(GammaRow{"NeutralDrawsNothing", 1.0f, true, 255},
                                           // Additive white at alpha 0.15 over black.
                                           GammaRow{"BrighterAddsWhite", 1.5f, false, 38},
                                           // Black at alpha 0.4 over white.
                                           GammaRow{"DarkerLaysBlackOver", 0.6f, true, 153}),
                         [](const ::testing::TestParamInfo<GammaRow>& info) { return info.param.szName; });

// The second blur pass samples the first one's target: sampling a target mirrored
// would turn the picture upside down.
TEST_F(GlRenderTest, ABlurWithoutRadiusKeepsThePictureTheRightWayUp)
{
    zR_TexturePtr pHalf = MakeTexture(8, 8, [](int, int y) { return y < 4 ? 0xFFFFFFFFu : 0xFF000000u; });
    const zR_TexturePtr pBlurred = m_gl.Render().RenderBlurred(pHalf, 0, 0, 0.0f);
    ASSERT_TRUE(pBlurred);
    const zR_DevTexturePtr pTarget = pBlurred->GetDeviceTexture(0);
    ASSERT_TRUE(pTarget);
    zR_DevSurfacePtr pSurface;
    ASSERT_EQ(pTarget->GetSurfaceLevel(0, pSurface), ZR_DEV_OK);
    zR_DevSurfacePtr pCopy;
    ASSERT_EQ(m_gl.Device().CreateOffscreenPlainSurface(8, 8, zR_DevFormat::A8R8G8B8, zR_DevPool::SystemMem, pCopy),
              ZR_DEV_OK);
    ASSERT_EQ(m_gl.Device().GetRenderTargetData(pSurface, pCopy), ZR_DEV_OK);
    zR_DevLockedRect locked;
    ASSERT_EQ(pCopy->LockRect(locked, ZR_DEVLOCK_READONLY), ZR_DEV_OK);
    auto red = [&](int x, int y) { return static_cast<const std::uint8_t*>(locked.pBits)[y * locked.pitch + x * 4 + 2]; };
    for (int x = 0; x < 8; ++x) {
        EXPECT_GE(red(x, 1), 254) << x;
        EXPECT_LE(red(x, 6), 1) << x;
    }
    pCopy->UnlockRect();
}

// A temporary install folder as the working directory, with a file manager on it.
class GlScreenshotTest : public GlRenderTest {
protected:
    void SetUp() override
    {
        GlRenderTest::SetUp();
        m_previous = std::filesystem::current_path();
        m_folder = std::filesystem::temp_directory_path() / ("zerova_gl_shot_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_folder / "assets");
        std::filesystem::current_path(m_folder);
        m_pFiles = std::make_unique<zR_FileManager>();
        m_pFiles->Init();
    }
    void TearDown() override
    {
        m_pFiles.reset();
        std::filesystem::current_path(m_previous);
        std::filesystem::remove_all(m_folder);
        GlRenderTest::TearDown();
    }

    std::filesystem::path m_previous;
    std::filesystem::path m_folder;
    std::unique_ptr<zR_FileManager> m_pFiles;
};

TEST_F(GlScreenshotTest, WritesTheSceneTopRowFirst)
{
    zR_TexturePtr pRed = MakeTexture(kWidth, kHeight / 2, [](int, int) { return 0xFFFF0000u; });
    m_gl.Scene().m_fnDraw = [&](zR_Render* pRender) { pRender->DrawSprite(pRed, At(kWidth / 2.0f, kHeight / 4.0f)); };
    m_gl.Engine().SetGamma(1.5f);
    Frame([&] { m_gl.Render().Screenshot("assets/shot"); });

    std::ifstream in(m_folder / "assets" / "shot.jpg", std::ios::binary);
    const std::vector<std::uint8_t> vBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(vBytes.empty());
    zR_ImageHelper::SImageFile image;
    ASSERT_TRUE(zR_ImageHelper::DecodeJpeg(vBytes.data(), vBytes.size(), image));
    ASSERT_EQ(image.m_nWidth, kWidth);
    ASSERT_EQ(image.m_nHeight, kHeight);
    auto pixel = [&](int x, int y) { return image.m_vPixels.data() + (static_cast<size_t>(y) * kWidth + x) * 4; };
    // Bytes blue, green, red; no overlay in the picture, only the scene.
    EXPECT_GT(pixel(10, 4)[2], 240);
    EXPECT_LT(pixel(10, 4)[0], 15);
    EXPECT_LT(pixel(10, kHeight - 4)[2], 15);
    EXPECT_LT(pixel(10, kHeight - 4)[1], 15);
}

// The engine on the SDL platform with the renderer: a mode switch resets the
// GL device, which only succeeds when everything of the default pool is gone.
class GlEngineTest : public ::testing::Test {};

class SwitchApplication : public zR_Application {
public:
    zR_DisplayMode GetStartDisplayMode() override { return Mode(false, 320, 200); }
    zR_DisplayMode GetDisplayMode(bool bFullscreen) override { return Mode(bFullscreen, 400, 300); }
    void PostProcess(const zR_FrameTime&) override {}

    static zR_DisplayMode Mode(bool bFullscreen, int32_t nWidth, int32_t nHeight)
    {
        zR_DisplayMode mode;
        mode.fullscreen = bFullscreen;
        mode.width = nWidth;
        mode.height = nHeight;
        mode.title = "Zerova";
        return mode;
    }
};

TEST_F(GlEngineTest, AModeSwitchResetsTheDeviceUnderTheRenderer)
{
    zR_SdlPlatform& platform = gl_test::Platform();
    ASSERT_TRUE(platform.IsVideoReady());
    zR_Render_Impl::Factory factory;
    zR_EngineSeams seams;
    seams.pRenderFactory = &factory;
    LogCapture log;
    {
        Zerova_Impl engine(platform, seams);
        SwitchApplication application;
        ASSERT_TRUE(engine.Init(&application));
        ASSERT_NE(zR_RenderDevice::GetCurrent(), nullptr);
        ASSERT_TRUE(engine.ChangeDisplayMode(true));
        zR_DevSurfacePtr pBack;
        zR_RenderDevice::GetCurrent()->GetRenderTarget(0, pBack);
        ASSERT_TRUE(pBack);
        EXPECT_EQ(pBack->GetDesc().width, 400);
        EXPECT_EQ(pBack->GetDesc().height, 300);
        pBack.reset();
        EXPECT_TRUE(engine.IsFullscreen());
        engine.Done();
        engine.SetApplication(nullptr);
    }
    EXPECT_EQ(zR_RenderDevice::GetCurrent(), nullptr);
    EXPECT_FALSE(log.Contains("Error. Could not reset DirectX device."));
}

} // namespace
