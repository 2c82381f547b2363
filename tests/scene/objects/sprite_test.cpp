/*
 * Tests how a sprite takes its rectangle, hit area and frame from a loaded texture, and how it
 * converts, saves and draws them. The fixture writes a picture, an atlas page and the atlas
 * description into a sandbox and registers the texture kinds with a resource hub. A test then
 * loads a sprite by resource name and compares its rectangles with numbers worked out from the
 * frame index. Hit tests compute a fresh draw state first, so they see the sprite's position,
 * frame and texture as they are at that moment.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data/data_int.h"
#include "core/data/data_string.h"
#include "core/data/data_table.h"
#include "core/res_hub.h"
#include "scene/textures/frame_texture.h"
#include "scene/objects/object_hub.h"
#include "scene/render/render.h"
#include "scene/objects/sprite.h"
#include "scene/textures/texture_impl.h"
#include "support/texture_support.h"

namespace {

using texture_test::TextureSandbox;

// Frame i of the atlas: page rectangle (12 i, 0, 4 + 2 i, 3 + i) with its
// pivot at (i, 1), so its drawing rectangle is (-i, -1, 4 + 2 i, 3 + i).
std::string AtlasXml()
{
    std::string sXml = "<frametexture>\n";
    // Frames start 12 columns apart, and the widest, frame 4, covers page columns 48 to 59. So the
    // frames do not overlap, and they stay inside the 64 x 16 page.
    for (int i = 0; i < 5; ++i) {
        sXml += "  <frame texture=\"atlas_page\" left=\"" + std::to_string(12 * i) + "\" top=\"0\" widht=\"" +
                std::to_string(4 + 2 * i) + "\" height=\"" + std::to_string(3 + i) + "\" x=\"" + std::to_string(i) +
                "\" y=\"1\"/>\n";
    }
    return sXml + "</frametexture>\n";
}

// Works out the expected rectangle from the same formula as the atlas: frame 3 gives (-3, -1, 10,
// 6) and frame 4 gives (-4, -1, 12, 7). A change to AtlasXml must be repeated here.
zR_Rect AtlasFrameRect(int i)
{
    return zR_Rect(static_cast<float>(-i), -1.0f, static_cast<float>(4 + 2 * i), static_cast<float>(3 + i));
}

// Picture "assets/pic": 10 x 6, drawn at (-5, -3, 10, 6); its column 2 is
// fully transparent. The atlas page is 64 x 16 with page column 37 (inside
// frame 3, drawn at local x -2) transparent.
class SpriteTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so the hub and the sandbox files start over each
    // time. The kinds are registered here because the test bodies load by resource name straight
    // away.
    SpriteTest()
    {
        zR_Texture_Impl::RegisterKind(m_hub);
        zR_FrameTexture::RegisterKind(m_hub);
        m_sandbox.Put("assets/pic.png", zR_ImageWriter::Png(Opaque(10, 6, 2)));
        // Frame 3 starts at page column 36, so column 37 is its second one. With the pivot at 3
        // that column is drawn from x = -2 to -1, which is why the tests probe -1.5.
        m_sandbox.Put("assets/atlas_page.png", zR_ImageWriter::Png(Opaque(64, 16, 37)));
        const std::string sXml = AtlasXml();
        m_sandbox.Put("assets/atlas.xml", std::vector<std::uint8_t>(sXml.begin(), sXml.end()));
    }

    // Takes the pattern's colours and overwrites the fourth byte of each pixel, the alpha: 0 in
    // column nClearColumn, 255 elsewhere. The hit tests depend on this one column being the sole
    // gap.
    static zR_FixtureImage Opaque(int nWidth, int nHeight, int nClearColumn)
    {
        zR_FixtureImage image = zR_ImageWriter::MakePattern(nWidth, nHeight);
        for (int y = 0; y < nHeight; ++y) {
            for (int x = 0; x < nWidth; ++x)
                image.At(x, y)[3] = x == nClearColumn ? 0 : 255;
        }
        return image;
    }

    // A sprite of that res with its graphic loaded.
    static void LoadSprite(zR_Sprite& sprite, const std::string& sRes, int nFrame = 0)
    {
        zR_DataTable table;
        // The name carries no extension: "assets/pic" was stored as a .png and "assets/atlas" as
        // an .xml.
        table.SetString("res", sRes);
        table.SetInt("frame", nFrame);
        sprite.Load(table);
        // Has to follow Load, which supplies the name of the graphic to be loaded.
        sprite.LoadGraphicTree();
    }

    // Uses a default parent state, so the point is given in the space the sprite's position is set
    // in. A sprite moved to (100, 50) is asked about (100.5, 50), not (0.5, 0).
    static bool Hits(zR_Sprite& sprite, float fX, float fY)
    {
        zR_DrawState state;
        sprite.ComputeDrawState(state, zR_DrawState(), 0);
        return sprite.ContainsPoint(fX, fY, state);
    }

    // Declared before the hub and therefore destroyed after it, so the files outlast the textures
    // the hub may hold.
    TextureSandbox m_sandbox;
    zR_ResHub m_hub;
};

TEST_F(SpriteTest, APictureIsHitOnlyOnItsSolidPixels)
{
    zR_Sprite sprite("pic");
    LoadSprite(sprite, "assets/pic");
    ASSERT_NE(sprite.GetTexture(), nullptr);
    EXPECT_EQ(sprite.GetRect(), zR_Rect(-5.0f, -3.0f, 10.0f, 6.0f));
    EXPECT_EQ(sprite.GetInputRect(), zR_Rect(-5.0f, -3.0f, 10.0f, 6.0f));
    // Tells whether a rectangle was given explicitly. GetInputRect still answers without one, with
    // the rectangle of the texture.
    EXPECT_FALSE(sprite.HasInputRect());

    struct Row {
        float fX;
        float fY;
        bool bHit;
    };
    // The left edge is at -5 and the top at -3, so x = -2.5 falls in column 2 and the point (-1.5,
    // 2.5) in column 3, row 5.
    const std::vector<Row> vRows = {
        {0.5f, 0.5f, true},    // solid
        {-2.5f, 0.0f, false},  // column 2: transparent inside the rectangle
        {-3.5f, 0.0f, true},   // column 1
        {-1.5f, 2.5f, true},   // column 3, last row
        {5.5f, 0.0f, false},   // right of the picture
        {0.0f, -3.5f, false},  // above it
    };
    for (const Row& row : vRows)
        EXPECT_EQ(Hits(sprite, row.fX, row.fY), row.bHit) << row.fX << ", " << row.fY;

    // The test follows the object's transform: moved by (100, 50), column 2 is there.
    sprite.SetPos(100.0f, 50.0f, 0.0f);
    EXPECT_FALSE(Hits(sprite, 97.5f, 50.0f));
    EXPECT_TRUE(Hits(sprite, 100.5f, 50.0f));
}

TEST_F(SpriteTest, AnAtlasFrameGivesTheRectangleAndTheInputRectangle)
{
    zR_Sprite sprite("frames");
    LoadSprite(sprite, "assets/atlas", 3);
    // The cast proves that the .xml resource became a frame texture and not a plain picture.
    ASSERT_NE(std::dynamic_pointer_cast<zR_FrameTexture>(sprite.GetTexture()), nullptr);
    EXPECT_EQ(sprite.GetFrame(), 3);
    EXPECT_EQ(sprite.GetRect(), AtlasFrameRect(3));
    EXPECT_EQ(sprite.GetInputRect(), AtlasFrameRect(3));
    // Frame 3 begins at x = -3, so -1.5 lies in its column 1, which is page column 36 + 1 = 37.
    EXPECT_FALSE(Hits(sprite, -1.5f, 0.0f)) << "page column 37 is transparent";
    EXPECT_TRUE(Hits(sprite, 0.5f, 0.0f));

    sprite.SetFrame(4);
    EXPECT_EQ(sprite.GetRect(), AtlasFrameRect(4));
    EXPECT_EQ(sprite.GetInputRect(), AtlasFrameRect(4));
    EXPECT_FALSE(sprite.HasInputRect());
    // The same point in frame 4, which begins at x = -4, is column 2 and so page column 50, a
    // solid one.
    EXPECT_TRUE(Hits(sprite, -1.5f, 0.0f)) << "frame 4 has no transparent column";
}

TEST_F(SpriteTest, AnExplicitInputRectangleIsKeptAndReplacesThePixelTest)
{
    zR_Sprite sprite("explicit");
    zR_DataTable table;
    table.SetBool("inputrect_init", true);
    table.SetFloat("inputrect_x", -5.0f);
    table.SetFloat("inputrect_y", -3.0f);
    table.SetFloat("inputrect_w", 4.0f);
    table.SetFloat("inputrect_h", 6.0f);
    sprite.Load(table);
    // This second load has no inputrect keys, so the test also shows that missing keys leave the
    // given rectangle alone.
    LoadSprite(sprite, "assets/atlas", 3);
    const zR_Rect given(-5.0f, -3.0f, 4.0f, 6.0f);
    EXPECT_EQ(sprite.GetInputRect(), given);
    sprite.SetFrame(4);
    EXPECT_EQ(sprite.GetInputRect(), given);

    sprite.SetFrame(3);
    // The given rectangle spans x from -5 to -1: it contains -1.5, transparent in frame 3, and
    // leaves out 0.5, which is solid.
    EXPECT_TRUE(Hits(sprite, -1.5f, 0.0f)) << "a transparent pixel inside the given rectangle hits";
    EXPECT_FALSE(Hits(sprite, 0.5f, 0.0f)) << "a solid pixel outside it does not";
}

TEST_F(SpriteTest, FrameConvertsFromTextAndRefusesATable)
{
    zR_Sprite sprite("converted");
    LoadSprite(sprite, "assets/atlas", 1);
    zR_DataTable text;
    text.SetString("frame", "2");
    // The table holds no res, so the atlas loaded before stays in place and just the frame
    // changes.
    sprite.Load(text);
    EXPECT_EQ(sprite.GetFrame(), 2);
    EXPECT_EQ(sprite.GetInputRect(), AtlasFrameRect(2));

    LogCapture log;
    zR_DataTable wrong;
    wrong.AddTable("frame");
    // A table cannot become an int: the error is logged and the frame keeps its last good value,
    // 2.
    sprite.Load(wrong);
    EXPECT_TRUE(log.Contains("Error: Can not convert a value of 'frame' (Data_Table) to Data_Int"));
    EXPECT_EQ(sprite.GetFrame(), 2);
}

TEST_F(SpriteTest, SaveWritesTheFrameAsAnInt)
{
    zR_Sprite sprite("saved");
    LoadSprite(sprite, "assets/atlas", 4);
    EXPECT_EQ(sprite.GetTypeName(), "spr");
    zR_DataTable saved;
    sprite.Save(saved, true);
    ASSERT_NE(saved.AtKey("frame"), nullptr);
    EXPECT_EQ(saved.AtKey("frame")->GetType(), Data_Int);
    EXPECT_EQ(saved.AtKey("frame")->GetInt(), 4);
    ASSERT_NE(saved.AtKey("draw_width"), nullptr);
    // The width of frame 4 is 4 + 2 x 4 = 12, so the saved size follows the current frame.
    EXPECT_EQ(saved.AtKey("draw_width")->GetFloat(), 12.0f);

    zR_Sprite copy("copy");
    // The copy starts at frame 0, so the 4 checked below can come from nowhere but the saved
    // table.
    LoadSprite(copy, "assets/atlas");
    copy.Load(saved);
    EXPECT_EQ(copy.GetFrame(), 4);
    EXPECT_EQ(copy.GetRect(), AtlasFrameRect(4));
}

TEST_F(SpriteTest, TheTextureIsHeldOnlyInTheLiveScene)
{
    zR_ObjectHub hub;
    auto* pSprite = new zR_Sprite("staged");
    hub.GetStorage()->Attach(pSprite);
    zR_DataTable table;
    table.SetString("res", "assets/pic");
    pSprite->Load(table);
    // In storage the properties are taken but no graphic is loaded, which leaves the rectangle
    // empty.
    EXPECT_EQ(pSprite->GetTexture(), nullptr);
    EXPECT_EQ(pSprite->GetRect(), zR_Rect());

    // Moving into the live tree loads the graphic from the res given earlier; moving back to
    // storage lets go of it.
    hub.AttachToOrigin(pSprite);
    EXPECT_NE(pSprite->GetTexture(), nullptr);
    EXPECT_TRUE(pSprite->IsGraphicLoaded());

    hub.GetStorage()->Attach(pSprite);
    EXPECT_EQ(pSprite->GetTexture(), nullptr);
    EXPECT_FALSE(pSprite->IsGraphicLoaded());
}

TEST_F(SpriteTest, WithoutAPictureTheInputRectangleDecides)
{
    LogCapture log;
    zR_Sprite sprite("missing");
    LoadSprite(sprite, "assets/none");
    EXPECT_EQ(sprite.GetTexture(), nullptr);
    EXPECT_EQ(sprite.GetRect(), zR_Rect());
    // Without a texture or an input rectangle there is nothing to hit, even at the sprite's own
    // origin.
    EXPECT_FALSE(Hits(sprite, 0.0f, 0.0f));
    sprite.SetInputRect(zR_Rect(-1.0f, -1.0f, 2.0f, 2.0f));
    EXPECT_TRUE(Hits(sprite, 0.0f, 0.0f));
}

TEST_F(SpriteTest, SetTextureChangesNothingElse)
{
    zR_Sprite sprite("swapped");
    LoadSprite(sprite, "assets/pic");
    const zR_TexturePtr pAtlas = std::dynamic_pointer_cast<zR_Texture>(m_hub.GetTexture("assets/atlas"));
    ASSERT_NE(pAtlas, nullptr);
    sprite.SetTexture(pAtlas);
    EXPECT_EQ(sprite.GetTexture(), pAtlas);
    // The input rectangle stays that of the old picture, while GetRect follows the new texture:
    // frame 0 gives (0, -1, 4, 3). Code that swaps a texture must set the input rectangle itself
    // if it should follow.
    EXPECT_EQ(sprite.GetInputRect(), zR_Rect(-5.0f, -3.0f, 10.0f, 6.0f));
    EXPECT_EQ(sprite.GetRect(), AtlasFrameRect(0));
    EXPECT_TRUE(sprite.IsGraphicLoaded());
}

// Records the sprites it is asked to draw.
class SpriteRecorder : public zR_Render {
public:
    void DrawLine(float, float, float, float, float, float, const float[3], const zR_DrawState&) override {}
    void DrawBatch(const zR_TexturePtr&, const zR_VertexList&, const zR_IndexList&, const zR_BatchState&) override {}
    void DrawSprite(const zR_TexturePtr& pTexture, const zR_DrawState& state) override
    {
        m_vTextures.push_back(pTexture);
        m_vStates.push_back(state);
    }

    // Both lists grow in the same call, so entry i of one belongs to entry i of the other.
    std::vector<zR_TexturePtr> m_vTextures;
    std::vector<zR_DrawState> m_vStates;
};

TEST_F(SpriteTest, DrawsItsFrameWithTheWorldState)
{
    zR_Sprite sprite("drawn");
    LoadSprite(sprite, "assets/atlas", 2);
    sprite.SetPos(30.0f, 40.0f, 0.0f);
    sprite.GetDrawStateRef().m_fAlpha = 0.5f;
    zR_DrawState parent;
    parent.m_fAlpha = 0.5f;

    SpriteRecorder render;
    sprite.Draw(&render, parent);
    ASSERT_EQ(render.m_vTextures.size(), 1u);
    EXPECT_EQ(render.m_vTextures[0], sprite.GetTexture());
    EXPECT_EQ(render.m_vStates[0].m_nFrame, 2);
    // The alphas of parent and sprite multiply: 0.5 x 0.5 = 0.25, a value neither of them has
    // alone.
    EXPECT_FLOAT_EQ(render.m_vStates[0].m_fAlpha, 0.25f);
    // Row 3 of the matrix holds the translation, so this is the sprite's x position.
    EXPECT_EQ(render.m_vStates[0].m_matWorld.m[3][0], 30.0f);
}

} // namespace
