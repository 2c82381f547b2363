// The easing curves shared by property animators, grid frames, complex
// animations and the transporter. Curve codes: 0 linear, 1 sine ease-in,
// 2 sine ease-out, 3 sine ease-in-out; any other code is linear.
#pragma once

enum zR_CurveCode : int {
    ZR_CURVE_LINEAR = 0,
    ZR_CURVE_EASE_IN = 1,
    ZR_CURVE_EASE_OUT = 2,
    ZR_CURVE_EASE_IN_OUT = 3,
};

// a + (b - a) x f(t), f chosen by the curve code. t is not clamped.
float InterpolateByCurve(int nCurve, float fA, float fB, float fT);
float Lerp(float fA, float fB, float fT);
float LerpEaseInOut(float fA, float fB, float fT);
float EaseInSine(float fT);
float EaseOutSine(float fT);
float EaseInOutSine(float fT);
