/*
 * Keeps the player's options in memory, reads and writes them as one table, and hands volumes,
 * cursor and gamma on to the connected output and the engine. The constructor fills in the
 * configuration's defaults and Load overrides them key by key, so an absent key keeps its default.
 * Load also decides whether Save may write: m_bWritable turns false when the file is there but
 * unreadable, or damaged with no copy kept. SetOutput applies nothing itself, so the output has to
 * be connected before Load for the loaded values to reach it.
 */
#include "game/state/settings.h"

#include <cmath>
#include <memory>

#include "core/data/data_tree.h"
#include "core/engine/zerova.h"
#include "core/files/file_manager.h"
#include "core/formats/data_file.h"
#include "core/log.h"
#include "core/messages/mediator.h"
#include "core/messages/message_names.h"
#include "game/state/game_config.h"
#include "game/state/unreadable_save.h"

namespace {

zA_Settings* g_pInstance = nullptr;
const char* const kSettingsFile = "save/settings.json";

// NaN is no value at all: it takes the lower bound.
float Clamp(float fValue, float fLow, float fHigh)
{
    // Negated on purpose, since every comparison with NaN is false: Clamp(NaN, 0.5, 2) gives 0.5
    // here, while a plain "fValue < fLow" would let NaN through both tests.
    if (!(fValue >= fLow))
        return fLow;
    return fValue > fHigh ? fHigh : fValue;
}

} // namespace

zA_Settings::zA_Settings()
{
    const zA_GameConfig config;
    m_bFullscreen = config.GetDefaultFullscreen(true);
    m_bWidescreen = config.GetDefaultWidescreen(true);
    m_bSysCursor = config.GetDefaultSyscursor(false);
    // The default is only ever 0 or 1, but Load and SetPerformance store whatever integer they are
    // given.
    m_nPerformance = config.GetDefaultPerformance(true) ? 1 : 0;
    m_fSfxVolume = Clamp(config.GetDefaultVolume("sfx", 0.7f), 0.0f, 1.0f);
    m_fEnvVolume = Clamp(config.GetDefaultVolume("env", 0.7f), 0.0f, 1.0f);
    m_fSoundtrackVolume = Clamp(config.GetDefaultVolume("soundtrack", 0.7f), 0.0f, 1.0f);
    m_fVoiceVolume = Clamp(config.GetDefaultVolume("voice", 0.7f), 0.0f, 1.0f);
    // Clamped by hand rather than through SetGamma, which would already reach the engine.
    m_fGamma = Clamp(config.GetDefaultGamma(1.0f), kMinGamma, kMaxGamma);
}

zA_Settings* zA_Settings::GetInstance()
{
    return g_pInstance;
}

void zA_Settings::SetInstance(zA_Settings* pInstance)
{
    g_pInstance = pInstance;
}

void zA_Settings::Load()
{
    m_vLoadLines.clear();
    // Each Load judges the file anew, so an earlier refusal to write does not outlast it.
    m_bWritable = true;
    std::unique_ptr<zR_Data> pData;
    zR_FileManager* files = zR_FileManager::GetInstance();
    if (files) {
        // The settings load before the run's log file is started: their lines
        // are kept for the log as well.
        const zR_LogKeeper keeper;
        files->SetQuiet(true);
        pData.reset(LoadDataFromFile(kSettingsFile, 0));
        files->SetQuiet(false);
        std::string full;
        std::string reason;
        // Has to follow the load directly: it goes by the file manager's last read failure.
        const bool bUnreadable = !pData && zA_FindUnreadableSave(kSettingsFile, full, reason);
        // Data that parses but is no table counts as damaged too. A missing file is neither
        // damaged nor unreadable and leads to the first start below.
        const bool bDamaged = !(pData && pData->AsTable()) && files->FindFile(kSettingsFile) == 0;
        // Tested first because a file that can not be read may satisfy bDamaged as well, and would
        // then be moved aside.
        if (bUnreadable) {
            // It may be whole: nothing is written over it.
            m_bWritable = false;
            LogPrintf("Warning: zA_Settings: %s can not be read from \"%s\" (%s); it is left as it is, the defaults "
                      "are used and the settings are not saved.",
                      kSettingsFile, full.c_str(), reason.c_str());
        } else if (bDamaged) {
            KeepDamagedFile();
        }
        m_vLoadLines = keeper.GetLines();
    }
    const zR_DataTable* pTable = pData ? pData->AsTable() : nullptr;
    if (!pTable) {
        // First start (or a damaged file): the defaults become the player's.
        Save();
        // Runs whether or not Save wrote anything: without a usable file the defaults still have
        // to reach the output and the engine.
        ApplyAll();
        return;
    }
    // Performance, fullscreen and widescreen are only stored, so loading changes no display mode.
    // The cursor, volumes and gamma go through their setters, which also apply them.
    if (const zR_Data* p = pTable->AtKey("performance"))
        m_nPerformance = p->GetInt();
    if (const zR_Data* p = pTable->AtKey("fullscreen"))
        m_bFullscreen = p->GetBool();
    if (const zR_Data* p = pTable->AtKey("widescreen"))
        m_bWidescreen = p->GetBool();
    if (const zR_Data* p = pTable->AtKey("syscursor"))
        SetSysCursor(p->GetBool());
    for (const char* category : {"sfx", "env", "soundtrack", "voice"}) {
        // "sfx" looks up "sfx_volume"; the keys must stay the ones Save writes, or the value falls
        // back to its default.
        if (const zR_Data* p = pTable->AtKey(std::string(category) + "_volume"))
            SetVolume(category, p->GetFloat());
    }
    if (const zR_Data* p = pTable->AtKey("gamma"))
        SetGamma(p->GetFloat());
}

