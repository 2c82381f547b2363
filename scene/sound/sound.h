// One playing sound: its name and category, its volumes and the fade state
// machine. The output side is zR_Sound_Impl.
#pragma once

#include <string>

#include "core/engine/frame_time.h"

class zR_Sound {
public:
    enum State : int { State_Created = 0, State_FadingIn = 1, State_Playing = 2, State_FadingOut = 3, State_Finished = 4 };

    zR_Sound(const std::string& sName, const std::string& sCategory);
    virtual ~zR_Sound();
    zR_Sound(const zR_Sound&) = delete;
    zR_Sound& operator=(const zR_Sound&) = delete;

    virtual void Stop();
    // Ends any fade: both volumes take the value.
    virtual void SetVolume(float fVolume);
    virtual void Play(bool bLoop, float fFade) = 0;
    // 0 stops at once; otherwise the volume falls by 1 / fade a second.
    virtual void FadeOut(float fFade);
    virtual void Pause(bool bPause);
    // The fade step; nothing moves while paused.
    virtual void Process(const zR_FrameTime& frameTime);
    virtual void Release();
    virtual void UpdateVolume(float fVolume) = 0;

    // A fade that is not a positive, finite number of seconds would never
    // end (or would end in a NaN volume): it counts as no fade.
    static bool IsFade(float fFade);

    const std::string& GetName() const { return m_sName; }
    const std::string& GetCategory() const { return m_sCategory; }
    int GetState() const { return m_nState; }
    bool IsPaused() const { return m_bPaused; }
    bool IsLooping() const { return m_bLoop; }
    float GetVolume() const { return m_fVolume; }
    float GetTargetVolume() const { return m_fTargetVolume; }

protected:
    bool m_bLoop = false;
    std::string m_sCategory;
    std::string m_sName;
    float m_fTargetVolume = 1.0f;
    float m_fVolume = 1.0f;
    // Volume units a second; the same for any target.
    float m_fFadeRate = 0.0f;
    int m_nState = State_Created;
    bool m_bPaused = false;
};
