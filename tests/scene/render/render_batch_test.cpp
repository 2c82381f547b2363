/*
 * Tests how the renderer gathers sprites and triangles into batches, what closes a batch, and what
 * the device then receives. Geometry is collected until a differing texture page or state, an
 * explicit flush or EndDraw sends it, so the recorded draws are read after one of these. Recorded
 * calls are cleared once drawing has begun, which keeps the set-up out of the counts. The
 * draw-call counter is static and is checked beside the device's own record, because the two can
 * differ.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/render_support.h"
#include "scene/render/render_impl.h"

namespace {

using render_test::PagedTexture;
using render_test::RenderFixture;

// kNone stands for an empty texture handle, which a sprite may be drawn with.
enum TextureKey { kNone, kA, kB, kAtlas };

// The defaults describe a plain visible sprite, so a row lists values just up to the one it
// changes. The rows fill the fields by position: {kA, 0, 0, 0, 0, 0.3f, 0.2f} sets alpha 0.3 and
// red 0.2. Adding or moving a field shifts the rows below.
struct SpriteStep {
    TextureKey texture;
    int nFrame = 0;
    int nBlend = 0;
    float fGrayscale = 0.0f;
    float fBlur = 0.0f;
    float fAlpha = 1.0f;
    float fRed = 1.0f;
    bool bFlat = false;
};

struct BatchCase {
    std::string sName;
    std::vector<SpriteStep> vSprites;
    // Expected both from the renderer's counter and from the number of draws the device recorded.
    int nDrawCalls;
};

// gtest would otherwise print the row's raw bytes, padding included.
void PrintTo(const BatchCase& row, std::ostream* pOut)
{
    *pOut << row.sName;
}

class RenderBatchTest : public RenderFixture, public ::testing::WithParamInterface<BatchCase> {
protected:
    RenderBatchTest()
    {
        // Two separate textures, so switching between them has to close the open batch.
        m_pA = MakeTexture();
        m_pB = MakeTexture();
        // Frames 0 and 1 share page one; frame 2 lies on page two.
        m_pAtlas = std::make_shared<PagedTexture>(16.0f, 16.0f);
        const zR_DevTexturePtr pPageOne = MakeDeviceTexture();
        m_pAtlas->SetPage(0, pPageOne);
        m_pAtlas->SetPage(1, pPageOne);
        m_pAtlas->SetPage(2, MakeDeviceTexture());
    }

    // Has no default branch, so a compiler can warn when a new key is not handled. kNone leaves
    // the switch and yields the empty handle.
    zR_TexturePtr Texture(TextureKey key) const
    {
        switch (key) {
        case kA:
            return m_pA;
        case kB:
            return m_pB;
        case kAtlas:
            return m_pAtlas;
        case kNone:
            break;
        }
        return nullptr;
    }

    void Draw(const SpriteStep& step)
    {
        zR_DrawState state;
        state.m_nFrame = step.nFrame;
        state.m_nBlendMode = step.nBlend;
        state.m_fGrayscale = step.fGrayscale;
        state.m_fBlurRadius = step.fBlur;
        state.m_fAlpha = step.fAlpha;
        state.m_fColorR = step.fRed;
        state.m_bFlatColour = step.bFlat;
        m_pRender->DrawSprite(Texture(step.texture), state);
    }

    std::shared_ptr<PagedTexture> m_pA;
    std::shared_ptr<PagedTexture> m_pB;
    std::shared_ptr<PagedTexture> m_pAtlas;
};

TEST_P(RenderBatchTest, CountsOneDrawCallPerBatch)
{
    const BatchCase& row = GetParam();
    m_pRender->BeginFrame();
    m_pRender->BeginDraw();
    // Comes after BeginDraw, so the calls made while opening the frame are not mixed with those of
    // the sprites.
    m_device.ClearCalls();
    for (const SpriteStep& step : row.vSprites)
        Draw(step);
    m_pRender->EndDraw();

    EXPECT_EQ(zR_Render::GetNumDrawCalls(), row.nDrawCalls);
    const auto vDraws = Draws();
    ASSERT_EQ(static_cast<int>(vDraws.size()), row.nDrawCalls);
    size_t nVisible = 0;
    // A sprite counts as visible with a texture and an alpha above 0. In
    // InvisibleSpriteKeepsTheBatch two of the four sprites pass, so 12 vertices are expected.
    for (const SpriteStep& step : row.vSprites)
        nVisible += step.texture != kNone && step.fAlpha > 0.0f ? 1 : 0;
    size_t nVertices = 0;
    for (const zR_RecordedCall* pDraw : vDraws) {
        EXPECT_EQ(pDraw->result, ZR_DEV_OK);
        nVertices += pDraw->vVertices.size();
    }
    // Each visible sprite is two triangles without shared vertices, hence six. This catches
    // sprites that are lost or drawn twice while the number of batches still fits.
    EXPECT_EQ(nVertices, nVisible * 6);
}

// Draw order is kept, so A, B, A, B costs four batches and is not regrouped into two. A change of
// state and back costs three, since the last sprite cannot rejoin the first batch. The names
// become test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Sequences, RenderBatchTest,
    ::testing::Values(
        BatchCase{"SameTexture", {{kA}, {kA}, {kA}}, 1},
        BatchCase{"FramesOnOnePage", {{kAtlas, 0}, {kAtlas, 1}, {kAtlas, 0}}, 1},
        BatchCase{"FramesOnTwoPages", {{kAtlas, 0}, {kAtlas, 2}}, 2},
        BatchCase{"AlternatingTextures", {{kA}, {kB}, {kA}, {kB}}, 4},
        BatchCase{"AlphaAndColourKeepTheBatch", {{kA}, {kA, 0, 0, 0, 0, 0.3f, 0.2f}, {kA, 0, 0, 0, 0, 2.0f}}, 1},
        BatchCase{"InvisibleSpriteKeepsTheBatch", {{kA}, {kB, 0, 0, 0, 0, 0.0f}, {kA, 0, 0, 0, 0, -1.0f}, {kA}}, 1},
        BatchCase{"EmptyHandleKeepsTheBatch", {{kA}, {kNone}, {kA}}, 1},
        BatchCase{"BlendModeSplits", {{kA}, {kA, 0, 2}, {kA, 0, 2}, {kA}}, 3},
        BatchCase{"GrayscaleSplits", {{kA}, {kA, 0, 0, 1.0f}}, 2},
        BatchCase{"BlurRadiusSplits", {{kA}, {kA, 0, 0, 0, 1.5f}, {kA, 0, 0, 0, 2.5f}}, 3},
        BatchCase{"FlatColourSplits", {{kA}, {kA, 0, 0, 0, 0, 1, 1, true}, {kA, 0, 0, 0, 0, 1, 1, true}, {kA}}, 3},
        BatchCase{"NothingDrawn", {}, 0}),
    [](const ::testing::TestParamInfo<BatchCase>& info) { return info.param.sName; });

// Leaves the renderer inside an open draw with an empty record; the tests close the draw
// themselves.
class RenderIndexedBatchTest : public RenderFixture {
protected:
    RenderIndexedBatchTest()
    {
        m_pTexture = MakeTexture();
        // i % 2 picks the column and i / 2 the row, which gives the corners (0, 0), (10, 0), (0,
        // 10) and (10, 10).
        for (int i = 0; i < 4; ++i)
            m_quad.AddVertex(static_cast<float>(i % 2) * 10.0f, static_cast<float>(i / 2) * 10.0f, 0, 0, 1, 1, 1, 1);
        // Two triangles, 0 1 2 and 1 3 2, that share the edge between corners 1 and 2.
        for (std::uint16_t nIndex : {0, 1, 2, 1, 3, 2})
            m_indices.Add(nIndex);
        m_triangle.AddVertex(0, 0, 0, 0, 1, 1, 1, 1);
        m_triangle.AddVertex(5, 0, 0, 0, 1, 1, 1, 1);
        m_triangle.AddVertex(0, 5, 0, 0, 1, 1, 1, 1);
        m_pRender->BeginFrame();
        m_pRender->BeginDraw();
        m_device.ClearCalls();
    }

    zR_TexturePtr m_pTexture;
    zR_VertexList m_quad;
    zR_IndexList m_indices;
    zR_VertexList m_triangle;
    zR_BatchState m_state;
};

TEST_F(RenderIndexedBatchTest, IndexedTrianglesAlwaysDrawAlone)
{
    // Both triangles have the same texture and state, so they join into one batch of six vertices.
    m_pRender->AddTriangles(m_pTexture, m_triangle, m_state);
    m_pRender->AddTriangles(m_pTexture, m_triangle, m_state);
    m_pRender->AddIndexedTriangles(m_pTexture, m_quad, m_indices, m_state);
    m_pRender->AddIndexedTriangles(m_pTexture, m_quad, m_indices, m_state);
    // Cannot join the first batch, as the indexed draws lie between them. The total is 1 + 2 + 1 =
    // 4.
    m_pRender->AddTriangles(m_pTexture, m_triangle, m_state);
    m_pRender->EndDraw();

    const auto vDraws = Draws();
    ASSERT_EQ(vDraws.size(), 4u);
    EXPECT_EQ(zR_Render::GetNumDrawCalls(), 4);
    EXPECT_EQ(vDraws[0]->sName, "DrawPrimitive");
    EXPECT_EQ(vDraws[0]->vVertices.size(), 6u);
    for (int i : {1, 2}) {
        EXPECT_EQ(vDraws[i]->sName, "DrawIndexedPrimitive");
        EXPECT_EQ(vDraws[i]->result, ZR_DEV_OK);
        // Each indexed batch starts empty, so its indices are not shifted.
        EXPECT_EQ(vDraws[i]->vIndices, m_indices.GetIndices());
        EXPECT_EQ(vDraws[i]->vArgs[3], 4); // vertex count
        EXPECT_EQ(vDraws[i]->vArgs[5], 2); // triangles
    }
    EXPECT_EQ(vDraws[3]->sName, "DrawPrimitive");
    EXPECT_EQ(vDraws[3]->vVertices.size(), 3u);
}

TEST_F(RenderIndexedBatchTest, CounterCountsFlushesThatTheDeviceNeverSees)
{
    // Closes the draw the fixture opened; BeginFrame then sets the counter back to 0.
    m_pRender->EndDraw();
    m_pRender->BeginFrame();
    EXPECT_EQ(zR_Render::GetNumDrawCalls(), 0);
    m_device.ClearCalls();

    // Neither drawing nor a render target: collected, flushed, counted, not drawn.
    m_pRender->AddTriangles(m_pTexture, m_triangle, m_state);
    // Another texture closes the first batch and FlushBatch closes the second, which makes the two
    // counted flushes.
    m_pRender->AddTriangles(MakeTexture(), m_triangle, m_state);
    m_pRender->FlushBatch();
    EXPECT_EQ(zR_Render::GetNumDrawCalls(), 2);
    EXPECT_TRUE(Draws().empty());
}

TEST_F(RenderIndexedBatchTest, WrapFlagOfABatchChoosesTheAddressMode)
{
    zR_VertexList wrapped;
    // A u of 1.5 lies outside 0 to 1, so this list needs the texture to repeat.
    wrapped.AddVertex(0, 0, 1.5f, 0, 1, 1, 1, 1);
    wrapped.AddVertex(5, 0, 0, 0, 1, 1, 1, 1);
    wrapped.AddVertex(0, 5, 0, 0, 1, 1, 1, 1);
    m_pRender->AddTriangles(m_pTexture, m_triangle, m_state);
    m_pRender->FlushBatch();
    m_pRender->AddTriangles(m_pTexture, m_triangle, m_state);
    // Joins the plain triangle added just before it: one vertex outside the range makes the whole
    // batch wrap. As wrapping does not split a batch, explicit flushes keep the three batches
    // apart.
    m_pRender->AddTriangles(m_pTexture, wrapped, m_state);
    m_pRender->FlushBatch();
    m_pRender->AddTriangles(m_pTexture, m_triangle, m_state);
    m_pRender->EndDraw();

    const auto vDraws = Draws();
    ASSERT_EQ(vDraws.size(), 3u);
    const int nU = static_cast<int>(zR_DevSamplerState::AddressU);
    const int nV = static_cast<int>(zR_DevSamplerState::AddressV);
    const std::uint32_t aExpected[] = {ZR_DEVTADDRESS_CLAMP, ZR_DEVTADDRESS_WRAP, ZR_DEVTADDRESS_CLAMP};
    // The device stores its states with each draw, so the modes can be compared afterwards. The
    // third batch shows that clamping comes back.
    for (size_t i = 0; i < vDraws.size(); ++i) {
        EXPECT_EQ(vDraws[i]->aSamplerStates[nU], aExpected[i]) << "batch " << i;
        EXPECT_EQ(vDraws[i]->aSamplerStates[nV], aExpected[i]) << "batch " << i;
    }
}

// A flat batch draws the vertex colour in the texture's shape; the device is
// told only when the colour operation changes, and a reset device starts
// from the texture times the colour again.
class RenderFlatColourTest : public RenderBatchTest {};

TEST_F(RenderFlatColourTest, BatchesSelectTheVertexColourAndTellTheDeviceOnChange)
{
    m_pRender->BeginFrame();
    m_pRender->BeginDraw();
    m_device.ClearCalls();
    // The two flat sprites share a batch, so this sequence gives three; the sprite after the flush
    // makes the fourth.
    for (const bool bFlat : {false, true, true, false})
        Draw({kA, 0, 0, 0, 0, 1.0f, 1.0f, bFlat});
    m_pRender->FlushBatch();
    Draw({kB, 0, 0, 0, 0, 1.0f, 1.0f, true});
    m_pRender->EndDraw();

    const auto vDraws = Draws();
    ASSERT_EQ(vDraws.size(), 4u);
    const int nOp = static_cast<int>(zR_DevStageState::ColorOp);
    const std::uint32_t aExpected[] = {ZR_DEVTOP_MODULATE, ZR_DEVTOP_SELECTARG2, ZR_DEVTOP_MODULATE,
                                       ZR_DEVTOP_SELECTARG2};
    for (size_t i = 0; i < vDraws.size(); ++i)
        EXPECT_EQ(vDraws[i]->aStageStates[nOp], aExpected[i]) << "batch " << i;
    // Counts the calls that set the colour operation. The size is checked first because the
    // state's index is read from the second argument.
    int nSets = 0;
    for (const zR_RecordedCall& call : m_device.GetCalls())
        nSets += call.sName == "SetTextureStageState" && call.vArgs.size() > 1 && call.vArgs[1] == nOp ? 1 : 0;
    // Four batches but three calls: the first batch needs the mode that is already set, and each
    // later one changes it.
    EXPECT_EQ(nSets, 3);

    // Init runs again after a device reset, and with it the device's states.
    m_pRender->Shutdown();
    m_pRender->Init(800.0f, 600.0f);
    m_pRender->BeginFrame();
    m_pRender->BeginDraw();
    m_device.ClearCalls();
    Draw({kA, 0, 0, 0, 0, 1.0f, 1.0f, true});
    m_pRender->EndDraw();
    ASSERT_EQ(Draws().size(), 1u);
    // The last batch before the shutdown was flat as well. Had the renderer kept that memory, it
    // would skip the call and the device would draw with its starting mode.
    EXPECT_EQ(Draws()[0]->aStageStates[nOp], ZR_DEVTOP_SELECTARG2);
}

class RenderSpriteTest : public RenderFixture {};

TEST_F(RenderSpriteTest, SpriteQuadIsTransformedAndCarriesTheDrawStateColour)
{
    auto pTexture = std::make_shared<PagedTexture>(40.0f, 20.0f);
    pTexture->SetPage(0, MakeDeviceTexture());
    zR_DrawState state;
    // Places the sprite at (100, 50) with a scale of 2 in x. The offset of 5 is added before
    // scaling, so the left edge is (-20 + 5) x 2 + 100 = 70 and the right one (20 + 5) x 2 + 100 =
    // 150.
    state.m_matWorld.SetTransform(100.0f, 50.0f, 0.0f, 2.0f, 1.0f);
    state.m_fOffsetX = 5.0f;
    state.m_fColorR = 0.5f;
    state.m_fColorG = 0.25f;
    state.m_fColorB = 0.0f;
    state.m_fAlpha = 0.5f;

    m_pRender->BeginFrame();
    m_pRender->BeginDraw();
    m_device.ClearCalls();
    m_pRender->DrawSprite(pTexture, state);
    m_pRender->EndDraw();

    const auto vDraws = Draws();
    ASSERT_EQ(vDraws.size(), 1u);
    const std::vector<zR_DevVertex>& v = vDraws[0]->vVertices;
    ASSERT_EQ(v.size(), 6u);
    // Frame rect (-20, -10, 40, 20) moved by the offset, scaled by 2 in x, placed at (100, 50).
    const float aExpected[6][4] = {{70, 40, 0, 0}, {150, 40, 1, 0}, {70, 60, 0, 1},
                                   {150, 60, 1, 1}, {70, 60, 0, 1}, {150, 40, 1, 0}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, aExpected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, aExpected[i][1]) << i;
        EXPECT_FLOAT_EQ(v[i].u, aExpected[i][2]) << i;
        EXPECT_FLOAT_EQ(v[i].v, aExpected[i][3]) << i;
        EXPECT_EQ(v[i].z, 0.0f);
        // Alpha takes the top byte, then red, green and blue. Values are cut, not rounded: 0.5 x
        // 255 = 127.5 becomes 7F and 0.25 x 255 = 63.75 becomes 3F.
        EXPECT_EQ(v[i].color, 0x7F7F3F00u) << i;
    }
}

} // namespace
