/*
 * Moves a sound's volume and state through its fades, one frame at a time. Derived classes supply
 * playback and pass the volume on through UpdateVolume. State_Finished is only a mark here:
 * zR_SoundHub::Update sees it and deletes the sound.
 */
#include "scene/sound/sound.h"

#include <algorithm>
#include <cmath>

zR_Sound::zR_Sound(const std::string& sName, const std::string& sCategory) : m_sCategory(sCategory), m_sName(sName) {}

zR_Sound::~zR_Sound() = default;

void zR_Sound::Stop()
{
    m_nState = State_Finished;
}

void zR_Sound::SetVolume(float fVolume)
{
    m_fTargetVolume = fVolume;
    m_fVolume = fVolume;
    UpdateVolume(fVolume);
}

bool zR_Sound::IsFade(float fFade)
{
    return std::isfinite(fFade) && fFade > 0.0f;
}

void zR_Sound::FadeOut(float fFade)
{
    if (!IsFade(fFade)) {
        m_fFadeRate = 0.0f;
        m_nState = State_Finished;
        Release();
        return;
    }
    m_nState = State_FadingOut;
    // The rate spans the full 0..1 range: with fade 2 it is 0.5 a second, so a sound at volume 0.5
    // is silent after 1 second.
    m_fFadeRate = 1.0f / fFade;
}

void zR_Sound::Pause(bool bPause)
{
    m_bPaused = bPause;
}

void zR_Sound::Process(const zR_FrameTime& frameTime)
{
    if (m_bPaused)
        return;
    if (m_nState == State_FadingIn) {
        // min lands exactly on the target, which the equality test below relies on.
        m_fVolume = std::min(m_fTargetVolume, m_fVolume + m_fFadeRate * frameTime.dt);
        UpdateVolume(m_fVolume);
        if (m_fVolume == m_fTargetVolume)
            m_nState = State_Playing;
    } else if (m_nState == State_FadingOut) {
        m_fVolume = std::max(m_fVolume - m_fFadeRate * frameTime.dt, 0.0f);
        UpdateVolume(m_fVolume);
        if (m_fVolume == 0.0f) {
            m_nState = State_Finished;
            Release();
        }
    }
}

void zR_Sound::Release() {}
