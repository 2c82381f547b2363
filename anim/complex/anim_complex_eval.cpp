/*
 * Computes values between two key frames, with ComplexKeyValue as the entry for scalar lines: the
 * earlier key picks the curve, and only the Bezier code uses the handles.
 */
#include "anim/complex/anim_complex_eval.h"

#include <limits>

#include "anim/complex/complex_anim_model.h"
#include "core/maths/curves.h"

// fU is the curve parameter itself and is not solved for time. Values 0, 0, 10, 10 at fU 0.25 give
// 1.40625 + 0.15625 = 1.5625, where a straight line gives 2.5.
float ComplexCubicBezier(float fP0, float fP1, float fP2, float fP3, float fU)
{
    const float fV = 1.0f - fU;
    return fV * fV * fV * fP0 + 3.0f * fV * fV * fU * fP1 + 3.0f * fV * fU * fU * fP2 + fU * fU * fU * fP3;
}

float ComplexSegmentValue(int nInterpolation, float fFrom, float fFromForward, float fToBackward, float fTo,
                          float fU)
{
    if (nInterpolation == ZR_COMPLEX_BEZIER)
        return ComplexCubicBezier(fFrom, fFromForward, fToBackward, fTo, fU);
    return ComplexSegmentCurve(nInterpolation, fFrom, fTo, fU);
}

float ComplexSegmentCurve(int nInterpolation, float fFrom, float fTo, float fU)
{
    // The scene's curve codes are the complex codes below the Bezier one, which
    // both treat as linear.
    static_assert(int{ZR_COMPLEX_LINEAR} == int{ZR_CURVE_LINEAR} && int{ZR_COMPLEX_EASE_IN} == int{ZR_CURVE_EASE_IN} &&
                  int{ZR_COMPLEX_EASE_OUT} == int{ZR_CURVE_EASE_OUT} &&
                  int{ZR_COMPLEX_EASE_IN_OUT} == int{ZR_CURVE_EASE_IN_OUT});
    return InterpolateByCurve(nInterpolation, fFrom, fTo, fU);
}

int ComplexFrameIndex(float fValue)
{
    // 2147483648 is the first float above the int range.
    if (std::isnan(fValue))
        return 0;
    if (fValue >= 2147483648.0f)
        return std::numeric_limits<int>::max();
    if (fValue <= -2147483648.0f)
        return std::numeric_limits<int>::min();
    return static_cast<int>(fValue);
}

float ComplexKeyValue(const SFrame& from, const SFrame& to, float fU)
{
    return ComplexSegmentValue(from.m_nInterpolation, from.m_fValue, from.m_fFmV, to.m_fBmV, to.m_fValue, fU);
}
