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
    // The list is added before the profiles are looked for, so the script gets an empty list, not
    // nothing, when there are none to read.
    zR_DataArray* pNames = results.AddArray();
    if (const zA_Profiles* pProfiles = zA_Profiles::GetInstance()) {
        for (const zA_ProfileEntry& entry : pProfiles->GetEntries())
            pNames->AddString(entry.sName);
    }
}

// Always answers a string, and it may be an id in place of a name, so a script has to compare it
// with the ids in the row below before using it as a name.
void GetCurrentProfile(zR_DataArray&, void*, zR_DataArray& results)
{
    const zA_Profiles* pProfiles = zA_Profiles::GetInstance();
    // Without the list nothing could be read: the list's own error id.
    results.AddString(pProfiles ? pProfiles->GetCurrentProfileName() : std::string("za_error"));
}

// Gives no sign of success: a script that must know whether the name was found has to ask
// GetCurrentProfile afterwards.
void SetCurrentProfile(zR_DataArray& args, void*, zR_DataArray&)
{
    if (zA_Profiles* pProfiles = zA_Profiles::GetInstance())
        pProfiles->SelectByName(String(args, 0));
}

// pProfiles is tested first, so a missing profile list answers false just as a refused name does;
// the script can not tell the two apart.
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

// False also covers a missing profile list, where no load is tried at all and za_global is not
// touched from here.
void LoadCurrentProfile(zR_DataArray&, void*, zR_DataArray& results)
{
    zA_Profiles* pProfiles = zA_Profiles::GetInstance();
    results.AddBool(pProfiles && pProfiles->LoadCurrentProfile());
}

// A separate step after AddProfile, which saves nothing itself. The outcome is not handed to the
// script.
void SaveProfiles(zR_DataArray&, void*, zR_DataArray&)
{
    if (zA_Profiles* pProfiles = zA_Profiles::GetInstance())
        pProfiles->SaveCurrentProfile();
}

// Settings.

void SetSoundVolume(zR_DataArray& args, void*, zR_DataArray&)
{
    // Argument 0 is the category and argument 1 the volume. The number is passed on as given; the
    // limits named in the row below are not applied in this handler.
    if (zA_Settings* pSettings = zA_Settings::GetInstance())
        pSettings->SetVolume(String(args, 0), Float(args, 1));
}

void GetSoundVolume(zR_DataArray& args, void*, zR_DataArray& results)
{
    const zA_Settings* pSettings = zA_Settings::GetInstance();
    // Without settings the answer is 0, the same as for an unknown category, so 0 does not prove
    // that the player muted the sound.
    results.AddFloat(pSettings ? pSettings->GetVolume(String(args, 0)) : 0.0f);
}

// The answer is SetFullscreen's own result, or false when there are no settings. The second
// argument is fixed to false, so a script has no say in it.
void SetFullScreen(zR_DataArray& args, void*, zR_DataArray& results)
{
    zA_Settings* pSettings = zA_Settings::GetInstance();
    results.AddBool(pSettings && pSettings->SetFullscreen(Bool(args, 0), false));
}

// Reads the stored setting, not the window itself; without settings it answers false, as for a
// windowed game.
void GetFullScreen(zR_DataArray&, void*, zR_DataArray& results)
{
    const zA_Settings* pSettings = zA_Settings::GetInstance();
    results.AddBool(pSettings && pSettings->GetFullscreen());
}

// Works as SetFullScreen does, with the same fixed second argument, so a false answer again means
// an unsuccessful change or missing settings.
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

// Falls back to 1, not 0: that is the gamma the settings start with, and 0 lies outside the range
// of 0.5 to 2 that scripts are told to expect.
void GetGamma(zR_DataArray&, void*, zR_DataArray& results)
{
    const zA_Settings* pSettings = zA_Settings::GetInstance();
    results.AddFloat(pSettings ? pSettings->GetGamma() : 1.0f);
}

