// The adaptive text on the real mono font: the scale it narrows to, the font
// sizes it steps through, the strings its cut ends at, the ticker's steps and
// that widths too narrow for any text still end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/kinds/text_adapt.h"
#include "support/game_kinds_support.h"

namespace {

using namespace kinds_test;

class TextAdaptTest : public ::testing::Test {
protected:
    TextAdaptTest() { m_world.UseMonoFont(); }

    zA_TextAdapt* Make(const std::string& sText, int nMaxWidth, int nMinSize, int nMaxSize, int nType = 0)
    {
        zR_DataTable table;
        table.SetString("res", "assets/fonts/mono");
        table.SetString("text", sText);
        table.SetBool("disprawtext", true);
        table.SetInt("maxwidth", nMaxWidth);
        table.SetInt("min_fontsize", nMinSize);
        table.SetInt("max_fontsize", nMaxSize);
        table.SetInt("shorttext_type", nType);
        table.SetFloat("delay_letter", 0.25f);
        return m_world.Make<zA_TextAdapt>("textadapt", "label" + std::to_string(m_nMade++), table);
    }

    // The width of the string as the font renders it on one line.
    float Width(const std::string& sText, int nSize)
    {
        zR_FontPtr pFont = std::dynamic_pointer_cast<zR_Font>(m_world.Resources().GetFont("assets/fonts/mono"));
        zR_TextStyle style;
        style.m_nFontSize = nSize;
        zR_GeneratedTexturePtr pTexture = pFont ? pFont->CreateTextTexture(sText, -1, style) : nullptr;
        return pTexture ? pTexture->GetWidth() : -1.0f;
    }

    static float Shown(zA_TextAdapt* pText) { return pText->GetTexture() ? pText->GetTexture()->GetWidth() : -1.0f; }

    KindsWorld m_world;
    int m_nMade = 0;
};

TEST_F(TextAdaptTest, ATextThatFitsAtTheNarrowestScaleOnlyNarrows)
{
    // "wwww" at size 20 is 58 wide: 53 asks 0.91 of it.
    zA_TextAdapt* pText = Make("wwww", 53, 16, 20);
    ASSERT_EQ(Shown(pText), 58.0f);
    EXPECT_FLOAT_EQ(pText->GetScaleX(), 53.0f / 58.0f);
    EXPECT_EQ(pText->GetFontSize(), 20);

    // Wide enough: scale 1.
    pText->SetMaxWidth(200);
    EXPECT_EQ(pText->GetScaleX(), 1.0f);
    EXPECT_EQ(Shown(pText), 58.0f);
}

TEST_F(TextAdaptTest, TheFontSizeStepsDownUntilTheScaleSuffices)
{
    const std::string sText = "wwwwwwwwww";
    struct Case {
        int nMaxWidth;
        int nMinSize;
        int nWantSize;
        bool bAtMinScale;
    };
    const std::vector<Case> vCases = {
        {105, 16, 20, false}, // 130 wide at 20: 0.81 of it
        {100, 16, 19, false},
        {80, 16, 16, false},
        // Stops at the smallest size allowed, at the narrowest scale.
        {80, 18, 18, true},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(::testing::Message() << "maxwidth " << c.nMaxWidth << ", min_fontsize " << c.nMinSize);
        zA_TextAdapt* pText = Make(sText, c.nMaxWidth, c.nMinSize, 20, 1);
        EXPECT_EQ(pText->GetFontSize(), c.nWantSize);
        if (c.bAtMinScale) {
            EXPECT_FLOAT_EQ(pText->GetScaleX(), 0.8f);
            continue;
        }
        const float fWidth = Width(sText, c.nWantSize);
        EXPECT_EQ(Shown(pText), fWidth);
        EXPECT_FLOAT_EQ(pText->GetScaleX(), static_cast<float>(c.nMaxWidth) / fWidth);
        // One size larger would not have fitted at 0.8.
        if (c.nWantSize < 20) {
            EXPECT_LT(static_cast<float>(c.nMaxWidth) / Width(sText, c.nWantSize + 1), 0.8f);
        }
    }
}

TEST_F(TextAdaptTest, TheCutTakesOneCharacterThenTheDotsAndOneMore)
{
    // At size 16 "abcdefgh" is 80 wide; the cut tries "abcdefg...",
    // "abcdef...", "abcde...", "abcd..." and so on down to "...".
    struct Case {
        int nMaxWidth;
        const char* szShown;
    };
    const std::vector<Case> vCases = {
        {70, "abcdefgh"}, // 0.875 of the width: no cut
        {63, "abcd..."},  {61, "abcd..."}, {52, "abc..."},
        {40, "a..."},     {1, "..."},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(::testing::Message() << "maxwidth " << c.nMaxWidth);
        zA_TextAdapt* pText = Make("abcdefgh", c.nMaxWidth, 16, 16);
        EXPECT_EQ(Shown(pText), Width(c.szShown, 16)) << c.szShown;
        EXPECT_FALSE(pText->IsTickerOn());
        // What the text is stays whole.
        EXPECT_EQ(pText->GetText(), "abcdefgh");
    }
    EXPECT_FLOAT_EQ(Make("abcdefgh", 40, 16, 16)->GetScaleX(), 0.8f);
}

TEST_F(TextAdaptTest, OneCharacterThatDoesNotFitIsNeitherCutNorScrolled)
{
    for (int nType : {0, 1}) {
        zA_TextAdapt* pText = Make("w", 5, 16, 16, nType);
        EXPECT_FLOAT_EQ(pText->GetScaleX(), 0.8f);
        EXPECT_EQ(Shown(pText), Width("w", 16));
        EXPECT_FALSE(pText->IsTickerOn());
    }
}

TEST_F(TextAdaptTest, TheTickerStepsOneLetterPerDelayOfRawTimeAndStartsOver)
{
    // 40 at 0.8 leaves 50: four glyphs at size 16. The ticker starts with
    // four spaces and the first letter, the width they first reach 50 at.
    zA_TextAdapt* pText = Make("abcdefgh", 40, 16, 16, 1);
    ASSERT_TRUE(pText->IsTickerOn());
    EXPECT_EQ(pText->GetTickerPad(), 5);
    EXPECT_EQ(pText->GetTickerText(), "    abcdefgh    ");
    EXPECT_EQ(pText->GetTickerPos(), 0);

    // Only the raw time counts; the delay is 0.25 s.
    const zR_FrameTime frame(0.0f, 0.0625f, 0.0f);
    std::vector<int> vPositions;
    for (int i = 0; i < 4 * 13; ++i) {
        pText->Process(frame);
        if (i % 4 == 3) {
            vPositions.push_back(pText->GetTickerPos());
        } else if (i % 4 == 0 && i > 0) {
            EXPECT_EQ(pText->GetTickerPos(), vPositions.back());
        }
        // From the first step on, the window never shows more than the width holds.
        if (i >= 3) {
            EXPECT_LE(Shown(pText), 50.0f);
        }
    }
    EXPECT_EQ(vPositions, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 1}));
    // The window at position 0 again: the four spaces.
    pText->Process(frame);
    pText->Process(frame);
    pText->Process(frame);
    EXPECT_EQ(pText->GetTickerPos(), 1);
    pText->Process(frame);
    EXPECT_EQ(Shown(pText), Width("   a", 16));
}

