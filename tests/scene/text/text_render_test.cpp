#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/recording/recording_device.h"
#include "scene/text/font.h"
#include "scene/text/text_blend.h"
#include "support/font_reference.h"
#include "support/font_support.h"
#include "support/heap_count.h"

namespace {

using font_test::AlphaAt;
using font_test::FindInk;
using font_test::FontSandbox;
using font_test::InkBox;
using font_test::PixelAt;

using Pixel = std::vector<std::uint8_t>;

TEST(TextBlendTest, OnePixelWorkedOutByHand)
{
    // alpha: a = 128/255, d = 100/255, out = (1 - a) d + a = 0.6973 -> 177;
    // red: 255 (200/255 d (1 - a) / out + a 0.2 / out) = 92.7 -> 92, and so on.
    std::uint8_t aPixel[4] = {50, 0, 200, 100};
    BlendTextPixel(aPixel, 0.2f, 0.4f, 1.0f, 128);
    EXPECT_EQ(Pixel(aPixel, aPixel + 4), (Pixel{197, 73, 92, 177}));

    // Over a clear pixel the coverage becomes the alpha and the colour is the source's.
    std::uint8_t aClear[4] = {0, 0, 0, 0};
    BlendTextPixel(aClear, 1.0f, 0.5f, 0.0f, 51);
    EXPECT_EQ(Pixel(aClear, aClear + 4), (Pixel{0, 127, 255, 51}));

    // Full coverage replaces the pixel.
    std::uint8_t aFull[4] = {9, 9, 9, 9};
    BlendTextPixel(aFull, 0.0f, 1.0f, 0.0f, 255);
    EXPECT_EQ(Pixel(aFull, aFull + 4), (Pixel{0, 255, 0, 255}));
}

TEST(TextBlendTest, TheClearPixelTableGivesTheBytesOfTheBlend)
{
    // Over clear pixels at every coverage, and at full coverage over any
    // pixel, the table's bytes are the blend's; other pixels blend as ever.
    const std::vector<std::vector<float>> vColours = {{0.2f, 0.4f, 1.0f}, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f},
                                                      {0.7f, 0.13f, 0.91f}};
    const std::vector<Pixel> vUnder = {{0, 0, 0, 0}, {50, 0, 200, 100}, {255, 255, 255, 255}, {9, 8, 7, 1}, {3, 2, 1, 0}};
    for (const auto& colour : vColours) {
        zR_ClearBlend clear(colour[0], colour[1], colour[2]);
        for (const Pixel& under : vUnder) {
            for (int nCoverage = 1; nCoverage <= 255; ++nCoverage) {
                zR_PixelBlock direct(1, 1);
                std::copy(under.begin(), under.end(), direct.vPixels.begin());
                zR_PixelBlock tabled = direct;
                BlendTextPixel(direct.vPixels.data(), colour[0], colour[1], colour[2], nCoverage);
                const std::uint8_t nByte = static_cast<std::uint8_t>(nCoverage);
                BlendCoverage(tabled, 0, 0, &nByte, 1, 1, 1, 1.0f, clear);
                ASSERT_EQ(tabled.vPixels, direct.vPixels) << nCoverage << " over " << int(under[3]);
            }
        }
    }
}

TEST(TextBlendTest, EachColourHasOneTableEvenWhenItIsNotANumber)
{
    // A NaN is unequal to itself: found by comparing, it would add a table
    // for every glyph and search all the earlier ones.
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::vector<float>> vColours = {
        {1.0f, 1.0f, 1.0f}, {0.2f, 0.4f, 1.0f}, {fNaN, 0.0f, 0.0f}, {0.0f, fNaN, fNaN}, {-fNaN, 0.5f, 0.5f}};
    zR_ClearBlendSet tables;
    std::vector<const zR_ClearBlend*> vFirst;
    for (int nPass = 0; nPass < 3; ++nPass) {
        for (std::size_t i = 0; i < vColours.size(); ++i) {
            const zR_ClearBlend* pTable = &tables.For(vColours[i][0], vColours[i][1], vColours[i][2]);
            if (nPass == 0)
                vFirst.push_back(pTable);
            EXPECT_EQ(pTable, vFirst[i]) << i;
        }
    }
    EXPECT_EQ(tables.Size(), vColours.size());
    // A channel that is not a number blends as 0.
    const std::uint8_t* pBytes = tables.For(fNaN, 0.0f, 0.0f).Bytes(255);
    EXPECT_EQ(Pixel(pBytes, pBytes + 4), (Pixel{0, 0, 0, 255}));
}

TEST(TextBlendTest, PastTheTablesItKeepsEveryColourBlendsAsEver)
{
    // A text may name a colour in every tag: the set keeps so many tables
    // and no more, and every colour, each time it comes back, gives the
    // bytes of its blend.
    zR_ClearBlendSet tables;
    const std::size_t nColours = 4 * zR_ClearBlendSet::kMaxTables;
    const auto red = [](std::size_t i) { return static_cast<float>(i) / 4096.0f; };
    for (int nRound = 0; nRound < 2; ++nRound) {
        for (std::size_t i = 0; i < nColours; ++i) {
            zR_ClearBlend& table = tables.For(red(i), 0.5f, 1.0f - red(i));
            for (int nCoverage : {1, 128, 255}) {
                std::uint8_t aPixel[4] = {0, 0, 0, 0};
                BlendTextPixel(aPixel, red(i), 0.5f, 1.0f - red(i), nCoverage);
                const std::uint8_t* pBytes = table.Bytes(nCoverage);
                ASSERT_EQ(Pixel(pBytes, pBytes + 4), Pixel(aPixel, aPixel + 4)) << i << " at " << nCoverage;
            }
        }
    }
    EXPECT_EQ(tables.Size(), zR_ClearBlendSet::kMaxTables);
}

