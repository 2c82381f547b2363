// A video object with per-frame alpha drawn by the renderer on the OpenGL
// device, checked in the back buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/data/data_table.h"
#include "core/files/file_manager.h"
#include "platform/gl/gl_device.h"
#include "scene/objects/name_registry.h"
#include "scene/render/render_impl.h"
#include "scene/video/video.h"
#include "support/file_support.h"
#include "support/gl_support.h"
#include "support/log_support.h"
#include "support/render_support.h"
#include "tools/fixtures/video_writer.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr int kSide = 32;

class VideoGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zR_SdlPlatform& platform = gl_test::Platform();
        ASSERT_TRUE(platform.IsVideoReady()) << SDL_GetError();
        gl_test::OpenGlWindow(kWidth, kHeight, "video gl test", m_pWindow, m_pDevice);
        ASSERT_TRUE(m_pDevice);
        zR_RenderDevice::SetCurrent(m_pDevice.get());
        zR_EngineSeams seams;
        seams.pScene = &m_scene;
        m_sandbox.DropEngine();
        m_pEngine = std::make_unique<render_test::TestEngine>(seams);
        m_pRender = std::make_unique<zR_Render_Impl>(*m_pDevice);
        m_pRender->Init(static_cast<float>(kWidth), static_cast<float>(kHeight));
        m_files.Init();
        zR_NameRegistry::Clear();
    }
    void TearDown() override
    {
        m_pVideo.reset();
        m_pRender.reset();
        m_pEngine.reset();
        zR_RenderDevice::SetCurrent(nullptr);
        m_pDevice.reset();
        m_pWindow.reset();
        zR_NameRegistry::Clear();
    }

    file_test::Sandbox m_sandbox;
    zR_FileManager m_files;
    LogCapture m_log;
    render_test::SceneStandIn m_scene;
    std::unique_ptr<zR_Window> m_pWindow;
    std::unique_ptr<zR_GlDevice> m_pDevice;
    std::unique_ptr<render_test::TestEngine> m_pEngine;
    std::unique_ptr<zR_Render_Impl> m_pRender;
    std::unique_ptr<zR_Video> m_pVideo;
};

TEST_F(VideoGlTest, TheFrameIsDrawnWithItsAlpha)
{
    // 4:4:4 quadrants red, green, blue and grey; the green one is transparent.
    zR_FixtureVideoFormat format;
    format.nPixelFormat = 3;
    const zR_FixtureYCbCr quadrants[4] = {{81, 90, 240}, {145, 54, 34}, {41, 240, 110}, {128, 128, 128}};
    std::vector<std::uint8_t> vAlpha(static_cast<std::size_t>(kSide) * kSide, 255);
    for (int y = 0; y < kSide / 2; ++y) {
        for (int x = kSide / 2; x < kSide; ++x)
            vAlpha[static_cast<std::size_t>(y) * kSide + x] = 0;
    }
    file_test::WriteHostFile(m_sandbox.Assets() / "movie.ogg",
                             zR_VideoWriter::Theora(format, {zR_VideoWriter::MakeQuadrants(format, quadrants)}));
    file_test::WriteHostFile(m_sandbox.Assets() / "movie.zalpha", zR_VideoWriter::ZAlpha({vAlpha}));

    m_pVideo = std::make_unique<zR_Video>("movie");
    zR_DataTable table;
    table.SetString("res", "assets/movie");
    table.SetFloat("pos_x", 32.0f);
    table.SetFloat("pos_y", 24.0f);
    m_pVideo->Load(table);
    m_pVideo->LoadGraphic();
    ASSERT_NE(m_pVideo->GetTexture(), nullptr);

    m_pRender->BeginFrame();
    m_pRender->BeginDraw();
    m_pVideo->Draw(m_pRender.get(), zR_DrawState());
    m_pRender->EndDraw();
    m_pRender->EndFrame();

    const std::vector<std::uint32_t> vArgb = gl_test::ReadBackBuffer(*m_pDevice);
    ASSERT_EQ(vArgb.size(), static_cast<std::size_t>(kWidth) * kHeight);
    struct Probe {
        const char* szWhat;
        int nX;
        int nY;
        std::uint32_t nRgb;
    };
    // The picture is centred on (32, 24): it covers 16..47 x 8..39.
    const std::vector<Probe> vProbes = {
        {"red quadrant", 24, 16, 0xFF0000}, {"transparent quadrant", 40, 16, 0x000000},
        {"blue quadrant", 24, 32, 0x0000FF}, {"grey quadrant", 40, 32, 0x828282},
        {"left of the picture", 12, 24, 0x000000}, {"below the picture", 32, 44, 0x000000},
    };
    for (const Probe& probe : vProbes) {
        const std::uint32_t nPixel = vArgb[static_cast<std::size_t>(probe.nY) * kWidth + probe.nX];
        for (int nShift : {16, 8, 0}) {
            const int nGot = static_cast<int>(nPixel >> nShift & 0xFF);
            const int nWant = static_cast<int>(probe.nRgb >> nShift & 0xFF);
            EXPECT_NEAR(nGot, nWant, 16) << probe.szWhat << ", channel at bit " << nShift;
        }
    }
    EXPECT_TRUE(m_log.Lines().empty()) << m_log.Lines().front();
}

} // namespace
