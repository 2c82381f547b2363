// A list of keyframes of up to three float values, evaluated by time steps.
// Each key is (time, curve, values...); the curve of a key shapes the segment
// that leads into it.
#pragma once

#include <vector>

class zR_KeyframeTrack {
public:
    struct Key {
        float m_fTime = 0.0f;
        // Values beyond the track's values per key are 0.
        float m_afValues[3] = {0.0f, 0.0f, 0.0f};
        int m_nCurve = 0;
    };

    // Reads nKeyCount keys of nValuesPerKey + 2 floats from pList. A track
    // without keys, with 0 or more than 3 values per key, or without a list
    // is refused: it stays finished, never fires and writes nothing.
    zR_KeyframeTrack(bool bLoop, const float* pList, int nKeyCount, int nValuesPerKey);

    // Advances by fDt and writes the values at the new time. Writes nothing
    // once finished or when an out value the track needs is missing. Reaching
    // the last key sets the fire flag and either restarts at 0 (loop; the time
    // past the end is dropped) or finishes.
    void Evaluate(float fDt, float* pOut1, float* pOut2, float* pOut3);

    // The curve code of a curve given as a float in a key list.
    static int CurveFromFloat(float fCurve);

    bool IsLoop() const { return m_bLoop; }
    bool IsFinished() const { return m_bFinished; }
    bool IsFired() const { return m_bFire; }
    // The owner clears the flag once it has queued its finish script.
    void ClearFire() { m_bFire = false; }
    int GetKeyCount() const { return m_nKeyCount; }
    int GetValuesPerKey() const { return m_nValuesPerKey; }
    float GetElapsed() const { return m_fElapsed; }
    const std::vector<Key>& GetKeys() const { return m_vKeys; }

private:
    bool m_bLoop = false;
    int m_nKeyCount = 0;
    int m_nValuesPerKey = 0;
    std::vector<Key> m_vKeys;
    float m_fElapsed = 0.0f;
    bool m_bFinished = true;
    bool m_bFire = false;
};
