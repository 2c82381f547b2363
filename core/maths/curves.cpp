#include "core/maths/curves.h"

#include <cmath>

namespace {

// Content was authored against these truncated constants and single-precision
// sines; the exact values of pi would shift eased positions slightly.
constexpr float kPi = 3.141592f;
constexpr float kHalfPi = 1.570796f;

} // namespace

float EaseOutSine(float fT)
{
    return std::sin(fT * kPi * 0.5f);
}

float EaseInSine(float fT)
{
    return std::sin(fT * kPi / 2.0f - kHalfPi) + 1.0f;
}

float EaseInOutSine(float fT)
{
    return (std::sin(fT * kPi - kHalfPi) + 1.0f) / 2.0f;
}

float Lerp(float fA, float fB, float fT)
{
    return fA + (fB - fA) * fT;
}

float LerpEaseInOut(float fA, float fB, float fT)
{
    return fA + (fB - fA) * EaseInOutSine(fT);
}

float InterpolateByCurve(int nCurve, float fA, float fB, float fT)
{
    float fFactor = fT;
    switch (nCurve) {
    case ZR_CURVE_EASE_IN:
        fFactor = EaseInSine(fT);
        break;
    case ZR_CURVE_EASE_OUT:
        fFactor = EaseOutSine(fT);
        break;
    case ZR_CURVE_EASE_IN_OUT:
        fFactor = EaseInOutSine(fT);
        break;
    default:
        break;
    }
    return fA + (fB - fA) * fFactor;
}
