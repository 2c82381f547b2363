/*
 * Tests the hit tests of zR_Rect with and without matrices. ContainsPoint tells whether a point
 * lies in the rect after the rect's matrix has been applied, and Intersects whether a corner of
 * either rect lies inside the other, each rect with its own matrix. Both tests walk a table of
 * named cases; Pointer turns a case's optional matrix into the pointer the calls take, with null
 * for a rect that stays where it is.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/maths/rect.h"

namespace {

const float kHalfPi = 1.5707964f;
const float kQuarterPi = 0.7853982f;

// Takes its arguments in the order of SetTransform: position, angle in radians, then the scales.
zR_Matrix4 Transform(float fX, float fY, float fAngle, float fScaleX, float fScaleY)
{
    zR_Matrix4 m;
    m.SetTransform(fX, fY, fAngle, fScaleX, fScaleY);
    return m;
}

const zR_Matrix4* Pointer(const std::optional<zR_Matrix4>& matrix)
{
    // The pointer leads into the caller's optional and is valid only as long as that lives. Taking
    // the parameter by value would leave it dangling.
    return matrix ? &*matrix : nullptr;
}

struct ContainsCase {
    std::string name;
    zR_Rect rect;
    std::optional<zR_Matrix4> matrix;
    float px;
    float py;
    bool inside;
};

} // namespace

TEST(Rect, ContainsPointAfterTransforms)
{
    const zR_Rect square(0, 0, 10, 10);
    // Centred on the origin, so that a rotation turns it in place.
    const zR_Rect centred(-5, -5, 10, 10);
    // The left and top borders belong to the rect, the right and bottom ones do not: 0 is inside
    // and 10 is outside, and a rect of zero width holds no point at all. For the diamond, (4.5,
    // 4.5) lies 9 / 1.414 = 6.36 from the centre along the diagonal, beyond the half side of 5. In
    // the last rows y 81 means local x (100 - 81) / 2 = 9.5, still inside, and y 79 means 10.5,
    // past the end.
    const std::vector<ContainsCase> cases = {
        {"centre", square, std::nullopt, 5, 5, true},
        {"top-left corner", square, std::nullopt, 0, 0, true},
        {"left border", square, std::nullopt, 0, 5, true},
        {"top border", square, std::nullopt, 5, 0, true},
        {"right border", square, std::nullopt, 10, 5, false},
        {"bottom border", square, std::nullopt, 5, 10, false},
        {"bottom-right corner", square, std::nullopt, 10, 10, false},
        {"just inside bottom-right", square, std::nullopt, 9.99f, 9.99f, true},
        {"just left", square, std::nullopt, -0.01f, 5, false},
        {"just above", square, std::nullopt, 5, -0.01f, false},
        {"offset rect", zR_Rect(20, 30, 4, 2), std::nullopt, 21, 31, true},
        {"offset rect, origin", zR_Rect(20, 30, 4, 2), std::nullopt, 1, 1, false},
        {"zero width", zR_Rect(0, 0, 0, 10), std::nullopt, 0, 5, false},
        {"translated", square, Transform(100, 50, 0, 1, 1), 105, 55, true},
        {"translated, old place", square, Transform(100, 50, 0, 1, 1), 5, 5, false},
        {"scaled", square, Transform(0, 0, 0, 2, 3), 19, 29, true},
        {"scaled, beyond x", square, Transform(0, 0, 0, 2, 3), 21, 5, false},
        {"scaled, beyond y", square, Transform(0, 0, 0, 2, 3), 5, 31, false},
        {"mirrored", square, Transform(0, 0, 0, -1, 1), -5, 5, true},
        {"mirrored, old place", square, Transform(0, 0, 0, -1, 1), 5, 5, false},
        // (x, y) turns into (y, -x): the square moves above the x axis.
        {"quarter turn", square, Transform(0, 0, kHalfPi, 1, 1), 5, -5, true},
        {"quarter turn, old place", square, Transform(0, 0, kHalfPi, 1, 1), 5, 5, false},
        // A diamond reaching about 7.07 along each axis.
        {"diamond tip", centred, Transform(0, 0, kQuarterPi, 1, 1), 6.5f, 0, true},
        {"diamond, old corner", centred, Transform(0, 0, kQuarterPi, 1, 1), 4.5f, 4.5f, false},
        {"diamond, centre", centred, Transform(0, 0, kQuarterPi, 1, 1), 0, 0, true},
        // Local (lx, ly) lands at (100 + ly, 100 - 2 lx).
        {"all three, centre", zR_Rect(0, 0, 10, 5), Transform(100, 100, kHalfPi, 2, 1), 102.5f, 90, true},
        {"all three, near end", zR_Rect(0, 0, 10, 5), Transform(100, 100, kHalfPi, 2, 1), 102.5f, 81, true},
        {"all three, past end", zR_Rect(0, 0, 10, 5), Transform(100, 100, kHalfPi, 2, 1), 102.5f, 79, false},
        {"all three, untransformed spot", zR_Rect(0, 0, 10, 5), Transform(100, 100, kHalfPi, 2, 1), 5, 2.5f, false},
    };
    for (const ContainsCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.rect.ContainsPoint(c.px, c.py, Pointer(c.matrix)), c.inside);
    }
}

namespace {

// matrixA moves a and matrixB moves b; either may be absent.
struct IntersectCase {
    std::string name;
    zR_Rect a;
    std::optional<zR_Matrix4> matrixA;
    zR_Rect b;
    std::optional<zR_Matrix4> matrixB;
    bool expected;
};

} // namespace

TEST(Rect, IntersectsWhenACornerLiesInsideTheOther)
{
    const zR_Rect square(0, 0, 10, 10);
    // The plus sign overlaps but expects false, because neither bar has a corner inside the other.
    // A shared edge counts since the corner (10, 0) of the square lies on the other's left border.
    // The turned square has a tip at about (7.07, 0), inside the rect from x 6 to 8, while
    // unturned it ends at x 5. With both scaled, the rects cover 0 to 10 and 9 to 14, so the
    // corner (9, 9) is shared.
    const std::vector<IntersectCase> cases = {
        {"overlapping corners", square, std::nullopt, zR_Rect(5, 5, 10, 10), std::nullopt, true},
        {"apart", square, std::nullopt, zR_Rect(20, 20, 5, 5), std::nullopt, false},
        {"other inside this", square, std::nullopt, zR_Rect(2, 2, 2, 2), std::nullopt, true},
        {"this inside other", zR_Rect(2, 2, 2, 2), std::nullopt, square, std::nullopt, true},
        {"plus sign", zR_Rect(0, 4, 10, 2), std::nullopt, zR_Rect(4, 0, 2, 10), std::nullopt, false},
        // The other's left border belongs to it, so a shared edge counts.
        {"shared edge", square, std::nullopt, zR_Rect(10, 0, 10, 10), std::nullopt, true},
        {"gap", square, std::nullopt, zR_Rect(10.5f, 0, 10, 10), std::nullopt, false},
        {"other moved in", square, std::nullopt, zR_Rect(100, 100, 4, 4), Transform(-98, -98, 0, 1, 1), true},
        {"other left far away", square, std::nullopt, zR_Rect(100, 100, 4, 4), std::nullopt, false},
        {"this moved onto other", square, Transform(200, 0, 0, 1, 1), zR_Rect(205, 5, 20, 20), std::nullopt, true},
        {"this moved away", square, Transform(200, 0, 0, 1, 1), zR_Rect(5, 5, 20, 20), std::nullopt, false},
        {"turned this reaches other", zR_Rect(-5, -5, 10, 10), Transform(0, 0, kQuarterPi, 1, 1),
         zR_Rect(6, -1, 2, 2), std::nullopt, true},
        {"unturned this misses other", zR_Rect(-5, -5, 10, 10), std::nullopt, zR_Rect(6, -1, 2, 2), std::nullopt,
         false},
        {"both scaled", zR_Rect(0, 0, 1, 1), Transform(0, 0, 0, 10, 10), zR_Rect(0, 0, 1, 1),
         Transform(9, 9, 0, 5, 5), true},
    };
    for (const IntersectCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The matrix of the rect being called comes first, then that of the other. Swapped, the
        // row that moves this rect onto the other would fail: the square would stay at 0 and the
        // other rect would go to 405.
        EXPECT_EQ(c.a.Intersects(c.b, Pointer(c.matrixA), Pointer(c.matrixB)), c.expected);
    }
}
