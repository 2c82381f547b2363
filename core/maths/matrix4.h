// 4 x 4 float matrix in the row-vector convention: a point (x, y, z, 1) is
// multiplied from the left, the translation sits in the last row (m[3][0],
// m[3][1], m[3][2]), and A * B applies A first, then B.
#pragma once

#include "core/maths/vector2.h"
#include "core/maths/vector3.h"

class zR_Matrix4 {
public:
    // m[row][column], stored row by row.
    float m[4][4];

    // The identity.
    zR_Matrix4();
    zR_Matrix4(float m00, float m01, float m02, float m03,
               float m10, float m11, float m12, float m13,
               float m20, float m21, float m22, float m23,
               float m30, float m31, float m32, float m33);
    // Copies sixteen floats row by row; a null pointer gives the identity.
    explicit zR_Matrix4(const float* pValues);

    void SetIdentity();

    zR_Matrix4 operator*(const zR_Matrix4& other) const;
    zR_Matrix4& operator*=(const zR_Matrix4& other);
    zR_Matrix4 operator*(float fScalar) const;
    // Exact, element by element.
    bool operator==(const zR_Matrix4& other) const;
    bool operator!=(const zR_Matrix4& other) const { return !(*this == other); }

    zR_Matrix4 Transpose() const;
    // Adjugate over the determinant; a singular matrix gives all zeros.
    zR_Matrix4 Inverse() const;

    // The point times the matrix; w is not computed.
    zR_Vector3 TransformPoint(const zR_Vector3& point) const;

    // Each appends its transform: this := this * R (or S, T). The neutral
    // arguments leave the matrix bit for bit unchanged.
    void Rotate(float fAngle);
    void Scale(float fScaleX, float fScaleY);
    void Translate(float fX, float fY);
    void Translate(const zR_Vector2& offset) { Translate(offset.x, offset.y); }

    // Identity, then scale, rotation, translation in that order.
    void SetTransform(float fX, float fY, float fAngle, float fScaleX, float fScaleY);
    // Reads position, angle (in the range of zR_Vector2::Angle) and scales
    // back. A scale is reported negative when its diagonal element is
    // negative, so for a rotation whose cosine is negative both scales come
    // back negated and the angle turned by pi.
    void Decompose(float& fX, float& fY, float& fAngle, float& fScaleX, float& fScaleY) const;
};