// Needs a file manager, whose pointer is used unchecked: Load calls this only after finding one.
void zA_Settings::KeepDamagedFile()
{
    const std::string copy = zR_FileManager::GetInstance()->KeepDamagedCopy(kSettingsFile, true);
    if (!copy.empty()) {
        LogPrintf("Warning: zA_Settings: %s can not be read; it is kept as %s and the defaults are used.",
                  kSettingsFile, copy.c_str());
        return;
    }
    // Overwriting it would lose what it holds.
    m_bWritable = false;
    LogPrintf("Warning: zA_Settings: %s can not be read and no copy of it could be kept; the defaults are used and "
              "the settings are not saved.",
              kSettingsFile);
}

bool zA_Settings::Save()
{
    if (!m_bWritable)
        return false;
    zR_DataTable table;
    table.SetInt("performance", m_nPerformance);
    table.SetBool("fullscreen", m_bFullscreen);
    table.SetBool("widescreen", m_bWidescreen);
    table.SetBool("syscursor", m_bSysCursor);
    table.SetFloat("sfx_volume", m_fSfxVolume);
    table.SetFloat("env_volume", m_fEnvVolume);
    table.SetFloat("soundtrack_volume", m_fSoundtrackVolume);
    table.SetFloat("voice_volume", m_fVoiceVolume);
    table.SetFloat("gamma", m_fGamma);
    return SaveDataToFile(table, kSettingsFile, 0, false);
}

bool zA_Settings::SetFullscreen(bool bValue, bool bStoreOnly)
{
    if (bStoreOnly) {
        m_bFullscreen = bValue;
        return true;
    }
    if (bValue == m_bFullscreen)
        return true;
    Zerova* engine = Zerova::GetInstance();
    // The field keeps the old mode here; only a call with bStoreOnly changes it. Without an engine
    // the answer is false.
    return engine && engine->ChangeDisplayMode(bValue);
}

bool zA_Settings::SetWidescreen(bool bValue, bool bStoreOnly)
{
    if (bStoreOnly) {
        m_bWidescreen = bValue;
        return true;
    }
    if (bValue == m_bWidescreen)
        return true;
    if (zR_Mediator* bus = zR_Mediator::GetInstance()) {
        zR_DataTable message;
        // The new value travels in the message because m_bWidescreen still holds the old one.
        message.SetBool("widescreen", bValue);
        bus->Send(zA_Msg::Command_Application_ChangeWidescreen, &message);
    }
    Zerova* engine = Zerova::GetInstance();
    // Asks for the fullscreen state already stored, so that the mode is set again for the new
    // width alone.
    return engine && engine->ChangeDisplayMode(m_bFullscreen);
}

float* zA_Settings::FindVolume(const std::string& sCategory)
{
    if (sCategory == "sfx")
        return &m_fSfxVolume;
    if (sCategory == "env")
        return &m_fEnvVolume;
    if (sCategory == "soundtrack")
        return &m_fSoundtrackVolume;
    if (sCategory == "voice")
        return &m_fVoiceVolume;
    return nullptr;
}

void zA_Settings::SetVolume(const std::string& sCategory, float fValue)
{
    const float fVolume = Clamp(fValue, 0.0f, 1.0f);
    if (float* pStored = FindVolume(sCategory))
        *pStored = fVolume;
    if (m_pOutput)
        m_pOutput->SetCategoryVolume(sCategory, fVolume);
}

float zA_Settings::GetVolume(const std::string& sCategory) const
{
    // FindVolume is not const because SetVolume writes through its pointer; here the field is only
    // read.
    float* pStored = const_cast<zA_Settings*>(this)->FindVolume(sCategory);
    return pStored ? *pStored : 0.0f;
}

void zA_Settings::SetSysCursor(bool bValue)
{
    m_bSysCursor = bValue;
    if (m_pOutput)
        m_pOutput->SetSystemCursor(bValue);
}

void zA_Settings::SetGamma(float fValue)
{
    m_fGamma = Clamp(fValue, kMinGamma, kMaxGamma);
    if (Zerova* engine = Zerova::GetInstance())
        engine->SetGamma(m_fGamma);
}

// Sends the stored values back through their setters. They are within bounds already, so only the
// calls to the output and the engine matter.
void zA_Settings::ApplyAll()
{
    SetSysCursor(m_bSysCursor);
    for (const char* category : {"sfx", "env", "soundtrack", "voice"})
        SetVolume(category, GetVolume(category));
    SetGamma(m_fGamma);
}
