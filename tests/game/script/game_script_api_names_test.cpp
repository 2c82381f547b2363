// Every game script function is registered under its name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/game_script_api_support.h"

namespace {

const std::vector<std::string> kNames = {
    // Level flow, debugging, other platforms.
    "DbgBreak", "DbgPrintCallstack", "PauseLevel", "SwitchLevel", "Quit", "ApplyObj", "IsEditor", "IsIpad",
    "IsIphone", "PerformUpdate", "ObbInit", "LogTraceObjsInfo", "OpenAppStore", "iOS_IsiSplashPressed",
    "iOS_IsRated", "iOS_IsWayfarnInstalled", "iOS_InternetConnection", "iOS_IsGameCanStart", "iOS_GetLang",
    "iOS_iSplashPressed", "iOS_MoreGamesPressed", "iOS_RateItPressed", "iOS_FeedbackPress", "iOS_Terms",
    "iOS_Policy", "iOS_Support", "iOS_RateMe", "iOS_RegisterGameplay", "iOS_LogEvents", "iOS_EnableMultiTouch",
    "iOS_InstallWayfarn", "iOS_InstallGameApp", "iOS_LaunchGameApp", "iOS_LaunchForum",
    "iOS_LaunchGameAppMoreGames", "iOS_PerformanceWarning", "iOS_Exit", "iOS_NeedDrag",
    // Profiles, settings, sound, configuration.
    "GetProfileList", "GetCurrentProfile", "SetCurrentProfile", "AddProfile", "DeleteProfile", "LoadCurrentProfile",
    "SaveProfiles", "SetSoundVolume", "GetSoundVolume", "SetFullScreen", "GetFullScreen", "SetWideScreen",
    "GetWideScreen", "GetGamma", "SetGamma", "SetPerformanceMode", "GetPerformanceMode", "SetSysCursor",
    "GetSysCursor", "GetUrl", "GetGuideUrl", "SaveSettings", "PlaySfx", "PlayEnv", "PlaySoundtrack", "PlayVoice",
    "IsNoSoundDevice", "ConfigGetHintTime", "ConfigGetSkipTime", "ConfigGetInventorySize", "ConfigGetProjectVersion",
    "za.GetConfigInfo",
    // Desktop.
    "CopyFileToMyDocs", "SetWallpaper", "OpenBrowser", "SetScreensaver",
    // Strategy guide.
    "GetStrategyGuide",
    // Positions, sizes, object queries.
    "GetObjPosByObj", "GetGameCursorPos", "GetZoomCursorPos", "GetAppWidth", "GetScreenSize", "GetAppSize",
    "IsForceFullscreen", "za.LoadMask", "za.textedit.Length",
};

TEST_F(GameScriptApiTest, EveryGameNameIsAFunction)
{
    for (const std::string& sName : kNames)
        EXPECT_EQ(Eval("Capture(type(" + sName + "))"), std::vector<std::string>{"[str:function]"}) << sName;
}

} // namespace