class TextRenderTest : public ::testing::Test {
protected:
    TextRenderTest()
    {
        m_pSans = m_fonts.Font("sans");
        m_pMono = m_fonts.Font("mono");
        // A picture 101 x 10 in solid red, for the "sym_w" tag at size 20.
        m_fonts.Sandbox().Put("assets/fonts/sans_sym_w_20.png",
                              zR_ImageWriter::Png(zR_ImageWriter::MakeSolid(101, 10, 0xFF0000)));
    }

    std::unique_ptr<zR_PixelBlock> Render(const zR_FontPtr& pFont, const std::string& sText, int nMaxWidth = -1,
                                          int* pLines = nullptr)
    {
        std::unique_ptr<zR_PixelBlock> pBlock = pFont->RenderTextPixels(sText, nMaxWidth, m_style, pLines);
        EXPECT_TRUE(pBlock) << sText;
        return pBlock ? std::move(pBlock) : std::make_unique<zR_PixelBlock>(0, 0);
    }

    FontSandbox m_fonts;
    zR_FontPtr m_pSans;
    zR_FontPtr m_pMono;
    zR_TextStyle m_style;
};

TEST_F(TextRenderTest, TextureSizeFollowsTheLayout)
{
    ASSERT_TRUE(m_pSans);
    // One line 101 wide (the picture) at size 20: 101 + 10 made even, 20 x 1.5.
    int nLines = 0;
    zR_GeneratedTexturePtr pTexture = m_pSans->CreateTextTexture("<sym_w>_</sym_w>", -1, m_style, &nLines);
    ASSERT_TRUE(pTexture);
    EXPECT_EQ(nLines, 1);
    EXPECT_EQ(pTexture->GetWidth(), 112.0f);
    EXPECT_EQ(pTexture->GetHeight(), 30.0f);

    m_style.m_fLineSpacing = 1.5f;
    pTexture = m_pSans->CreateTextTexture("<sym_w>_</sym_w>\n<sym_w>_</sym_w>", -1, m_style, &nLines);
    ASSERT_TRUE(pTexture);
    EXPECT_EQ(nLines, 2);
    EXPECT_EQ(pTexture->GetWidth(), 112.0f);
    EXPECT_EQ(pTexture->GetHeight(), 60.0f);
    EXPECT_TRUE(m_fonts.Log().Lines().empty());
}

TEST_F(TextRenderTest, APictureTakesThePlaceOfItsPlaceholder)
{
    m_style.m_nAlign = 0;
    const auto pBlock = Render(m_pSans, "<sym_w>_</sym_w>");
    // Pen at 20 / 4; centred on the line: 20 - 20 / 2 - 10 / 2.
    const Pixel red = {0, 0, 255, 255};
    EXPECT_EQ(PixelAt(*pBlock, 5, 5), red);
    EXPECT_EQ(PixelAt(*pBlock, 105, 14), red);
    EXPECT_EQ(AlphaAt(*pBlock, 4, 5), 0);
    EXPECT_EQ(AlphaAt(*pBlock, 106, 5), 0);
    EXPECT_EQ(AlphaAt(*pBlock, 5, 4), 0);
    EXPECT_EQ(AlphaAt(*pBlock, 5, 15), 0);
    const InkBox box = FindInk(*pBlock);
    EXPECT_EQ(box.nLeft, 5);
    EXPECT_EQ(box.nRight, 105);

    // At another size the file is another one, which is missing: the
    // placeholder stays an underscore.
    m_style.m_nFontSize = 24;
    const auto pMissing = Render(m_pSans, "<sym_w>_</sym_w>");
    EXPECT_EQ(m_fonts.Log().Lines(),
              std::vector<std::string>{"Error: file not found assets/fonts/sans_sym_w_24.png."});
    EXPECT_LT(FindInk(*pMissing).nRight, 30);
}

TEST_F(TextRenderTest, PictureTagsNameNoFileOutsideTheFontsFolder)
{
    m_fonts.Sandbox().Put("assets/sym_w_20.png", zR_ImageWriter::Png(zR_ImageWriter::MakeSolid(101, 10, 0xFF0000)));
    for (const std::string sTag : {"sym/../../sym_w", "sym\\w", "sym..w"}) {
        SCOPED_TRACE(sTag);
        m_fonts.Log().Clear();
        const auto pBlock = Render(m_pSans, "<" + sTag + ">_</x>");
        EXPECT_EQ(m_fonts.Log().Lines(), std::vector<std::string>{"Warning: font assets/fonts/sans ignores the picture "
                                                                  "tag \"" + sTag + "\": it names no file."});
        EXPECT_LT(pBlock->nWidth, 40);
    }
}

TEST_F(TextRenderTest, AColourTagColoursOnlyItsLetters)
{
    ASSERT_TRUE(m_pMono);
    m_style.m_nFontSize = 17; // 10-pixel cells in DejaVu Sans Mono
    m_style.m_nAlign = 0;     // pen at 17 / 4 = 4
    const auto pBlock = Render(m_pMono, "a<color r=\"1\" g=\"0\" b=\"0\">b</color>c");
    int nRed = 0;
    int nWhite = 0;
    for (int y = 0; y < pBlock->nHeight; ++y) {
        for (int x = 0; x < pBlock->nWidth; ++x) {
            if (AlphaAt(*pBlock, x, y) != 255)
                continue;
            const bool bInB = x >= 14 && x < 24;
            const Pixel expected = bInB ? Pixel{0, 0, 255, 255} : Pixel{255, 255, 255, 255};
            ASSERT_EQ(PixelAt(*pBlock, x, y), expected) << x << ", " << y;
            (bInB ? nRed : nWhite) += 1;
        }
    }
    EXPECT_GT(nRed, 4);
    EXPECT_GT(nWhite, 8);
}

