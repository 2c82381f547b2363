// The game's view of "assets/config.json": one getter per key the game reads,
// each with its value kind and default. It holds nothing itself.
#pragma once

#include <cstdint>
#include <string>

class zA_GameConfig {
public:
    // Null outside the application's lifetime.
    static zA_GameConfig* GetInstance();
    static void SetInstance(zA_GameConfig* pInstance);

    // Only the int 1 (or a float that truncates to 1) turns the test bot on.
    bool IsTestBot() const;
    std::string GetStartModule() const;
    std::string GetStartFunc() const;
    bool GetDefaultPerformance(bool bDefault) const;
    bool GetDefaultFullscreen(bool bDefault) const;
    bool GetDefaultWidescreen(bool bDefault) const;
    bool GetDefaultSyscursor(bool bDefault) const;
    float GetDefaultGamma(float fDefault) const;
    // "default_settings." + category + "_volume".
    float GetDefaultVolume(const std::string& sCategory, float fDefault) const;
    int32_t GetInventorySize(int32_t nDefault) const;
    int32_t GetHintTime(const std::string& sName, int32_t nDefault) const;
    int32_t GetSkipTime(const std::string& sName, int32_t nDefault) const;
    // The save folder's name: required. Missing, empty, ".", ".." or holding a
    // path separator, it is logged and zR_Exception is thrown, since every
    // save and log line would otherwise go nowhere (or somewhere else).
    std::string GetSaveFolder() const;
    std::string GetPublisherUrl() const;
    std::string GetGuideUrl() const;
    std::string GetString(const std::string& sKey) const;
    // The display-mode rules' two minimums: "application.min_width" (800) and
    // "application.min_height" (664).
    int32_t GetMinWidth() const;
    int32_t GetMinHeight() const;
};
