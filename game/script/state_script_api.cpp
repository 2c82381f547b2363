// Profiles, settings, the four sound categories and the game configuration:
// thin handlers over the profile list, the settings, the sound hub and the
// configuration reader, which hold the rules.
#include "game/script/game_script_api.h"

#include "core/data/data_tree.h"
#include "core/log.h"
#include "game/state/game_config.h"
#include "game/state/profiles.h"
#include "game/state/settings.h"
#include "platform/audio.h"
#include "scene/sound/sound_hub.h"
#include "scene/sound/sound_hub_impl.h"
#include "script/api/script_args.h"
#include "script/script_hub.h"

using namespace zr_script_args;

namespace {

// Profiles.

void GetProfileList(zR_DataArray&, void*, zR_DataArray& results)
{
    zR_DataArray* pNames = results.AddArray();
    if (const zA_Profiles* pProfiles = zA_Profiles::GetInstance()) {
        for (const zA_ProfileEntry& entry : pProfiles->GetEntries())
            pNames->AddString(entry.sName);
    }
}

void GetCurrentProfile(zR_DataArray&, void*, zR_DataArray& results)
{
    const zA_Profiles* pProfiles = zA_Profiles::GetInstance();
    // Without the list nothing could be read: the list's own error id.
    results.AddString(pProfiles ? pProfiles->GetCurrentProfileName() : std::string("za_error"));
}

void SetCurrentProfile(zR_DataArray& args, void*, zR_DataArray&)
{
    if (zA_Profiles* pProfiles = zA_Profiles::GetInstance())
        pProfiles->SelectByName(String(args, 0));
}

void AddProfile(zR_DataArray& args, void*, zR_DataArray& results)
{
    zA_Profiles* pProfiles = zA_Profiles::GetInstance();
    results.AddBool(pProfiles && pProfiles->AddProfile(String(args, 0)));
}

void DeleteProfile(zR_DataArray& args, void*, zR_DataArray&)
{
    if (zA_Profiles* pProfiles = zA_Profiles::GetInstance())
        pProfiles->DeleteProfile(String(args, 0));
}

void LoadCurrentProfile(zR_DataArray&, void*, zR_DataArray& results)
{
    zA_Profiles* pProfiles = zA_Profiles::GetInstance();
    results.AddBool(pProfiles && pProfiles->LoadCurrentProfile());
}

void SaveProfiles(zR_DataArray&, void*, zR_DataArray&)
{
    if (zA_Profiles* pProfiles = zA_Profiles::GetInstance())
        pProfiles->SaveCurrentProfile();
}

// Settings.

void SetSoundVolume(zR_DataArray& args, void*, zR_DataArray&)
{
    if (zA_Settings* pSettings = zA_Settings::GetInstance())
        pSettings->SetVolume(String(args, 0), Float(args, 1));
}

void GetSoundVolume(zR_DataArray& args, void*, zR_DataArray& results)
{
    const zA_Settings* pSettings = zA_Settings::GetInstance();
    results.AddFloat(pSettings ? pSettings->GetVolume(String(args, 0)) : 0.0f);
}

void SetFullScreen(zR_DataArray& args, void*, zR_DataArray& results)
{
    zA_Settings* pSettings = zA_Settings::GetInstance();
    results.AddBool(pSettings && pSettings->SetFullscreen(Bool(args, 0), false));
}

void GetFullScreen(zR_DataArray&, void*, zR_DataArray& results)
{
    const zA_Settings* pSettings = zA_Settings::GetInstance();
    results.AddBool(pSettings && pSettings->GetFullscreen());
}

void SetWideScreen(zR_DataArray& args, void*, zR_DataArray& results)
{
    zA_Settings* pSettings = zA_Settings::GetInstance();
    results.AddBool(pSettings && pSettings->SetWidescreen(Bool(args, 0), false));
}

void GetWideScreen(zR_DataArray&, void*, zR_DataArray& results)
{
    const zA_Settings* pSettings = zA_Settings::GetInstance();
    results.AddBool(pSettings && pSettings->GetWidescreen());
}

void GetGamma(zR_DataArray&, void*, zR_DataArray& results)
{
    const zA_Settings* pSettings = zA_Settings::GetInstance();
    results.AddFloat(pSettings ? pSettings->GetGamma() : 1.0f);
}

void SetGamma(zR_DataArray& args, void*, zR_DataArray&)
{
    if (zA_Settings* pSettings = zA_Settings::GetInstance())
        pSettings->SetGamma(Float(args, 0));
}

void SetPerformanceMode(zR_DataArray& args, void*, zR_DataArray&)
{
    if (zA_Settings* pSettings = zA_Settings::GetInstance())
        pSettings->SetPerformance(Int(args, 0));
}

void GetPerformanceMode(zR_DataArray&, void*, zR_DataArray& results)
{
    const zA_Settings* pSettings = zA_Settings::GetInstance();
    results.AddInt(pSettings ? pSettings->GetPerformance() : 0);
}

void SetSysCursor(zR_DataArray& args, void*, zR_DataArray&)
{
    if (zA_Settings* pSettings = zA_Settings::GetInstance())
        pSettings->SetSysCursor(Bool(args, 0));
}

void GetSysCursor(zR_DataArray&, void*, zR_DataArray& results)
{
    const zA_Settings* pSettings = zA_Settings::GetInstance();
    results.AddBool(pSettings && pSettings->GetSysCursor());
}

void SaveSettings(zR_DataArray&, void*, zR_DataArray&)
{
    if (zA_Settings* pSettings = zA_Settings::GetInstance())
        pSettings->Save();
}

// Sound: one function per category. The flag marks effects; it is stored
// with the sound and changes nothing in its playback.

void Play(const zR_DataArray& args, const char* szCategory, bool bFlag)
{
    if (zR_SoundHub* pHub = zR_SoundHub::GetInstance())
        pHub->Play(String(args, 0), szCategory, Bool(args, 1), bFlag, Float(args, 2));
}

void PlaySfx(zR_DataArray& args, void*, zR_DataArray&)
{
    Play(args, "sfx", true);
}

void PlayEnv(zR_DataArray& args, void*, zR_DataArray&)
{
    Play(args, "env", false);
}

void PlaySoundtrack(zR_DataArray& args, void*, zR_DataArray&)
{
    Play(args, "soundtrack", false);
}

void PlayVoice(zR_DataArray& args, void*, zR_DataArray&)
{
    Play(args, "voice", false);
}

// Without an opened output there is no device to play on either.
void IsNoSoundDevice(zR_DataArray&, void*, zR_DataArray& results)
{
    const auto* pHub = dynamic_cast<const zR_SoundHub_Impl*>(zR_SoundHub::GetInstance());
    zR_AudioOutput* pOutput = pHub ? pHub->GetOutput() : nullptr;
    results.AddBool(!pOutput || pOutput->GetOutputDeviceCount() == 0);
}

// Configuration. The reader holds nothing, so one made here reads the same
// tree as the application's.

zA_GameConfig Config()
{
    return zA_GameConfig();
}

void ConfigGetHintTime(zR_DataArray& args, void*, zR_DataArray& results)
{
    results.AddInt(Config().GetHintTime(String(args, 0), Int(args, 1)));
}

void ConfigGetSkipTime(zR_DataArray& args, void*, zR_DataArray& results)
{
    results.AddInt(Config().GetSkipTime(String(args, 0), Int(args, 1)));
}

void ConfigGetInventorySize(zR_DataArray& args, void*, zR_DataArray& results)
{
    results.AddInt(Config().GetInventorySize(Int(args, 0)));
}

void ConfigGetProjectVersion(zR_DataArray&, void*, zR_DataArray& results)
{
    results.AddString(Config().GetString("version.currentVersion"));
}

void GetConfigInfo(zR_DataArray& args, void*, zR_DataArray& results)
{
    if (Count(args) == 0) {
        LogPrintf("Error: za.GetConfigInfo must be args");
        return;
    }
    results.AddString(Config().GetString(String(args, 0)));
}

void GetUrl(zR_DataArray&, void*, zR_DataArray& results)
{
    results.AddString(Config().GetPublisherUrl());
}

void GetGuideUrl(zR_DataArray&, void*, zR_DataArray& results)
{
    results.AddString(Config().GetGuideUrl());
}

const zR_ScriptFunctionRow kStateFunctions[] = {
    {"GetProfileList", GetProfileList},
    {"GetCurrentProfile", GetCurrentProfile},
    {"SetCurrentProfile", SetCurrentProfile},
    {"AddProfile", AddProfile},
    {"DeleteProfile", DeleteProfile},
    {"LoadCurrentProfile", LoadCurrentProfile},
    {"SaveProfiles", SaveProfiles},
    {"SetSoundVolume", SetSoundVolume},
    {"GetSoundVolume", GetSoundVolume},
    {"SetFullScreen", SetFullScreen},
    {"GetFullScreen", GetFullScreen},
    {"SetWideScreen", SetWideScreen},
    {"GetWideScreen", GetWideScreen},
    {"GetGamma", GetGamma},
    {"SetGamma", SetGamma},
    {"SetPerformanceMode", SetPerformanceMode},
    {"GetPerformanceMode", GetPerformanceMode},
    {"SetSysCursor", SetSysCursor},
    {"GetSysCursor", GetSysCursor},
    {"SaveSettings", SaveSettings},
    {"PlaySfx", PlaySfx},
    {"PlayEnv", PlayEnv},
    {"PlaySoundtrack", PlaySoundtrack},
    {"PlayVoice", PlayVoice},
    {"IsNoSoundDevice", IsNoSoundDevice},
    {"ConfigGetHintTime", ConfigGetHintTime},
    {"ConfigGetSkipTime", ConfigGetSkipTime},
    {"ConfigGetInventorySize", ConfigGetInventorySize},
    {"ConfigGetProjectVersion", ConfigGetProjectVersion},
    {"za.GetConfigInfo", GetConfigInfo},
    {"GetUrl", GetUrl},
    {"GetGuideUrl", GetGuideUrl},
};

} // namespace

void RegisterStateScriptFunctions(zR_ScriptHub& hub)
{
    hub.RegisterFunctions(kStateFunctions, nullptr);
}
