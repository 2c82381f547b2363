/*
 * Turns fixed key names into typed values read from the zR_Config singleton. The four helpers at
 * the top do the lookup and fall back to the given default while no configuration object exists;
 * most getters only supply a key and a default. Nothing is cached, so a getter asks the
 * configuration again on each call. GetSaveFolder alone has no fallback and throws when it has no
 * usable name to return.
 */
#include "game/state/game_config.h"

#include "core/exception.h"
#include "core/formats/config.h"

namespace {

zA_GameConfig* g_pInstance = nullptr;

int32_t Int(const std::string& sKey, int32_t nDefault)
{
    const zR_Config* config = zR_Config::GetInstance();
    return config ? config->GetInt(sKey, nDefault) : nDefault;
}

float Float(const std::string& sKey, float fDefault)
{
    const zR_Config* config = zR_Config::GetInstance();
    return config ? config->GetFloat(sKey, fDefault) : fDefault;
}

bool Bool(const std::string& sKey, bool bDefault)
{
    const zR_Config* config = zR_Config::GetInstance();
    return config ? config->GetBool(sKey, bDefault) : bDefault;
}

// Takes no default: without a configuration the result is the empty string, which a caller can't
// tell from a value set to "".
std::string String(const std::string& sKey)
{
    const zR_Config* config = zR_Config::GetInstance();
    return config ? config->GetString(sKey, std::string()) : std::string();
}

} // namespace

zA_GameConfig* zA_GameConfig::GetInstance()
{
    return g_pInstance;
}

// Stores the pointer and deletes nothing, so the caller still owns the object and must pass null
// before destroying it.
void zA_GameConfig::SetInstance(zA_GameConfig* pInstance)
{
    g_pInstance = pInstance;
}

bool zA_GameConfig::IsTestBot() const
{
    return Int("Zerova.test_bot", 0) == 1;
}

std::string zA_GameConfig::GetStartModule() const
{
    return String("start_point.module");
}

std::string zA_GameConfig::GetStartFunc() const
{
    return String("start_point.func");
}

bool zA_GameConfig::GetDefaultPerformance(bool bDefault) const
{
    return Bool("default_settings.performance", bDefault);
}

bool zA_GameConfig::GetDefaultFullscreen(bool bDefault) const
{
    return Bool("default_settings.fullscreen", bDefault);
}

bool zA_GameConfig::GetDefaultWidescreen(bool bDefault) const
{
    return Bool("default_settings.widescreen", bDefault);
}

bool zA_GameConfig::GetDefaultSyscursor(bool bDefault) const
{
    return Bool("default_settings.syscursor", bDefault);
}

float zA_GameConfig::GetDefaultGamma(float fDefault) const
{
    return Float("default_settings.gamma", fDefault);
}

float zA_GameConfig::GetDefaultVolume(const std::string& sCategory, float fDefault) const
{
    // The category "music" reads "default_settings.music_volume".
    return Float("default_settings." + sCategory + "_volume", fDefault);
}

int32_t zA_GameConfig::GetInventorySize(int32_t nDefault) const
{
    return Int("interface_settings.inventory_size", nDefault);
}

int32_t zA_GameConfig::GetHintTime(const std::string& sName, int32_t nDefault) const
{
    return Int("interface_settings.hint_time." + sName, nDefault);
}

int32_t zA_GameConfig::GetSkipTime(const std::string& sName, int32_t nDefault) const
{
    return Int("interface_settings.skip_time." + sName, nDefault);
}

std::string zA_GameConfig::GetSaveFolder() const
{
    const zR_Config* config = zR_Config::GetInstance();
    // Tested here because the String helper would turn a missing configuration into an empty name.
    if (!config)
        throw zR_Exception("Error: The option 'save_settings.folder' is not found.");
    const std::string folder = config->GetRequiredString("save_settings.folder");
    // The name must be a single path component: "saves" passes, "a/b" and ".." do not. A zero byte
    // is refused too, since C string calls would stop there and see a shorter name.
    if (folder.empty() || folder == "." || folder == ".." || folder.find_first_of("/\\") != std::string::npos ||
        folder.find('\0') != std::string::npos)
        throw zR_Exception("Error: The option 'save_settings.folder' is not a folder name: '%s'.", folder.c_str());
    return folder;
}

std::string zA_GameConfig::GetPublisherUrl() const
{
    return String("publisher_settings.url");
}

std::string zA_GameConfig::GetGuideUrl() const
{
    return String("publisher_settings.guide_url");
}

std::string zA_GameConfig::GetString(const std::string& sKey) const
{
    return String(sKey);
}

int32_t zA_GameConfig::GetMinWidth() const
{
    return Int("application.min_width", 800);
}

int32_t zA_GameConfig::GetMinHeight() const
{
    return Int("application.min_height", 664);
}
