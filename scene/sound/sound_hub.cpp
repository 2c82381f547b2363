/*
 * Keeps the list of live sounds and the volume of each category, and applies stop, pause and
 * volume requests to the sounds that match. Stopping a sound only marks it finished or starts its
 * fade; it stays in the list until Update finds it finished and deletes it. Clear is the exception
 * and empties the list at once.
 */
#include "scene/sound/sound_hub.h"

#include "core/log.h"

zR_SoundHub* zR_SoundHub::s_pInstance = nullptr;

zR_SoundHub* zR_SoundHub::GetInstance()
{
    return s_pInstance;
}

zR_SoundHub::zR_SoundHub()
{
    // The first hub keeps the slot; a later one neither replaces it nor, in its destructor, clears
    // it.
    if (!s_pInstance)
        s_pInstance = this;
}

zR_SoundHub::~zR_SoundHub()
{
    zR_SoundHub::Clear();
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

float zR_SoundHub::CheckedFade(float fFade, const std::string& sName)
{
    // 0 is a plain request for no fade and passes without a warning; negative, infinite and NaN
    // values are logged.
    if (fFade == 0.0f || zR_Sound::IsFade(fFade))
        return fFade;
    LogPrintf("Warning: sound \"%s\" fade %g is not a length of time; it plays without a fade", sName.c_str(),
              static_cast<double>(fFade));
    return 0.0f;
}

void zR_SoundHub::Stop(const std::string& sName, float fFade)
{
    fFade = CheckedFade(fFade, sName);
    for (const std::unique_ptr<zR_Sound>& pSound : m_vSounds) {
        if (pSound->GetName() == sName)
            pSound->FadeOut(fFade);
    }
}

void zR_SoundHub::SetCategoryVolume(const std::string& sCategory, float fVolume)
{
    // Called for its side effect: an unknown category is added, so the loop below finds an entry
    // to set.
    GetCategoryVolume(sCategory);
    for (Category& category : m_vCategories) {
        if (category.sName == sCategory)
            category.fVolume = fVolume;
    }
    for (const std::unique_ptr<zR_Sound>& pSound : m_vSounds) {
        if (pSound->GetCategory() == sCategory)
            pSound->SetVolume(fVolume);
    }
}

float zR_SoundHub::GetCategoryVolume(const std::string& sCategory)
{
    for (const Category& category : m_vCategories) {
        if (category.sName == sCategory)
            return category.fVolume;
    }
    m_vCategories.push_back({sCategory, 1.0f});
    return 1.0f;
}

void zR_SoundHub::StopCategory(const std::string& sCategory)
{
    for (const std::unique_ptr<zR_Sound>& pSound : m_vSounds) {
        // FadeOut(0) also calls Release, which the base class's Stop does not.
        if (pSound->GetCategory() == sCategory)
            pSound->FadeOut(0.0f);
    }
}

void zR_SoundHub::StopAll(float fFade)
{
    fFade = CheckedFade(fFade, "");
    for (const std::unique_ptr<zR_Sound>& pSound : m_vSounds)
        pSound->FadeOut(fFade);
    m_bPausedAll = false;
}

void zR_SoundHub::Pause(const std::string& sName, bool bPause)
{
    for (const std::unique_ptr<zR_Sound>& pSound : m_vSounds) {
        if (pSound->GetName() == sName) {
            pSound->Pause(bPause);
            return;
        }
    }
}

void zR_SoundHub::PauseAll(bool bPause)
{
    // Kept so that a sound started during the pause can be paused as well.
    m_bPausedAll = bPause;
    for (const std::unique_ptr<zR_Sound>& pSound : m_vSounds)
        pSound->Pause(bPause);
    if (bPause)
        return;
    for (const Category& category : m_vCategories) {
        for (const std::unique_ptr<zR_Sound>& pSound : m_vSounds) {
            if (pSound->GetCategory() == category.sName)
                pSound->SetVolume(category.fVolume);
        }
    }
}

void zR_SoundHub::Update(const zR_FrameTime& frameTime)
{
    for (size_t i = 0; i < m_vSounds.size();) {
        m_vSounds[i]->Process(frameTime);
        // After an erase the next sound moves into slot i, so i only advances when nothing was
        // removed.
        if (m_vSounds[i]->GetState() == zR_Sound::State_Finished)
            m_vSounds.erase(m_vSounds.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

bool zR_SoundHub::IsPlaying(const std::string& sName)
{
    for (const std::unique_ptr<zR_Sound>& pSound : m_vSounds) {
        if (pSound->GetName() == sName && pSound->GetState() == zR_Sound::State_Playing)
            return true;
    }
    return false;
}

void zR_SoundHub::Clear()
{
    // Categories and their volumes survive; only the sounds go.
    StopAll(0.0f);
    m_vSounds.clear();
}
