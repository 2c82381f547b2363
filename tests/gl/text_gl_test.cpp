// A text object drawn through the renderer on the OpenGL device: the pixels
// of its texture land where the object stands.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/data/data_table.h"
#include "scene/objects/name_registry.h"
#include "scene/text/text.h"
#include "scene/text/text_blend.h"
#include "support/font_support.h"
#include "support/gl_scene_support.h"

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 64;

class GlTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zR_NameRegistry::Clear();
        // The text is made on GL, not on the font sandbox's recording device.
        ASSERT_TRUE(m_gl.Open(kWidth, kHeight, "gl text test"));
    }
    void TearDown() override
    {
        m_pText.reset();
        m_fonts.Hub().ClearUsedRes(true);
        m_gl.Close();
        zR_NameRegistry::Clear();
    }

    font_test::FontSandbox m_fonts;
    gl_test::GlRenderWindow m_gl;
    std::unique_ptr<zR_Text> m_pText;
};

TEST_F(GlTextTest, TheTextTextureLandsOnTheScreen)
{
    m_pText = std::make_unique<zR_Text>();
    zR_DataTable table;
    table.SetString("res", "assets/fonts/mono");
    table.SetString("text", "wwww");
    table.SetInt("fontsize", 17);
    table.SetFloat("fontcolor_g", 0.0f); // magenta
    table.SetInt("align", 0);            // the text's left edge at the object
    table.SetFloat("pos_x", 30.0f);
    table.SetFloat("pos_y", 20.0f);
    m_pText->Load(table);
    m_pText->LoadGraphic();
    ASSERT_TRUE(m_pText->GetTexture());
    ASSERT_EQ(m_pText->GetTexture()->GetWidth(), 48.0f);
    ASSERT_EQ(m_pText->GetTexture()->GetHeight(), 26.0f);

    const std::vector<std::uint32_t> vScreen =
        m_gl.DrawFrame([&](zR_Render* pRender) { m_pText->Draw(pRender, zR_DrawState()); });
    ASSERT_EQ(vScreen.size(), static_cast<std::size_t>(kWidth) * kHeight);

    // The same pixels as the font makes them, blended over the black frame:
    // left edge at 30, vertically centred on 20.
    const std::unique_ptr<zR_PixelBlock> pBlock =
        m_fonts.Font("mono")->RenderTextPixels("wwww", -1, m_pText->GetTextStyle());
    ASSERT_TRUE(pBlock);
    int nSolid = 0;
    for (int y = 0; y < pBlock->nHeight; ++y) {
        for (int x = 0; x < pBlock->nWidth; ++x) {
            const int nAlpha = font_test::AlphaAt(*pBlock, x, y);
            if (nAlpha != 0 && nAlpha != 255)
                continue;
            const std::uint32_t nExpected = nAlpha == 255 ? 0xFFFF00FFu : 0xFF000000u;
            ASSERT_EQ(vScreen[static_cast<std::size_t>(7 + y) * kWidth + 30 + x], nExpected) << x << ", " << y;
            nSolid += nAlpha == 255 ? 1 : 0;
        }
    }
    EXPECT_GT(nSolid, 20);
    // Nothing beside the text.
    EXPECT_EQ(vScreen[static_cast<std::size_t>(20) * kWidth + 29], 0xFF000000u);
    EXPECT_EQ(vScreen[static_cast<std::size_t>(20) * kWidth + 78], 0xFF000000u);
}

} // namespace