TEST_F(TextRenderTest, EscapedLessThanShowsOneGlyph)
{
    m_style.m_nFontSize = 17;
    // One 10-pixel glyph: 10 + 8.
    const auto pEscaped = Render(m_pMono, "<<>");
    EXPECT_EQ(pEscaped->nWidth, 18);
    EXPECT_NE(FindInk(*pEscaped).nLeft, -1);
    const auto pEmptyTag = Render(m_pMono, "<>");
    EXPECT_EQ(pEmptyTag->nWidth, 8);
    EXPECT_EQ(FindInk(*pEmptyTag).nLeft, -1);
}

TEST_F(TextRenderTest, BoldTagSwitchesFaceAndMissingItalicFallsBack)
{
    const auto pRegular = Render(m_pSans, "MWMW");
    const auto pTagged = Render(m_pSans, "<b>MWMW</b>");
    m_style.m_nFontType = 1;
    const auto pBold = Render(m_pSans, "MWMW");
    EXPECT_EQ(pTagged->vPixels, pBold->vPixels);
    EXPECT_GT(pBold->nWidth, pRegular->nWidth);

    // No "_i" file: the italic text draws and measures with the last face,
    // or the regular one when it comes first.
    m_style.m_nFontType = 0;
    const auto pItalic = Render(m_pSans, "<i>MWMW");
    EXPECT_EQ(pItalic->nWidth, pRegular->nWidth);
    EXPECT_EQ(pItalic->vPixels, pRegular->vPixels);
    const auto pBoldThenItalic = Render(m_pSans, "<b>MW<i>MW");
    EXPECT_EQ(pBoldThenItalic->vPixels, pBold->vPixels);
}

TEST_F(TextRenderTest, LinesBreakAtBlanksAndInsideLongWords)
{
    m_style.m_nFontSize = 17; // glyphs and blank 10 pixels wide; width = layout + 8
    struct Row {
        std::string sText;
        bool bBreakWords;
        int nLines;
        int nWidth;
    };
    const std::string s30(30, 'w');
    const std::vector<Row> vRows = {
        {"aaaa bbbb cccc", true, 2, 108},
        {"aaaa bbbb cccc", false, 1, 148},
        // Lines of ten, each measured with the glyph that moved on (110).
        {s30, true, 3, 118},
        {s30, false, 1, 308},
    };
    for (const Row& row : vRows) {
        SCOPED_TRACE(row.sText + (row.bBreakWords ? " breaking" : " whole"));
        m_style.m_bBreakWords = row.bBreakWords;
        int nLines = 0;
        const auto pBlock = Render(m_pMono, row.sText, 100, &nLines);
        EXPECT_EQ(nLines, row.nLines);
        EXPECT_EQ(pBlock->nWidth, row.nWidth);
        // 17 x 1.5 + 17 per further line, made even.
        const int nHeight = static_cast<int>(25.5f + 17.0f * static_cast<float>(row.nLines - 1));
        EXPECT_EQ(pBlock->nHeight, nHeight + nHeight % 2);
    }
}

TEST_F(TextRenderTest, CjkRangeBreaksBetweenAnyTwoCodePoints)
{
    const std::string sOne = "\xE4\xB7\x80";
    const std::string sFive = sOne + "\xE4\xB7\x81\xE4\xB7\x82\xE4\xB7\x83\xE4\xB7\x84";
    // One glyph: its advance + 10, made even.
    const int nAdvance = Render(m_pSans, sOne)->nWidth - 10;
    ASSERT_GT(nAdvance, 5) << "DejaVu Sans has the hexagram symbols";
    m_style.m_bBreakWords = false;
    int nLines = 0;
    Render(m_pSans, sFive, 2 * nAdvance, &nLines);
    EXPECT_EQ(nLines, 3);
    // Latin letters do not break without blanks.
    Render(m_pSans, "MMMMM", 2 * nAdvance, &nLines);
    EXPECT_EQ(nLines, 1);
}

