#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/files/file_manager.h"
#include "scene/text/font.h"
#include "scene/text/font_library.h"
#include "scene/text/font_scramble.h"
#include "support/font_support.h"
#include "tools/fixtures/font_writer.h"
#include "tools/fixtures/zip_writer.h"

namespace {

using font_test::FontSandbox;

class FontLoadTest : public ::testing::Test {
protected:
    FontSandbox m_fonts;
};

TEST_F(FontLoadTest, LoadsTheVariantsThatExistQuietly)
{
    zR_FontPtr pSans = m_fonts.Font("sans");
    ASSERT_TRUE(pSans);
    EXPECT_EQ(pSans->GetName(), "assets/fonts/sans");
    EXPECT_TRUE(pSans->HasFace(0));
    EXPECT_TRUE(pSans->HasFace(1));
    EXPECT_FALSE(pSans->HasFace(2));
    EXPECT_FALSE(pSans->HasFace(3));
    // The missing "_i" and "_bi" files log nothing.
    EXPECT_TRUE(m_fonts.Log().Lines().empty());
    // The cache shares one font per path.
    EXPECT_EQ(m_fonts.Font("sans"), pSans);
}

TEST_F(FontLoadTest, AFontWithOnlyABoldFileHasNoRegularText)
{
    m_fonts.Sandbox().Put("assets/fonts/heavy_b.zrfnt", font_test::PackedSystemFont("DejaVu Sans:bold"));
    zR_FontPtr pHeavy = m_fonts.Font("heavy");
    ASSERT_TRUE(pHeavy);
    EXPECT_FALSE(pHeavy->HasFace(0));
    zR_TextStyle style;
    EXPECT_FALSE(pHeavy->CreateTextTexture("abc", -1, style));
    style.m_nFontType = 1;
    EXPECT_TRUE(pHeavy->CreateTextTexture("abc", -1, style));
}

TEST_F(FontLoadTest, ScrambledRandomBytesAreRefusedWithoutALine)
{
    std::mt19937 random(7);
    std::vector<std::uint8_t> vNoise(4096);
    for (std::uint8_t& nByte : vNoise)
        nByte = static_cast<std::uint8_t>(random());
    m_fonts.Sandbox().Put("assets/fonts/sans_i.zrfnt", ScrambleFontBytes(vNoise.data(), vNoise.size()));
    zR_FontPtr pSans = m_fonts.Font("sans");
    ASSERT_TRUE(pSans);
    EXPECT_FALSE(pSans->HasFace(2));
    EXPECT_TRUE(m_fonts.Log().Lines().empty());
}

TEST_F(FontLoadTest, AFileThatHoldsNoFontSaysSo)
{
    // A plain TrueType file is not a ".zrfnt": unscrambling ruins it. The
    // line names the file that is there, not a missing one.
    struct Row {
        const char* szName;
        std::vector<std::uint8_t> vBytes;
    };
    const std::vector<Row> vRows = {
        {"plain", font_test::ReadFileBytes(font_test::SystemFontFile("DejaVu Sans"))},
        {"noise", std::vector<std::uint8_t>(300, 0x5A)},
    };
    for (const Row& row : vRows) {
        SCOPED_TRACE(row.szName);
        m_fonts.Log().Clear();
        const std::string sPath = std::string("assets/fonts/") + row.szName;
        m_fonts.Sandbox().Put(sPath + ".zrfnt", row.vBytes);
        EXPECT_FALSE(m_fonts.Font(row.szName));
        ASSERT_EQ(m_fonts.Log().Lines().size(), 1u);
        const std::string& sLine = m_fonts.Log().Lines()[0];
        EXPECT_EQ(sLine.rfind("Error: font " + sPath + " could not load \"" + sPath +
                                  ".zrfnt\": the file is there but holds no font FreeType reads (error ",
                              0),
                  0u)
            << sLine;
    }

    // An empty file, loose (which the readers answer like a missing one) or
    // in the archive, is there too.
    m_fonts.Sandbox().Put("assets/fonts/empty.zrfnt", std::vector<std::uint8_t>());
    zR_ZipWriter archive;
    archive.Add("assets/fonts/packed.zrfnt", "");
    ASSERT_TRUE(archive.WriteTo("assets/data.pck"));
    zR_FileManager files;
    files.Init();
    for (const std::string sName : {"empty", "packed"}) {
        SCOPED_TRACE(sName);
        m_fonts.Log().Clear();
        EXPECT_FALSE(m_fonts.Font(sName));
        EXPECT_EQ(m_fonts.Log().Lines(), std::vector<std::string>{"Error: font assets/fonts/" + sName +
                                                                  " could not load \"assets/fonts/" + sName +
                                                                  ".zrfnt\": the file is empty."});
    }
}

TEST_F(FontLoadTest, AFontWithNoFaceLogsItsLine)
{
    EXPECT_FALSE(m_fonts.Font("nothing"));
    EXPECT_EQ(m_fonts.Log().Lines(), std::vector<std::string>{
                                         "Error: font assets/fonts/nothing could not find \"assets/fonts/nothing\" "
                                         "file to load!"});
}

TEST(FontLibraryTest, FacesOutliveTheReleasedLibraryShare)
{
    FontSandbox fonts;
    zR_FontPtr pSans = fonts.Font("sans");
    ASSERT_TRUE(pSans);
    // The engine's shutdown lets go first; the font still renders and frees
    // its faces afterwards without touching a stopped library.
    const std::weak_ptr<zR_FontLibrary> pLibrary = zR_FontLibrary::Get();
    zR_FontLibraryOwner owner;
    owner.ReleaseFontLibrary();
    EXPECT_FALSE(pLibrary.expired());
    zR_TextStyle style;
    EXPECT_TRUE(pSans->CreateTextTexture("still here", -1, style));
    fonts.Hub().ClearUsedRes(true);
    pSans.reset();
    EXPECT_TRUE(pLibrary.expired());
}

TEST_F(FontLoadTest, AFontOfTheFixtureWriterLoadsAndDraws)
{
    // The small font the fuzz target starts from: boxes with advances.
    const std::vector<std::uint8_t> vFont = zR_FontWriter::TrueType();
    m_fonts.Sandbox().Put("assets/fonts/boxes.zrfnt", ScrambleFontBytes(vFont.data(), vFont.size()));
    zR_FontPtr pBoxes = m_fonts.Font("boxes");
    ASSERT_TRUE(pBoxes);
    zR_TextStyle style;
    const auto pBlock = pBoxes->RenderTextPixels("AB", -1, style);
    ASSERT_TRUE(pBlock);
    // 'A' and 'B' advance 421 and 458 of 1000 units: 8 and 9 pixels at size
    // 20, plus 10, made even.
    EXPECT_EQ(pBlock->nWidth, 28);
    EXPECT_NE(font_test::FindInk(*pBlock).nLeft, -1);
    EXPECT_TRUE(m_fonts.Log().Lines().empty());
}

} // namespace
