/*
 * Tests points and rectangles against each other after their matrices are applied. Corners are
 * moved first and the test runs on the resulting quadrilateral, so no inverse matrix is needed.
 * The rectangle test is built from at most eight such point tests.
 */
#include "core/maths/rect.h"

namespace {

zR_Vector3 Corner(float fX, float fY, const zR_Matrix4* pMatrix)
{
    const zR_Vector3 corner(fX, fY, 0.0f);
    return pMatrix ? pMatrix->TransformPoint(corner) : corner;
}

} // namespace

bool zR_Rect::ContainsPoint(float fX, float fY, const zR_Matrix4* pMatrix) const
{
    const zR_Vector3 p0 = Corner(x, y + h, pMatrix);
    const zR_Vector3 p1 = Corner(x + w, y + h, pMatrix);
    const zR_Vector3 p2 = Corner(x + w, y, pMatrix);
    const zR_Vector3 p3 = Corner(x, y, pMatrix);
    const zR_Vector3* edges[4][2] = {{&p3, &p0}, {&p2, &p3}, {&p1, &p2}, {&p0, &p1}};

    // Flips for each edge crossed to the right of the point. For an untransformed 10 x 10
    // rectangle at the origin, (5, 5) has only the edge x = 10 there, so it is inside; (-5, 5) has
    // two, so it is outside.
    bool bInside = false;
    for (const auto& edge : edges) {
        const zR_Vector3& a = *edge[0];
        const zR_Vector3& b = *edge[1];
        // The crossing is only computed for edges that span fY, so the
        // division never sees a horizontal edge.
        if ((fY < a.y) != (fY < b.y) && fX < (b.x - a.x) * (fY - a.y) / (b.y - a.y) + a.x)
            bInside = !bInside;
    }
    return bInside;
}

bool zR_Rect::Intersects(const zR_Rect& other, const zR_Matrix4* pMatrixThis, const zR_Matrix4* pMatrixOther) const
{
    const auto anyCornerInside = [](const zR_Rect& corners, const zR_Matrix4* pCornerMatrix,
                                    const zR_Rect& area, const zR_Matrix4* pAreaMatrix) {
        const float points[4][2] = {{corners.x, corners.y},
                                    {corners.x + corners.w, corners.y},
                                    {corners.x, corners.y + corners.h},
                                    {corners.x + corners.w, corners.y + corners.h}};
        for (const auto& point : points) {
            const zR_Vector3 p = Corner(point[0], point[1], pCornerMatrix);
            if (area.ContainsPoint(p.x, p.y, pAreaMatrix))
                return true;
        }
        return false;
    };
    // Both directions are needed: when a small rectangle lies wholly within a large one, no corner
    // of the large one is inside the small one.
    return anyCornerInside(other, pMatrixOther, *this, pMatrixThis)
        || anyCornerInside(*this, pMatrixThis, other, pMatrixOther);
}
