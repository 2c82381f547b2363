// A save that is there but can not be read is no damaged save: it may be
// whole, so it stays as it is, nothing is written over it, and the log says
// where it is and why it could not be read.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "game/state/profiles.h"
#include "game/state/settings.h"
#include "support/game_state_support.h"
#include "support/log_support.h"
#include "support/player_rights_support.h"

namespace {

namespace fs = std::filesystem;
using game_state_test::GameStateWorld;

class UnreadableSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zA_Settings settings;
        settings.Load();
        settings.SetVolume("sfx", 0.25f);
        ASSERT_TRUE(settings.Save());
        zA_Profiles profiles;
        ASSERT_TRUE(m_world.SaveNewPlayersGame(profiles, "A", "za_global = {level = 3}"));
        // The child reaches the save folder and may write there, as a player can.
        fs::permissions(m_world.Sandbox().Root(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        fs::permissions(m_world.Sandbox().SaveFolder(), fs::perms::all);
    }

    // A start of the game: the settings and the player's game loaded, the
    // game played on and saved. The log lines, then "za_global" as loaded.
    std::string Start()
    {
        std::string text;
        LogCapture log;
        m_world.Run("za_global = 'before'");
        zA_Settings settings;
        settings.Load();
        zA_Profiles profiles;
        profiles.LoadCurrentProfile();
        const std::string loaded = m_world.Global();
        m_world.Run("za_global = {fresh = 1}");
        settings.SetVolume("sfx", 0.5f);
        settings.Save();
        profiles.SaveCurrentProfile();
        for (const std::string& line : log.Lines())
            text += line + "\n";
        return text + "za_global: " + loaded;
    }

    GameStateWorld m_world;
};

TEST_F(UnreadableSaveTest, AnUnreadableSaveIsLeftAsItIsAndTheLogSaysWhy)
{
    struct Row {
        const char* szFile;
        std::string sLine; // with FULL for the file's full path
        std::string sLoaded; // "za_global" after the load
    };
    const std::vector<Row> rows = {
        {"p_000000.json",
         "Warning: zA_Profiles: the save of 'A' (save/p_000000.json) can not be read from \"FULL\" (Permission "
         "denied); it is left as it is and this player's game is not saved.",
         "{}"},
        {"profile_list.json",
         "Warning: zA_Profiles: save/profile_list.json can not be read from \"FULL\" (Permission denied); it is "
         "left as it is and the profile list is not saved.",
         "\"before\""},
        {"settings.json",
         "Warning: zA_Settings: save/settings.json can not be read from \"FULL\" (Permission denied); it is left "
         "as it is, the defaults are used and the settings are not saved.",
         "{\"level\":3}"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szFile);
        const fs::path file = m_world.SaveFile(row.szFile);
        const std::string before = m_world.ReadSave(row.szFile);
        ASSERT_FALSE(before.empty());
        fs::permissions(file, fs::perms::none);
        const std::optional<std::string> answer = file_test::AnswerWithPlayerRights([this] { return Start(); });
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                  fs::perms::others_read);
        ASSERT_TRUE(answer.has_value());
        std::string line = row.sLine;
        line.replace(line.find("FULL"), 4, file.string());
        EXPECT_NE(answer->find(line + "\n"), std::string::npos) << *answer;
        EXPECT_NE(answer->find("za_global: " + row.sLoaded), std::string::npos) << *answer;
        EXPECT_EQ(m_world.ReadSave(row.szFile), before);
        for (const auto& entry : fs::directory_iterator(m_world.Sandbox().SaveFolder()))
            EXPECT_EQ(entry.path().filename().string().find(".bad-"), std::string::npos) << entry.path();
    }
}

} // namespace
