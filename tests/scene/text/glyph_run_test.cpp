#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "scene/text/glyph_run.h"
#include "scene/text/glyph_run_reference.h"

namespace {

std::vector<std::uint32_t> Codes(const zR_GlyphRun& vRun)
{
    std::vector<std::uint32_t> vCodes;
    for (const zR_GlyphEntry& entry : vRun)
        vCodes.push_back(entry.nCode);
    return vCodes;
}

// The text of a run with line breaks as '|', the end marker left out.
std::string Lines(const zR_GlyphRun& vRun)
{
    std::string s;
    for (std::size_t i = 0; i + 1 < vRun.size(); ++i)
        s += vRun[i].nCode == 10 ? '|' : static_cast<char>(vRun[i].nCode);
    return s;
}

TEST(GlyphDecodeTest, CodePointsByTheLeadByte)
{
    struct Row {
        std::string sText;
        std::vector<std::uint32_t> vCodes;
    };
    const std::vector<Row> vRows = {
        {"", {0}},
        {"ab", {'a', 'b', 0}},
        {"L\xC3\xA4nge", {'L', 0xE4, 'n', 'g', 'e', 0}},
        {"\xE2\x82\xAC", {0x20AC, 0}},
        {"\xF0\x9F\x98\x80!", {0x1F600, '!', 0}},
        // A stray continuation byte is a one-byte code.
        {"\x80x", {0x80, 'x', 0}},
        // Continuations are not checked, only counted.
        {"\xC3" "Ax", {0xC1, 'x', 0}},
        // A sequence cut by the end of the text is one replacement glyph.
        {"a\xE2\x82", {'a', kReplacementCode, 0}},
        {"a\xF0", {'a', kReplacementCode, 0}},
        {"a\xC3", {'a', kReplacementCode, 0}},
        // The text ends at a NUL byte.
        {std::string("a\0b", 3), {'a', 0}},
    };
    for (const Row& row : vRows) {
        SCOPED_TRACE(row.sText);
        EXPECT_EQ(Codes(DecodeGlyphs(row.sText)), row.vCodes);
    }
}

zR_GlyphRun Marked(const std::string& sText, const zR_PictureLoader& loader = nullptr)
{
    zR_GlyphRun vRun = DecodeGlyphs(sText);
    ApplyMarkup(vRun, loader);
    return vRun;
}

TEST(GlyphMarkupTest, TagsAreRemovedAndSetTheStyle)
{
    struct Row {
        std::string sText;
        std::string sShown;
        std::vector<int> vStyles; // per shown entry
    };
    const std::vector<Row> vRows = {
        {"a<b>b</b>c", "abc", {-1, 1, -1}},
        {"<i>x<bi>y", "xy", {2, 3}},
        // "/color" keeps the style; any other closing tag resets it.
        {"<b>x</color>y</x>z", "xyz", {1, 1, -1}},
        // Unknown tags vanish and change nothing.
        {"a<unknown>b", "ab", {-1, -1}},
        {"<<>", "<", {-1}},
        {"a<<>b", "a<b", {-1, -1, -1}},
        // A '<' without '>' takes the rest of the text.
        {"ab<b", "ab", {-1, -1}},
        {"x<B>y", "xy", {-1, -1}},
    };
    for (const Row& row : vRows) {
        SCOPED_TRACE(row.sText);
        const zR_GlyphRun vRun = Marked(row.sText);
        EXPECT_EQ(Lines(vRun), row.sShown);
        ASSERT_EQ(vRun.size(), row.vStyles.size() + 1);
        for (std::size_t i = 0; i < row.vStyles.size(); ++i)
            EXPECT_EQ(vRun[i].nStyle, row.vStyles[i]) << i;
        EXPECT_EQ(vRun.back().nCode, 0u);
    }
}

TEST(GlyphMarkupTest, ColourTagsColourUntilTheirClosingTag)
{
    const zR_GlyphRun vRun = Marked("a<color r=\"1\" g=\"0\" b=\"0.5\">b</color>c");
    ASSERT_EQ(Lines(vRun), "abc");
    EXPECT_FALSE(vRun[0].bColorSet);
    EXPECT_TRUE(vRun[1].bColorSet);
    EXPECT_FLOAT_EQ(vRun[1].fColorR, 1.0f);
    EXPECT_FLOAT_EQ(vRun[1].fColorG, 0.0f);
    EXPECT_FLOAT_EQ(vRun[1].fColorB, 0.5f);
    EXPECT_FALSE(vRun[2].bColorSet);
    EXPECT_FLOAT_EQ(vRun[2].fColorG, 1.0f);
}

TEST(GlyphMarkupTest, AColourThatIsNotANumberIsZero)
{
    // strtof reads these as NaN, which no colour table would ever match.
    for (const char* szNaN : {"nan", "NAN", "-nan", "nan(7)"}) {
        SCOPED_TRACE(szNaN);
        const std::string sValue = std::string("\"") + szNaN + "\"";
        const zR_GlyphRun vRun = Marked("<color r=" + sValue + " g=\"0.5\" b=" + sValue + ">x</color>");
        ASSERT_EQ(Lines(vRun), "x");
        EXPECT_TRUE(vRun[0].bColorSet);
        EXPECT_EQ(vRun[0].fColorR, 0.0f);
        EXPECT_FLOAT_EQ(vRun[0].fColorG, 0.5f);
        EXPECT_EQ(vRun[0].fColorB, 0.0f);
    }
}

TEST(GlyphMarkupTest, APictureReplacesTheEntriesUpToTheClosingTag)
{
    auto pPicture = std::make_shared<zR_ImageHelper::SImageFile>();
    pPicture->m_nWidth = 7;
    std::vector<std::string> vAsked;
    const zR_PictureLoader loader = [&](const std::string& sTag) {
        vAsked.push_back(sTag);
        return sTag == "sym_star" ? pPicture : nullptr;
    };
    const zR_GlyphRun vRun = Marked("x<sym_star>_</sym_star>y<sym_none>_</sym_none>z", loader);
    EXPECT_EQ(vAsked, (std::vector<std::string>{"sym_star", "sym_none"}));
    ASSERT_EQ(Codes(vRun), (std::vector<std::uint32_t>{'x', 0, 'y', '_', 'z', 0}));
    EXPECT_EQ(vRun[1].pPicture, pPicture);
    EXPECT_FALSE(vRun[3].pPicture);
    EXPECT_FALSE(vRun[5].pPicture);
}

// Every glyph 10 pixels, the same in every face; the fake font lacks face 2.
class FixedMeasure : public zR_GlyphMeasure {
public:
    bool HasFace(int nStyle) const override { return nStyle != 2; }
    int Advance(const zR_GlyphEntry& entry, int nStyle) const override
    {
        if (!HasFace(nStyle))
            return 0;
        return entry.nCode == 0 ? (entry.pPicture ? entry.pPicture->m_nWidth : 0) : 10;
    }
};

struct LayoutRow {
    const char* szName;
    std::string sText;
    int nMaxWidth;
    bool bBreakWords;
    std::string sLines;
    int nLines;
    int nWidth;
};

class GlyphLayoutTest : public ::testing::TestWithParam<LayoutRow> {};

TEST_P(GlyphLayoutTest, BreaksLines)
{
    const LayoutRow& row = GetParam();
    zR_GlyphRun vRun = DecodeGlyphs(row.sText);
    const zR_GlyphLayout layout = LayoutGlyphs(vRun, row.nMaxWidth, 0, row.bBreakWords, FixedMeasure());
    EXPECT_EQ(Lines(vRun), row.sLines);
    EXPECT_EQ(layout.nLines, row.nLines);
    EXPECT_EQ(layout.nWidth, row.nWidth);
}

const std::string k30(30, 'w');

INSTANTIATE_TEST_SUITE_P(
    Rows, GlyphLayoutTest,
    ::testing::Values(
        // The blank before the third word becomes the break; the first line
        // counts its own blank.
        LayoutRow{"Words", "aaaa bbbb cccc", 100, true, "aaaa bbbb|cccc", 2, 100},
        // No separator follows the last word, so nothing breaks.
        LayoutRow{"WordsUnbroken", "aaaa bbbb cccc", 100, false, "aaaa bbbb cccc", 1, 140},
        // A long word breaks into lines of ten; each broken line is measured
        // with the glyph that moved on.
        LayoutRow{"LongWord", k30, 100, true, std::string(10, 'w') + "|" + std::string(10, 'w') + "|" + std::string(10, 'w'),
                  3, 110},
        LayoutRow{"LongWordUnbroken", k30, 100, false, k30, 1, 300},
        // A comma stays on its line; the break is inserted after it.
        LayoutRow{"AfterComma", "aaaa,bbbb,cccc", 100, true, "aaaa,bbbb,|cccc", 2, 100},
        LayoutRow{"OwnBreaks", "ab\ncd", -1, true, "ab|cd", 2, 20},
        LayoutRow{"NoLimit", k30, 0, true, k30, 1, 300},
        LayoutRow{"Empty", "", 50, true, "", 1, 0}),
    [](const ::testing::TestParamInfo<LayoutRow>& info) { return std::string(info.param.szName); });

TEST(GlyphLayoutCjkTest, BreaksBetweenAnyTwoCodePointsOfTheRange)
{
    // Five hexagram symbols (U+4DC0..) and one Latin word.
    zR_GlyphRun vRun = DecodeGlyphs("\xE4\xB7\x80\xE4\xB7\x81\xE4\xB7\x82\xE4\xB7\x83\xE4\xB7\x84");
    const zR_GlyphLayout layout = LayoutGlyphs(vRun, 25, 0, false, FixedMeasure());
    EXPECT_EQ(layout.nLines, 3);
    EXPECT_EQ(Codes(vRun), (std::vector<std::uint32_t>{0x4DC0, 0x4DC1, 10, 0x4DC2, 0x4DC3, 10, 0x4DC4, 0}));
    EXPECT_TRUE(IsBreakOpportunity(0x2E81));
    EXPECT_TRUE(IsBreakOpportunity(0x9FFE));
    EXPECT_FALSE(IsBreakOpportunity(0x2E80));
    EXPECT_FALSE(IsBreakOpportunity(0x9FFF));
}

TEST(GlyphLayoutFaceTest, AMissingFaceMeasuresWithTheLastOne)
{
    zR_GlyphRun vRun = DecodeGlyphs("ab");
    vRun[1].nStyle = 2;
    const zR_GlyphLayout layout = LayoutGlyphs(vRun, -1, 0, true, FixedMeasure());
    EXPECT_EQ(layout.nWidth, 20);
}

// Counts what the layout asks, to show where it stopped.
class CountingMeasure : public FixedMeasure {
public:
    int Advance(const zR_GlyphEntry& entry, int nStyle) const override
    {
        ++m_nCalls;
        return FixedMeasure::Advance(entry, nStyle);
    }
    mutable int m_nCalls = 0;
};

TEST(GlyphLayoutBoundsTest, StopsOnceNothingMoreCouldBeShown)
{
    struct Row {
        const char* szName;
        std::string sText;
        int nMaxWidth;
        zR_LayoutBounds bounds;
        bool bOver;
        int nMaxCalls;
    };
    zR_LayoutBounds narrow;
    narrow.nMaxLineWidth = 100;
    zR_LayoutBounds fewLines;
    fewLines.nMaxLines = 5;
    std::string sManyLines;
    for (int i = 0; i < 10000; ++i)
        sManyLines += "w\n";
    const std::vector<Row> vRows = {
        // One unwrapped line: the eleventh glyph passes the width.
        {"OneLongLine", std::string(10000, 'w'), -1, narrow, true, 11},
        // Wrapped at 50: lines of five, the sixth line passes the count.
        {"WrappedLines", std::string(10000, 'w'), 50, fewLines, true, 40},
        {"OwnLineBreaks", sManyLines, -1, fewLines, true, 5},
        // Within the bounds the whole text is laid out.
        {"WithinBounds", std::string(10, 'w'), -1, narrow, false, 11},
    };
    for (const Row& row : vRows) {
        SCOPED_TRACE(row.szName);
        zR_GlyphRun vRun = DecodeGlyphs(row.sText);
        const CountingMeasure measure;
        const zR_GlyphLayout layout = LayoutGlyphs(vRun, row.nMaxWidth, 0, true, measure, row.bounds);
        EXPECT_EQ(layout.bOverBounds, row.bOver);
        EXPECT_LE(measure.m_nCalls, row.nMaxCalls);
        // Straight from the text, nothing past the stop is decoded: not
        // even a picture tag at the end (which shows nothing) is looked at.
        int nPictures = 0;
        const zR_PictureLoader loader = [&nPictures](const std::string&) {
            ++nPictures;
            return nullptr;
        };
        zR_GlyphRun vReached;
        const CountingMeasure streamed;
        const zR_GlyphLayout reached =
            LayoutText(row.sText + "<sym_p>", loader, vReached, row.nMaxWidth, 0, true, streamed, row.bounds);
        EXPECT_EQ(reached.bOverBounds, row.bOver);
        EXPECT_EQ(streamed.m_nCalls, measure.m_nCalls);
        EXPECT_EQ(nPictures, row.bOver ? 0 : 1);
        if (row.bOver)
            EXPECT_LT(vReached.size(), 100u);
        else
            EXPECT_EQ(Codes(vReached), Codes(vRun));
        // Measuring alone stops at the same place.
        const zR_GlyphLayout measured =
            zR_LaidOutText(row.sText, loader).Layout(row.nMaxWidth, 0, true, FixedMeasure(), row.bounds);
        EXPECT_EQ(measured.bOverBounds, row.bOver);
        EXPECT_EQ(measured.nLines, layout.nLines);
        EXPECT_EQ(measured.nWidth, layout.nWidth);
    }
}

// Random texts of letters, separators, line breaks, CJK, style tags, colour
// tags and pictures, in faces with and without glyphs.
std::string RandomMarkedText(std::mt19937& random, std::size_t nLength)
{
    static const char* const kPieces[] = {"a", "b", "w", " ", " ", ".", ",", "\n", "\xE4\xB7\x80", "<b>", "</b>",
                                          "<i>", "<bi>", "<<>", "<color r=\"1\" g=\"0\" b=\"0\">", "</color>",
                                          "<sym_p>", "</sym_p>", "<", ">", "<x>",
                                          "<color r=\"nan\" g=\"0.5\" b=\"0\">"};
    std::string s;
    while (s.size() < nLength)
        s += kPieces[random() % (sizeof kPieces / sizeof kPieces[0])];
    return s;
}

TEST(GlyphRunModelTest, MarkupAndLayoutMatchTheInPlaceModelEntryForEntry)
{
    auto pPicture = std::make_shared<zR_ImageHelper::SImageFile>();
    pPicture->m_nWidth = 23;
    const zR_PictureLoader loader = [&](const std::string& sTag) { return sTag == "sym_p" ? pPicture : nullptr; };
    std::mt19937 random(11);
    for (int nCase = 0; nCase < 400; ++nCase) {
        // The last few are long enough for many places to be read again from the text.
        const std::string sText = RandomMarkedText(random, nCase < 390 ? 1 + random() % 120 : 3000 + random() % 3000);
        const int nMaxWidth = static_cast<int>(random() % 90) - 10;
        const bool bBreakWords = random() % 2 == 0;
        SCOPED_TRACE(sText + " at " + std::to_string(nMaxWidth) + (bBreakWords ? " breaking" : ""));
        zR_GlyphRun vOurs = DecodeGlyphs(sText);
        zR_GlyphRun vModel = vOurs;
        ApplyMarkup(vOurs, loader);
        glyph_reference::ReferenceMarkup(vModel, loader);
        ASSERT_EQ(Codes(vOurs), Codes(vModel));
        const zR_GlyphLayout ours = LayoutGlyphs(vOurs, nMaxWidth, 0, bBreakWords, FixedMeasure());
        const zR_GlyphLayout model = glyph_reference::ReferenceLayout(vModel, nMaxWidth, 0, bBreakWords, FixedMeasure());
        // Decoded and marked up only as the layout reaches each entry, read
        // again from the text where the layout goes back, and measured alone.
        zR_GlyphRun vStreamed;
        const zR_GlyphLayout streamed = LayoutText(sText, loader, vStreamed, nMaxWidth, 0, bBreakWords, FixedMeasure());
        const zR_GlyphLayout measured = zR_LaidOutText(sText, loader).Layout(nMaxWidth, 0, bBreakWords, FixedMeasure());
        EXPECT_EQ(measured.nLines, model.nLines);
        EXPECT_EQ(measured.nWidth, model.nWidth);
        for (const auto& [pRun, pLayout] : {std::pair{&vOurs, &ours}, std::pair{&vStreamed, &streamed}}) {
            const zR_GlyphRun& vRun = *pRun;
            ASSERT_EQ(Codes(vRun), Codes(vModel));
            EXPECT_EQ(pLayout->nLines, model.nLines);
            EXPECT_EQ(pLayout->nWidth, model.nWidth);
            for (std::size_t i = 0; i < vRun.size(); ++i) {
                ASSERT_EQ(vRun[i].nStyle, vModel[i].nStyle) << i;
                ASSERT_EQ(vRun[i].bColorSet, vModel[i].bColorSet) << i;
                ASSERT_EQ(vRun[i].fColorR, vModel[i].fColorR) << i;
                ASSERT_EQ(vRun[i].pPicture, vModel[i].pPicture) << i;
            }
        }
    }
}

} // namespace
