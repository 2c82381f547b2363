// Key-frame arithmetic of complex animations: which key a line has reached,
// how far it is towards the next one, and the curves between the two.
//
// A complex-animation segment is shaped by the interpolation of the key it
// starts from (the earlier key). The scene's property tracks (zR_KeyframeTrack)
// use the curve of the key they lead into; the two rules are kept in separate
// helpers on purpose.
#pragma once

#include <cmath>

enum zR_ComplexInterpolation : int {
    ZR_COMPLEX_LINEAR = 0,
    ZR_COMPLEX_EASE_IN = 1,
    ZR_COMPLEX_EASE_OUT = 2,
    ZR_COMPLEX_EASE_IN_OUT = 3,
    ZR_COMPLEX_BEZIER = 4,
};

// Where one line stands at a function time.
struct zR_ComplexKeyPick {
    // The key reached; -1 before the first key or for a line without keys.
    int nKey = -1;
    // The key the segment leads to; nKey itself at the last key.
    int nNext = -1;
    // Progress from nKey towards nNext, linear in time; 0 when nNext == nKey.
    float fU = 0.0f;
    // A line that does not loop has run past its last key.
    bool bEnded = false;
};

// (1-u)^3 p0 + 3(1-u)^2 u p1 + 3(1-u) u^2 p2 + u^3 p3.
float ComplexCubicBezier(float fP0, float fP1, float fP2, float fP3, float fU);

// A scalar between the key reached and the next one, by the reached key's
// interpolation: the Bezier runs through the reached key's forward handle and
// the next key's backward handle. Unknown codes are linear.
float ComplexSegmentValue(int nInterpolation, float fFrom, float fFromForward, float fToBackward, float fTo,
                          float fU);

// The curve of crop-rectangle and grid components: the sine curves as for
// scalars, the Bezier code (they have no handles) and unknown codes linear.
float ComplexSegmentCurve(int nInterpolation, float fFrom, float fTo, float fU);

// The texture frame an animated value shows: truncated toward zero. Values
// beyond the int range are clamped to it and NaN gives 0, never an undefined
// cast.
int ComplexFrameIndex(float fValue);

// The key index, the progress and the loop handling of one line at fTime.
// timeAt(i) gives the time of key i. A looping line that has run past its
// last key moves its loop offset back to loop_frame (out of range counts as
// 0) and shows its last key this frame.
template <class TimeAt>
zR_ComplexKeyPick PickComplexKey(int nCount, TimeAt timeAt, float fTime, bool bLoop, int nLoopFrame,
                                 float& fLoopOffset)
{
    zR_ComplexKeyPick pick;
    const float fG = fTime - fLoopOffset;
    for (int i = 0; i < nCount && timeAt(i) <= fG; ++i)
        pick.nKey = i;

    if (nCount > 0 && fG > timeAt(nCount - 1)) {
        if (bLoop) {
            const int nBack = (nLoopFrame >= 0 && nLoopFrame < nCount) ? nLoopFrame : 0;
            fLoopOffset += timeAt(nCount - 1) - timeAt(nBack);
        } else {
            pick.bEnded = true;
        }
    }
    if (pick.nKey < 0)
        return pick;

    pick.nNext = pick.nKey < nCount - 1 ? pick.nKey + 1 : pick.nKey;
    if (pick.nNext != pick.nKey) {
        // The scan stops before the first later key, so the span is positive.
        const float fFrom = timeAt(pick.nKey);
        pick.fU = (fG - fFrom) / (timeAt(pick.nNext) - fFrom);
    }
    return pick;
}

class SFrame;

// A scalar line between the key reached and the next key, shaped by the key
// reached.
float ComplexKeyValue(const SFrame& from, const SFrame& to, float fU);
