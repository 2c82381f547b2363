// Two-component float vector of the 2D scene.
#pragma once

#include <cmath>

class zR_Vector2 {
public:
    float x;
    float y;

    zR_Vector2() : x(0.0f), y(0.0f) {}
    zR_Vector2(float fX, float fY) : x(fX), y(fY) {}

    float Length() const { return std::sqrt(x * x + y * y); }

    // Angle measured from +y towards +x, in (0, 6.283184]; (0, 1) gives
    // 6.283184 rather than 0 and the zero vector gives 0. The constants are
    // the truncated ones the content was authored against, not M_PI.
    float Angle() const
    {
        const float kPi = 3.141592f;
        const float kTwoPi = 6.283184f;
        const float fLength = Length();
        if (fLength == 0.0f)
            return 0.0f;
        const float s = x / fLength;
        const float c = y / fLength;
        if (s > 0.0f)
            return c > 0.0f ? std::asin(s) : kPi - std::asin(s);
        return c < 0.0f ? std::asin(-s) + kPi : kTwoPi - std::asin(-s);
    }

    zR_Vector2 operator+(const zR_Vector2& other) const { return zR_Vector2(x + other.x, y + other.y); }
    zR_Vector2 operator-(const zR_Vector2& other) const { return zR_Vector2(x - other.x, y - other.y); }
    zR_Vector2 operator*(float fScalar) const { return zR_Vector2(x * fScalar, y * fScalar); }
    zR_Vector2 operator/(float fScalar) const { return zR_Vector2(x / fScalar, y / fScalar); }
};