// The number goes on as given, so a script reads GetGamma to learn the value kept: by the row
// below, 3 is held to 2.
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

// Answers 0 without settings, which a script can not tell from a kept mode 0.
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
    // The script gives name, loop and fade as arguments 0, 1 and 2; the hub takes them in another
    // order, with the category second and the flag fourth. Loop and flag are both bool and next to
    // each other, so swapping them would still compile. Without a sound hub the call is dropped.
    if (zR_SoundHub* pHub = zR_SoundHub::GetInstance())
        pHub->Play(String(args, 0), szCategory, Bool(args, 1), bFlag, Float(args, 2));
}

// The one category function that passes true for the flag. The category is fixed by the handler,
// so the script chooses only the file, the loop and the fade.
void PlaySfx(zR_DataArray& args, void*, zR_DataArray&)
{
    Play(args, "sfx", true);
}

// The category text has to match the one used with SetSoundVolume, or the player's volume setting
// would not reach these sounds.
void PlayEnv(zR_DataArray& args, void*, zR_DataArray&)
{
    Play(args, "env", false);
}

// This handler stops no earlier track itself; like the others it only asks the hub to play.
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
    // The cast of a null hub gives null, so a missing hub, and a hub of another class, end up as
    // no output.
    const auto* pHub = dynamic_cast<const zR_SoundHub_Impl*>(zR_SoundHub::GetInstance());
    zR_AudioOutput* pOutput = pHub ? pHub->GetOutput() : nullptr;
    // The null test comes first because the count can only be asked of an output. True is the
    // answer for no hub, no output or a count of 0.
    results.AddBool(!pOutput || pOutput->GetOutputDeviceCount() == 0);
}

// Configuration. The reader holds nothing, so one made here reads the same
// tree as the application's.

zA_GameConfig Config()
{
    // Made anew for each call and returned by value, so in the handlers below it lives until the
    // end of the statement. Copy what it gives within that statement rather than keeping a
    // reference into it.
    return zA_GameConfig();
}

// Argument 1 is the fallback: with 30 given and no such hint time in the configuration, the script
// gets 30.
void ConfigGetHintTime(zR_DataArray& args, void*, zR_DataArray& results)
{
    results.AddInt(Config().GetHintTime(String(args, 0), Int(args, 1)));
}

// Takes its arguments as ConfigGetHintTime does, but looks in the skip times; a name known to one
// need not be known to the other.
void ConfigGetSkipTime(zR_DataArray& args, void*, zR_DataArray& results)
{
    results.AddInt(Config().GetSkipTime(String(args, 0), Int(args, 1)));
}

// There is one size and no name, so the fallback is argument 0 here, not argument 1 as for the two
// times above.
void ConfigGetInventorySize(zR_DataArray& args, void*, zR_DataArray& results)
{
    results.AddInt(Config().GetInventorySize(Int(args, 0)));
}

// The key is fixed here; scripts reach other texts through za.GetConfigInfo, which takes the same
// kind of dotted key.
void ConfigGetProjectVersion(zR_DataArray&, void*, zR_DataArray& results)
{
    results.AddString(Config().GetString("version.currentVersion"));
}

