/*
 * Unpacks a flat float list into keys and plays them against an elapsed time that Evaluate
 * advances. Evaluate finds the last key reached, interpolates towards the next one, and at the
 * last key raises the fire flag, which stays up until ClearFire.
 */
#include "scene/objects/keyframe_track.h"

#include <cmath>

#include "core/maths/curves.h"

namespace {

constexpr float kCurveTolerance = 0.0001f;
constexpr int kMaxValues = 3;

} // namespace

zR_KeyframeTrack::zR_KeyframeTrack(bool bLoop, const float* pList, int nKeyCount, int nValuesPerKey)
{
    if (nKeyCount <= 0 || nValuesPerKey <= 0 || nValuesPerKey > kMaxValues || pList == nullptr)
        return;

    m_bLoop = bLoop;
    m_nKeyCount = nKeyCount;
    m_nValuesPerKey = nValuesPerKey;
    m_bFinished = false;
    m_vKeys.resize(static_cast<std::size_t>(nKeyCount));
    for (Key& key : m_vKeys) {
        // Each key takes nValuesPerKey + 2 floats: with 2 values the list reads time, curve,
        // value, value, and the next key starts 4 floats on.
        key.m_fTime = pList[0];
        key.m_nCurve = CurveFromFloat(pList[1]);
        for (int k = 0; k < nValuesPerKey; ++k)
            key.m_afValues[k] = pList[2 + k];
        pList += nValuesPerKey + 2;
    }
}

int zR_KeyframeTrack::CurveFromFloat(float fCurve)
{
    // Codes are matched with a small tolerance: 1.00005 is still ease-in, while 1.5 or 0 falls
    // through to linear.
    if (std::fabs(fCurve - 1.0f) < kCurveTolerance)
        return ZR_CURVE_EASE_IN;
    if (std::fabs(fCurve - 2.0f) < kCurveTolerance)
        return ZR_CURVE_EASE_OUT;
    if (std::fabs(fCurve - 3.0f) < kCurveTolerance)
        return ZR_CURVE_EASE_IN_OUT;
    return ZR_CURVE_LINEAR;
}

void zR_KeyframeTrack::Evaluate(float fDt, float* pOut1, float* pOut2, float* pOut3)
{
    if (m_vKeys.empty() || pOut1 == nullptr || m_bFinished)
        return;
    // Tested before the time advances, so a refused call does not use up any of the track.
    if ((m_nValuesPerKey >= 2 && pOut2 == nullptr) || (m_nValuesPerKey >= 3 && pOut3 == nullptr))
        return;
    float* apOut[3] = {pOut1, pOut2, pOut3};

    m_fElapsed += fDt;

    std::size_t nIndex = 0;
    // The scan stops at the first key still ahead, so keys must be in ascending time order.
    for (std::size_t k = 1; k < m_vKeys.size() && m_vKeys[k].m_fTime <= m_fElapsed; ++k)
        nIndex = k;

    if (nIndex + 1 < m_vKeys.size()) {
        const Key& from = m_vKeys[nIndex];
        const Key& to = m_vKeys[nIndex + 1];
        const float fLength = to.m_fTime - from.m_fTime;
        // Keys sharing one time would divide by zero; the later key wins.
        const float fT = fLength != 0.0f ? (m_fElapsed - from.m_fTime) / fLength : 1.0f;
        for (int k = 0; k < m_nValuesPerKey; ++k)
            *apOut[k] = InterpolateByCurve(to.m_nCurve, from.m_afValues[k], to.m_afValues[k], fT);
        return;
    }

    // A track with a single key gets here on its first call, whatever that key's time.
    const Key& last = m_vKeys.back();
    for (int k = 0; k < m_nValuesPerKey; ++k)
        *apOut[k] = last.m_afValues[k];
    m_bFire = true;
    if (m_bLoop)
        m_fElapsed = 0.0f;
    else
        m_bFinished = true;
}
