/*
 * Checks how zA_Settings fills itself from the save file, the configuration and its own setters,
 * and what it writes back. A GameStateWorld is made first and supplies the save folder; a test
 * then puts a file there or calls setters, runs Load or Save, and compares the outcome. The
 * outcome shows in the exact text of settings.json, the getters, the calls noted by a
 * RecordingOutput, the captured log and the gamma held by the engine singleton. File text is
 * compared byte for byte, so a change in key order or spacing fails here too.
 */
#include "game/state/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine/zerova.h"
#include "core/messages/listener_base.h"
#include "core/messages/mediator.h"
#include "core/messages/message_names.h"
#include "support/game_state_support.h"
#include "support/log_support.h"

namespace {

using game_state_test::GameStateWorld;
using game_state_test::RecordingOutput;

// Formats one expected sound call. std::to_string prints six decimals, so Volume("sfx", 0.7f)
// gives "sfx=0.700000", and the recorded text has to use that same form.
std::string Volume(const char* category, float value)
{
    return std::string(category) + "=" + std::to_string(value);
}

// The text starts with a line break, ends without one and has its keys in alphabetical order. The
// damaged-file test compares against it as well, so a changed default has to be entered here once
// for both.
const char* const kDefaultsFile = "\n{"
                                  "\n\t\"env_volume\" : 0.7,"
                                  "\n\t\"fullscreen\" : true,"
                                  "\n\t\"gamma\" : 1,"
                                  "\n\t\"performance\" : 1,"
                                  "\n\t\"sfx_volume\" : 0.7,"
                                  "\n\t\"soundtrack_volume\" : 0.7,"
                                  "\n\t\"syscursor\" : false,"
                                  "\n\t\"voice_volume\" : 0.7,"
                                  "\n\t\"widescreen\" : true"
                                  "\n}";

TEST(SettingsTest, FirstStartWritesTheStyledDefaultsAndAppliesThem)
{
    GameStateWorld world;
    RecordingOutput output;
    zA_Settings settings;
    // Set before Load, because the calls expected below are the ones made while loading.
    settings.SetOutput(&output);
    settings.Load();
    EXPECT_EQ(world.ReadSave("settings.json"), kDefaultsFile);
    // Comparing whole vectors pins the order and the number of calls: the cursor first, then the
    // volumes in an order that differs from the file's alphabetical one. An extra call fails as
    // well.
    EXPECT_EQ(output.m_vCalls, (std::vector<std::string>{"cursor=game", Volume("sfx", 0.7f), Volume("env", 0.7f),
                                                          Volume("soundtrack", 0.7f), Volume("voice", 0.7f)}));
    // Gamma does not pass through the output; it is read from the engine itself.
    EXPECT_FLOAT_EQ(Zerova::GetInstance()->GetGamma(), 1.0f);
}

TEST(SettingsTest, DefaultsComeFromTheConfiguration)
{
    // Five of the nine keys are configured. The other four must still appear in the file with
    // their built-in values, 0.7 for three volumes and true for widescreen.
    GameStateWorld world(R"({"default_settings":{"fullscreen":false,"performance":false,"sfx_volume":0.25,
                            "gamma":1.5,"syscursor":true}})");
    zA_Settings settings;
    settings.Load();
    // The configured performance is the boolean false but is written as the number 0, while
    // fullscreen stays a boolean.
    EXPECT_EQ(world.ReadSave("settings.json"), "\n{"
                                               "\n\t\"env_volume\" : 0.7,"
                                               "\n\t\"fullscreen\" : false,"
                                               "\n\t\"gamma\" : 1.5,"
                                               "\n\t\"performance\" : 0,"
                                               "\n\t\"sfx_volume\" : 0.25,"
                                               "\n\t\"soundtrack_volume\" : 0.7,"
                                               "\n\t\"syscursor\" : true,"
                                               "\n\t\"voice_volume\" : 0.7,"
                                               "\n\t\"widescreen\" : true"
                                               "\n}");
    EXPECT_FLOAT_EQ(Zerova::GetInstance()->GetGamma(), 1.5f);
}

// One row holds a settings file and what the getters must answer after loading it. Keys absent
// from the file are expected at their defaults.
struct LoadCase {
    // Doubles as the gtest name suffix, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::string file;
    float sfx;
    float voice;
    float gamma;
    bool fullscreen;
    int performance;
};

// gtest would otherwise print the row's raw bytes, padding included.
void PrintTo(const LoadCase& row, std::ostream* pOut)
{
    *pOut << row.name;
}

class SettingsLoadTest : public ::testing::TestWithParam<LoadCase> {};

