// The matrix arithmetic of complex-animation objects.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "anim/complex/anim_complex_transform.h"
#include "scene/render/vertex_list.h"

namespace {

// A float quarter turn is slightly off the true value, so its cosine comes out tiny instead of
// zero; results built from it are compared with EXPECT_NEAR, not EXPECT_EQ.
constexpr float kHalfPi = 1.5707963f;

// Compares the sixteen elements one by one and names the failing one, for instance "pos_x m30" for
// the x translation, which a single whole-matrix comparison would not show.
void ExpectNearMatrix(const zR_Matrix4& a, const zR_Matrix4& b, float fTolerance, const char* szWhat)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], fTolerance) << szWhat << " m" << r << c;
}

TEST(ComplexTransformTest, LocalMatrixScalesThenRotatesThenTranslates)
{
    // Exact equality is meant here: neutral arguments must leave no rounding residue, so callers
    // can compare the result with a default matrix.
    EXPECT_EQ(ComplexLocalMatrix(1.0f, 1.0f, 0.0f, 0.0f, 0.0f), zR_Matrix4()) << "neutral is the exact identity";

    // Unequal scales and a quarter turn make the order of steps visible: (1,0) scales to (2,0),
    // turns to (0,-2) and moves to (10,3).
    const zR_Matrix4 m = ComplexLocalMatrix(2.0f, 3.0f, kHalfPi, 10.0f, 5.0f);
    const zR_Vector3 x = m.TransformPoint(zR_Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(x.x, 10.0f, 1e-5f);
    EXPECT_NEAR(x.y, 3.0f, 1e-5f);
    // The second axis follows the same path: (0,1) scales to (0,3), turns to (3,0) and moves to
    // (13,5). Turning before scaling would swap the factors and give 12 here.
    const zR_Vector3 y = m.TransformPoint(zR_Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_NEAR(y.x, 13.0f, 1e-5f);
    EXPECT_NEAR(y.y, 5.0f, 1e-5f);
}

TEST(ComplexTransformTest, CropBoxIsTheTransformedCornerWithScaledSides)
{
    const zR_Rect crop(10.0f, 20.0f, 30.0f, 40.0f);
    EXPECT_EQ(ComplexCropBox(zR_Matrix4(), crop), crop);

    // Scale 2, a quarter turn and a move: the corner turns, the box does not.
    const zR_Matrix4 w = ComplexLocalMatrix(2.0f, 2.0f, kHalfPi, 100.0f, 50.0f);
    // The corner (10,20) scales to (20,40), turns to (40,-20) and moves to (140,30). The sides are
    // just doubled, 30 to 60 and 40 to 80; a true bounding box of the turned rectangle would have
    // them swapped.
    const zR_Rect box = ComplexCropBox(w, crop);
    const zR_Vector3 corner = w.TransformPoint(zR_Vector3(10.0f, 20.0f, 0.0f));
    EXPECT_NEAR(box.x, corner.x, 1e-4f);
    EXPECT_NEAR(box.y, corner.y, 1e-4f);
    EXPECT_NEAR(box.x, 140.0f, 1e-4f);
    EXPECT_NEAR(box.y, 30.0f, 1e-4f);
    EXPECT_NEAR(box.w, 60.0f, 1e-4f);
    EXPECT_NEAR(box.h, 80.0f, 1e-4f);
}

TEST(ComplexTransformTest, TextOffsetsRoundHalfAwayFromZero)
{
    // The negative halves tell this rule from floor(x + 0.5), which would turn -2.5 into -2 and
    // -0.5 into 0. The inputs at 2.49 check that values below the half still go towards zero.
    const std::vector<std::pair<float, float>> vRows = {
        {2.5f, 3.0f}, {-2.5f, -3.0f}, {2.49f, 2.0f}, {-2.49f, -2.0f}, {0.5f, 1.0f}, {-0.5f, -1.0f}, {0.0f, 0.0f},
        {7.0f, 7.0f},
    };
    for (const auto& [fIn, fOut] : vRows)
        EXPECT_EQ(RoundHalfAwayFromZero(fIn), fOut) << fIn;

    zR_Matrix4 object;
    object.Translate(100.0f, 50.0f);
    // The offsets are rounded before they are added: 100 + 3 = 103 and 50 - 3 = 47. The sums are
    // whole numbers a float holds exactly, hence EXPECT_EQ.
    const zR_Matrix4 text = ComplexTextMatrix(object, 2.5f, -2.5f);
    EXPECT_EQ(text.m[3][0], 103.0f);
    EXPECT_EQ(text.m[3][1], 47.0f);

    // The offset moves after the object's transform: a quarter turn does not turn it.
    const zR_Matrix4 turned = ComplexTextMatrix(ComplexLocalMatrix(1.0f, 1.0f, kHalfPi, 100.0f, 50.0f), 2.5f, 0.0f);
    // Had the offset gone through the turn, the rounded 3 would have moved y to 47 and left x at
    // 100.
    EXPECT_NEAR(turned.m[3][0], 103.0f, 1e-5f);
    EXPECT_NEAR(turned.m[3][1], 50.0f, 1e-5f);
    EXPECT_NEAR(turned.m[0][1], -1.0f, 1e-6f) << "the turn itself is kept";
}

TEST(ComplexTransformTest, RotateByMinusAngleTurnsClockwiseForAPositiveAngle)
{
    // The direction matches ComplexLocalMatrix, where a positive quarter turn also takes +x to -y,
    // so points and matrices turned by the same angle stay together.
    const zR_Vector2 p = RotateByMinusAngle(zR_Vector2(1.0f, 0.0f), kHalfPi);
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.y, -1.0f, 1e-6f);
    // A zero angle must hand the point back unchanged, with no rounding.
    const zR_Vector2 q = RotateByMinusAngle(zR_Vector2(3.0f, 4.0f), 0.0f);
    EXPECT_EQ(q.x, 3.0f);
    EXPECT_EQ(q.y, 4.0f);
}

TEST(ComplexTransformTest, QuadVerticesComeInTheRendererOrder)
{
    // The draw offset is added to the rectangle before the world move: left is -16 + 5 + 100 = 89
    // and top is -8 - 5 + 200 = 187. Width 32 and height 16 then give right 121 and bottom 203.
    zR_DrawState state;
    state.m_fOffsetX = 5.0f;
    state.m_fOffsetY = -5.0f;
    state.m_matWorld.Translate(100.0f, 200.0f);
    state.m_fColorR = 0.5f;
    zR_VertexList list;
    // The second rectangle is the texture area as origin and size, so u runs from 0.25 to 0.25 +
    // 0.5 and v from 0.5 to 0.5 + 0.25.
    AppendComplexQuad(list, state, zR_Rect(-16.0f, -8.0f, 32.0f, 16.0f), zR_Rect(0.25f, 0.5f, 0.5f, 0.25f), 0.75f);
    // Two triangles without shared indices need six vertices. The assertion stops the test here,
    // since the loop below reads six entries.
    ASSERT_EQ(list.GetVertexCount(), 6u);
    // x, y, u, v of top-left, top-right, bottom-left, bottom-right, bottom-left, top-right.
    const float afExpected[6][4] = {
        {89, 187, 0.25f, 0.5f}, {121, 187, 0.75f, 0.5f}, {89, 203, 0.25f, 0.75f},
        {121, 203, 0.75f, 0.75f}, {89, 203, 0.25f, 0.75f}, {121, 187, 0.75f, 0.5f},
    };
    for (std::size_t i = 0; i < 6; ++i) {
        const float* v = list.GetVertex(i);
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(v[k], afExpected[i][k]) << "vertex " << i << " value " << k;
        // After position and texture come the colour values: the state's red 0.5, a channel left
        // at its default of 1, and in the eighth place the 0.75 passed to the call.
        EXPECT_FLOAT_EQ(v[4], 0.5f);
        EXPECT_FLOAT_EQ(v[5], 1.0f);
        EXPECT_FLOAT_EQ(v[7], 0.75f);
    }
}

// Registers the codes one at a time, then builds the state a dependent object would take from the
// given one. The object is passed only to Build, so the codes are chosen without knowing it.
zR_DrawState DependentState(const std::vector<int>& vCodes, const zR_DrawState& object)
{
    zR_ComplexDependentState dependent;
    for (const int nCode : vCodes)
        dependent.Add(nCode);
    return dependent.Build(object);
}

// Gives every field it sets a value unlike its default, and differing ones for x and y, so that a
// field copied by mistake or a pair of swapped axes shows up in the tests below.
zR_DrawState TurnedObject()
{
    zR_DrawState object;
    object.m_matWorld = ComplexLocalMatrix(2.0f, 3.0f, 0.5f, 40.0f, 30.0f);
    object.m_fOffsetX = 10.0f;
    object.m_fOffsetY = 6.0f;
    object.m_fAlpha = 0.5f;
    object.m_fColorG = 0.25f;
    object.m_nBlendMode = 2;
    return object;
}

TEST(ComplexDependentStateTest, AllSevenPlacementParametersTakeTheWholeMatrix)
{
    const zR_DrawState object = TurnedObject();
    const zR_DrawState d = DependentState({0, 1, 4, 5, 7, 17, 18}, object);
    // With the full set the matrix is taken over unsplit, so it must be equal to the last bit and
    // not just near. The draw offset is not subtracted from it either, although codes 17 and 18
    // are present.
    EXPECT_EQ(d.m_matWorld, object.m_matWorld);
    EXPECT_EQ(d.m_fAlpha, 1.0f) << "alpha is only copied by its own code";
    EXPECT_EQ(d.m_nBlendMode, 0);
}

TEST(ComplexDependentStateTest, OnlyPosXMovesWithoutTurningOrScaling)
{
    const zR_DrawState object = TurnedObject();
    const zR_DrawState d = DependentState({0}, object);
    zR_Matrix4 expected;
    // Code 0 alone brings both coordinates, 40 and 30, while the object's turn of 0.5 and its
    // scales 2 and 3 stay behind.
    expected.Translate(40.0f, 30.0f);
    ExpectNearMatrix(d.m_matWorld, expected, 1e-5f, "pos_x");

    const zR_DrawState none = DependentState({13, 14}, object);
    EXPECT_EQ(none.m_matWorld, zR_Matrix4()) << "unknown codes take nothing";
}

TEST(ComplexDependentStateTest, SplitMatrixRebuildsPositionAngleAndScale)
{
    const zR_DrawState object = TurnedObject();
    // One placement code short of the set, the matrix is taken apart and put together again; the
    // trigonometry involved explains the wider tolerance of 1e-4.
    ExpectNearMatrix(DependentState({0, 1, 4, 5, 7}, object).m_matWorld, object.m_matWorld, 1e-4f, "five codes");

    // Half the draw offset is taken off the position.
    const zR_DrawState shifted = DependentState({0, 1, 4, 5, 7, 17}, object);
    // The object's x offset is 10, so code 17 gives 40 - 10 / 2 = 35; y stays at 30 because code
    // 18 is absent.
    EXPECT_NEAR(shifted.m_matWorld.m[3][0], 35.0f, 1e-4f);
    EXPECT_NEAR(shifted.m_matWorld.m[3][1], 30.0f, 1e-4f);
    const zR_DrawState offsetOnly = DependentState({18}, object);
    // Without a position code the half offset counts from the origin: y is 0 - 6 / 2 = -3.
    EXPECT_NEAR(offsetOnly.m_matWorld.m[3][0], 0.0f, 1e-6f);
    EXPECT_NEAR(offsetOnly.m_matWorld.m[3][1], -3.0f, 1e-6f);

    // Scale without angle: the split scale, unturned.
    const zR_DrawState scaled = DependentState({4}, object);
    // Code 4 by itself brings the scales of both axes, 2 and 3, and leaves the off-diagonal
    // element at exactly zero.
    EXPECT_NEAR(scaled.m_matWorld.m[0][0], 2.0f, 1e-4f);
    EXPECT_NEAR(scaled.m_matWorld.m[1][1], 3.0f, 1e-4f);
    EXPECT_EQ(scaled.m_matWorld.m[0][1], 0.0f);
}

TEST(ComplexDependentStateTest, ColourAlphaAndBlendModeAreCopiedByTheirCodes)
{
    const zR_DrawState object = TurnedObject();
    const zR_DrawState d = DependentState({8, 10, 16}, object);
    EXPECT_EQ(d.m_fAlpha, 0.5f);
    EXPECT_EQ(d.m_fColorG, 0.25f);
    // Red keeps its default because its code was not among those added, so colour channels are
    // taken one by one.
    EXPECT_EQ(d.m_fColorR, 1.0f);
    EXPECT_EQ(d.m_nBlendMode, 2);
}

TEST(ComplexDependentStateTest, ACollapsedAxisGivesNoAngle)
{
    zR_DrawState object;
    // A zero x scale empties the first row of the matrix, which leaves no direction to read an
    // angle from; dividing by that row's length would give NaN.
    object.m_matWorld = ComplexLocalMatrix(0.0f, 1.0f, 0.0f, 5.0f, 0.0f);
    const zR_DrawState d = DependentState({0, 7}, object);
    EXPECT_FALSE(std::isnan(d.m_matWorld.m[0][0]));
    // The position must still come through when the angle cannot be found.
    EXPECT_EQ(d.m_matWorld.m[3][0], 5.0f);
}

} // namespace