TEST_F(TextAdaptTest, AWidthTooNarrowForAnyLetterStillEnds)
{
    zA_TextAdapt* pCut = Make("abcdefgh", 1, 16, 16, 0);
    EXPECT_EQ(Shown(pCut), Width("...", 16));

    zA_TextAdapt* pTicker = Make("abcdefgh", 1, 16, 16, 1);
    ASSERT_TRUE(pTicker->IsTickerOn());
    EXPECT_EQ(pTicker->GetTickerPad(), 1);
    EXPECT_EQ(pTicker->GetTickerText(), "abcdefgh");
    const zR_FrameTime step(0.0f, 0.25f, 0.0f);
    std::vector<int> vPositions;
    for (int i = 0; i < 9; ++i) {
        pTicker->Process(step);
        vPositions.push_back(pTicker->GetTickerPos());
        // One letter at a time.
        EXPECT_EQ(Shown(pTicker), Width(std::string(1, "abcdefgh"[i % 8]), 16));
    }
    EXPECT_EQ(vPositions, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 0, 1}));
}

TEST_F(TextAdaptTest, WithoutAMaximumWidthNothingIsFitted)
{
    zA_TextAdapt* pText = Make("wwwwwwwwww", 0, 16, 20);
    EXPECT_EQ(pText->GetScaleX(), 1.0f);
    EXPECT_EQ(pText->GetFontSize(), 20);
    EXPECT_EQ(Shown(pText), Width("wwwwwwwwww", 20));
    // The input rectangle follows the texture.
    EXPECT_EQ(pText->GetInputRect().w, Shown(pText));
}

TEST_F(TextAdaptTest, ItsKeysAreSavedAndReadBeforeTheTextRenders)
{
    zA_TextAdapt* pText = Make("abcdefgh", 40, 16, 16, 1);
    zR_DataTable saved;
    pText->Save(saved, false);
    float fDelay = 0.0f;
    int nType = -1;
    EXPECT_TRUE(saved.ReadFloat("delay_letter", fDelay));
    EXPECT_EQ(fDelay, 0.25f);
    EXPECT_TRUE(saved.ReadInt("shorttext_type", nType));
    EXPECT_EQ(nType, 1);

    saved.Set("name", nullptr);
    auto* pCopy = m_world.Make<zA_TextAdapt>("textadapt", "copy", saved);
    EXPECT_TRUE(pCopy->IsTickerOn());
    EXPECT_EQ(pCopy->GetTickerText(), pText->GetTickerText());
}

} // namespace