TEST_F(TextRenderTest, ShadowIsTheTextMovedInItsColour)
{
    m_style.m_nFontSize = 40;
    const auto pPlain = Render(m_pSans, "l");
    const InkBox plain = FindInk(*pPlain);
    ASSERT_NE(plain.nLeft, -1);

    m_style.m_bDisplayShadow = true;
    m_style.m_fShadowPosX = 6.7f; // whole pixels: 6
    m_style.m_fShadowPosY = 4.0f;
    m_style.m_fShadowColorB = 1.0f;
    const auto pShadowed = Render(m_pSans, "l");
    const InkBox shadowed = FindInk(*pShadowed);
    EXPECT_EQ(shadowed.nLeft, plain.nLeft);
    EXPECT_EQ(shadowed.nTop, plain.nTop);
    EXPECT_EQ(shadowed.nRight, plain.nRight + 6);
    EXPECT_EQ(shadowed.nBottom, plain.nBottom + 4);
    // The stem's right column, fully covered, reappears blue past the text.
    const int nY = (plain.nTop + plain.nBottom) / 2;
    int nStemRight = plain.nRight;
    while (AlphaAt(*pPlain, nStemRight, nY) != 255)
        --nStemRight;
    EXPECT_EQ(PixelAt(*pShadowed, nStemRight + 6, nY + 4), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(PixelAt(*pShadowed, nStemRight, nY), (Pixel{255, 255, 255, 255}));

    // Shadow alpha scales the coverage.
    m_style.m_fShadowAlpha = 0.5f;
    const auto pHalf = Render(m_pSans, "l");
    EXPECT_EQ(AlphaAt(*pHalf, nStemRight + 6, nY + 4), 127);
}

TEST_F(TextRenderTest, OutlineIsARingAroundTheGlyph)
{
    m_style.m_nFontSize = 40;
    const auto pPlain = Render(m_pSans, "l");
    const InkBox plain = FindInk(*pPlain);
    const int nY = (plain.nTop + plain.nBottom) / 2;

    m_style.m_bDisplayOutline = true;
    m_style.m_nOutlineSize = 6; // three pixels
    m_style.m_fOutlineColorG = 1.0f;
    const auto pOutlined = Render(m_pSans, "l");
    const InkBox outlined = FindInk(*pOutlined);
    EXPECT_LE(outlined.nLeft, plain.nLeft - 2);
    EXPECT_GE(outlined.nRight, plain.nRight + 2);
    EXPECT_LE(outlined.nTop, plain.nTop - 2);
    // Outside the glyph, the ring in the outline colour.
    EXPECT_EQ(PixelAt(*pOutlined, plain.nLeft - 2, nY), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(PixelAt(*pOutlined, plain.nRight + 2, nY), (Pixel{0, 255, 0, 255}));
    // Inside, the glyph drawn over it.
    EXPECT_EQ(PixelAt(*pOutlined, (plain.nLeft + plain.nRight) / 2, nY), (Pixel{255, 255, 255, 255}));
    // No outline pixels beyond its radius.
    EXPECT_EQ(AlphaAt(*pOutlined, plain.nLeft - 5, nY), 0);
}

TEST_F(TextRenderTest, AlignmentPlacesEachLine)
{
    m_style.m_nFontSize = 17;
    struct Row {
        int nAlign;
        int nFirstPen;
        int nSecondPen;
    };
    // Lines 20 and 40 wide in a block 48 wide. Left: 17 / 4; centre:
    // (48 - w) / 2; right: 48 - 17 / 4 - w.
    for (const Row& row : std::vector<Row>{{0, 4, 4}, {1, 14, 4}, {2, 24, 4}}) {
        SCOPED_TRACE(row.nAlign);
        m_style.m_nAlign = row.nAlign;
        const auto pBlock = Render(m_pMono, "ww\nwwww");
        ASSERT_EQ(pBlock->nWidth, 48);
        // The first line's ink lies above y 20 (baseline 17), the second's below.
        int nFirst = -1;
        int nSecond = -1;
        for (int x = pBlock->nWidth - 1; x >= 0; --x) {
            for (int y = 0; y < pBlock->nHeight; ++y) {
                if (AlphaAt(*pBlock, x, y) != 0)
                    (y < 20 ? nFirst : nSecond) = x;
            }
        }
        EXPECT_EQ(nFirst - nSecond, row.nFirstPen - row.nSecondPen);
    }
}

TEST_F(TextRenderTest, ATextPastTheTextureLimitIsRefusedWithOneLine)
{
    // The recording device takes 16384 pixels a side.
    const int nSide = static_cast<int>(zR_RecordingDevice::kMaxTextureSize);
    m_fonts.Sandbox().Put("assets/fonts/sans_sym_wide_20.png",
                          zR_ImageWriter::Png(zR_ImageWriter::MakeSolid(nSide, 1, 0xFF0000)));
    std::string sManyLines;
    for (int i = 0; i < 1000; ++i)
        sManyLines += "w\n";
    // At size 20, 818 lines are 30 + 817 x 20 = 16370 pixels high; 819 are too many.
    const std::string s818Lines = sManyLines.substr(0, 817 * 2) + "w";
    struct Row {
        const char* szName;
        zR_FontPtr pFont;
        std::string sText;
        int nMaxWidth;
        float fLineSpacing;
    };
    const std::vector<Row> vRows = {
        // 2000 glyphs of 10 pixels at size 17 on one line.
        {"Wide", m_pMono, std::string(2000, 'w'), -1, 1.0f},
        // 1000 lines of 20 pixels.
        {"Tall", m_pSans, sManyLines, -1, 1.0f},
        {"WrappedTall", m_pMono, std::string(40000, 'w'), 100, 1.0f},
        {"HugeLineSpacing", m_pSans, "a\nb", -1, 1e30f},
        {"NotANumberLineSpacing", m_pSans, "a\nb", -1, std::numeric_limits<float>::quiet_NaN()},
        // 131100 pictures 16384 wide: a line past 2^31 pixels.
        {"PastTwoToThe31", m_pSans, "<sym_wide>" + std::string(131100, '_'), -1, 1.0f},
        // What lies past the stop is never read: its picture tag logs nothing.
        {"TagPastTheLimit", m_pMono, std::string(2000, 'w') + "<sym_none>_</sym_none>", -1, 1.0f},
        // 2000 lines: the 819th at size 20 is past the height already.
        {"TagPastTheHeight", m_pSans, sManyLines + sManyLines + "<sym_none>_</sym_none>", -1, 1.0f},
        {"OneLinePastTheHeight", m_pSans, s818Lines + "\nw", -1, 1.0f},
        {"OneLinePastTheLineCount", m_pSans, std::string(16384, '\n'), -1, 0.0f},
    };
    for (const Row& row : vRows) {
        SCOPED_TRACE(row.szName);
        m_fonts.Log().Clear();
        m_style.m_nFontSize = row.pFont == m_pMono ? 17 : 20;
        m_style.m_fLineSpacing = row.fLineSpacing;
        EXPECT_FALSE(row.pFont->RenderTextPixels(row.sText, row.nMaxWidth, m_style));
        ASSERT_EQ(m_fonts.Log().Lines().size(), 1u);
        EXPECT_EQ(m_fonts.Log().Lines()[0], "Error: font " + row.pFont->GetName() + " refuses a text of " +
                                                std::to_string(row.sText.size()) +
                                                " bytes: its texture would pass the device's limit of 16384 "
                                                "pixels a side.");
        EXPECT_FALSE(row.pFont->CreateTextTexture(row.sText, row.nMaxWidth, m_style));
    }
    // Just within the limit: 1637 glyphs, 16370 + 8.
    m_style.m_nFontSize = 17;
    m_style.m_fLineSpacing = 1.0f;
    m_fonts.Log().Clear();
    const auto pEdge = Render(m_pMono, std::string(1637, 'w'));
    EXPECT_EQ(pEdge->nWidth, 16378);
    int nLines = 0;
    m_style.m_nFontSize = 20;
    const auto pHigh = Render(m_pSans, s818Lines, -1, &nLines);
    EXPECT_EQ(nLines, 818);
    EXPECT_EQ(pHigh->nHeight, 16370);
    // As many lines as the limit, none of them stepping down.
    m_style.m_fLineSpacing = 0.0f;
    Render(m_pSans, std::string(16383, '\n'), -1, &nLines);
    EXPECT_EQ(nLines, 16384);
    EXPECT_TRUE(m_fonts.Log().Lines().empty());
}

TEST_F(TextRenderTest, ATextPastTheAreaLimitIsRefusedWithTheSameLine)
{
    // Lines of n mono glyphs of 10 pixels at size 17 are 10 n + 8 wide; k
    // lines are 25.5 + 17 (k - 1) high, made even. 240 lines of 204 glyphs
    // make 2048 x 4088, just within the 2048 x 4096 pixels a text may have;
    // one line more makes 2048 x 4106. Sides within the device's limit do
    // not make up for it.
    const auto lines = [](int nLines, int nGlyphs) {
        std::string s;
        for (int i = 0; i < nLines; ++i)
            s += std::string(static_cast<std::size_t>(nGlyphs), 'w') + (i + 1 < nLines ? "\n" : "");
        return s;
    };
    struct Row {
        const char* szName;
        std::string sText;
        float fShadowY;
        int nHeight; // 0: refused
    };
    const std::vector<Row> vRows = {
        {"WithinTheArea", lines(240, 204), 0.0f, 4088},
        {"OneLinePast", lines(241, 204), 0.0f, 0},
        // The box fits; its shadow below the last line does not.
        {"ShadowPast", lines(240, 204), 40.0f, 0},
        // 16008 x 1708: each side within 16384.
        {"WideAndTall", lines(100, 1600), 0.0f, 0},
    };
    m_style.m_nFontSize = 17;
    for (const Row& row : vRows) {
        SCOPED_TRACE(row.szName);
        m_fonts.Log().Clear();
        m_style.m_bDisplayShadow = row.fShadowY != 0.0f;
        m_style.m_fShadowPosX = 0.0f;
        m_style.m_fShadowPosY = row.fShadowY;
        const auto pBlock = m_pMono->RenderTextPixels(row.sText, -1, m_style);
        if (row.nHeight > 0) {
            ASSERT_TRUE(pBlock);
            EXPECT_EQ(pBlock->nWidth, 2048);
            EXPECT_EQ(pBlock->nHeight, row.nHeight);
            EXPECT_TRUE(m_fonts.Log().Lines().empty());
            continue;
        }
        EXPECT_FALSE(pBlock);
        ASSERT_EQ(m_fonts.Log().Lines().size(), 1u);
        EXPECT_EQ(m_fonts.Log().Lines()[0], "Error: font " + m_pMono->GetName() + " refuses a text of " +
                                                std::to_string(row.sText.size()) +
                                                " bytes: its texture would pass the device's limit of 16384 "
                                                "pixels a side.");
        EXPECT_FALSE(m_pMono->CreateTextTexture(row.sText, -1, m_style));
    }
}

TEST_F(TextRenderTest, ALongTextThatFitsRendersAsEver)
{
    // About 100 KB of words at small sizes, wrapped: within the limit, the
    // same bytes as decoding the whole text first. At size 1 every advance
    // is 0 and the text is one line.
    std::string sText;
    for (int i = 0; sText.size() < 100000; ++i)
        sText += i % 7 == 0 ? "<b>lorem</b> <color r=\"1\" g=\"0.5\" b=\"0\">ipsum</color>, " : "dolor sit amet. ";
    struct Row {
        int nSize;
        int nMinLines;
    };
    for (const Row& row : std::vector<Row>{{1, 1}, {2, 10}, {4, 40}}) {
        SCOPED_TRACE(row.nSize);
        zR_TextStyle style;
        style.m_nFontSize = row.nSize;
        int nLines = 0;
        const auto pOurs = m_pSans->RenderTextPixels(sText, 2000, style, &nLines);
        const auto pWhole = font_reference::TextPixels(*m_pSans, sText, 2000, style);
        ASSERT_TRUE(pOurs);
        ASSERT_TRUE(pWhole);
        EXPECT_GE(nLines, row.nMinLines);
        EXPECT_EQ(pOurs->nWidth, pWhole->nWidth);
        EXPECT_EQ(pOurs->nHeight, pWhole->nHeight);
        EXPECT_TRUE(pOurs->vPixels == pWhole->vPixels);
        EXPECT_NE(FindInk(*pOurs).nLeft, -1);
    }
    EXPECT_TRUE(m_fonts.Log().Lines().empty());
}

TEST_F(TextRenderTest, ALongTextReadForEachWalkDrawsAsHeldWhole)
{
    // A long text is read again for each walk where a short one is held:
    // a short text and the same text made long by codes the font lacks
    // (which take no room and draw nothing) give the same block, in every
    // style, however the shadow and outline grow it.
    const std::string sShort =
        "The <b>old lighthouse</b> keeper left a note: <color r=\"1\" g=\"0.8\" b=\"0.2\">follow the "
        "gulls</color>, count the steps<sym_w>_</sym_w>to the cellar,\nand never open the blue door.";
    std::string sLacking;
    for (int i = 0; i < 20000; ++i)
        sLacking += "\xF3\xB0\x80\x80"; // U+F0000
    struct Row {
        const char* szName;
        int nMaxWidth;
        int nAlign;
        bool bShadow;
        bool bOutline;
        float fShadowX;
        float fShadowY;
    };
    const std::vector<Row> vRows = {
        {"Plain", -1, 1, false, false, 0.0f, 0.0f},
        {"WrappedLeft", 160, 0, false, false, 0.0f, 0.0f},
        {"ShadowRightDown", 200, 2, true, false, 12.0f, 9.0f},
        {"ShadowLeftUp", 200, 1, true, false, -11.0f, -14.0f},
        {"OutlineAndShadow", 300, 0, true, true, 3.0f, 2.0f},
    };
    for (const Row& row : vRows) {
        SCOPED_TRACE(row.szName);
        zR_TextStyle style;
        style.m_nAlign = row.nAlign;
        style.m_bDisplayShadow = row.bShadow;
        style.m_fShadowPosX = row.fShadowX;
        style.m_fShadowPosY = row.fShadowY;
        style.m_fShadowAlpha = 0.6f;
        style.m_fShadowColorB = 0.7f;
        style.m_bDisplayOutline = row.bOutline;
        style.m_nOutlineSize = 6;
        style.m_fOutlineColorR = 0.3f;
        int nShortLines = 0;
        int nLongLines = 0;
        const auto pShort = m_pSans->RenderTextPixels(sShort, row.nMaxWidth, style, &nShortLines);
        const auto pLong = m_pSans->RenderTextPixels(sShort + sLacking, row.nMaxWidth, style, &nLongLines);
        ASSERT_TRUE(pShort && pLong);
        EXPECT_EQ(nLongLines, nShortLines);
        EXPECT_EQ(pLong->nWidth, pShort->nWidth);
        EXPECT_EQ(pLong->nHeight, pShort->nHeight);
        EXPECT_EQ(pLong->nBoxLeft, pShort->nBoxLeft);
        EXPECT_EQ(pLong->nBoxTop, pShort->nBoxTop);
        EXPECT_EQ(pLong->nBoxWidth, pShort->nBoxWidth);
        EXPECT_EQ(pLong->nBoxHeight, pShort->nBoxHeight);
        EXPECT_TRUE(pLong->vPixels == pShort->vPixels);
        EXPECT_NE(FindInk(*pLong).nLeft, -1);
    }
    EXPECT_TRUE(m_fonts.Log().Lines().empty());
}

TEST_F(TextRenderTest, ALongTextThatFitsHoldsNoMoreThanAShortOne)
{
    // Long texts that fit: at sizes 1 and 2 no glyph is more than a pixel
    // wide. Besides its pixels, rendering one holds what a short text would
    // (its glyphs, its line widths), never an entry or a mark for each
    // character, which for these 128 KB came to 25 MB and more.
    std::string sWords;
    while (sWords.size() < (1u << 17))
        sWords += "lorem ipsum dolor sit amet, ";
    struct Row {
        const char* szName;
        std::string sText;
        int nSize;
        int nMaxWidth;
        bool bStyled;
    };
    // Nor anything for each colour, code the font lacks or picture tag.
    std::string sColours;
    for (int i = 0; i < 10000; ++i)
        sColours += "<color r=\"0." + std::to_string(i) + "\" g=\"0\" b=\"1\">a</color> ";
    std::string sLacking;
    for (std::uint32_t nCode = 0xF0000; nCode < 0x10FFFE; ++nCode) {
        sLacking += static_cast<char>(0xF0 | (nCode >> 18));
        sLacking += static_cast<char>(0x80 | ((nCode >> 12) & 0x3F));
        sLacking += static_cast<char>(0x80 | ((nCode >> 6) & 0x3F));
        sLacking += static_cast<char>(0x80 | (nCode & 0x3F));
    }
    std::string sPictures;
    for (int i = 0; i < 30000; ++i)
        sPictures += "<sym_" + std::to_string(i) + "> ";
    const std::vector<Row> vRows = {
        {"UnwrappedAtSizeOne", sWords, 1, -1, false},
        {"WrappedAtSizeOne", sWords, 1, 16000, false},
        {"OneWordAtSizeOne", std::string(1u << 17, 'a'), 1, 16000, false},
        {"StyledAtSizeTwo", sWords, 2, 16000, true},
        {"DistinctColours", sColours, 2, 16000, false},
        {"CodesTheFontLacks", sLacking, 1, -1, false},
        {"DistinctPictureTags", sPictures, 1, -1, false},
    };
    // Counted, not kept: a missing picture's line is logged.
    std::size_t nLogged = 0;
    zR_LogSink previous = SetLogSink([&nLogged](std::string_view) { ++nLogged; });
    for (const Row& row : vRows) {
        SCOPED_TRACE(row.szName);
        nLogged = 0;
        zR_TextStyle style;
        style.m_nFontSize = row.nSize;
        style.m_bDisplayShadow = row.bStyled;
        style.m_fShadowPosX = 2.0f;
        style.m_bDisplayOutline = row.bStyled;
        style.m_nOutlineSize = 2;
        heap_count::ResetPeak();
        const std::size_t nBefore = heap_count::HeldBytes();
        int nLines = 0;
        const auto pBlock = m_pSans->RenderTextPixels(row.sText, row.nMaxWidth, style, &nLines);
        ASSERT_TRUE(pBlock);
        const std::size_t nHeld = heap_count::PeakBytes() - nBefore - pBlock->vPixels.size();
        EXPECT_LT(nHeld, 1u << 20) << nLines << " lines, " << pBlock->nWidth << " x " << pBlock->nHeight;
        EXPECT_EQ(nLogged != 0, row.sText == sPictures);
    }
    SetLogSink(std::move(previous));
}

TEST_F(TextRenderTest, EqualPictureTagsReadTheirFileOnce)
{
    // Many tags of a missing picture: one line, not one per tag.
    std::string sText;
    for (int i = 0; i < 50; ++i)
        sText += "<sym_none>_</sym_none>";
    Render(m_pSans, sText);
    EXPECT_EQ(m_fonts.Log().Lines(),
              std::vector<std::string>{"Error: file not found assets/fonts/sans_sym_none_20.png."});
    // Present pictures are all drawn.
    m_style.m_nAlign = 0;
    const auto pTwo = Render(m_pSans, "<sym_w>_</sym_w>_<sym_w>_</sym_w>");
    int nRed = 0;
    for (int x = 0; x < pTwo->nWidth; ++x)
        nRed += PixelAt(*pTwo, x, 10) == Pixel{0, 0, 255, 255} ? 1 : 0;
    EXPECT_EQ(nRed, 2 * 101);
}

TEST_F(TextRenderTest, EveryGlyphLoadedOnceGivesTheBytesOfLoadingItForEachPass)
{
    // The texts and styles below all fit their margin, so the block is the
    // box and every byte equals the plainest rendering's.
    struct Text {
        const char* szText;
        int nMaxWidth;
    };
    const std::vector<Text> vTexts = {
        {"Hello, world", -1},
        {"The <b>old lighthouse</b> keeper left a note: <color r=\"1\" g=\"0.8\" b=\"0.2\">follow the "
         "gulls</color>, and never open the blue door.", 160},
        {"<i>no italic face</i> WAVE AV To\nsecond line", -1},
        {"x<sym_w>_</sym_w>y", -1},
        {"\xE4\xB7\x80\xE4\xB7\x81 \xC3\xA4\xE2\x82\xAC", 30},
    };
    struct Style {
        const char* szName;
        bool bShadow;
        bool bOutline;
        int nOutline;
        float fShadowX;
        float fShadowY;
        int nSize;
        int nAlign;
    };
    const std::vector<Style> vStyles = {
        {"plain", false, false, 1, 0, 0, 20, 1},
        {"outline", false, true, 2, 0, 0, 20, 0},
        {"shadow", true, false, 1, 2, 2, 20, 2},
        {"both", true, true, 2, 2, 2, 20, 1},
        {"both, large", true, true, 4, 3, -1, 40, 0},
        {"both, small", true, true, 1, 1, 1, 9, 1},
    };
    for (const Style& style : vStyles) {
        for (const Text& text : vTexts) {
            SCOPED_TRACE(std::string(style.szName) + ": " + text.szText);
            zR_TextStyle record;
            record.m_bDisplayShadow = style.bShadow;
            record.m_bDisplayOutline = style.bOutline;
            record.m_nOutlineSize = style.nOutline;
            record.m_fShadowPosX = style.fShadowX;
            record.m_fShadowPosY = style.fShadowY;
            record.m_fShadowColorB = 0.7f;
            record.m_fShadowAlpha = 0.6f;
            record.m_fOutlineColorR = 0.3f;
            record.m_fOutlineAlpha = 0.9f;
            record.m_fFontColorG = 0.4f;
            record.m_nFontSize = style.nSize;
            record.m_nAlign = style.nAlign;
            const auto pOurs = m_pSans->RenderTextPixels(text.szText, text.nMaxWidth, record);
            const auto pPlainest = font_reference::TextPixels(*m_pSans, text.szText, text.nMaxWidth, record);
            ASSERT_TRUE(pOurs);
            ASSERT_TRUE(pPlainest);
            ASSERT_EQ(pOurs->nWidth, pPlainest->nWidth);
            ASSERT_EQ(pOurs->nHeight, pPlainest->nHeight);
            EXPECT_TRUE(pOurs->vPixels == pPlainest->vPixels);
            EXPECT_NE(FindInk(*pOurs).nLeft, -1);
        }
    }
}

TEST_F(TextRenderTest, ShadowAndOutlinePastTheMarginGrowTheTextureAndKeepTheText)
{
    // At size 20 the margin is 5 pixels: each of these reaches past it.
    struct Row {
        const char* szName;
        bool bShadow;
        float fShadowX;
        float fShadowY;
        int nOutline;
    };
    const std::vector<Row> vRows = {
        {"shadow right and down", true, 12.0f, 9.0f, 0},
        {"shadow left and up", true, -11.0f, -14.0f, 0},
        {"thick outline", false, 0.0f, 0.0f, 16},
        {"both", true, 7.0f, 8.0f, 10},
    };
    m_style.m_nAlign = 2; // the text ends at the right margin
    m_style.m_nFontSize = 20;
    for (const Row& row : vRows) {
        SCOPED_TRACE(row.szName);
        zR_TextStyle plain = m_style;
        zR_TextStyle styled = m_style;
        styled.m_bDisplayShadow = row.bShadow;
        styled.m_fShadowPosX = row.fShadowX;
        styled.m_fShadowPosY = row.fShadowY;
        styled.m_fShadowColorR = 1.0f;
        styled.m_bDisplayOutline = row.nOutline > 0;
        styled.m_nOutlineSize = row.nOutline;
        styled.m_fOutlineColorB = 1.0f;
        const auto pPlain = m_pSans->RenderTextPixels("Hg\nlW", -1, plain);
        const auto pStyled = m_pSans->RenderTextPixels("Hg\nlW", -1, styled);
        ASSERT_TRUE(pPlain && pStyled);
        // The box is the plain texture; the block around it is even.
        EXPECT_EQ(pStyled->nBoxWidth, pPlain->nWidth);
        EXPECT_EQ(pStyled->nBoxHeight, pPlain->nHeight);
        EXPECT_GT(pStyled->nWidth * pStyled->nHeight, pPlain->nWidth * pPlain->nHeight);
        EXPECT_EQ(pStyled->nWidth % 2, 0);
        EXPECT_EQ(pStyled->nHeight % 2, 0);
        // The text is where it was in its box: its fully covered pixels are white.
        const Pixel white = {255, 255, 255, 255};
        const auto styledAt = [&](int nX, int nY) { return PixelAt(*pStyled, nX + pStyled->nBoxLeft, nY + pStyled->nBoxTop); };
        int nSolid = 0;
        for (int y = 0; y < pPlain->nHeight; ++y) {
            for (int x = 0; x < pPlain->nWidth; ++x) {
                if (AlphaAt(*pPlain, x, y) != 255)
                    continue;
                ++nSolid;
                ASSERT_EQ(styledAt(x, y), white) << x << ", " << y;
                // The shadow of each solid pixel is there, however far it fell.
                const int nShadowX = x + static_cast<int>(row.fShadowX) + pStyled->nBoxLeft;
                const int nShadowY = y + static_cast<int>(row.fShadowY) + pStyled->nBoxTop;
                if (row.bShadow) {
                    ASSERT_TRUE(nShadowX >= 0 && nShadowX < pStyled->nWidth && nShadowY >= 0 &&
                                nShadowY < pStyled->nHeight) << x << ", " << y;
                    ASSERT_NE(AlphaAt(*pStyled, nShadowX, nShadowY), 0) << x << ", " << y;
                }
            }
        }
        EXPECT_GT(nSolid, 50);
        // The outline's ring around each solid pixel is there on every side.
        const int nReach = row.nOutline / 2 - 1;
        for (int y = 0; y < pPlain->nHeight && nReach > 0; ++y) {
            for (int x = 0; x < pPlain->nWidth; ++x) {
                if (AlphaAt(*pPlain, x, y) != 255)
                    continue;
                for (const auto& step : std::vector<std::pair<int, int>>{{nReach, 0}, {-nReach, 0}, {0, nReach}, {0, -nReach}}) {
                    const int nX = x + step.first + pStyled->nBoxLeft;
                    const int nY = y + step.second + pStyled->nBoxTop;
                    ASSERT_TRUE(nX >= 0 && nX < pStyled->nWidth && nY >= 0 && nY < pStyled->nHeight) << x << ", " << y;
                    ASSERT_NE(AlphaAt(*pStyled, nX, nY), 0) << x << ", " << y;
                }
            }
        }
    }
}

TEST_F(TextRenderTest, AGrownTextureIsDrawnWithTheTextWhereItWas)
{
    m_style.m_bDisplayShadow = true;
    m_style.m_fShadowPosX = 12.0f;
    m_style.m_fShadowPosY = -9.0f;
    const auto pBlock = m_pSans->RenderTextPixels("Hello", -1, m_style);
    const zR_GeneratedTexturePtr pTexture = m_pSans->CreateTextTexture("Hello", -1, m_style);
    ASSERT_TRUE(pBlock && pTexture);
    m_style.m_bDisplayShadow = false;
    const zR_GeneratedTexturePtr pPlain = m_pSans->CreateTextTexture("Hello", -1, m_style);
    // The frame is the whole texture; the box where the plain texture lies.
    const zR_Rect frame = pTexture->GetFrameRect(0);
    const zR_Rect box = pTexture->GetContentRect(0);
    EXPECT_EQ(frame.w, static_cast<float>(pBlock->nWidth));
    EXPECT_EQ(frame.h, static_cast<float>(pBlock->nHeight));
    EXPECT_EQ(box.x, pPlain->GetFrameRect(0).x);
    EXPECT_EQ(box.y, pPlain->GetFrameRect(0).y);
    EXPECT_EQ(box.w, pPlain->GetWidth());
    EXPECT_EQ(box.h, pPlain->GetHeight());
    EXPECT_EQ(frame.x + static_cast<float>(pBlock->nBoxLeft), box.x);
    EXPECT_EQ(frame.y + static_cast<float>(pBlock->nBoxTop), box.y);
    // A texture that needs no room is the box itself.
    EXPECT_EQ(pPlain->GetContentRect(0).w, pPlain->GetFrameRect(0).w);
}

} // namespace
