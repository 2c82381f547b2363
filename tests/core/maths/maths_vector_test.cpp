/*
 * Covers the vector types and the state records used for drawing. Angle is measured from +y
 * towards +x, and arithmetic works on each component separately. A zR_DrawState starts out neutral
 * and can be handed to code that takes a zR_BatchState, with the shared fields keeping their
 * values. GetOffsetWorld combines its offset with the world matrix, the offset being applied
 * first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/maths/batch_state.h"
#include "core/maths/draw_state.h"
#include "core/maths/vector2.h"
#include "core/maths/vector3.h"

namespace {

struct AngleCase {
    float x;
    float y;
    float expected;
};

} // namespace

TEST(Vector2, AngleRunsClockwiseFromPlusYInHalfOpenRange)
{
    // Pi cut after six decimals, as in the 6.283184 expected for +y; the exact comparisons for +y
    // depend on that value.
    const float kPi = 3.141592f;
    const float kQuarter = 0.7853982f;
    // The zero vector has no direction and gives 0, whereas +y gives the upper end of the range.
    const std::vector<AngleCase> cases = {
        {1.0f, 0.0f, 1.5707957f},
        {0.0f, -1.0f, kPi},
        {-1.0f, 0.0f, 4.712388f},
        {0.0f, 0.0f, 0.0f},
        {1.0f, 1.0f, kQuarter},
        {1.0f, -1.0f, kPi - kQuarter},
        {-1.0f, -1.0f, kQuarter + kPi},
        {-1.0f, 1.0f, 6.283184f - kQuarter},
        // Length does not matter, only direction.
        {30.0f, 30.0f, kQuarter},
    };
    for (const AngleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        EXPECT_NEAR(zR_Vector2(c.x, c.y).Angle(), c.expected, 1e-6f);
    }
    // The upper end of the range is exact, not wrapped to 0.
    EXPECT_EQ(zR_Vector2(0.0f, 1.0f).Angle(), 6.283184f);
    EXPECT_EQ(zR_Vector2(0.0f, 5.0f).Angle(), 6.283184f);
    // 1.5707957 is 3.141592 - 1.5707963. Half of 3.141592 is 1.570796, about 3e-7 away, which the
    // 1e-6 of the table would let pass.
    EXPECT_NEAR(zR_Vector2(1.0f, 0.0f).Angle(), 1.5707957f, 1e-7f);
}

TEST(Vector2, ArithmeticIsComponentwise)
{
    // Sides 3 and 4 give a length of exactly 5, and the negative y shows that signs survive each
    // operation.
    const zR_Vector2 a(3.0f, -4.0f);
    const zR_Vector2 b(0.5f, 2.0f);
    EXPECT_FLOAT_EQ(a.Length(), 5.0f);
    const zR_Vector2 sum = a + b;
    const zR_Vector2 difference = a - b;
    const zR_Vector2 scaled = a * 2.0f;
    const zR_Vector2 divided = a / 4.0f;
    EXPECT_FLOAT_EQ(sum.x, 3.5f);
    EXPECT_FLOAT_EQ(sum.y, -2.0f);
    EXPECT_FLOAT_EQ(difference.x, 2.5f);
    EXPECT_FLOAT_EQ(difference.y, -6.0f);
    EXPECT_FLOAT_EQ(scaled.x, 6.0f);
    EXPECT_FLOAT_EQ(scaled.y, -8.0f);
    EXPECT_FLOAT_EQ(divided.x, 0.75f);
    EXPECT_FLOAT_EQ(divided.y, -1.0f);
    // Division by zero is not checked; it follows IEEE arithmetic.
    EXPECT_TRUE(std::isinf((a / 0.0f).x));
}

TEST(Vector3, ArithmeticIsComponentwise)
{
    zR_Vector3 a(2.0f, 3.0f, 6.0f);
    const zR_Vector3 b(1.0f, -1.0f, 0.5f);
    EXPECT_FLOAT_EQ(a.Length(), 7.0f);
    const zR_Vector3 sum = a + b;
    const zR_Vector3 difference = a - b;
    EXPECT_FLOAT_EQ(sum.x, 3.0f);
    EXPECT_FLOAT_EQ(sum.y, 2.0f);
    EXPECT_FLOAT_EQ(sum.z, 6.5f);
    EXPECT_FLOAT_EQ(difference.x, 1.0f);
    EXPECT_FLOAT_EQ(difference.y, 4.0f);
    EXPECT_FLOAT_EQ(difference.z, 5.5f);
    // Adding b twice shows that += keeps its result in a: x goes 2, 3, 4 and y goes 3, 2, 1.
    a += b;
    a += b;
    EXPECT_FLOAT_EQ(a.x, 4.0f);
    EXPECT_FLOAT_EQ(a.y, 1.0f);
    EXPECT_FLOAT_EQ(a.z, 7.0f);
}

namespace {

// Returning by value makes a separate zR_BatchState, so the caller checks the fields after both
// the conversion and a copy.
zR_BatchState CopyBatchState(const zR_BatchState& state)
{
    return state;
}

void ExpectBatchFields(const zR_BatchState& state, int32_t nFrame, int32_t nBlendMode, float fAlpha,
                       float fGrayscale, float fBlurRadius)
{
    // The fields are stored and never computed, so exact comparison is right even for the floats.
    EXPECT_EQ(state.m_nFrame, nFrame);
    EXPECT_EQ(state.m_nBlendMode, nBlendMode);
    EXPECT_EQ(state.m_fAlpha, fAlpha);
    EXPECT_EQ(state.m_fGrayscale, fGrayscale);
    EXPECT_EQ(state.m_fBlurRadius, fBlurRadius);
}

} // namespace

TEST(DrawState, StartsAsIdentityAndPassesAsBatchState)
{
    const zR_DrawState state;
    ExpectBatchFields(state, 0, 0, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(state.m_fColorR, 1.0f);
    EXPECT_EQ(state.m_fColorG, 1.0f);
    EXPECT_EQ(state.m_fColorB, 1.0f);
    EXPECT_EQ(state.m_fOffsetX, 0.0f);
    EXPECT_EQ(state.m_fOffsetY, 0.0f);
    EXPECT_EQ(state.m_fOffsetZ, 0.0f);
    EXPECT_EQ(state.m_matWorld, zR_Matrix4());

    {
        // The braces end the trace here; without them later failures would carry this label too.
        SCOPED_TRACE("batch state");
        ExpectBatchFields(zR_BatchState(), 0, 0, 1.0f, 0.0f, 0.0f);
    }

    zR_DrawState custom;
    custom.m_nFrame = 7;
    custom.m_nBlendMode = 2;
    custom.m_fAlpha = 0.25f;
    custom.m_fGrayscale = 1.0f;
    custom.m_fBlurRadius = 3.5f;
    custom.m_fColorR = 0.0f;
    SCOPED_TRACE("copied");
    ExpectBatchFields(CopyBatchState(custom), 7, 2, 0.25f, 1.0f, 3.5f);
}

TEST(DrawState, OffsetWorldPlacesTheOffsetBeforeTheWorldMatrix)
{
    zR_DrawState state;
    // Were the offset applied after the world matrix, the origin would land at (10 + 3, 20 + 4) =
    // (13, 24) instead.
    state.m_matWorld.SetTransform(10, 20, 0, 2, 2);
    state.m_fOffsetX = 3;
    state.m_fOffsetY = 4;
    // (0, 0) -> offset (3, 4) -> scaled (6, 8) -> moved (16, 28).
    const zR_Vector3 placed = state.GetOffsetWorld().TransformPoint(zR_Vector3(0, 0, 0));
    EXPECT_FLOAT_EQ(placed.x, 16.0f);
    EXPECT_FLOAT_EQ(placed.y, 28.0f);

    // Without an offset the matrix comes back untouched, even a negative zero.
    state.m_fOffsetX = 0;
    state.m_fOffsetY = 0;
    // Multiplying by an identity translation would turn this into +0. Floats compare -0 and +0 as
    // equal, so the sign bit is checked separately.
    state.m_matWorld.m[0][1] = -0.0f;
    const zR_Matrix4 world = state.GetOffsetWorld();
    EXPECT_EQ(world, state.m_matWorld);
    EXPECT_TRUE(std::signbit(world.m[0][1]));
}
