// The sounds that play and their categories: volumes per category, fades,
// pausing one sound or all of them. Sounds are matched by the name they were
// played with. The output side is zR_SoundHub_Impl.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/engine/sound_hub_seam.h"
#include "scene/sound/sound.h"

class zR_SoundHub : public zR_SoundHubSeam {
public:
    // Null outside the hub's lifetime.
    static zR_SoundHub* GetInstance();

    zR_SoundHub();
    ~zR_SoundHub() override;
    zR_SoundHub(const zR_SoundHub&) = delete;
    zR_SoundHub& operator=(const zR_SoundHub&) = delete;

    virtual void Play(const std::string& sName, const std::string& sCategory, bool bLoop, bool bFlag,
                      float fFade) = 0;
    // Every sound of that name fades out.
    virtual void Stop(const std::string& sName, float fFade);
    virtual void SetCategoryVolume(const std::string& sCategory, float fVolume);
    // A category not seen before joins with volume 1.
    virtual float GetCategoryVolume(const std::string& sCategory);
    virtual void StopCategory(const std::string& sCategory);
    virtual void StopAll(float fFade);
    // Only the first sound of that name.
    virtual void Pause(const std::string& sName, bool bPause);
    // Resuming also gives every sound its category's volume again.
    void PauseAll(bool bPause) override;
    // Processes every sound and deletes those that finished.
    void Update(const zR_FrameTime& frameTime) override;
    // A sound fading in or out does not count.
    virtual bool IsPlaying(const std::string& sName);
    virtual void Clear();

    const std::vector<std::unique_ptr<zR_Sound>>& GetSounds() const { return m_vSounds; }
    bool IsPausedAll() const { return m_bPausedAll; }

protected:
    struct Category {
        std::string sName;
        float fVolume;
    };

    std::vector<Category> m_vCategories;
    std::vector<std::unique_ptr<zR_Sound>> m_vSounds;
    bool m_bPausedAll = false;

private:
    static zR_SoundHub* s_pInstance;

protected:
    // The fade a script gave, or 0 with one warning when it is no length of time.
    static float CheckedFade(float fFade, const std::string& sName);
};
