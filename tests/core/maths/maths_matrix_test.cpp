/*
 * Checks zR_Matrix4 as a matrix for row vectors: the translation sits in row 3, and a * b applies
 * a first. The helpers offer three degrees of strictness: ExpectNear and ExpectPoint allow
 * rounding, SameBits demands an untouched matrix, and SameBitsOrBothNan compares with FullProduct,
 * which spells out the sums. Rotate, Scale and Translate append to the matrix they are called on,
 * whereas SetTransform overwrites it and Decompose reads its arguments back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/maths/matrix4.h"

namespace {

// The float nearest pi / 2, not pi / 2 itself: its cosine is tiny but not zero, so quarter turns
// are compared with a tolerance.
const float kHalfPi = 1.5707964f;

// The tolerance is absolute and applies to each element, so the caller has to fit it to the size
// of the values.
void ExpectNear(const zR_Matrix4& actual, const zR_Matrix4& expected, float fTolerance)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(actual.m[i][j], expected.m[i][j], fTolerance) << "element " << i << j;
}

void ExpectPoint(const zR_Vector3& actual, float fX, float fY, float fZ)
{
    EXPECT_NEAR(actual.x, fX, 1e-5f);
    EXPECT_NEAR(actual.y, fY, 1e-5f);
    EXPECT_NEAR(actual.z, fZ, 1e-5f);
}

bool SameBits(const zR_Matrix4& a, const zR_Matrix4& b)
{
    // Comparing bytes tells -0 from +0, which == on floats treats as equal.
    return std::memcmp(a.m, b.m, sizeof a.m) == 0;
}

// Bit for bit, except that any NaN matches any NaN: which NaN an operation
// on a NaN gives (its sign and payload) depends on how the compiler ordered
// or vectorised it, so no two products agree on it.
bool SameBitsOrBothNan(const zR_Matrix4& a, const zR_Matrix4& b)
{
    for (int nRow = 0; nRow < 4; ++nRow) {
        for (int nColumn = 0; nColumn < 4; ++nColumn) {
            const float fA = a.m[nRow][nColumn];
            const float fB = b.m[nRow][nColumn];
            if (std::isnan(fA) && std::isnan(fB))
                continue;
            // The bytes are compared here too, so that a zero with the wrong sign counts as a
            // difference.
            if (std::memcmp(&fA, &fB, sizeof fA) != 0)
                return false;
        }
    }
    return true;
}

// A matrix with no zero element and a non-trivial determinant.
zR_Matrix4 General()
{
    // The last column is deliberately not 0 0 0 1, so code that assumes an affine matrix gives a
    // wrong product or inverse here.
    return zR_Matrix4(2, 1, 0.5f, 0.25f,
                      -1, 3, 2, 1,
                      0.5f, -2, 4, 0.75f,
                      10, -20, 5, 2);
}

// The product as the row-by-column sums, with no shortcut.
zR_Matrix4 FullProduct(const zR_Matrix4& a, const zR_Matrix4& b)
{
    zR_Matrix4 c;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // The bit comparisons rest on this start value and on adding in the order of k. Float
            // addition is not associative, and starting from +0 turns a sum of negative zeros into
            // +0.
            float fSum = 0.0f;
            for (int k = 0; k < 4; ++k)
                fSum += a.m[i][k] * b.m[k][j];
            c.m[i][j] = fSum;
        }
    }
    return c;
}

} // namespace

TEST(Matrix4, ConstructorsFillRowByRowAndNullGivesIdentity)
{
    // Sixteen different values make a swapped or transposed element visible: row 1, column 2 must
    // hold 4 * 1 + 2 = 6.
    const zR_Matrix4 rows(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    float values[16];
    for (int i = 0; i < 16; ++i)
        values[i] = float(i);
    const zR_Matrix4 copied(values);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(rows.m[i][j], float(4 * i + j));
            EXPECT_EQ(copied.m[i][j], float(4 * i + j));
        }
    }

    // A null array is a valid argument and gives the same matrix as the default constructor.
    const zR_Matrix4 fromNull(nullptr);
    const zR_Matrix4 identity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    EXPECT_EQ(fromNull, identity);
    EXPECT_EQ(zR_Matrix4(), identity);
    zR_Matrix4 reset = General();
    reset.SetIdentity();
    EXPECT_EQ(reset, identity);
}

TEST(Matrix4, ProductAppliesLeftOperandFirst)
{
    const zR_Matrix4 translate(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 0, 1);
    const zR_Matrix4 scale(2, 0, 0, 0, 0, 5, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);

    // Translate then scale: the translation is scaled too.
    const zR_Matrix4 translateThenScale = translate * scale;
    // The offset (3, 4) is scaled to (3 * 2, 4 * 5). The point goes (1, 1) -> moved (4, 5) ->
    // scaled (8, 25).
    EXPECT_EQ(translateThenScale.m[3][0], 6.0f);
    EXPECT_EQ(translateThenScale.m[3][1], 20.0f);
    ExpectPoint(translateThenScale.TransformPoint(zR_Vector3(1, 1, 0)), 8, 25, 0);

    const zR_Matrix4 scaleThenTranslate = scale * translate;
    // In this order the offset stays as it was: (1, 1) -> scaled (2, 5) -> moved (5, 9).
    EXPECT_EQ(scaleThenTranslate.m[3][0], 3.0f);
    EXPECT_EQ(scaleThenTranslate.m[3][1], 4.0f);
    ExpectPoint(scaleThenTranslate.TransformPoint(zR_Vector3(1, 1, 0)), 5, 9, 0);

    // Any affine product maps a point like applying its factors one after
    // another (TransformPoint drops w, so the last column must stay 0 0 0 1).
    const zR_Matrix4 a(2, 1, 0.5f, 0, -1, 3, 2, 0, 0.5f, -2, 4, 0, 10, -20, 5, 1);
    zR_Matrix4 b;
    b.SetTransform(-3, 8, 0.7f, 1.5f, 0.5f);
    const zR_Vector3 p(0.5f, -2, 3);
    const zR_Vector3 expected = b.TransformPoint(a.TransformPoint(p));
    ExpectPoint((a * b).TransformPoint(p), expected.x, expected.y, expected.z);

    // *= has to put the new factor on the right. The check that a * b differs from b * a shows
    // that these operands can tell the two orders apart.
    zR_Matrix4 accumulated = a;
    accumulated *= b;
    EXPECT_EQ(accumulated, a * b);
    EXPECT_NE(a * b, b * a);
}

TEST(Matrix4, ScalarProductAndTranspose)
{
    const zR_Matrix4 a = General();
    // All sixteen elements double, the last column and the corner included.
    const zR_Matrix4 doubled(4, 2, 1, 0.5f,
                             -2, 6, 4, 2,
                             1, -4, 8, 1.5f,
                             20, -40, 10, 4);
    const zR_Matrix4 transposed(2, -1, 0.5f, 10,
                                1, 3, -2, -20,
                                0.5f, 2, 4, 5,
                                0.25f, 1, 0.75f, 2);
    EXPECT_EQ(a * 2.0f, doubled);
    EXPECT_EQ(a.Transpose(), transposed);
    EXPECT_EQ(a.Transpose().Transpose(), a);
}

TEST(Matrix4, InverseUndoesTheMatrixAndIsZeroWhenSingular)
{
    const zR_Matrix4 a = General();
    // Multiplying from both sides also catches an inverse that is right on one side only.
    ExpectNear(a * a.Inverse(), zR_Matrix4(), 1e-5f);
    ExpectNear(a.Inverse() * a, zR_Matrix4(), 1e-5f);

    zR_Matrix4 placed;
    placed.SetTransform(10, 20, 0, 2, 4);
    // The matrix maps x to 2x + 10 and y to 4y + 20, so the inverse is x / 2 - 5 and y / 4 - 5,
    // which puts -5, -5 in row 3.
    const zR_Matrix4 expected(0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 1, 0, -5, -5, 0, 1);
    ExpectNear(placed.Inverse(), expected, 1e-6f);

    zR_Matrix4 rotated;
    rotated.SetTransform(-7, 3, 2.2f, 3, 0.5f);
    const zR_Vector3 p(4, 9, 0);
    const zR_Vector3 back = rotated.Inverse().TransformPoint(rotated.TransformPoint(p));
    ExpectPoint(back, p.x, p.y, p.z);

    // Three ways to have no inverse: a row that is twice another, all zeros, and a scale that
    // flattens x. Each must give the zero matrix, not the infinities or NaNs of a division by a
    // zero determinant.
    const std::vector<zR_Matrix4> singular = {
        zR_Matrix4(1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 5, 5, 5, 5),
        zR_Matrix4(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
        [] {
            zR_Matrix4 flat;
            flat.Scale(0, 1);
            return flat;
        }(),
    };
    const zR_Matrix4 zero(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (const zR_Matrix4& m : singular)
        EXPECT_EQ(m.Inverse(), zero);
}

TEST(Matrix4, TransformPointUsesRowVectorsAndIgnoresW)
{
    // The last column would be the projective part; it must not divide or
    // shift the result.
    const zR_Matrix4 a(1, 2, 3, 100,
                       4, 5, 6, 200,
                       7, 8, 9, 300,
                       10, 11, 12, 400);
    // Row 0 plus row 3 gives (1 + 10, 2 + 11, 3 + 12). The w of this point would be 100 + 400 =
    // 500, and dividing by it would shrink x from 11 to 0.022.
    ExpectPoint(a.TransformPoint(zR_Vector3(1, 0, 0)), 11, 13, 15);
    ExpectPoint(a.TransformPoint(zR_Vector3(0, 1, 0)), 14, 16, 18);
    ExpectPoint(a.TransformPoint(zR_Vector3(0, 0, 1)), 17, 19, 21);
    ExpectPoint(a.TransformPoint(zR_Vector3(1, 2, 3)), 1 + 8 + 21 + 10, 2 + 10 + 24 + 11, 3 + 12 + 27 + 12);
}

TEST(Matrix4, BuildersAppendTheirTransform)
{
    zR_Matrix4 rotation;
    rotation.Rotate(kHalfPi);
    // A positive angle puts -sin in row 0 and +sin in row 1, so a quarter turn takes +x to -y and
    // +y to +x.
    EXPECT_NEAR(rotation.m[0][0], 0.0f, 1e-6f);
    EXPECT_NEAR(rotation.m[0][1], -1.0f, 1e-6f);
    EXPECT_NEAR(rotation.m[1][0], 1.0f, 1e-6f);
    EXPECT_NEAR(rotation.m[1][1], 0.0f, 1e-6f);
    ExpectPoint(rotation.TransformPoint(zR_Vector3(1, 0, 0)), 0, -1, 0);
    ExpectPoint(rotation.TransformPoint(zR_Vector3(0, 1, 0)), 1, 0, 0);

    zR_Matrix4 scale;
    scale.Scale(2, -3);
    // The builders work in the plane: z stays 5 here and after the translation below.
    ExpectPoint(scale.TransformPoint(zR_Vector3(1, 1, 5)), 2, -3, 5);

    zR_Matrix4 translation;
    translation.Translate(4, -6);
    ExpectPoint(translation.TransformPoint(zR_Vector3(1, 1, 5)), 5, -5, 5);
    zR_Matrix4 fromVector;
    fromVector.Translate(zR_Vector2(4, -6));
    EXPECT_EQ(fromVector, translation);

    // Appending: the builder's transform comes after what is there.
    zR_Matrix4 chained;
    // (1, 0) -> moved (11, 0) -> scaled (22, 0). Were the scale put in front instead, the result
    // would be 2 + 10 = 12.
    chained.Translate(10, 0);
    chained.Scale(2, 2);
    ExpectPoint(chained.TransformPoint(zR_Vector3(1, 0, 0)), 22, 0, 0);
}

TEST(Matrix4, NeutralBuildersLeaveTheBitsAlone)
{
    // An infinity and a negative zero would not survive a multiplication by
    // the identity.
    zR_Matrix4 odd = General();
    // In a full product with the identity, element [0][0] would take in infinity * 0, which is
    // NaN.
    odd.m[0][2] = std::numeric_limits<float>::infinity();
    // Summed with the +0 terms of a full product, this would come back as +0.
    odd.m[1][3] = -0.0f;
    zR_Matrix4 m = odd;
    // Each call has a neutral argument and so must leave the matrix as it is, without multiplying.
    m.Rotate(0.0f);
    m.Scale(1.0f, 1.0f);
    m.Translate(0.0f, 0.0f);
    m.Translate(zR_Vector2(0.0f, 0.0f));
    EXPECT_TRUE(SameBits(m, odd));

    // Only an angle of zero is neutral. The float nearest two pi has a sine slightly off zero, so
    // the rotation is carried out and changes some bits while staying close to the start.
    zR_Matrix4 fullTurn = General();
    fullTurn.Rotate(2.0f * 3.14159265f);
    EXPECT_FALSE(SameBits(fullTurn, General()));
    ExpectNear(fullTurn, General(), 1e-4f);
}

TEST(Matrix4, BuildersAndIdentityProductsMatchTheFullProductBitForBit)
{
    const float kInf = std::numeric_limits<float>::infinity();
    const float kNan = std::numeric_limits<float>::quiet_NaN();
    std::vector<zR_Matrix4> vMatrices = {zR_Matrix4(), General()};
    zR_Matrix4 zeros = General();
    // -0 * 5 alone is -0, but the full sum, which starts from +0, gives +0. A shortcut that drops
    // the zero terms differs in the sign bit.
    zeros.m[0][1] = -0.0f;
    zeros.m[3][0] = -0.0f;
    zeros.m[2][2] = 0.0f;
    vMatrices.push_back(zeros);
    // 3e38 is close to the largest float, about 3.4e38, so scaling by 2 overflows to infinity; a
    // shortcut has to overflow in the same places.
    zR_Matrix4 huge = General();
    huge.m[0][0] = 3e38f;
    huge.m[3][3] = -3e38f;
    vMatrices.push_back(huge);
    for (float fOdd : {kInf, -kInf, kNan}) {
        zR_Matrix4 odd = General();
        // The odd value sits in the last column, which a shortcut could be tempted to skip. The
        // full product multiplies it by zeros as well, so with an infinity the first three
        // elements of row 1 become NaN.
        odd.m[1][3] = fOdd;
        vMatrices.push_back(odd);
    }
    // None neutral: those leave the matrix alone (tested above).
    const float aArguments[][2] = {{0.125f, 0.125f}, {2.0f, -3.0f}, {-0.0f, 5.0f}, {0.5f, -0.0f},
                                   {1.0f, 0.0f},     {1e30f, 1e-30f}, {kInf, 1.0f}, {2.0f, kNan}};
    for (std::size_t nMatrix = 0; nMatrix < vMatrices.size(); ++nMatrix) {
        const zR_Matrix4& m = vMatrices[nMatrix];
        // Both builders take the same pairs. {1, 0} is half neutral for each of them: as a scale
        // it flattens y, as a translation it moves x by 1. A shortcut that looked at one component
        // alone would fail on it.
        for (const auto& args : aArguments) {
            const float fX = args[0];
            const float fY = args[1];
            zR_Matrix4 scaled = m;
            scaled.Scale(fX, fY);
            zR_Matrix4 scale;
            // The reference factor is an identity with only the builder's own elements replaced,
            // multiplied on the right because builders append.
            scale.m[0][0] = fX;
            scale.m[1][1] = fY;
            EXPECT_TRUE(SameBitsOrBothNan(scaled, FullProduct(m, scale)))
                << "scale " << nMatrix << " " << fX << " " << fY;

            zR_Matrix4 moved = m;
            moved.Translate(fX, fY);
            zR_Matrix4 translation;
            translation.m[3][0] = fX;
            translation.m[3][1] = fY;
            EXPECT_TRUE(SameBitsOrBothNan(moved, FullProduct(m, translation)))
                << "translate " << nMatrix << " " << fX << " " << fY;
        }
        // Even a product with the identity is no plain copy: a negative zero turns into +0, and an
        // infinity spreads NaN along its row or column. Both sides are tried, since they mix
        // different elements.
        EXPECT_TRUE(SameBitsOrBothNan(m * zR_Matrix4(), FullProduct(m, zR_Matrix4()))) << "right identity " << nMatrix;
        EXPECT_TRUE(SameBitsOrBothNan(zR_Matrix4() * m, FullProduct(zR_Matrix4(), m))) << "left identity " << nMatrix;
    }
}

TEST(Matrix4, SetTransformScalesThenRotatesThenTranslates)
{
    // Starting from a filled matrix shows that SetTransform overwrites everything: General has
    // 0.25 in [0][3], which must end up as 0.
    zR_Matrix4 m = General();
    m.SetTransform(5, 7, kHalfPi, 2, 3);
    // (1, 0) -> scaled (2, 0) -> rotated (0, -2) -> moved (5, 5).
    ExpectPoint(m.TransformPoint(zR_Vector3(1, 0, 0)), 5, 5, 0);
    // (0, 1) -> scaled (0, 3) -> rotated (3, 0) -> moved (8, 7).
    ExpectPoint(m.TransformPoint(zR_Vector3(0, 1, 0)), 8, 7, 0);
    EXPECT_EQ(m.m[2][2], 1.0f);
    EXPECT_EQ(m.m[3][3], 1.0f);
    EXPECT_EQ(m.m[0][3], 0.0f);
}

namespace {

// The angle and scales expected back have fields of their own because one matrix can come from
// more than one set of them. The position needs none, since it returns as given.
struct DecomposeCase {
    float x, y, angle, sx, sy;
    float outAngle, outSx, outSy;
};

} // namespace

TEST(Matrix4, DecomposeReadsBackSetTransform)
{
    const float kPi = 3.141592f;
    const std::vector<DecomposeCase> cases = {
        {5, 7, 1.0f, 2, 3, 1.0f, 2, 3},
        {-40, 12.5f, 5.5f, 0.5f, 4, 5.5f, 0.5f, 4},
        {0, 0, 0.3f, 1, 1, 0.3f, 1, 1},
        // No rotation reads back as the top of the angle range.
        {1, 2, 0.0f, 1, 1, 6.283184f, 1, 1},
        // With a negative cosine the diagonal is negative, so both scales
        // come back negated and the angle is turned by pi.
        {-3, 4, 2.5f, 1.5f, 0.5f, 2.5f + kPi, -1.5f, -0.5f},
        {8, -9, 4.0f, 2, 2, 4.0f - kPi, -2, -2},
    };
    for (const DecomposeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "angle " << c.angle << " scale " << c.sx << ", " << c.sy);
        // The negated rows describe the same matrix. For angle 2.5 and scale 1.5 the first element
        // is 1.5 * cos(2.5), about -1.2, and -1.5 * cos(2.5 + pi) is -1.2 too. Callers therefore
        // get an equivalent set of values, not necessarily the one they passed in.
        zR_Matrix4 m;
        m.SetTransform(c.x, c.y, c.angle, c.sx, c.sy);
        float x, y, angle, sx, sy;
        m.Decompose(x, y, angle, sx, sy);
        // The position is compared exactly because it passes through row 3 without any arithmetic
        // that would round it.
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_NEAR(angle, c.outAngle, 1e-5f);
        EXPECT_NEAR(sx, c.outSx, 1e-5f);
        EXPECT_NEAR(sy, c.outSy, 1e-5f);
    }
}