void GetConfigInfo(zR_DataArray& args, void*, zR_DataArray& results)
{
    // The count is checked so that a forgotten argument is logged and answers nothing, while a key
    // that is not in the configuration answers an empty text.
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

// Gives the address only: opening it is left to the script, which can pass it to OpenBrowser.
void GetGuideUrl(zR_DataArray&, void*, zR_DataArray& results)
{
    results.AddString(Config().GetGuideUrl());
}

// The texts repeat fallbacks and ranges that the handlers and the classes behind them apply, so a
// change there needs its row changed too.
const zR_ScriptFunctionRow kStateFunctions[] = {
    {"GetProfileList", GetProfileList,
     "Tells the names of the player profiles."
     "|-> list, the profiles' names, strings in the list's order"},
    {"GetCurrentProfile", GetCurrentProfile,
     "Tells the current player profile's name."
     "|-> string, its name; the string id `za_noprofiles` when none is current, `za_error` when the profile list "
     "could not be read"},
    {"SetCurrentProfile", SetCurrentProfile,
     "Makes a profile the current one."
     "|name: string, the profile's name (the first of that name); a name no profile has changes nothing"
     "|-> nothing"},
    {"AddProfile", AddProfile,
     "Adds a player profile; it does not become current and nothing is saved (SaveProfiles does that)."
     "|name: string, the new profile's name"
     "|-> boolean, true when it was added; false when a profile has that name"},
    {"DeleteProfile", DeleteProfile,
     "Deletes a player profile with its saved game, and saves the profile list."
     "|name: string, the profile's name (the first of that name)"
     "|-> nothing"},
    {"LoadCurrentProfile", LoadCurrentProfile,
     "Loads the current profile's saved game into the script global `za_global`."
     "|-> boolean, true when it was loaded; false when no profile is current, when it has no save, or when its "
     "save is damaged (the save is then put aside and `za_global` becomes an empty table), or when it can not be "
     "read at all (the save then stays as it is, `za_global` becomes an empty table and no save is written for the "
     "player)"},
    {"SaveProfiles", SaveProfiles,
     "Saves the profile list and the script global `za_global` as the game of the profile it was loaded for "
     "(another player's save is never written over)."
     "|-> nothing"},
    {"SetSoundVolume", SetSoundVolume,
     "Sets the volume of a sound category, for the sounds playing and those to come."
     "|category: string, `sfx`, `env`, `soundtrack` or `voice` (kept in the player's settings), or a category "
     "of the game's own (not kept)"
     "|volume: number, from 0 to 1; values outside are held to it"
     "|-> nothing"},
    {"GetSoundVolume", GetSoundVolume,
     "Tells the volume the player's settings keep for a sound category."
     "|category: string, `sfx`, `env`, `soundtrack` or `voice`"
     "|-> number, the volume, from 0 to 1; 0 for any other category"},
    {"SetFullScreen", SetFullScreen,
     "Switches between full screen and a window; the setting follows once the display has changed."
     "|on: boolean, true for full screen"
     "|-> boolean, true when the display mode was set, or was already that"},
    {"GetFullScreen", GetFullScreen,
     "Tells whether the game runs full screen."
     "|-> boolean, the full-screen setting"},
    {"SetWideScreen", SetWideScreen,
     "Switches the game between its wide (1366 x 768) and its normal (1024 x 768) layout."
     "|on: boolean, true for wide"
     "|-> boolean, true when the display mode was set, or was already that"},
    {"GetWideScreen", GetWideScreen,
     "Tells whether the game uses its wide layout."
     "|-> boolean, the widescreen setting"},
    {"GetGamma", GetGamma,
     "Tells the player's brightness setting."
     "|-> number, the gamma, from 0.5 to 2"},
    {"SetGamma", SetGamma,
     "Sets the brightness and keeps it in the player's settings."
     "|gamma: number, from 0.5 (dark) to 2 (bright), 1 as made; values outside are held to it"
     "|-> nothing"},
    {"SetPerformanceMode", SetPerformanceMode,
     "Keeps a performance mode in the player's settings, for the game's scripts to read."
     "|mode: integer, the mode"
     "|-> nothing"},
    {"GetPerformanceMode", GetPerformanceMode,
     "Tells the performance mode of the player's settings."
     "|-> integer, the mode"},
    {"SetSysCursor", SetSysCursor,
     "Shows the desktop's pointer instead of the game's cursor, or the other way round, and keeps the choice in "
     "the player's settings."
     "|on: boolean, true for the desktop's pointer"
     "|-> nothing"},
    {"GetSysCursor", GetSysCursor,
     "Tells whether the player chose the desktop's pointer."
     "|-> boolean, the system-cursor setting"},
    {"SaveSettings", SaveSettings,
     "Writes the player's settings to `save/settings.json`."
     "|-> nothing"},
    {"PlaySfx", PlaySfx,
     "Plays a sound effect: the file `name` + `.ogg` at the player's effects volume (category `sfx`). Stop it "
     "with zr.snd.Stop."
     "|name: string, the file's path without `.ogg`, such as `assets/sounds/sfx/click`"
     "|loop: boolean, true plays it again and again until zr.snd.Stop"
     "|fade: number, seconds over which it fades in; none or 0 starts it at full volume"
     "|-> nothing"},
    {"PlayEnv", PlayEnv,
     "Plays an ambient sound: the file `name` + `.ogg` at the player's ambience volume (category `env`). Stop it "
     "with zr.snd.Stop."
     "|name: string, the file's path without `.ogg`, such as `assets/sounds/ambience/wind`"
     "|loop: boolean, true plays it again and again until zr.snd.Stop"
     "|fade: number, seconds over which it fades in; none or 0 starts it at full volume"
     "|-> nothing"},
    {"PlaySoundtrack", PlaySoundtrack,
     "Plays music: the file `name` + `.ogg` at the player's music volume (category `soundtrack`). Stop it with "
     "zr.snd.Stop."
     "|name: string, the file's path without `.ogg`, such as `assets/sounds/music/theme`"
     "|loop: boolean, true plays it again and again until zr.snd.Stop"
     "|fade: number, seconds over which it fades in; none or 0 starts it at full volume"
     "|-> nothing"},
    {"PlayVoice", PlayVoice,
     "Plays speech: the file `name` + `.ogg` at the player's voice volume (category `voice`). Stop it with "
     "zr.snd.Stop."
     "|name: string, the file's path without `.ogg`"
     "|loop: boolean, true plays it again and again until zr.snd.Stop"
     "|fade: number, seconds over which it fades in; none or 0 starts it at full volume"
     "|-> nothing"},
    {"IsNoSoundDevice", IsNoSoundDevice,
     "Tells whether there is no sound output to play on."
     "|-> boolean, true when the system has no audio output device, or none could be opened"},
    {"ConfigGetHintTime", ConfigGetHintTime,
     "Reads a hint time of the configuration, `interface_settings.hint_time.` + name."
     "|name: string, the hint time's name"
     "|default: integer, the answer when the configuration has none; none is 0"
     "|-> integer, the time"},
    {"ConfigGetSkipTime", ConfigGetSkipTime,
     "Reads a skip time of the configuration, `interface_settings.skip_time.` + name."
     "|name: string, the skip time's name"
     "|default: integer, the answer when the configuration has none; none is 0"
     "|-> integer, the time"},
    {"ConfigGetInventorySize", ConfigGetInventorySize,
     "Reads the inventory size of the configuration, `interface_settings.inventory_size`."
     "|default: integer, the answer when the configuration has none; none is 0"
     "|-> integer, the size"},
    {"ConfigGetProjectVersion", ConfigGetProjectVersion,
     "Reads the game's version from the configuration, `version.currentVersion`."
     "|-> string, the version; empty when there is none"},
    {"za.GetConfigInfo", GetConfigInfo,
     "Reads a text of the configuration. Called without an argument, it logs an error and answers nothing."
     "|key: string, the keys from the top separated by dots, such as `publisher_settings.url`"
     "|-> string or nothing, the text; empty when there is none"},
    {"GetUrl", GetUrl,
     "Reads the publisher's web address from the configuration, `publisher_settings.url`."
     "|-> string, the address; empty when there is none"},
    {"GetGuideUrl", GetGuideUrl,
     "Reads the strategy guide's web address from the configuration, `publisher_settings.guide_url`."
     "|-> string, the address; empty when there is none"},
};

} // namespace

void RegisterStateScriptFunctions(zR_ScriptHub& hub)
{
    // The second argument is null; no handler in the table reads its void* parameter.
    hub.RegisterFunctions(kStateFunctions, nullptr);
}
