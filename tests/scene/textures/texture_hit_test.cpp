#include <gtest/gtest.h>

#include <vector>

#include "scene/textures/texture_holder.h"
#include "scene/textures/texture_impl.h"
#include "support/texture_support.h"

namespace {

using texture_test::TextureSandbox;

TEST(NextPow2, RoundsUpWithOneGivingTwo)
{
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> vCases = {
        {0, 0}, {1, 2}, {2, 2}, {3, 4}, {4, 4}, {5, 8}, {200, 256}, {300, 512}, {512, 512}, {513, 1024},
        {16384, 16384}, {16385, 32768},
    };
    for (const auto& [nIn, nOut] : vCases)
        EXPECT_EQ(NextPow2(nIn), nOut) << nIn;
}

// A 10 x 6 picture whose alpha is 0 in column 2 and row 4 and 1 elsewhere,
// drawn centred on the origin: frame rectangle (-5, -3, 10, 6).
class TextureHitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zR_FixtureImage picture = zR_ImageWriter::MakePattern(10, 6);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 10; ++x)
                picture.At(x, y)[3] = (x == 2 || y == 4) ? 0 : 1;
        }
        m_sandbox.Put("assets/mask.png", zR_ImageWriter::Png(picture));
        ASSERT_TRUE(m_texture.Load("assets/mask"));
    }

    TextureSandbox m_sandbox;
    zR_Texture_Impl m_texture;
};

TEST_F(TextureHitTest, AlphaMaskDecidesInsideTheRectangle)
{
    EXPECT_TRUE(m_texture.IsTransparentAt(2, 0));
    EXPECT_TRUE(m_texture.IsTransparentAt(0, 4));
    EXPECT_FALSE(m_texture.IsTransparentAt(3, 3));
    // Outside the mask counts as transparent.
    EXPECT_TRUE(m_texture.IsTransparentAt(10, 0));
    EXPECT_TRUE(m_texture.IsTransparentAt(-1, 0));

    struct Row {
        float fX;
        float fY;
        bool bHit;
    };
    const std::vector<Row> vRows = {
        {-5.0f, -3.0f, true},  // pixel (0, 0)
        {-2.5f, -2.0f, false}, // column 2
        {-2.01f, 0.0f, false}, // still column 2
        {-1.99f, 0.0f, true},  // column 3
        {0.0f, 1.5f, false},   // row 4
        {4.9f, 2.9f, true},    // pixel (9, 5)
        {5.0f, 0.0f, false},   // right border is outside
        {0.0f, -3.1f, false},  // above
    };
    const zR_DrawState state;
    for (const Row& row : vRows)
        EXPECT_EQ(m_texture.HitTest(row.fX, row.fY, state), row.bHit) << row.fX << ", " << row.fY;
}

TEST_F(TextureHitTest, PointIsBroughtBackThroughOffsetAndWorldMatrix)
{
    // Offset first, then scale 2 and a move to (100, 50).
    zR_DrawState state;
    state.m_fOffsetX = 5.0f;
    state.m_fOffsetY = 3.0f;
    state.m_matWorld.SetTransform(100.0f, 50.0f, 0.0f, 2.0f, 2.0f);
    struct Row {
        float fX;
        float fY;
        bool bHit;
    };
    // The offset cancels the frame rectangle's corner: pixel = ((x - 100) / 2, (y - 50) / 2).
    const std::vector<Row> vRows = {
        {100.5f, 50.5f, true},  // pixel (0, 0)
        {105.0f, 51.0f, false}, // pixel (2, 0)
        {107.0f, 51.0f, true},  // pixel (3, 0)
        {101.0f, 59.0f, false}, // pixel (0, 4)
        {119.9f, 61.9f, true},  // pixel (9, 5)
        {99.0f, 55.0f, false},  // left of the picture
        {121.0f, 55.0f, false}, // right of it
    };
    for (const Row& row : vRows)
        EXPECT_EQ(m_texture.HitTest(row.fX, row.fY, state), row.bHit) << row.fX << ", " << row.fY;
}

TEST_F(TextureHitTest, RotatedPictureIsHitThroughItsRotation)
{
    zR_DrawState state;
    state.m_matWorld.SetTransform(0.0f, 0.0f, 1.570796f, 1.0f, 1.0f);
    // Every point must answer as the unrotated picture does at the rotated-back point.
    const zR_DrawState plain;
    const zR_Matrix4 back = state.m_matWorld.Inverse();
    int nCompared = 0;
    for (float fY = -6.0f; fY <= 6.0f; fY += 0.7f) {
        for (float fX = -6.0f; fX <= 6.0f; fX += 0.7f) {
            const zR_Vector3 local = back.TransformPoint(zR_Vector3(fX, fY, 0.0f));
            EXPECT_EQ(m_texture.HitTest(fX, fY, state), m_texture.HitTest(local.x, local.y, plain))
                << fX << ", " << fY;
            ++nCompared;
        }
    }
    EXPECT_GT(nCompared, 100);
}

TEST_F(TextureHitTest, TheLocalHitTestAnswersAsTheIdentityDrawState)
{
    const int nHits = texture_test::ExpectLocalHitTestAsIdentity(m_texture, 0);
    // Of the 10 x 6 pixels, column 2 and row 4 are transparent.
    EXPECT_GT(nHits, 0);
    EXPECT_LT(nHits, 10 * 6 * 4);
}

} // namespace
