// Key picks, loops and the interpolation curves of complex animations.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "anim/complex/anim_complex_eval.h"

namespace {

// Drives the free functions that pick a key on a time line and shape the segment between two keys.
// Line bundles key times with loop settings and hands them to PickComplexKey. Its loop offset is
// updated by the call, so Pick is not const, and successive calls on one Line behave like
// successive frames of a playing animation. Order therefore matters in the looping tests, while
// the plain tests build a new Line. The segment tests compare the float results with
// double-precision formulas within small tolerances, and the last test pins down how a float
// becomes a frame number.
struct Line {
    std::vector<float> vTimes;
    bool bLoop = false;
    int nLoopFrame = 0;
    float fLoopOffset = 0.0f;

    zR_ComplexKeyPick Pick(float fTime)
    {
        return PickComplexKey(
            static_cast<int>(vTimes.size()), [this](int i) { return vTimes[static_cast<std::size_t>(i)]; }, fTime,
            bLoop, nLoopFrame, fLoopOffset);
    }
};

TEST(ComplexKeyPickTest, KeysAtZeroOneAndTwoSeconds)
{
    struct Row {
        float fTime;
        int nKey;
        int nNext;
        float fU;
        bool bEnded;
    };
    // Before the first key there is no key, shown as -1 for both indices. Exactly on the last key
    // (2.0) the line still counts as running and the next key is the last key itself; only a later
    // time such as 2.1 sets bEnded.
    const std::vector<Row> vRows = {
        {-0.1f, -1, -1, 0.0f, false}, {0.0f, 0, 1, 0.0f, false},  {0.5f, 0, 1, 0.5f, false},
        {1.0f, 1, 2, 0.0f, false},    {1.25f, 1, 2, 0.25f, false}, {2.0f, 2, 2, 0.0f, false},
        {2.1f, 2, 2, 0.0f, true},
    };
    for (const Row& row : vRows) {
        // Only the times are given, so looping stays off. A new line per row also keeps one row
        // from affecting the next.
        Line line{{0.0f, 1.0f, 2.0f}};
        const zR_ComplexKeyPick pick = line.Pick(row.fTime);
        EXPECT_EQ(pick.nKey, row.nKey) << "time " << row.fTime;
        EXPECT_EQ(pick.nNext, row.nNext) << "time " << row.fTime;
        EXPECT_FLOAT_EQ(pick.fU, row.fU) << "time " << row.fTime;
        EXPECT_EQ(pick.bEnded, row.bEnded) << "time " << row.fTime;
        EXPECT_EQ(line.fLoopOffset, 0.0f) << "a line that does not loop keeps its offset";
    }
}

TEST(ComplexKeyPickTest, LinesWithoutKeysOrBeforeTheirFirstKeyPickNothing)
{
    Line empty{{}};
    EXPECT_EQ(empty.Pick(1.0f).nKey, -1);
    // A line without keys must not report an end, however late the time is.
    EXPECT_FALSE(empty.Pick(1.0f).bEnded);

    Line late{{0.5f, 1.0f}};
    EXPECT_EQ(late.Pick(0.49f).nKey, -1);
    EXPECT_EQ(late.Pick(0.5f).nKey, 0);
}

TEST(ComplexKeyPickTest, ALoopingLineShowsItsLastKeyOnceAndWrapsToItsLoopFrame)
{
    // The loop span runs from the loop frame to the last key: 2.0 - 1.0 = 1.0. At 2.5 the offset
    // grows by 1.0, but that call still returns key 2. The next call, at 2.6, reads the line at
    // 2.6 - 1.0 = 1.6, which is key 1 with u 0.6. At 3.1 the line time is 2.1, past the end again,
    // so the offset becomes 2.0.
    Line line{{0.0f, 1.0f, 2.0f}, true, 1};
    zR_ComplexKeyPick pick = line.Pick(2.5f);
    EXPECT_EQ(pick.nKey, 2) << "the frame that wraps still shows the last key";
    EXPECT_EQ(pick.nNext, 2);
    EXPECT_FALSE(pick.bEnded);
    EXPECT_FLOAT_EQ(line.fLoopOffset, 1.0f);

    pick = line.Pick(2.6f);
    EXPECT_EQ(pick.nKey, 1);
    EXPECT_EQ(pick.nNext, 2);
    EXPECT_NEAR(pick.fU, 0.6f, 1e-5f);
    EXPECT_FLOAT_EQ(line.fLoopOffset, 1.0f);

    // The second wrap adds the span again.
    line.Pick(3.1f);
    EXPECT_FLOAT_EQ(line.fLoopOffset, 2.0f);
}

TEST(ComplexKeyPickTest, ALoopFrameOutsideTheLineLoopsToTheFirstKey)
{
    // Index 3 is one past the last key, so it is the nearest bad value above the range, and -1 the
    // nearest below. Falling back to key 0 makes the span 2.0, and 2.6 then reads the line at 0.6,
    // which lies after key 0.
    for (const int nLoopFrame : {3, 99, -1}) {
        Line line{{0.0f, 1.0f, 2.0f}, true, nLoopFrame};
        line.Pick(2.5f);
        EXPECT_FLOAT_EQ(line.fLoopOffset, 2.0f) << "loop frame " << nLoopFrame;
        EXPECT_EQ(line.Pick(2.6f).nKey, 0) << "loop frame " << nLoopFrame;
    }
}

TEST(ComplexKeyPickTest, ASingleLoopingKeyHoldsWithoutMovingItsOffset)
{
    // First and last key are the same here, so the span is 0 and wrapping adds nothing, however
    // far the time has run.
    Line line{{1.0f}, true, 0};
    EXPECT_EQ(line.Pick(5.0f).nKey, 0);
    EXPECT_EQ(line.fLoopOffset, 0.0f);
}

// Reference curves in double precision, written from their definitions.
double EaseIn(double u)
{
    return 1.0 - std::cos(u * M_PI / 2.0);
}
double EaseOut(double u)
{
    return std::sin(u * M_PI / 2.0);
}
double EaseInOut(double u)
{
    return (1.0 - std::cos(u * M_PI)) / 2.0;
}

TEST(ComplexSegmentTest, InterpolationCodesShapeTheSegment)
{
    struct Row {
        int nCode;
        double (*pShape)(double);
    };
    // Codes 7 and -1 stand for unknown codes and must fall back to the straight line. With code 1
    // and u 0.5 the expected value is 10 + 20 * (1 - cos(pi / 4)), about 15.858.
    const std::vector<Row> vRows = {
        {0, [](double u) { return u; }}, {1, EaseIn}, {2, EaseOut}, {3, EaseInOut},
        {7, [](double u) { return u; }}, {-1, [](double u) { return u; }},
    };
    for (const Row& row : vRows) {
        for (const float fU : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f}) {
            const double dExpected = 10.0 + 20.0 * row.pShape(fU);
            // Handles far from the values show that only the Bezier reads them.
            EXPECT_NEAR(ComplexSegmentValue(row.nCode, 10.0f, 500.0f, -500.0f, 30.0f, fU), dExpected, 2e-4)
                << "code " << row.nCode << " u " << fU;
            EXPECT_NEAR(ComplexSegmentCurve(row.nCode, 10.0f, 30.0f, fU), dExpected, 2e-4)
                << "code " << row.nCode << " u " << fU;
        }
    }
}

