/*
 * Checks how a texture atlas described in XML is loaded, queried, hit-tested and drawn. The
 * fixture writes one XML file and two PNG pages into a temporary directory, makes it the working
 * directory and loads through a resource hub on a recording device. Most tests compare rectangles,
 * page fractions, hits or draw calls with values worked out by hand. The failure tests load an
 * atlas object directly, without the hub, and compare the exact log lines.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/files/file_manager.h"
#include "core/res_hub.h"
#include "platform/recording/recording_device.h"
#include "scene/textures/frame_texture.h"
#include "scene/render/render_impl.h"
#include "scene/textures/texture_impl.h"
#include "support/log_support.h"
#include "support/texture_support.h"
#include "tools/fixtures/image_writer.h"

namespace {

namespace fs = std::filesystem;

// Frame 1 reads "60.9" and "abc"; frame 2 has no page; frame 3 spells the
// width the ordinary way, which the format does not read; frame 4 takes
// alias 7 over from frame 1; frame 5's page does not exist.
const char* const kAtlas = R"(<?xml version="1.0"?>
<frametexture>
  <frame texture="pageA" left="10" top="20" widht="40" height="50" x="10" y="20"/>
  <frame texture="pageA" left="60.9" top="0" widht="30" height="30" x="-5" y="abc" alias="7"/>
  <frame left="1" top="2" widht="3" height="4" alias=""/>
  <frame texture="pageB" left="0" top="0" width="40" height="16" alias="3"/>
  <frame texture="pageB" left="4" top="8" widht="16" height="16" x="8" y="8" alias="7"/>
  <frame texture="missing" widht="5" height="5"/>
</frametexture>
)";

// Members are destroyed in reverse order after the destructor body, so the hub goes while the
// device still exists. Keep m_device declared before m_hub.
class FrameTextureTest : public ::testing::Test {
protected:
    FrameTextureTest() : m_device(640, 480)
    {
        // mkdtemp overwrites the X characters in place, so the pattern must be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/zerova_atlas_XXXXXX";
        m_root = mkdtemp(pattern);
        m_previous = fs::current_path();
        // Names such as assets/atlas/hero are relative, so the working directory has to be the new
        // root before anything is loaded. The old one is saved first for the destructor.
        fs::current_path(m_root);
        zR_RenderDevice::SetCurrent(&m_device);
        m_files.Init();
        zR_Texture_Impl::RegisterKind(m_hub);
        zR_FrameTexture::RegisterKind(m_hub);

        Put("assets/atlas/hero.xml", kAtlas);
        PutPng("assets/atlas/pageA.png", 128, 64);
        PutPng("assets/atlas/pageB.png", 32, 32);
    }
    ~FrameTextureTest() override
    {
        // The current device points at a member, so it is cleared before that member goes away.
        // The directory is left before it is deleted.
        zR_RenderDevice::SetCurrent(nullptr);
        fs::current_path(m_previous);
        std::error_code error;
        fs::remove_all(m_root, error);
    }

    void Put(const std::string& name, const std::string& text)
    {
        fs::create_directories((m_root / name).parent_path());
        std::ofstream(m_root / name, std::ios::binary) << text;
    }
    // Returns void because ASSERT_TRUE leaves the function with a plain return; for the same
    // reason it can't stand directly in the constructor.
    void PutPng(const std::string& name, int nWidth, int nHeight)
    {
        fs::create_directories((m_root / name).parent_path());
        ASSERT_TRUE(zR_ImageWriter::WriteFile((m_root / name).string(),
                                              zR_ImageWriter::Png(zR_ImageWriter::MakePattern(nWidth, nHeight))));
    }

    std::shared_ptr<zR_FrameTexture> LoadHero()
    {
        return std::dynamic_pointer_cast<zR_FrameTexture>(m_hub.GetTexture("assets/atlas/hero"));
    }
    zR_DevTexturePtr Page(const char* szName)
    {
        auto pPage = std::dynamic_pointer_cast<zR_Texture>(m_hub.FindResource(std::string("assets/atlas/") + szName));
        return pPage ? pPage->GetDeviceTexture(0) : nullptr;
    }

    fs::path m_root;
    fs::path m_previous;
    zR_RecordingDevice m_device;
    zR_FileManager m_files;
    zR_ResHub m_hub;
    LogCapture m_log;
};

// rect holds the negated pivot and the frame size; uv holds left, top, width and height divided by
// the page size.
struct FrameCase {
    int nFrame;
    zR_Rect rect;
    zR_Rect uv;
    const char* szPage; // null: none
};

TEST_F(FrameTextureTest, SelectsFramesByAliasOrIndex)
{
    const std::shared_ptr<zR_FrameTexture> pAtlas = LoadHero();
    ASSERT_TRUE(pAtlas);
    EXPECT_EQ(pAtlas->GetName(), "assets/atlas/hero");
    EXPECT_EQ(pAtlas->GetFrameCount(), 6u);
    // Sizes come per frame; the texture's own stay at 1.
    EXPECT_EQ(pAtlas->GetWidth(), 1.0f);
    EXPECT_EQ(pAtlas->GetTexHeight(), 1.0f);

    // Frame 0 has pivot 10, 20, so its rectangle starts at -10, -20, and left 10 on the 128 wide
    // page gives 10/128. In frame 1, 60.9 counts as 60 and abc as 0. Number 7 is past the last
    // index, 5, so only the alias can lead to frame 4. Frame 2 names no page and has no size,
    // while frame 5 keeps its 5 x 5 though its page is missing. The divisors are powers of two, so
    // the fractions compare exactly.
    const std::vector<FrameCase> vCases = {
        {0, {-10, -20, 40, 50}, {10.0f / 128, 20.0f / 64, 40.0f / 128, 50.0f / 64}, "pageA"},
        {1, {5, 0, 30, 30}, {60.0f / 128, 0, 30.0f / 128, 30.0f / 64}, "pageA"},
        {2, {0, 0, 0, 0}, {0, 0, 0, 0}, nullptr},
        {3, {0, 0, 0, 16}, {0, 0, 0, 0.5f}, "pageB"},
        {7, {-8, -8, 16, 16}, {4.0f / 32, 8.0f / 32, 0.5f, 0.5f}, "pageB"},
        {4, {-8, -8, 16, 16}, {4.0f / 32, 8.0f / 32, 0.5f, 0.5f}, "pageB"},
        {5, {0, 0, 5, 5}, {0, 0, 0, 0}, nullptr},
        {6, {0, 0, 0, 0}, {0, 0, 0, 0}, nullptr},
        {-1, {0, 0, 0, 0}, {0, 0, 0, 0}, nullptr},
    };
    for (const FrameCase& row : vCases) {
        SCOPED_TRACE("frame " + std::to_string(row.nFrame));
        EXPECT_EQ(pAtlas->GetFrameRect(row.nFrame), row.rect);
        EXPECT_EQ(pAtlas->GetUVRect(row.nFrame), row.uv);
        if (row.szPage) {
            // Two null pointers would compare equal, so the page must be present before the
            // comparison means anything.
            ASSERT_TRUE(Page(row.szPage));
            EXPECT_EQ(pAtlas->GetDeviceTexture(row.nFrame), Page(row.szPage));
            ASSERT_TRUE(pAtlas->GetFrameTexture(row.nFrame));
            EXPECT_EQ(pAtlas->GetFrameTexture(row.nFrame)->GetName(), std::string("assets/atlas/") + row.szPage);
        } else {
            EXPECT_FALSE(pAtlas->GetDeviceTexture(row.nFrame));
            EXPECT_FALSE(pAtlas->GetFrameTexture(row.nFrame));
        }
    }
    // Each page is loaded once and shared.
    EXPECT_EQ(pAtlas->GetFrameTexture(0), pAtlas->GetFrameTexture(1));
}

TEST_F(FrameTextureTest, HitTestReadsThePageAlphaUnderThePoint)
{
    const std::shared_ptr<zR_FrameTexture> pAtlas = LoadHero();
    ASSERT_TRUE(pAtlas);
    // Pattern alpha is 0 where (x + y) % 3 == 0. Frame 0 lies at (10, 20)
    // with its pivot 10, 20 inside, so the local point (0, 0) is page pixel (20, 40).
    zR_DrawState state;
    // Pixel (20, 40) sums to 60, a multiple of 3, so it is clear; one step right gives 61 and
    // hits. The frame starts at -10, which leaves -11 outside.
    EXPECT_FALSE(pAtlas->HitTest(0.0f, 0.0f, state));
    EXPECT_TRUE(pAtlas->HitTest(1.0f, 0.0f, state));
    EXPECT_FALSE(pAtlas->HitTest(-11.0f, 0.0f, state)); // left of the frame

    // The points are now in world coordinates. They lie far outside the frame's own -10 to 30, so
    // a hit needs the translation undone first.
    state.m_matWorld.Translate(100.0f, 200.0f);
    state.m_fOffsetX = 3.0f;
    EXPECT_TRUE(pAtlas->HitTest(104.5f, 200.0f, state));
    EXPECT_FALSE(pAtlas->HitTest(103.5f, 200.0f, state));

    // No page, or no frame: never hit.
    state = zR_DrawState();
    // (1, 1) is inside frame 5's 5 x 5 rectangle, so this miss comes from the absent page and not
    // from the bounds.
    state.m_nFrame = 5;
    EXPECT_FALSE(pAtlas->HitTest(1.0f, 1.0f, state));
    state.m_nFrame = 9;
    EXPECT_FALSE(pAtlas->HitTest(0.0f, 0.0f, state));
}

TEST_F(FrameTextureTest, TheLocalHitTestAnswersAsTheIdentityDrawState)
{
    const std::shared_ptr<zR_FrameTexture> pAtlas = LoadHero();
    ASSERT_TRUE(pAtlas);
    // Frames on both pages, one by its alias, one without a page, one that
    // is not there.
    struct Row {
        int nFrame;
        bool bHits;
    };
    for (const Row& row : std::vector<Row>{{0, true}, {1, true}, {4, true}, {7, true}, {2, false}, {9, false}}) {
        // The helper returns how many points hit; checking the count keeps two tests that both
        // miss everywhere from passing as agreement.
        const int nHits = texture_test::ExpectLocalHitTestAsIdentity(*pAtlas, row.nFrame);
        EXPECT_EQ(nHits > 0, row.bHits) << "frame " << row.nFrame;
    }
}

TEST_F(FrameTextureTest, FramesOnOnePageShareADrawCall)
{
    const std::shared_ptr<zR_FrameTexture> pAtlas = LoadHero();
    ASSERT_TRUE(pAtlas);
    zR_Render_Impl render(m_device);
    render.Init(640.0f, 480.0f);
    render.BeginFrame();
    render.BeginDraw();
    // Alias 7 and index 4 are the same frame on page B, so the pages run A A A B B A. The last A
    // can't join the first batch without changing the drawing order.
    for (int nFrame : {0, 1, 0, 7, 4, 1}) {
        zR_DrawState state;
        state.m_nFrame = nFrame;
        render.DrawSprite(pAtlas, state);
    }
    render.EndDraw();
    render.EndFrame();
    // Page A, page B, page A.
    EXPECT_EQ(zR_Render::GetNumDrawCalls(), 3);
}

TEST_F(FrameTextureTest, ImageWithoutAtlasComesFromTheCacheQuietly)
{
    // Clearing drops lines from the set-up. Having no pageA.xml is not logged here, unlike in a
    // direct Load.
    m_log.Clear();
    const auto pPicture = m_hub.GetTexture("assets/atlas/pageA");
    ASSERT_TRUE(pPicture);
    EXPECT_FALSE(std::dynamic_pointer_cast<zR_FrameTexture>(pPicture));
    EXPECT_TRUE(m_log.Lines().empty());
}

struct LoadFailureCase {
    std::string sName;
    std::string sXml; // empty: no file
    // Exact lines in order; empty means that the load fails without logging, as for a wrong root
    // element.
    std::vector<std::string> vLog;
};

// gtest would otherwise print the row's raw bytes, padding included.
void PrintTo(const LoadFailureCase& row, std::ostream* pOut)
{
    *pOut << row.sName;
}

class FrameTextureLoadTest : public FrameTextureTest, public ::testing::WithParamInterface<LoadFailureCase> {};

TEST_P(FrameTextureLoadTest, RefusesWhatIsNotAnAtlas)
{
    const LoadFailureCase& row = GetParam();
    if (!row.sXml.empty())
        Put("assets/bad.xml", row.sXml);
    m_log.Clear();
    zR_FrameTexture atlas;
    EXPECT_FALSE(atlas.Load("assets/bad"));
    EXPECT_EQ(atlas.GetFrameCount(), 0u);
    EXPECT_EQ(m_log.Lines(), row.vLog);
}

INSTANTIATE_TEST_SUITE_P(
    Files, FrameTextureLoadTest,
    ::testing::Values(LoadFailureCase{"Missing", "", {"Error: file not found assets/bad.xml."}},
                      LoadFailureCase{"Malformed",
                                      "<frametexture><frame",
                                      {"Error: assets/bad.xml does not parse: line 1, XML_ERROR_PARSING_ELEMENT."}},
                      LoadFailureCase{"WrongRoot", "<atlas><frame texture=\"a\"/></atlas>", {}}),
    [](const ::testing::TestParamInfo<LoadFailureCase>& info) { return info.param.sName; });

TEST_F(FrameTextureTest, EmptyAtlasLoads)
{
    Put("assets/empty.xml", "<frametexture/>");
    zR_FrameTexture atlas;
    EXPECT_TRUE(atlas.Load("assets/empty"));
    EXPECT_EQ(atlas.GetFrameCount(), 0u);
    EXPECT_EQ(atlas.GetFrameRect(0), zR_Rect());
}

} // namespace
