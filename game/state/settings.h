// The player's options: display, cursor, performance, the volumes of the four
// sound categories and the gamma, kept in "save/settings.json".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Where volume and cursor changes take effect: the application connects the
// sound hub and the cursor. Without one they are only stored.
class zA_SettingsOutput {
public:
    virtual ~zA_SettingsOutput() = default;
    virtual void SetCategoryVolume(const std::string& sCategory, float fVolume) = 0;
    virtual void SetSystemCursor(bool bSystem) = 0;
};

class zA_Settings {
public:
    // The lowest and highest gamma handed to the engine.
    static constexpr float kMinGamma = 0.5f;
    static constexpr float kMaxGamma = 2.0f;

    // The configuration's defaults; nothing is read or applied yet.
    zA_Settings();

    static zA_Settings* GetInstance();
    static void SetInstance(zA_Settings* pInstance);

    void SetOutput(zA_SettingsOutput* pOutput) { m_pOutput = pOutput; }

    // Reads the file and applies what it holds; without a readable file the
    // defaults are written and applied. A file that is there but can not be
    // read is moved aside to a numbered copy first ("save/settings.json.bad-N");
    // without such a copy it is never overwritten in this run. One that can
    // not be read at all (no right to read it, a read error) stays as it is
    // and is not overwritten either.
    void Load();
    // Writes the file; false when the write failed (the file manager logs it)
    // or a damaged file could not be kept.
    bool Save();
    // The lines the last Load logged: it runs before the run's log file is
    // started, so the game logs them again once it is.
    const std::vector<std::string>& GetLoadLines() const { return m_vLoadLines; }

    // Store only: just stores. Otherwise an unchanged value answers true, a
    // change asks the engine for the display mode (the application stores the
    // mode it got).
    bool SetFullscreen(bool bValue, bool bStoreOnly);
    bool GetFullscreen() const { return m_bFullscreen; }
    bool SetWidescreen(bool bValue, bool bStoreOnly);
    bool GetWidescreen() const { return m_bWidescreen; }
    // Clamps to 0..1; stores it for "sfx", "env", "soundtrack" and "voice",
    // and hands any category to the sound output.
    void SetVolume(const std::string& sCategory, float fValue);
    // The stored volume; 0 for any other category.
    float GetVolume(const std::string& sCategory) const;
    void SetSysCursor(bool bValue);
    bool GetSysCursor() const { return m_bSysCursor; }
    // Clamped to kMinGamma..kMaxGamma, then stored and handed to the engine.
    void SetGamma(float fValue);
    float GetGamma() const { return m_fGamma; }
    void SetPerformance(int32_t nValue) { m_nPerformance = nValue; }
    int32_t GetPerformance() const { return m_nPerformance; }

private:
    float* FindVolume(const std::string& sCategory);
    void ApplyAll();
    void KeepDamagedFile();

    bool m_bFullscreen = true;
    bool m_bWidescreen = true;
    bool m_bSysCursor = false;
    int32_t m_nPerformance = 1;
    float m_fSfxVolume = 0.7f;
    float m_fEnvVolume = 0.7f;
    float m_fSoundtrackVolume = 0.7f;
    float m_fVoiceVolume = 0.7f;
    float m_fGamma = 1.0f;
    zA_SettingsOutput* m_pOutput = nullptr;
    bool m_bWritable = true;
    std::vector<std::string> m_vLoadLines;
};