TEST(ComplexSegmentTest, TheBezierWithHandlesOnTheValuesIsAnSCurve)
{
    for (const float fU : {0.1f, 0.25f, 0.5f, 0.75f, 0.9f}) {
        const double dSmooth = 3.0 * fU * fU - 2.0 * fU * fU * fU;
        EXPECT_NEAR(ComplexSegmentValue(ZR_COMPLEX_BEZIER, 0.0f, 0.0f, 10.0f, 10.0f, fU), 10.0 * dSmooth, 1e-4)
            << "u " << fU;
        EXPECT_NEAR(ComplexSegmentValue(ZR_COMPLEX_LINEAR, 0.0f, 0.0f, 10.0f, 10.0f, fU), 10.0 * fU, 1e-5)
            << "u " << fU;
    }
    // The handles pull the curve: forward handle 40 overshoots early on.
    EXPECT_NEAR(ComplexSegmentValue(ZR_COMPLEX_BEZIER, 0.0f, 40.0f, 10.0f, 10.0f, 0.25f),
                3 * 0.5625 * 0.25 * 40 + 3 * 0.75 * 0.0625 * 10 + 0.015625 * 10, 1e-4);
    // The ends are compared exactly: at u 0 and u 1 only one control point has a nonzero weight,
    // so a segment meets its keys without a rounding gap.
    EXPECT_EQ(ComplexCubicBezier(1.0f, 2.0f, 3.0f, 4.0f, 0.0f), 1.0f);
    EXPECT_EQ(ComplexCubicBezier(1.0f, 2.0f, 3.0f, 4.0f, 1.0f), 4.0f);
}

TEST(ComplexSegmentTest, CropAndGridComponentsTakeTheBezierCodeAsLinear)
{
    // ComplexSegmentCurve receives no handles, so it has nothing to build a Bezier from. The
    // S-curve would give 1.5625 here instead of 2.5.
    EXPECT_FLOAT_EQ(ComplexSegmentCurve(ZR_COMPLEX_BEZIER, 0.0f, 10.0f, 0.25f), 2.5f);
}

TEST(ComplexFrameIndexTest, FramesAreTruncatedTowardZero)
{
    // Rounding down would turn -2.7 into -3 and -0.5 into -1. NaN and values beyond the int range
    // need their own results because converting them directly to int is undefined behaviour in
    // C++.
    const std::vector<std::pair<float, int>> vRows = {
        {2.9f, 2},
        {-0.5f, 0},
        {-2.7f, -2},
        {3.0f, 3},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {1e20f, std::numeric_limits<int>::max()},
        {-1e20f, std::numeric_limits<int>::min()},
    };
    for (const auto& [fValue, nFrame] : vRows)
        EXPECT_EQ(ComplexFrameIndex(fValue), nFrame) << fValue;
}

} // namespace
