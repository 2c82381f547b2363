/*
 * Builds, combines, inverts and takes apart 4 x 4 transforms for row vectors. Rotate, Scale and
 * Translate each fill a few elements of an identity and multiply it on from the right, so call
 * order is the order in which a point meets them. SetTransform fixes that order, and Decompose
 * relies on it to read the parts back.
 */
#include "core/maths/matrix4.h"

#include <cmath>
#include <cstring>

namespace {

// Determinant of the 3 x 3 matrix left when row and column are struck out.
float Minor(const float m[4][4], int nRow, int nColumn)
{
    float a[3][3];
    for (int i = 0, r = 0; i < 4; ++i) {
        // r moves on only for kept rows: with nRow 1, rows 0, 2 and 3 land in a[0], a[1] and a[2].
        if (i == nRow)
            continue;
        for (int j = 0, c = 0; j < 4; ++j) {
            if (j == nColumn)
                continue;
            a[r][c++] = m[i][j];
        }
        ++r;
    }
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1])
         - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0])
         + a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

} // namespace

zR_Matrix4::zR_Matrix4()
{
    SetIdentity();
}

zR_Matrix4::zR_Matrix4(float m00, float m01, float m02, float m03,
                       float m10, float m11, float m12, float m13,
                       float m20, float m21, float m22, float m23,
                       float m30, float m31, float m32, float m33)
    : m{{m00, m01, m02, m03}, {m10, m11, m12, m13}, {m20, m21, m22, m23}, {m30, m31, m32, m33}}
{
}

zR_Matrix4::zR_Matrix4(const float* pValues)
{
    if (pValues)
        std::memcpy(m, pValues, sizeof m);
    else
        SetIdentity();
}

void zR_Matrix4::SetIdentity()
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = i == j ? 1.0f : 0.0f;
}

zR_Matrix4 zR_Matrix4::operator*(const zR_Matrix4& other) const
{
    // A separate result keeps both operands intact while the sums read them, so operator*= also
    // works with the matrix itself as argument.
    zR_Matrix4 result;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float fSum = 0.0f;
            for (int k = 0; k < 4; ++k)
                fSum += m[i][k] * other.m[k][j];
            result.m[i][j] = fSum;
        }
    }
    return result;
}

zR_Matrix4& zR_Matrix4::operator*=(const zR_Matrix4& other)
{
    *this = *this * other;
    return *this;
}

zR_Matrix4 zR_Matrix4::operator*(float fScalar) const
{
    zR_Matrix4 result;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            result.m[i][j] = m[i][j] * fScalar;
    return result;
}

bool zR_Matrix4::operator==(const zR_Matrix4& other) const
{
    // By float comparison 0.0 equals -0.0, and a matrix holding a NaN differs even from itself.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (m[i][j] != other.m[i][j])
                return false;
    return true;
}

zR_Matrix4 zR_Matrix4::Transpose() const
{
    zR_Matrix4 result;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            result.m[i][j] = m[j][i];
    return result;
}

zR_Matrix4 zR_Matrix4::Inverse() const
{
    float cofactor[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            cofactor[i][j] = ((i + j) % 2 ? -1.0f : 1.0f) * Minor(m, i, j);

    float fDeterminant = 0.0f;
    for (int j = 0; j < 4; ++j)
        fDeterminant += m[0][j] * cofactor[0][j];

    zR_Matrix4 result;
    // result starts as the identity, so the singular case has to clear it. Only an exact zero
    // counts; a tiny determinant is still divided by.
    if (fDeterminant == 0.0f) {
        std::memset(result.m, 0, sizeof result.m);
        return result;
    }
    const float fScale = 1.0f / fDeterminant;
    // The swapped indices transpose the cofactors into the adjugate.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            result.m[i][j] = cofactor[j][i] * fScale;
    return result;
}

zR_Vector3 zR_Matrix4::TransformPoint(const zR_Vector3& p) const
{
    return zR_Vector3(p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
                      p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
                      p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]);
}

// The neutral-argument early returns matter: multiplying by an identity is
// not bit-exact for negative zeros and non-finite elements.
void zR_Matrix4::Rotate(float fAngle)
{
    if (fAngle == 0.0f)
        return;
    const float c = std::cos(fAngle);
    const float s = std::sin(fAngle);
    zR_Matrix4 rotation;
    // For row vectors this turns (0, 1) into (s, c), so a positive angle runs from +y towards +x,
    // as zR_Vector2::Angle measures it.
    rotation.m[0][0] = c;
    rotation.m[0][1] = -s;
    rotation.m[1][0] = s;
    rotation.m[1][1] = c;
    *this *= rotation;
}

void zR_Matrix4::Scale(float fScaleX, float fScaleY)
{
    if (fScaleX == 1.0f && fScaleY == 1.0f)
        return;
    zR_Matrix4 scale;
    // The product also scales a translation already in the matrix: after Translate(10, 0) on an
    // identity, Scale(2, 1) leaves m[3][0] at 20.
    scale.m[0][0] = fScaleX;
    scale.m[1][1] = fScaleY;
    *this *= scale;
}

void zR_Matrix4::Translate(float fX, float fY)
{
    if (fX == 0.0f && fY == 0.0f)
        return;
    zR_Matrix4 translation;
    translation.m[3][0] = fX;
    translation.m[3][1] = fY;
    *this *= translation;
}

void zR_Matrix4::SetTransform(float fX, float fY, float fAngle, float fScaleX, float fScaleY)
{
    SetIdentity();
    // Translation comes last so that fX and fY land in row 3 unscaled and unrotated.
    Scale(fScaleX, fScaleY);
    Rotate(fAngle);
    Translate(fX, fY);
}

void zR_Matrix4::Decompose(float& fX, float& fY, float& fAngle, float& fScaleX, float& fScaleY) const
{
    fX = m[3][0];
    fY = m[3][1];
    // After SetTransform row 0 is (sx * cos, -sx * sin), so its length is the size of sx whatever
    // the angle; the root loses the sign, which is then taken from the diagonal.
    fScaleX = std::sqrt(m[0][0] * m[0][0] + m[0][1] * m[0][1]);
    if (m[0][0] < 0.0f)
        fScaleX = -fScaleX;
    fScaleY = std::sqrt(m[1][0] * m[1][0] + m[1][1] * m[1][1]);
    if (m[1][1] < 0.0f)
        fScaleY = -fScaleY;
    // Divided by the scales, the two elements are the sine and cosine of the angle. An angle of 0
    // gives (0, 1) and so comes back as 6.283184.
    fAngle = zR_Vector2(m[1][0] / fScaleY, m[0][0] / fScaleX).Angle();
}
