/*
 * Checks the arithmetic of the vector types and the starting values of the draw state types. The
 * angle test runs a table of directions through zR_Vector2::Angle, the arithmetic tests use
 * operands whose results can be worked out by hand, and the last test reads the defaults of
 * zR_DrawState and zR_BatchState and then copies a changed zR_DrawState into a zR_BatchState. The
 * tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/batch_state.h"
#include "core/draw_state.h"
#include "core/vector2.h"
#include "core/vector3.h"

namespace {

struct AngleCase {
    float x;
    float y;
    float expected;
};

} // namespace

TEST(Vector2, AngleRunsClockwiseFromPlusYInHalfOpenRange)
{
    const float kPi = 3.141592f;
    // An eighth of a turn, about 0.785398, which is the angle of (1, 1). The other diagonals add
    // it to or take it from a half or full turn: (1, -1) gives 3.141592 - 0.785398 = 2.356194.
    const float kQuarter = std::asin(std::sqrt(0.5f));
    const std::vector<AngleCase> cases = {
        {1.0f, 0.0f, kPi - std::asin(1.0f)},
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
    // The shortened kPi shows here: 3.141592 - asin(1) is about 1.5707957, while half of a fuller
    // pi is about 1.5707963. That gap is larger than the 1e-7 tolerance, so a more exact constant
    // inside Angle would fail this line.
    EXPECT_NEAR(zR_Vector2(1.0f, 0.0f).Angle(), 1.5707957f, 1e-7f);
}

TEST(Vector2, ArithmeticIsComponentwise)
{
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
    // Adding twice shows that the result accumulates in a itself: x goes 2, 3, 4, y goes 3, 2, 1
    // and z goes 6, 6.5, 7.
    a += b;
    a += b;
    EXPECT_FLOAT_EQ(a.x, 4.0f);
    EXPECT_FLOAT_EQ(a.y, 1.0f);
    EXPECT_FLOAT_EQ(a.z, 7.0f);
}

namespace {

// The parameter is a zR_BatchState reference, so a zR_DrawState can be handed in directly, and the
// return by value keeps just the batch part.
zR_BatchState CopyBatchState(const zR_BatchState& state)
{
    return state;
}

} // namespace

TEST(DrawState, StartsAsIdentityAndPassesAsBatchState)
{
    const zR_DrawState state;
    EXPECT_EQ(state.m_nFrame, 0);
    EXPECT_EQ(state.m_nBlendMode, 0);
    EXPECT_EQ(state.m_fAlpha, 1.0f);
    EXPECT_EQ(state.m_fGrayscale, 0.0f);
    EXPECT_EQ(state.m_fBlurRadius, 0.0f);
    EXPECT_EQ(state.m_fColorR, 1.0f);
    EXPECT_EQ(state.m_fColorG, 1.0f);
    EXPECT_EQ(state.m_fColorB, 1.0f);
    EXPECT_EQ(state.m_fOffsetX, 0.0f);
    EXPECT_EQ(state.m_fOffsetY, 0.0f);
    EXPECT_EQ(state.m_fOffsetZ, 0.0f);
    EXPECT_EQ(state.m_matWorld, zR_Matrix4());

    const zR_BatchState batch;
    EXPECT_EQ(batch.m_nFrame, 0);
    EXPECT_EQ(batch.m_nBlendMode, 0);
    EXPECT_EQ(batch.m_fAlpha, 1.0f);
    EXPECT_EQ(batch.m_fGrayscale, 0.0f);
    EXPECT_EQ(batch.m_fBlurRadius, 0.0f);

    // The five batch fields get values unlike their defaults, so a copy that fell back to a
    // default zR_BatchState would fail the comparisons below.
    zR_DrawState custom;
    custom.m_nFrame = 7;
    custom.m_nBlendMode = 2;
    custom.m_fAlpha = 0.25f;
    custom.m_fGrayscale = 1.0f;
    custom.m_fBlurRadius = 3.5f;
    custom.m_fColorR = 0.0f;
    const zR_BatchState copied = CopyBatchState(custom);
    EXPECT_EQ(copied.m_nFrame, 7);
    EXPECT_EQ(copied.m_nBlendMode, 2);
    EXPECT_EQ(copied.m_fAlpha, 0.25f);
    EXPECT_EQ(copied.m_fGrayscale, 1.0f);
    EXPECT_EQ(copied.m_fBlurRadius, 3.5f);
}
