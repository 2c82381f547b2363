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
#include "scene/objects/name_registry.h"
#include "scene/video/video.h"
#include "support/file_support.h"
#include "support/gl_scene_support.h"
#include "support/log_support.h"
#include "tools/fixtures/video_writer.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr int kSide = 32;

class VideoGlTest : public gl_test::GlSceneTest {
protected:
    VideoGlTest() : GlSceneTest(kWidth, kHeight, "video gl test") {}

    // The video holds a texture, so it is released through the base's hook rather than left to the
    // fixture's destructor.
    void ReleaseObjects() override { m_pVideo.reset(); }

    std::unique_ptr<zR_Video> m_pVideo;
};

TEST_F(VideoGlTest, TheFrameIsDrawnWithItsAlpha)
{
    // 4:4:4 quadrants red, green, blue and grey; the green one is transparent.
    zR_FixtureVideoFormat format;
    format.nPixelFormat = 3;
    // Video-range YCbCr, where luma 16 is black and 235 is white. The grey's 128 becomes (128 -
    // 16) * 255 / 219, about 130, which is the 0x82 probed below.
    const zR_FixtureYCbCr quadrants[4] = {{81, 90, 240}, {145, 54, 34}, {41, 240, 110}, {128, 128, 128}};
    // One alpha byte per pixel, row by row. The loop clears rows 0 to 15 of columns 16 to 31, the
    // top right quadrant, so the black frame must show there instead of green.
    std::vector<std::uint8_t> vAlpha(static_cast<std::size_t>(kSide) * kSide, 255);
    for (int y = 0; y < kSide / 2; ++y) {
        for (int x = kSide / 2; x < kSide; ++x)
            vAlpha[static_cast<std::size_t>(y) * kSide + x] = 0;
    }
    file_test::WriteHostFile(m_sandbox.Assets() / "movie.ogg",
                             zR_VideoWriter::Theora(format, {zR_VideoWriter::MakeQuadrants(format, quadrants)}));
    // The alpha file shares the movie's base name and holds one plane for its single frame. The
    // object is given only assets/movie.
    file_test::WriteHostFile(m_sandbox.Assets() / "movie.zalpha", zR_VideoWriter::ZAlpha({vAlpha}));

    m_pVideo = std::make_unique<zR_Video>("movie");
    zR_DataTable table;
    table.SetString("res", "assets/movie");
    table.SetFloat("pos_x", 32.0f);
    table.SetFloat("pos_y", 24.0f);
    m_pVideo->Load(table);
    m_pVideo->LoadGraphic();
    ASSERT_NE(m_pVideo->GetTexture(), nullptr);

    const std::vector<std::uint32_t> vArgb =
        m_gl.DrawFrame([&](zR_Render* pRender) { m_pVideo->Draw(pRender, zR_DrawState()); });
    ASSERT_EQ(vArgb.size(), static_cast<std::size_t>(kWidth) * kHeight);
    // The picture is centred on (32, 24): it covers 16..47 x 8..39.
    gl_test::ExpectProbes(vArgb, kWidth,
                          {{"red quadrant", 24, 16, 0xFF0000},
                           {"transparent quadrant", 40, 16, 0x000000},
                           {"blue quadrant", 24, 32, 0x0000FF},
                           {"grey quadrant", 40, 32, 0x828282},
                           {"left of the picture", 12, 24, 0x000000},
                           {"below the picture", 32, 44, 0x000000}},
                          16);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(m_log.Lines().empty()) << m_log.Lines().front();
}

} // namespace
