/*
 * Checks how typed values are read from the game's JSON configuration and what happens when one is
 * missing or of the wrong kind. Most of it is a table: each row gives a configuration, a getter to
 * call and the expected result as text, and a single parameterized test runs them. For each row a
 * GameStateWorld is built from the JSON first, and the configuration object made after it takes
 * its values from there. The save folder is tested separately as well, because without a usable
 * one the getter throws instead of falling back to a default.
 */
#include "game/state/game_config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/exception.h"
#include "support/game_state_support.h"
#include "support/log_support.h"

namespace {

using game_state_test::GameStateWorld;

// Results of all types are compared as text, which lets one table hold rows for booleans, numbers
// and strings.
struct GetterCase {
    // Becomes part of the test's name, so gtest requires it to be unique in the table and made of
    // letters and digits.
    const char* name;
    std::string config;
    std::function<std::string(const zA_GameConfig&)> get;
    std::string expected;
};

// gtest would otherwise print the row's raw bytes, padding included.
void PrintTo(const GetterCase& row, std::ostream* pOut)
{
    *pOut << row.name;
}

std::string Bool(bool b)
{
    return b ? "true" : "false";
}

std::string Float(float f)
{
    return std::to_string(f);
}

// The rows mark out which JSON kinds each getter accepts. The test bot needs a number that
// truncates to 1, so 1.9 counts but 2, true and "1" do not. The yes-or-no defaults accept JSON
// booleans and ignore 0 and 1. Volumes accept integers as well as floats but no strings, and an
// inventory size of 7.8 becomes 7. Where a default is passed in, it differs from the value in the
// file, so the result shows which of the two was used.
const std::vector<GetterCase> kGetterCases = {
    {"TestBotInt1", R"({"Zerova":{"test_bot":1}})", [](auto& c) { return Bool(c.IsTestBot()); }, "true"},
    {"TestBotFloat1", R"({"Zerova":{"test_bot":1.0}})", [](auto& c) { return Bool(c.IsTestBot()); }, "true"},
    {"TestBotFloatTruncates", R"({"Zerova":{"test_bot":1.9}})", [](auto& c) { return Bool(c.IsTestBot()); }, "true"},
    {"TestBotTrue", R"({"Zerova":{"test_bot":true}})", [](auto& c) { return Bool(c.IsTestBot()); }, "false"},
    {"TestBotString", R"({"Zerova":{"test_bot":"1"}})", [](auto& c) { return Bool(c.IsTestBot()); }, "false"},
    {"TestBot2", R"({"Zerova":{"test_bot":2}})", [](auto& c) { return Bool(c.IsTestBot()); }, "false"},
    {"TestBotMissing", "{}", [](auto& c) { return Bool(c.IsTestBot()); }, "false"},
    {"FullscreenBool", R"({"default_settings":{"fullscreen":false}})",
     [](auto& c) { return Bool(c.GetDefaultFullscreen(true)); }, "false"},
    {"FullscreenIntIgnored", R"({"default_settings":{"fullscreen":0}})",
     [](auto& c) { return Bool(c.GetDefaultFullscreen(true)); }, "true"},
    {"SyscursorIntIgnored", R"({"default_settings":{"syscursor":1}})",
     [](auto& c) { return Bool(c.GetDefaultSyscursor(false)); }, "false"},
    {"PerformanceBool", R"({"default_settings":{"performance":false}})",
     [](auto& c) { return Bool(c.GetDefaultPerformance(true)); }, "false"},
    {"WidescreenMissing", "{}", [](auto& c) { return Bool(c.GetDefaultWidescreen(false)); }, "false"},
    {"SfxVolumeKey", R"({"default_settings":{"sfx_volume":0.25}})",
     [](auto& c) { return Float(c.GetDefaultVolume("sfx", 0.7f)); }, Float(0.25f)},
    {"VoiceVolumeInt", R"({"default_settings":{"voice_volume":1}})",
     [](auto& c) { return Float(c.GetDefaultVolume("voice", 0.7f)); }, Float(1.0f)},
    {"VolumeOtherCategory", R"({"default_settings":{"sfx_volume":0.25}})",
     [](auto& c) { return Float(c.GetDefaultVolume("env", 0.7f)); }, Float(0.7f)},
    {"VolumeString", R"({"default_settings":{"env_volume":"0.5"}})",
     [](auto& c) { return Float(c.GetDefaultVolume("env", 0.7f)); }, Float(0.7f)},
    {"GammaFloat", R"({"default_settings":{"gamma":1.5}})", [](auto& c) { return Float(c.GetDefaultGamma(1.0f)); },
     Float(1.5f)},
    {"InventorySizeFloat", R"({"interface_settings":{"inventory_size":7.8}})",
     [](auto& c) { return std::to_string(c.GetInventorySize(5)); }, "7"},
    {"HintTime", R"({"interface_settings":{"hint_time":{"easy":30}}})",
     [](auto& c) { return std::to_string(c.GetHintTime("easy", 60)); }, "30"},
    {"SkipTimeMissing", R"({"interface_settings":{"hint_time":{"easy":30}}})",
     [](auto& c) { return std::to_string(c.GetSkipTime("easy", 60)); }, "60"},
    {"StartModuleNumberAsText", R"({"start_point":{"module":12}})", [](auto& c) { return c.GetStartModule(); },
     "12"},
    {"StartFunc", R"j({"start_point":{"func":"Begin()"}})j", [](auto& c) { return c.GetStartFunc(); }, "Begin()"},
    {"GuideUrlMissing", "{}", [](auto& c) { return c.GetGuideUrl(); }, ""},
    {"AnyKey", R"({"version":{"currentVersion":"1.2"}})",
     [](auto& c) { return c.GetString("version.currentVersion"); }, "1.2"},
    {"MinWidthDefault", "{}", [](auto& c) { return std::to_string(c.GetMinWidth()); }, "800"},
    {"MinHeightDefault", "{}", [](auto& c) { return std::to_string(c.GetMinHeight()); }, "664"},
    {"SaveFolder", R"({"save_settings":{"folder":"MyGame"}})", [](auto& c) { return c.GetSaveFolder(); },
     "MyGame"},
};

class GameConfigGetterTest : public ::testing::TestWithParam<GetterCase> {};

TEST_P(GameConfigGetterTest, ReadsOnlyItsValueKinds)
{
    // The order matters: the configuration object takes no arguments and finds the row's JSON
    // through the world, which must therefore exist first.
    GameStateWorld world(GetParam().config);
    const zA_GameConfig config;
    EXPECT_EQ(GetParam().get(config), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, GameConfigGetterTest, ::testing::ValuesIn(kGetterCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GameConfigTest, AMissingOrUnusableSaveFolderStopsTheStart)
{
    // Each configuration is paired with the exact line it must log. Besides a missing, an empty
    // and a non-string value, this covers "..", which is the parent directory, and "a/b", which is
    // a path of two parts: the option has to name one single folder.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{}", "Error: The option 'save_settings.folder' is not found."},
        {R"({"save_settings":{"folder":""}})", "Error: The option 'save_settings.folder' is not a folder name: ''."},
        {R"({"save_settings":{"folder":".."}})",
         "Error: The option 'save_settings.folder' is not a folder name: '..'."},
        {R"({"save_settings":{"folder":"a/b"}})",
         "Error: The option 'save_settings.folder' is not a folder name: 'a/b'."},
        {R"({"save_settings":{"folder":[1]}})",
         "Error: The option 'save_settings.folder' is a Data_Array, not a Data_String."},
    };
    for (const auto& [json, line] : cases) {
        GameStateWorld world(json);
        // Capturing starts after the world is built, so lines from its set-up are not among those
        // examined.
        LogCapture log;
        const zA_GameConfig config;
        // Constructing the configuration succeeds even with an unusable folder; the exception
        // comes from asking for it.
        EXPECT_THROW(config.GetSaveFolder(), zR_Exception) << json;
        // One line per call, not one from the reader and one from the exception.
        EXPECT_EQ(std::count(log.Lines().begin(), log.Lines().end(), line), 1)
            << json << " logged " << (log.Lines().empty() ? "" : log.Lines()[0]);
    }
}

} // namespace
