/*
 * Compares the curve functions with known values, mostly within a tolerance because the easings go
 * through float sine and cosine. A parameterised test sends a table of codes through
 * InterpolateByCurve: 1 eases in, 2 eases out, 3 does both, and the other codes tried (0, 7 and
 * -1) are linear. Plain tests then check the bare easing factors and the lerp helpers, and that
 * LerpEaseInOut agrees with InterpolateByCurve.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "core/maths/curves.h"

namespace {

// sName becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct CurveCase {
    std::string sName;
    int nCurve;
    float fA;
    float fB;
    float fT;
    float fExpected;
    float fTolerance;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CurveCase; without it a failure would print the struct as raw bytes.
void PrintTo(const CurveCase& c, std::ostream* pOut)
{
    *pOut << c.sName;
}

class InterpolateByCurveTest : public ::testing::TestWithParam<CurveCase> {};

TEST_P(InterpolateByCurveTest, GivesTheCurvesValue)
{
    const CurveCase& c = GetParam();
    EXPECT_NEAR(InterpolateByCurve(c.nCurve, c.fA, c.fB, c.fT), c.fExpected, c.fTolerance);
}

// Expected values are the closed forms: ease-in 1 - cos(t pi/2), ease-out
// sin(t pi/2), ease-in-out (1 - cos(t pi)) / 2.
const std::vector<CurveCase> kCurveCases = {
    {"LinearQuarter", 0, 10.0f, 20.0f, 0.25f, 12.5f, 1e-5f},
    {"LinearIsNotClamped", 0, 10.0f, 20.0f, 1.5f, 25.0f, 1e-5f},
    {"LinearBackwards", 0, 20.0f, 10.0f, 0.25f, 17.5f, 1e-5f},
    {"UnknownCodeIsLinear", 7, 10.0f, 20.0f, 0.25f, 12.5f, 1e-5f},
    {"NegativeCodeIsLinear", -1, 10.0f, 20.0f, 0.25f, 12.5f, 1e-5f},
    {"EaseInStart", 1, 10.0f, 20.0f, 0.0f, 10.0f, 1e-4f},
    {"EaseInHalf", 1, 10.0f, 20.0f, 0.5f, 12.928932f, 1e-4f},
    {"EaseInEnd", 1, 10.0f, 20.0f, 1.0f, 20.0f, 1e-4f},
    {"EaseOutStart", 2, 10.0f, 20.0f, 0.0f, 10.0f, 1e-4f},
    {"EaseOutHalf", 2, 10.0f, 20.0f, 0.5f, 17.071068f, 1e-4f},
    {"EaseOutEnd", 2, 10.0f, 20.0f, 1.0f, 20.0f, 1e-4f},
    {"EaseInOutQuarter", 3, 10.0f, 20.0f, 0.25f, 11.464466f, 1e-4f},
    {"EaseInOutHalf", 3, 10.0f, 20.0f, 0.5f, 15.0f, 1e-4f},
    {"EaseInOutEnd", 3, 10.0f, 20.0f, 1.0f, 20.0f, 1e-4f},
    // Past the end the sine turns back: t 2 is a full period, back at a.
    {"EaseInOutIsNotClamped", 3, 10.0f, 20.0f, 2.0f, 10.0f, 1e-4f},
    // sin(3.141592f) is about +6.3e-7 where sin of the float nearest pi is
    // about -8.7e-8: a scale of 1e6 shows which constant was used.
    {"EaseOutUsesTheTruncatedPi", 2, 0.0f, 1.0e6f, 2.0f, 0.627f, 0.05f},
};

// The lambda supplies the last part of the name, as in GivesTheCurvesValue/EaseInHalf.
INSTANTIATE_TEST_SUITE_P(Curves, InterpolateByCurveTest, ::testing::ValuesIn(kCurveCases),
                         [](const ::testing::TestParamInfo<CurveCase>& info) { return info.param.sName; });

TEST(CurveFunctionsTest, EasingFactorsFollowTheirClosedForms)
{
    struct Row {
        float fT;
        float fEaseIn;
        float fEaseInOut;
    };
    // Ease-in-out is symmetric, so its values at 0.25 and 0.75 add up to 1; ease-in is not, and
    // gives about 0.076 and 0.617 there.
    const std::vector<Row> vRows = {
        {0.0f, 0.0f, 0.0f},
        {0.25f, 0.0761205f, 0.1464466f},
        {0.5f, 0.2928932f, 0.5f},
        {0.75f, 0.6173166f, 0.8535534f},
        {1.0f, 1.0f, 1.0f},
    };
    for (const Row& row : vRows) {
        EXPECT_NEAR(EaseInSine(row.fT), row.fEaseIn, 1e-5f) << "t " << row.fT;
        EXPECT_NEAR(EaseInOutSine(row.fT), row.fEaseInOut, 1e-5f) << "t " << row.fT;
    }
}

TEST(CurveFunctionsTest, LerpsMatchTheirCurves)
{
    EXPECT_FLOAT_EQ(Lerp(-4.0f, 4.0f, 0.75f), 2.0f);
    // With equal ends the span is zero, so even a t far outside 0 to 1 changes nothing.
    EXPECT_FLOAT_EQ(Lerp(3.0f, 3.0f, 123.0f), 3.0f);
    EXPECT_NEAR(LerpEaseInOut(0.0f, 100.0f, 0.25f), 14.64466f, 1e-3f);
    EXPECT_FLOAT_EQ(LerpEaseInOut(0.0f, 100.0f, 0.25f), InterpolateByCurve(ZR_CURVE_EASE_IN_OUT, 0.0f, 100.0f, 0.25f));
}

} // namespace
