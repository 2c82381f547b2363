/*
 * Takes text objects from a data table to a drawn sprite: loaded, given a font, rendered to a
 * texture shared through the resource hub, fitted into a box and drawn. The fixture owns the fonts
 * and the string table, and its factory fills a table, loads the object and then its graphic,
 * after which a test may change text, style or strings and render again. Expected sizes are worked
 * out from the fixed glyph widths of the mono font or taken from a texture the font renders
 * directly. Drawing goes to a renderer that records instead of painting, and scrolling is driven
 * by handing chosen frame times to the object.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/data/data_table.h"
#include "core/formats/string_table.h"
#include "scene/objects/name_registry.h"
#include "scene/render/render.h"
#include "scene/text/text.h"
#include "support/font_support.h"
#include "support/string_table_support.h"

namespace {

using font_test::FontSandbox;

// Keeps the states that sprites were drawn with.
class SpriteCatcher : public zR_Render {
public:
    // Lines and batches are dropped, so a test sees only what arrives through DrawSprite.
    void DrawLine(float, float, float, float, float, float, const float*, const zR_DrawState&) override {}
    void DrawBatch(const zR_TexturePtr&, const zR_VertexList&, const zR_IndexList&, const zR_BatchState&) override {}
    void DrawSprite(const zR_TexturePtr& pTexture, const zR_DrawState& state) override
    {
        // Both lists grow together, so the texture and the state at one index belong to the same
        // call. A null texture is recorded too, which shows that a draw took place with nothing to
        // show.
        m_vTextures.push_back(pTexture);
        m_vStates.push_back(state);
    }

    std::vector<zR_TexturePtr> m_vTextures;
    std::vector<zR_DrawState> m_vStates;
};

// DejaVu Sans Mono "assets/fonts/mono": at size 17 every glyph is 10 pixels
// wide, at 16 nine, at 19 eleven and at 20 twelve; a one-line texture is
// the glyphs plus half the size, made even.
class TextObjectTest : public ::testing::Test {
protected:
    TextObjectTest()
    {
        // Names are cleared before and after each test: the registry is static and would carry
        // entries from one test into the next.
        zR_NameRegistry::Clear();
        // Only "greet" has a %1 to fill. A text that is no id here, such as the default "wwww", is
        // shown as it stands.
        const std::string sXml = StringTableRows({{"greet", "Hello %1"}, {"plain", "wwww"}});
        m_strings.LoadFromText("strings", sXml.c_str(), sXml.size());
    }
    ~TextObjectTest() override { zR_NameRegistry::Clear(); }

    // A text object on the mono font with its graphic loaded.
    std::unique_ptr<zR_Text> Make(const std::vector<std::pair<std::string, int>>& vInts,
                                  const std::string& sText = "wwww")
    {
        auto pText = std::make_unique<zR_Text>();
        zR_DataTable table;
        table.SetString("res", "assets/fonts/mono");
        table.SetString("text", sText);
        table.SetInt("fontsize", 17);
        // Set after the defaults, so an entry named "fontsize" replaces the 17 above.
        for (const auto& [sKey, nValue] : vInts)
            table.SetInt(sKey, nValue);
        // The box and the fitting mode are in place before the font arrives, so what LoadGraphic
        // renders is already fitted.
        pText->Load(table);
        pText->LoadGraphic();
        return pText;
    }

    // -1 means no texture, so a failed render cannot pass for a narrow one. The width is the
    // texture's own, before the object's scale is applied.
    static float Width(zR_Text& text) { return text.GetTexture() ? text.GetTexture()->GetWidth() : -1.0f; }

    // Declared before the string table, so it is built first and destroyed last. Neither member is
    // handed to the text objects, which find fonts and strings by themselves.
    FontSandbox m_fonts;
    zR_StringTable m_strings;
};

// The text field is an id: "greet" is looked up as "Hello %1" and param0 takes the place of %1.
// GetText goes on returning the id.
TEST_F(TextObjectTest, ShowsTheStringTableTextWithItsArguments)
{
    auto pText = std::make_unique<zR_Text>();
    zR_DataTable table;
    table.SetString("res", "assets/fonts/mono");
    table.SetString("text", "greet");
    table.SetString("param0", "Ann");
    table.SetInt("fontsize", 17);
    pText->Load(table);
    // Nothing renders before the font is there.
    EXPECT_FALSE(pText->GetTexture());
    pText->LoadGraphic();
    EXPECT_EQ(pText->GetShownText(), "Hello Ann");
    // 9 x 10 for the glyphs plus 17 / 2 = 8 gives 98, already even.
    EXPECT_EQ(Width(*pText), 98.0f); // 9 glyphs
    EXPECT_EQ(pText->GetText(), "greet");
    // The input rectangle follows the texture.
    EXPECT_EQ(pText->GetInputRect().w, 98.0f);

    // Raw display skips the lookup and the arguments, so the five letters of the id are drawn: 5 x
    // 10 + 8 = 58.
    pText->SetDispRawText(true);
    pText->RenderText();
    EXPECT_EQ(pText->GetShownText(), "greet");
    EXPECT_EQ(Width(*pText), 58.0f);
}

TEST_F(TextObjectTest, EqualTextsShareOneCachedTexture)
{
    auto pFirst = Make({});
    auto pSecond = Make({});
    ASSERT_TRUE(pFirst->GetTexture());
    EXPECT_EQ(pFirst->GetTexture(), pSecond->GetTexture());
    // The key built from the object's state is the name under which the hub keeps the texture, so
    // equal states meet at one entry.
    EXPECT_EQ(m_fonts.Hub().FindResource(pFirst->BuildCacheKey()), pFirst->GetTexture());

    // Any field of the style, the box or the strings makes another texture.
    auto pColoured = Make({});
    // This object starts with the same state as pFirst, so the green value alone accounts for the
    // new texture.
    zR_TextStyle style = pColoured->GetTextStyle();
    style.m_fFontColorG = 0.5f;
    pColoured->SetTextStyle(style);
    pColoured->RenderText();
    EXPECT_NE(pColoured->GetTexture(), pFirst->GetTexture());
    // The text is 48 wide and does not wrap at 300; the box is part of the key even so.
    auto pBoxed = Make({{"maxwidth", 300}});
    EXPECT_NE(pBoxed->GetTexture(), pFirst->GetTexture());
    auto pOther = Make({}, "www");
    EXPECT_NE(pOther->GetTexture(), pFirst->GetTexture());

    // Equal styles give equal keys whatever the record's padding holds.
    zR_TextStyle a;
    zR_TextStyle b;
    // Bytes the constructor does not write keep 0xA5. A Serialise that copied the raw record would
    // let them into the cache key, and equal styles would miss each other's texture.
    std::memset(static_cast<void*>(&b), 0xA5, sizeof b);
    new (&b) zR_TextStyle();
    EXPECT_EQ(a.Serialise(), b.Serialise());
}

TEST_F(TextObjectTest, SetTextWithTheSameStringsDoesNotRender)
{
    auto pText = Make({});
    // The count rises when a texture is stored under a new key, which tells a fresh entry from a
    // cache hit.
    const std::size_t nCount = m_fonts.Hub().GetCount();
    zR_TexturePtr pTexture = pText->GetTexture();
    // SetText answers whether the strings changed, not whether the picture did: false here, but
    // true below for an added parameter, although "wwww" has no %1 to put it in.
    EXPECT_FALSE(pText->SetText("wwww"));
    EXPECT_EQ(pText->GetTexture(), pTexture);
    // A parameter that changes nothing shown renders to the same texture.
    EXPECT_TRUE(pText->SetText("wwww", "x"));
    EXPECT_EQ(m_fonts.Hub().GetCount(), nCount);
    EXPECT_EQ(pText->GetTexture(), pTexture);
    // Here the parameter does show, as "Hello x", so one entry is added.
    EXPECT_TRUE(pText->SetText("greet", "x"));
    EXPECT_EQ(m_fonts.Hub().GetCount(), nCount + 1);
    EXPECT_TRUE(pText->SetText("ww"));
    EXPECT_EQ(Width(*pText), 28.0f);
}

TEST_F(TextObjectTest, TheCacheKeyHoldsTheFontAndTheShownText)
{
    // Equal texts and styles in two fonts: two textures.
    auto pMono = Make({}, "Hello");
    // Built by hand because Make fixes the font to mono.
    auto pSans = std::make_unique<zR_Text>();
    zR_DataTable table;
    table.SetString("res", "assets/fonts/sans");
    table.SetString("text", "Hello");
    table.SetInt("fontsize", 17);
    pSans->Load(table);
    pSans->LoadGraphic();
    ASSERT_TRUE(pMono->GetTexture());
    ASSERT_TRUE(pSans->GetTexture());
    EXPECT_NE(pSans->GetTexture(), pMono->GetTexture());
    EXPECT_NE(pSans->BuildCacheKey(), pMono->BuildCacheKey());
    // The sum of equal glyph widths holds for the mono font only, so the expected width comes from
    // the sans font itself, with -1 for no wrapping.
    const zR_GeneratedTexturePtr pDirect = m_fonts.Font("sans")->CreateTextTexture("Hello", -1, pSans->GetTextStyle());
    EXPECT_EQ(Width(*pSans), pDirect->GetWidth());

    // The string table changes language: the same id shows the new text.
    auto pGreeting = Make({}, "greet");
    pGreeting->SetText("greet", "Ann");
    EXPECT_EQ(Width(*pGreeting), 98.0f); // "Hello Ann"
    const std::string sOther = StringTableRows({{"greet", "Guten Tag %1"}});
    // RenderText resolves the id afresh. Since the key holds the resolved text and not the id, the
    // old "Hello Ann" texture is not taken again.
    m_strings.Clear();
    m_strings.LoadFromText("strings", sOther.c_str(), sOther.size());
    pGreeting->RenderText();
    EXPECT_EQ(pGreeting->GetShownText(), "Guten Tag Ann");
    EXPECT_EQ(Width(*pGreeting), 138.0f); // 13 glyphs
}

// Mode 1 fits the width. The size goes down from 20 until box / texture width reaches the least
// scale of 0.8, and scaling does the rest: 100 / 130 is too small, 100 / 120 = 0.83 is enough, so
// the sizes below 19 are not needed.
TEST_F(TextObjectTest, FitWidthShrinksTheFontThenScales)
{
    struct Row {
        int nGlyphs;
        int nMaxWidth;
        int nFontSize;
        float fScaleX;
        float fWidth;
    };
    const std::vector<Row> vRows = {
        // Fits at size 20: 36 + 10.
        {3, 100, 20, 1.0f, 46.0f},
        // 130 wide at 20 (ratio 0.77); 119, made 120, at 19: scaled by 100 / 120.
        {10, 100, 19, 100.0f / 120.0f, 120.0f},
    };
    for (const Row& row : vRows) {
        SCOPED_TRACE(row.nGlyphs);
        auto pText = Make({{"shorttext_type", 1}, {"maxwidth", row.nMaxWidth}}, std::string(row.nGlyphs, 'w'));
        // The fit starts from the default largest size, 20, and not from the 17 that Make sets, so
        // a short text ends up larger than its "fontsize".
        EXPECT_EQ(pText->GetFontSize(), row.nFontSize);
        EXPECT_FLOAT_EQ(pText->GetScaleX(), row.fScaleX);
        // This is the unscaled texture: the second row stays at 120 although it is shown 100 wide.
        EXPECT_EQ(Width(*pText), row.fWidth);
    }
}

TEST_F(TextObjectTest, AnExtremeFontSizeFromDataRendersAtTheNearestSaneSize)
{
    // Sizes are held between 1 and kMaxFontSize. 0 and kMaxFontSize + 1 try the edges, INT_MIN and
    // INT_MAX the ends of the type.
    struct Row {
        int nFontSize;
        int nRenderedAs;
    };
    const std::vector<Row> vRows = {
        {INT_MIN, 1}, {-5, 1}, {0, 1}, {INT_MAX, zR_Font::kMaxFontSize}, {zR_Font::kMaxFontSize + 1, zR_Font::kMaxFontSize}};
    for (const Row& row : vRows) {
        SCOPED_TRACE(row.nFontSize);
        auto pExtreme = Make({{"fontsize", row.nFontSize}});
        auto pSane = Make({{"fontsize", row.nRenderedAs}});
        // At size 1 the glyphs have no width, so there is no texture to compare.
        ASSERT_EQ(static_cast<bool>(pExtreme->GetTexture()), static_cast<bool>(pSane->GetTexture()));
        // If neither side has a texture, Width gives -1 for both; heights are compared only where
        // there is a texture to ask.
        EXPECT_EQ(Width(*pExtreme), Width(*pSane));
        if (pSane->GetTexture()) {
            EXPECT_EQ(pExtreme->GetTexture()->GetHeight(), pSane->GetTexture()->GetHeight());
        }
    }
    // Equality alone would also hold if both sides came out small or empty; this shows that the
    // largest size is rendered large.
    EXPECT_GT(Width(*Make({{"fontsize", INT_MAX}})), Width(*Make({{"fontsize", 17}})));

    // Fitting starts from max_fontsize: the lowest int starts it at size 1.
    auto pFitted = Make({{"shorttext_type", 1}, {"maxwidth", 100}, {"max_fontsize", INT_MIN}});
    EXPECT_EQ(pFitted->GetFontSize(), 1);
}

TEST_F(TextObjectTest, FitWidthCutsWithinFiveUnitsWhenEvenTheSmallestSizeIsTooWide)
{
    // 278 wide at size 16: cut for 96 / 0.8 = 120 by halving 30 bytes:
    // 15 (170), 7 (98), 11 (134), 9 (116, within 5 of 120).
    auto pText = Make({{"shorttext_type", 1}, {"maxwidth", 96}}, std::string(30, 'w'));
    // 16 is the default smallest size. There 96 / 278 = 0.35 is far below 0.8, so the scale stays
    // at 0.8 and the text is cut to the width this leaves.
    EXPECT_EQ(pText->GetFontSize(), 16);
    EXPECT_FLOAT_EQ(pText->GetScaleX(), 0.8f);
    // Nine letters and three dots are 12 glyphs of 9, so 108 + 8 = 116; at 0.8 that shows as 92.8,
    // inside the box of 96.
    EXPECT_EQ(Width(*pText), 116.0f);
    // The style now holds the fitted size 16, so the font renders the model at that size.
    zR_TextStyle style = pText->GetTextStyle();
    const zR_GeneratedTexturePtr pExpected =
        m_fonts.Font("mono")->CreateTextTexture(std::string(9, 'w') + "...", -1, style);
    EXPECT_EQ(pExpected->GetWidth(), 116.0f);
    // Rendering again with unchanged inputs finds the fitted texture.
    zR_TexturePtr pFitted = pText->GetTexture();
    // The object already holds the size 16 here. The second render must reach the same result from
    // that state and not cut further.
    pText->RenderText();
    EXPECT_EQ(pText->GetTexture(), pFitted);
}

TEST_F(TextObjectTest, DoNotCropShrinksWithoutAFloorAndStopsAtSizeOne)
{
    struct Row {
        const char* szName;
        std::vector<std::pair<std::string, int>> vInts;
        std::string sText;
    };
    // Boxes that even size 1 does not fit (its texture is 2 x 2 or 2 x 4):
    // the fitting ends at the floor of size 1 and shows that texture.
    const std::vector<Row> vRows = {
        {"width", {{"shorttext_type", 1}, {"maxwidth", 1}}, std::string(30, 'w')},
        {"ticker", {{"shorttext_type", 3}, {"maxwidth", 1}}, std::string(30, 'w')},
        {"height", {{"shorttext_type", 2}, {"maxheight", 1}, {"maxwidth", 100}}, "w\nw\nw"},
    };
    for (const Row& row : vRows) {
        SCOPED_TRACE(row.szName);
        auto pText = Make(row.vInts, row.sText);
        // Make has already fitted the text without this flag; the RenderText below fits it again.
        // The log is cleared in between so that only the messages of this render count.
        pText->SetDoNotCrop(true);
        m_fonts.Log().Clear();
        pText->RenderText();
        EXPECT_EQ(pText->GetFontSize(), 1);
        ASSERT_TRUE(pText->GetTexture());
        EXPECT_TRUE(m_fonts.Log().Lines().empty());
        // The ticker row shrinks like the others instead of scrolling what is too wide.
        EXPECT_FALSE(pText->IsTickerRunning());
        zR_TextStyle style = pText->GetTextStyle();
        // Mode 2 wraps at its box width of 100, the other modes lay the text out with -1. The mode
        // is read from the first pair, so "shorttext_type" has to stay first in each row.
        const zR_GeneratedTexturePtr pFloor = m_fonts.Font("mono")->CreateTextTexture(
            row.sText, row.vInts[0].second == 2 ? 100 : -1, style);
        ASSERT_TRUE(pFloor);
        EXPECT_EQ(Width(*pText), pFloor->GetWidth());
        EXPECT_EQ(pText->GetTexture()->GetHeight(), pFloor->GetHeight());
        SpriteCatcher render;
        pText->DrawSelf(&render, zR_DrawState());
        ASSERT_EQ(render.m_vTextures.size(), 1u);
        EXPECT_EQ(render.m_vTextures[0], pText->GetTexture());
    }
}

TEST_F(TextObjectTest, FitHeightShrinksScalesAndCuts)
{
    // Four lines: 90 high at 20, 86, 82, 76 at 17 (ratio 0.79), 72 at 16: scaled by 60 / 72.
    auto pScaled = Make({{"shorttext_type", 2}, {"maxheight", 60}, {"maxwidth", 100}}, "w\nw\nw\nw");
    // Shrinking ends here because 60 / 72 = 0.83 reaches the least scale of 0.8, which 60 / 76 at
    // size 17 does not.
    EXPECT_EQ(pScaled->GetFontSize(), 16);
    EXPECT_FLOAT_EQ(pScaled->GetScaleY(), 60.0f / 72.0f);
    EXPECT_EQ(pScaled->GetTexture()->GetHeight(), 72.0f);

    // For 30 / 0.8 = 37.5 the halving of 7 bytes tries 3 bytes (40 high),
    // 1 (24), 2 (40): the last did not fit, so 2.625 - 2 x 0.875 gives no
    // bytes and "..." alone.
    auto pCut = Make({{"shorttext_type", 2}, {"maxheight", 30}, {"maxwidth", 100}}, "w\nw\nw\nw");
    EXPECT_EQ(pCut->GetFontSize(), 16);
    EXPECT_FLOAT_EQ(pCut->GetScaleY(), 0.8f);
    // Three dots of 9 plus 8 make 35, made even as 36.
    EXPECT_EQ(pCut->GetTexture()->GetWidth(), 36.0f);
    EXPECT_EQ(pCut->GetTexture()->GetHeight(), 24.0f);
}

TEST_F(TextObjectTest, RendersNothingForAnEmptyBoxOrAnUnknownMode)
{
    // In order: a box without height, an empty text in a box with room, a box without width, and a
    // mode number with no fitting behind it. Each leaves the object without a texture.
    EXPECT_FALSE(Make({{"shorttext_type", 2}, {"maxheight", 0}})->GetTexture());
    EXPECT_FALSE(Make({{"shorttext_type", 2}, {"maxheight", 50}}, "")->GetTexture());
    EXPECT_FALSE(Make({{"shorttext_type", 1}, {"maxwidth", 0}})->GetTexture());
    EXPECT_FALSE(Make({{"shorttext_type", 5}})->GetTexture());
}

TEST_F(TextObjectTest, TickerScrollsOneUnitPerDelayAndWraps)
{
    // 188 wide at 16: the line keeps its length, scaled by 0.8, cropped to 62.5 x 24.
    auto pText = Make({{"shorttext_type", 3}, {"maxwidth", 50}}, std::string(20, 'w'));
    ASSERT_TRUE(pText->IsTickerRunning());
    EXPECT_EQ(pText->GetFontSize(), 16);
    EXPECT_EQ(Width(*pText), 188.0f);
    // The extent is the line's width after scaling, 0.8 x 188 = 150.4. The offset runs from there
    // down to just past -150.4.
    const float fExtent = 0.8f * 188.0f;
    EXPECT_FLOAT_EQ(pText->GetTickerExtent(), fExtent);
    EXPECT_TRUE(pText->HasCropRect());
    // The crop is in unscaled texture units: 50 / 0.8 = 62.5, centred on 0 and so starting at
    // -31.25. Its height is that of the single line.
    EXPECT_FLOAT_EQ(pText->GetCropRect().x, -31.25f);
    EXPECT_FLOAT_EQ(pText->GetCropRect().w, 62.5f);
    EXPECT_FLOAT_EQ(pText->GetCropRect().y, -12.0f);
    EXPECT_FLOAT_EQ(pText->GetCropRect().h, 24.0f);

    pText->Process(zR_FrameTime(0.05f, 0.05f, 0.0f));
    EXPECT_FLOAT_EQ(pText->GetDrawState().m_fOffsetX, fExtent - 1.0f);
    // Less than the delay: no step.
    pText->Process(zR_FrameTime(0.03f, 0.03f, 0.0f));
    EXPECT_FLOAT_EQ(pText->GetDrawState().m_fOffsetX, fExtent - 1.0f);
    // The time too short for a step is kept: 0.03 + 0.03 = 0.06 passes the delay, so this call
    // moves the text.
    pText->Process(zR_FrameTime(0.03f, 0.03f, 0.0f));
    EXPECT_FLOAT_EQ(pText->GetDrawState().m_fOffsetX, fExtent - 2.0f);

    // Past -extent it jumps back to +extent.
    float fLast = pText->GetTickerOffset();
    int nSteps = 0;
    // The offset falls with each step, so the first rise marks the jump. The bound of 1000 ends
    // the loop if the jump never comes.
    while (pText->GetTickerOffset() <= fLast && nSteps < 1000) {
        fLast = pText->GetTickerOffset();
        pText->Process(zR_FrameTime(0.05f, 0.05f, 0.0f));
        ++nSteps;
    }
    // From extent - 2 down to the first offset below -extent, then the jump.
    EXPECT_LT(fLast, -fExtent);
    EXPECT_GT(fLast, -fExtent - 1.0f);
    EXPECT_FLOAT_EQ(pText->GetTickerOffset(), fExtent);
    // From 148.4, 299 steps lead to -150.6, the first offset below -150.4, and the 300th call
    // makes the jump.
    EXPECT_EQ(nSteps, 300);
}

TEST_F(TextObjectTest, AlignmentMovesTheDrawnTextByHalfItsSize)
{
    // With no offset the text is centred on its position. Value 0 moves it by +24 and +13 so that
    // it begins there, 2 by the same amounts the other way so that it ends there.
    struct Row {
        int nAlign;
        int nAlignV;
        float fX;
        float fY;
    };
    // Texture 48 x 26 ("wwww" at 17).
    for (const Row& row : std::vector<Row>{{0, 0, 24.0f, 13.0f}, {1, 1, 0.0f, 0.0f}, {2, 2, -24.0f, -13.0f}}) {
        SCOPED_TRACE(row.nAlign);
        auto pText = Make({{"align", row.nAlign}, {"align_v", row.nAlignV}});
        SpriteCatcher render;
        zR_DrawState state;
        // A starting offset other than 0 shows that the alignment is added to the caller's state
        // and does not replace it.
        state.m_fOffsetX = 1.0f;
        pText->DrawSelf(&render, state);
        ASSERT_EQ(render.m_vStates.size(), 1u);
        EXPECT_EQ(render.m_vTextures[0], pText->GetTexture());
        EXPECT_FLOAT_EQ(render.m_vStates[0].m_fOffsetX, 1.0f + row.fX);
        EXPECT_FLOAT_EQ(render.m_vStates[0].m_fOffsetY, row.fY);
    }
}

TEST_F(TextObjectTest, SaveWritesEveryKeyAndLoadReadsItBack)
{
    zR_DataTable source;
    const std::vector<std::pair<std::string, std::string>> vStrings = {
        {"text", "greet"}, {"param0", "a"}, {"param1", "b"}, {"param2", "c"}, {"param3", "d"}, {"param4", "e"}};
    const std::vector<std::pair<std::string, int>> vInts = {
        {"maxwidth", 300}, {"maxheight", 200}, {"fontsize", 18},     {"fonttype", 1},
        {"align", 2},      {"align_v", 0},     {"outline_size", 3},  {"shorttext_type", 0},
        {"min_fontsize", 9}, {"max_fontsize", 30}};
    const std::vector<std::pair<std::string, float>> vFloats = {
        {"linespacing", 1.25f},   {"fontcolor_r", 0.1f},     {"fontcolor_g", 0.2f},     {"fontcolor_b", 0.3f},
        {"shadow_pos_x", 2.0f},   {"shadow_pos_y", 3.0f},    {"shadow_color_r", 0.4f},  {"shadow_color_g", 0.5f},
        {"shadow_color_b", 0.6f}, {"shadow_aplha", 0.7f},    {"outline_color_r", 0.8f}, {"outline_color_g", 0.9f},
        {"outline_color_b", 0.15f}, {"outline_alpha", 0.25f}, {"min_scale_x", 0.5f},    {"min_scale_y", 0.6f},
        {"pixel_delay", 0.1f}};
    const std::vector<std::pair<std::string, bool>> vBools = {
        {"disprawtext", true}, {"display_shadow", true}, {"display_outline", true}, {"do_not_crop", true},
        {"break_words", false}};
    for (const auto& [k, v] : vStrings)
        source.SetString(k, v);
    for (const auto& [k, v] : vInts)
        source.SetInt(k, v);
    for (const auto& [k, v] : vFloats)
        source.SetFloat(k, v);
    for (const auto& [k, v] : vBools)
        source.SetBool(k, v);
    // 6 + 10 + 17 + 5 = 38 catches a row dropped from the lists. A key newly added to the object
    // needs its own row and a higher count, as the loops below check only what is listed.
    EXPECT_EQ(vStrings.size() + vInts.size() + vFloats.size() + vBools.size(), 38u);

    zR_Text first;
    // LoadGraphic is not called in this test, so no fitting comes between Load and Save to change
    // the font size.
    first.Load(source);
    zR_DataTable saved;
    first.Save(saved, false);
    for (const auto& [k, v] : vStrings) {
        std::string s;
        EXPECT_TRUE(saved.ReadString(k, s) && s == v) << k;
    }
    for (const auto& [k, v] : vInts) {
        int32_t n = 0;
        // Some expected values are 0, as n already is, so the result of ReadInt has to be checked
        // as well.
        EXPECT_TRUE(saved.ReadInt(k, n) && n == v) << k;
    }
    for (const auto& [k, v] : vFloats) {
        float f = 0.0f;
        EXPECT_TRUE(saved.ReadFloat(k, f) && f == v) << k;
    }
    for (const auto& [k, v] : vBools) {
        // Starts as the opposite of the expected value, so a read that leaves it untouched fails.
        bool b = !v;
        EXPECT_TRUE(saved.ReadBool(k, b) && b == v) << k;
    }

    zR_Text second;
    second.Load(saved);
    zR_DataTable again;
    second.Save(again, false);
    EXPECT_EQ(second.GetTextStyle(), first.GetTextStyle());
    // Equal sizes show that the second round neither drops nor adds a key.
    EXPECT_EQ(again.GetSize(), saved.GetSize());
}

TEST_F(TextObjectTest, ColoursThatAreNoNumbersAreZeroAndAlphasStayWithinOne)
{
    // A module file gives texts, a script numbers; the shadow and outline are
    // drawn with what was read, where a NaN or huge alpha would reach an int
    // cast.
    struct Row {
        const char* szKey;
        const char* szText;
        float fNumber;
        // A pointer to member lets one loop check a different style field for each row.
        float zR_TextStyle::*pField;
        float fExpected;
    };
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Row> vRows = {
        {"fontcolor_r", "nan", fNaN, &zR_TextStyle::m_fFontColorR, 0.0f},
        {"shadow_color_g", "-nan", fNaN, &zR_TextStyle::m_fShadowColorG, 0.0f},
        {"outline_color_b", "nan", fNaN, &zR_TextStyle::m_fOutlineColorB, 0.0f},
        {"shadow_aplha", "nan", fNaN, &zR_TextStyle::m_fShadowAlpha, 0.0f},
        {"shadow_aplha", "1e10", 1e10f, &zR_TextStyle::m_fShadowAlpha, 1.0f},
        {"outline_alpha", "1e10", 1e10f, &zR_TextStyle::m_fOutlineAlpha, 1.0f},
        {"outline_alpha", "-3", -3.0f, &zR_TextStyle::m_fOutlineAlpha, 0.0f},
        {"outline_alpha", "nan", fNaN, &zR_TextStyle::m_fOutlineAlpha, 0.0f},
        // Colours past 1 are drawn as 1 and stay as given.
        {"fontcolor_g", "7", 7.0f, &zR_TextStyle::m_fFontColorG, 7.0f},
    };
    for (const Row& row : vRows) {
        // Each key is set once as a string, which has to be converted, and once as a float, so
        // both ways into the field are covered.
        for (const bool bText : {true, false}) {
            SCOPED_TRACE(std::string(row.szKey) + " = " + row.szText + (bText ? " (text)" : " (number)"));
            zR_Text text;
            zR_DataTable table;
            table.SetString("res", "assets/fonts/mono");
            table.SetString("text", "w");
            table.SetBool("display_shadow", true);
            table.SetBool("display_outline", true);
            if (bText)
                table.SetString(row.szKey, row.szText);
            else
                table.SetFloat(row.szKey, row.fNumber);
            text.Load(table);
            text.LoadGraphic();
            // A NaN left in the field would fail here, since it compares unequal to everything.
            EXPECT_EQ(text.GetTextStyle().*row.pField, row.fExpected);
            EXPECT_TRUE(text.GetTexture());
        }
    }
}

TEST_F(TextObjectTest, AKeyOfTheWrongKindIsLoggedAndSkipped)
{
    zR_Text text;
    zR_DataTable table;
    table.AddTable("fontsize");
    table.SetInt("fonttype", 2);
    text.Load(table);
    // 20 is the default, left in place when the table under "fontsize" cannot become an int. The
    // good key beside it still takes effect.
    EXPECT_EQ(text.GetFontSize(), 20);
    EXPECT_EQ(text.GetTextStyle().m_nFontType, 2);
    ASSERT_EQ(m_fonts.Log().Lines().size(), 1u);
    EXPECT_EQ(m_fonts.Log().Lines()[0], "Error: Can not convert a value of 'fontsize' (Data_Table) to Data_Int");
}

TEST_F(TextObjectTest, TraceAddsTheTextLine)
{
    auto pText = Make({}, "greet");
    pText->SetName("label");
    // Cleared so that the lines counted below come from TraceInfo alone.
    m_fonts.Log().Clear();
    pText->TraceInfo(0, "> ");
    ASSERT_EQ(m_fonts.Log().Lines().size(), 2u);
    // The line gives the id as it was set, not the "Hello %1" it stands for.
    EXPECT_EQ(m_fonts.Log().Lines()[1], ">   - ; text=greet");
}

TEST_F(TextObjectTest, UnloadingTheGraphicDropsFontAndTexture)
{
    auto pText = Make({});
    ASSERT_TRUE(pText->GetTexture());
    pText->UnloadGraphic();
    EXPECT_FALSE(pText->GetTexture());
    EXPECT_EQ(pText->GetRect().w, 0.0f);
    // Without a font nothing renders.
    pText->SetText("other");
    EXPECT_FALSE(pText->GetTexture());
    pText->LoadGraphic();
    EXPECT_EQ(Width(*pText), 58.0f);
}

TEST_F(TextObjectTest, AMissingFontLeavesTheTextEmpty)
{
    auto pText = std::make_unique<zR_Text>();
    zR_DataTable table;
    table.SetString("res", "assets/fonts/none");
    table.SetString("text", "x");
    pText->Load(table);
    pText->LoadGraphic();
    EXPECT_FALSE(pText->GetTexture());
    SpriteCatcher render;
    // The draw still reaches the renderer, once and with a null texture, so a renderer has to
    // expect one.
    pText->DrawSelf(&render, zR_DrawState());
    ASSERT_EQ(render.m_vTextures.size(), 1u);
    EXPECT_FALSE(render.m_vTextures[0]);
}

TEST_F(TextObjectTest, ATickerGivenAFittingTextStopsScrollingAndCropping)
{
    auto pText = Make({{"shorttext_type", 3}, {"maxwidth", 50}}, std::string(20, 'w'));
    ASSERT_TRUE(pText->IsTickerRunning());
    // 120 steps take the offset from 150.4 to 30.4, away from 0, so the reset checked below is a
    // real change.
    for (int i = 0; i < 120; ++i)
        pText->Process(zR_FrameTime(0.05f, 0.05f, 0.0f));
    ASSERT_NE(pText->GetDrawState().m_fOffsetX, 0.0f);

    // Two glyphs fit at size 20: no scrolling, no crop, drawn in place.
    EXPECT_TRUE(pText->SetText("ww"));
    // 2 x 12 + 10 = 34 is within 50. The fit begins again at the largest size and not at the 16
    // the ticker ended with.
    EXPECT_EQ(pText->GetFontSize(), 20);
    EXPECT_FALSE(pText->IsTickerRunning());
    EXPECT_FALSE(pText->HasCropRect());
    EXPECT_EQ(pText->GetDrawState().m_fOffsetX, 0.0f);
    // A further frame shows that scrolling is off and the offset was not merely set back once.
    pText->Process(zR_FrameTime(0.05f, 0.05f, 0.0f));
    EXPECT_EQ(pText->GetDrawState().m_fOffsetX, 0.0f);

    // A crop of its own, and a draw offset, come back when the ticker stops.
    auto pCropped = Make({{"shorttext_type", 3}, {"maxwidth", 50}}, std::string(20, 'w'));
    // The ticker is stopped first, so the crop set next is the object's own. The long text
    // replaces it with the ticker's crop, and the last SetText brings it back: 10 wide, not 62.5.
    pCropped->SetText("ww");
    pCropped->SetCropRect(zR_Rect(-5.0f, -6.0f, 10.0f, 12.0f));
    pCropped->SetCropRectInit(true);
    pCropped->SetText(std::string(20, 'w'));
    ASSERT_TRUE(pCropped->IsTickerRunning());
    pCropped->Process(zR_FrameTime(0.05f, 0.05f, 0.0f));
    pCropped->SetText("ww");
    EXPECT_TRUE(pCropped->HasCropRect());
    EXPECT_EQ(pCropped->GetCropRect().w, 10.0f);
    EXPECT_EQ(pCropped->GetDrawState().m_fOffsetX, 0.0f);
}

TEST_F(TextObjectTest, ARestoredTickerFindsItsTextureAndStillScrolls)
{
    auto pFirst = Make({{"shorttext_type", 3}, {"maxwidth", 50}}, std::string(20, 'w'));
    ASSERT_TRUE(pFirst->IsTickerRunning());
    zR_DataTable saved;
    // The saved data holds the fitted size of 16, which lets the restored object build the same
    // cache key.
    pFirst->Save(saved, false);

    zR_Text restored;
    restored.Load(saved);
    restored.LoadGraphic();
    // The fitted state finds the first one's texture in the cache.
    EXPECT_EQ(restored.GetTexture(), pFirst->GetTexture());
    // Finding the texture is not enough: scrolling, extent and crop belong to the object and have
    // to be set up for the restored one too.
    EXPECT_TRUE(restored.IsTickerRunning());
    EXPECT_FLOAT_EQ(restored.GetTickerExtent(), pFirst->GetTickerExtent());
    EXPECT_TRUE(restored.HasCropRect());
    EXPECT_FLOAT_EQ(restored.GetCropRect().w, pFirst->GetCropRect().w);
    restored.Process(zR_FrameTime(0.05f, 0.05f, 0.0f));
    EXPECT_FLOAT_EQ(restored.GetDrawState().m_fOffsetX, pFirst->GetTickerExtent() - 1.0f);

    // Rendering again with nothing changed scrolls on from where it was.
    restored.Process(zR_FrameTime(0.05f, 0.05f, 0.0f));
    // Two frames have passed, so the offset is 150.4 - 2. A render that restarted the ticker would
    // put it back to 150.4.
    restored.RenderText();
    EXPECT_TRUE(restored.IsTickerRunning());
    EXPECT_FLOAT_EQ(restored.GetTickerOffset(), pFirst->GetTickerExtent() - 2.0f);
    EXPECT_FLOAT_EQ(restored.GetDrawState().m_fOffsetX, pFirst->GetTickerExtent() - 2.0f);
}

TEST_F(TextObjectTest, AShadowPastTheMarginKeepsTheTextsPlaceAndFit)
{
    struct Row {
        const char* szName;
        std::vector<std::pair<std::string, int>> vInts;
    };
    // The text is 48 wide at 17. A box of 40 needs fitting, and 20 is less than the 0.8 x 44 =
    // 35.2 reached at the smallest size, so the last row does scroll.
    const std::vector<Row> vRows = {
        {"plain", {}},
        {"left, top", {{"align", 0}, {"align_v", 0}}},
        {"fit width", {{"shorttext_type", 1}, {"maxwidth", 40}}},
        {"ticker", {{"shorttext_type", 3}, {"maxwidth", 20}}},
    };
    for (const Row& row : vRows) {
        SCOPED_TRACE(row.szName);
        auto pPlain = Make(row.vInts);
        std::vector<std::pair<std::string, int>> vShadowed = row.vInts;
        // The shadow keys are given as ints. The assertion on the flag below confirms that the
        // shadow is on, since without one the equal places would prove nothing.
        vShadowed.push_back({"display_shadow", 1});
        vShadowed.push_back({"shadow_pos_x", 14});
        vShadowed.push_back({"shadow_pos_y", 11});
        auto pShadowed = Make(vShadowed);
        ASSERT_TRUE(pShadowed->GetTextStyle().m_bDisplayShadow);
        ASSERT_TRUE(pPlain->GetTexture() && pShadowed->GetTexture());
        // The texture grew, the box it is placed and fitted by did not.
        EXPECT_GT(pShadowed->GetTexture()->GetWidth(), pPlain->GetTexture()->GetWidth());
        // Placement, fit and input area go by the text's own box. If the room for the shadow
        // counted, an aligned text would shift by half of it and a fitted one would shrink sooner.
        EXPECT_EQ(pShadowed->GetRect().x, pPlain->GetRect().x);
        EXPECT_EQ(pShadowed->GetRect().w, pPlain->GetRect().w);
        EXPECT_EQ(pShadowed->GetRect().h, pPlain->GetRect().h);
        EXPECT_EQ(pShadowed->GetFontSize(), pPlain->GetFontSize());
        EXPECT_EQ(pShadowed->GetScaleX(), pPlain->GetScaleX());
        EXPECT_EQ(pShadowed->IsTickerRunning(), pPlain->IsTickerRunning());
        EXPECT_EQ(pShadowed->GetInputRect().w, pPlain->GetInputRect().w);
        // Drawn with the same offset: the frame's own origin places the text.
        SpriteCatcher plainDraw;
        SpriteCatcher shadowedDraw;
        pPlain->DrawSelf(&plainDraw, zR_DrawState());
        pShadowed->DrawSelf(&shadowedDraw, zR_DrawState());
        ASSERT_EQ(shadowedDraw.m_vStates.size(), 1u);
        EXPECT_EQ(shadowedDraw.m_vStates[0].m_fOffsetX, plainDraw.m_vStates[0].m_fOffsetX);
        EXPECT_EQ(shadowedDraw.m_vStates[0].m_fOffsetY, plainDraw.m_vStates[0].m_fOffsetY);
        // Both frames start at the same corner, so the added width lies to the right, where a
        // shadow at +14 falls.
        const zR_Rect frame = pShadowed->GetTexture()->GetFrameRect(0);
        EXPECT_EQ(frame.x, pPlain->GetTexture()->GetFrameRect(0).x);
        EXPECT_EQ(frame.y, pPlain->GetTexture()->GetFrameRect(0).y);
    }
}

} // namespace