TEST_P(SettingsLoadTest, LoadsWhatIsThereClampedAndKeepsTheOtherDefaults)
{
    GameStateWorld world;
    file_test::WriteHostFile(world.SaveFile("settings.json"), GetParam().file);
    zA_Settings settings;
    settings.Load();
    EXPECT_FLOAT_EQ(settings.GetVolume("sfx"), GetParam().sfx);
    EXPECT_FLOAT_EQ(settings.GetVolume("voice"), GetParam().voice);
    // No row sets env_volume, so it must stay at its default whatever the other keys do.
    EXPECT_FLOAT_EQ(settings.GetVolume("env"), 0.7f);
    EXPECT_FLOAT_EQ(settings.GetGamma(), GetParam().gamma);
    EXPECT_EQ(settings.GetFullscreen(), GetParam().fullscreen);
    EXPECT_EQ(settings.GetPerformance(), GetParam().performance);
    // A file that was read is not rewritten.
    EXPECT_EQ(world.ReadSave("settings.json"), GetParam().file);
}

// Volumes are held to 0 to 1, so 3 becomes 1 and -1 becomes 0; gamma is held to 0.5 to 2, so 40
// becomes 2 and 0 becomes 0.5. The last row has values of another JSON kind converted: the number
// 0 to false, "0" to 0 and "0.5" to 0.5.
INSTANTIATE_TEST_SUITE_P(Rows, SettingsLoadTest,
                         ::testing::Values(LoadCase{"OnlyGamma", R"({"gamma":1.2})", 0.7f, 0.7f, 1.2f, true, 1},
                                           LoadCase{"VolumesClamped", R"({"sfx_volume":3,"voice_volume":-1})", 1.0f,
                                                    0.0f, 1.0f, true, 1},
                                           LoadCase{"GammaClampedHigh", R"({"gamma":40})", 0.7f, 0.7f, 2.0f, true, 1},
                                           LoadCase{"GammaClampedLow", R"({"gamma":0})", 0.7f, 0.7f, 0.5f, true, 1},
                                           LoadCase{"OtherKinds", R"({"fullscreen":0,"performance":"0","sfx_volume":"0.5"})",
                                                    0.5f, 0.7f, 1.0f, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The damaged file is moved to a numbered copy before the defaults are written.
TEST(SettingsTest, ADamagedFileIsReplacedByTheDefaults)
{
    // One world serves all three passes, so earlier copies stay in the folder and the numbering
    // has to move on.
    GameStateWorld world;
    // The first text is cut off; the other two are valid JSON, but not an object with keys.
    const std::vector<std::string> files = {"{\"gamma\": ", "[1, 2]", "\"text\""};
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        const std::string copy = "settings.json.bad-" + std::to_string(i + 1);
        file_test::WriteHostFile(world.SaveFile("settings.json"), files[i]);
        // A new capture for each pass, so it can be compared with the lines of this one load.
        LogCapture log;
        zA_Settings settings;
        settings.Load();
        EXPECT_EQ(world.ReadSave("settings.json"), kDefaultsFile);
        EXPECT_EQ(world.ReadSave(copy), files[i]);
        const std::string line = "Warning: zA_Settings: save/settings.json can not be read; it is kept as save/" +
                                 copy + " and the defaults are used.";
        EXPECT_TRUE(log.Contains(line));
        // Every line of the load is kept for the log file, which starts later.
        EXPECT_EQ(settings.GetLoadLines(), log.Lines());
        // Once the damaged file is out of the way, saving is allowed again and must leave the copy
        // untouched.
        settings.SetVolume("sfx", 0.25f);
        EXPECT_TRUE(settings.Save());
        EXPECT_EQ(world.ReadSave(copy), files[i]);
    }
}

TEST(SettingsTest, TheParseErrorIsKeptForTheLog)
{
    GameStateWorld world;
    file_test::WriteHostFile(world.SaveFile("settings.json"), "{\"gamma\": ");
    LogCapture log;
    zA_Settings settings;
    settings.Load();
    // The reader's line, the place in the file, then where the file went.
    ASSERT_EQ(settings.GetLoadLines().size(), 3u);
    // Only the word is looked for, so the wording of the reader's message stays free.
    EXPECT_NE(settings.GetLoadLines()[0].find("Error"), std::string::npos) << settings.GetLoadLines()[0];
    // rfind with position 0 matches only at the start of the line, which makes this a prefix test.
    // The column number is left open.
    EXPECT_EQ(settings.GetLoadLines()[1].rfind("Error: save/settings.json does not parse: line 1, column ", 0), 0u)
        << settings.GetLoadLines()[1];
    EXPECT_EQ(settings.GetLoadLines()[2].rfind("Warning: zA_Settings: save/settings.json can not be read", 0), 0u);

    // A good file logs nothing.
    settings.Load();
    // The first Load replaced the damaged file with the defaults, so the second reads a good one.
    // The empty list shows that lines of an earlier load are not carried over.
    EXPECT_TRUE(settings.GetLoadLines().empty());
}

TEST(SettingsTest, AFileThatCanNotBeKeptAsideIsNeverOverwritten)
{
    GameStateWorld world;
    // No regular file: it can be neither read nor moved.
    file_test::WriteHostFile(world.SaveFile("settings.json") / "inside", "kept");
    LogCapture log;
    zA_Settings settings;
    settings.Load();
    EXPECT_TRUE(log.Contains("Warning: zA_Settings: save/settings.json can not be read and no copy of it could be "
                             "kept; the defaults are used and the settings are not saved."));
    // The failed load bars saving, so the defaults can not replace what stands under that name.
    EXPECT_FALSE(settings.Save());
    EXPECT_EQ(world.ReadSave("settings.json/inside"), "kept");
}

TEST(SettingsTest, WhatIsSavedReadsBackTheSame)
{
    GameStateWorld world;
    {
        zA_Settings settings;
        // With true as second argument the value is stored at once, without waiting for the engine
        // as in the display switch test below.
        settings.SetFullscreen(false, true);
        settings.SetWidescreen(false, true);
        settings.SetSysCursor(true);
        settings.SetPerformance(0);
        settings.SetVolume("sfx", 0.1f);
        settings.SetVolume("env", 0.2f);
        settings.SetVolume("soundtrack", 0.3f);
        settings.SetVolume("voice", 0.45f);
        settings.SetGamma(1.3f);
        ASSERT_TRUE(settings.Save());
    }
    // A second object, made after the first is gone, can get these values only from the file. Each
    // one differs from its default, so a key that was not saved or read shows up.
    zA_Settings settings;
    settings.Load();
    EXPECT_FALSE(settings.GetFullscreen());
    EXPECT_FALSE(settings.GetWidescreen());
    EXPECT_TRUE(settings.GetSysCursor());
    EXPECT_EQ(settings.GetPerformance(), 0);
    EXPECT_FLOAT_EQ(settings.GetVolume("sfx"), 0.1f);
    EXPECT_FLOAT_EQ(settings.GetVolume("env"), 0.2f);
    EXPECT_FLOAT_EQ(settings.GetVolume("soundtrack"), 0.3f);
    EXPECT_FLOAT_EQ(settings.GetVolume("voice"), 0.45f);
    EXPECT_FLOAT_EQ(settings.GetGamma(), 1.3f);
}

TEST(SettingsTest, AnotherCategoryGoesToTheSoundOutputOnly)
{
    GameStateWorld world;
    RecordingOutput output;
    zA_Settings settings;
    settings.SetOutput(&output);
    settings.SetVolume("music", 0.5f);
    EXPECT_EQ(output.m_vCalls, std::vector<std::string>{Volume("music", 0.5f)});
    // An unknown category is passed on but not stored, so asking for it gives 0.
    EXPECT_FLOAT_EQ(settings.GetVolume("music"), 0.0f);
    EXPECT_FLOAT_EQ(settings.GetVolume("sfx"), 0.7f);
}

// Notes the value carried by each widescreen command, so a test sees both whether one was sent and
// what it asked for.
class WidescreenWatcher : public zR_Listener {
public:
    void OnMessage(const zR_MessageId& id, zR_DataTable* pTable) override
    {
        // The id is compared by address, so only the message object itself matches. A table
        // without the key is noted as true, which can not pass for the false expected below.
        if (&id == &zA_Msg::Command_Application_ChangeWidescreen && pTable)
            m_vSeen.push_back(pTable->AtKey("widescreen") ? pTable->AtKey("widescreen")->GetBool() : true);
    }
    std::vector<bool> m_vSeen;
};

TEST(SettingsTest, DisplaySwitchesAskOnlyWhenTheValueChanges)
{
    GameStateWorld world;
    WidescreenWatcher watcher;
    zR_Mediator::GetInstance()->Subscribe(zA_Msg::Command_Application_ChangeWidescreen, &watcher);
    zA_Settings settings;
    // The calls below count as unchanged or changed only against these starting values.
    ASSERT_TRUE(settings.GetFullscreen());
    ASSERT_TRUE(settings.GetWidescreen());
    // Unchanged: true without asking the engine (which has no application
    // here and would answer false).
    EXPECT_TRUE(settings.SetFullscreen(true, false));
    EXPECT_TRUE(settings.SetWidescreen(true, false));
    EXPECT_TRUE(watcher.m_vSeen.empty());
    // Changed: the wish is sent, then the engine is asked; the stored value
    // waits for the mode the application gets.
    EXPECT_FALSE(settings.SetWidescreen(false, false));
    // Exactly one message went out, although the call itself answered false.
    EXPECT_EQ(watcher.m_vSeen, std::vector<bool>{false});
    EXPECT_TRUE(settings.GetWidescreen());
    EXPECT_FALSE(settings.SetFullscreen(false, false));
    EXPECT_TRUE(settings.GetFullscreen());
}

} // namespace
