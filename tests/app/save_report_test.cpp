// The player hears once a run that the game is not kept: at start when the
// save folder takes no files, else at the first save that fails.
#include "game/app/save_report.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/data/data_tree.h"
#include "core/files/file_manager.h"
#include "core/formats/data_file.h"
#include "platform/message_box.h"
#include "support/file_support.h"
#include "support/log_support.h"
#include "support/player_rights_support.h"

namespace {

namespace fs = std::filesystem;

// Shared ground for the tests. Each test builds its own zA_SaveReport on m_boxes, and Save() never
// mentions it, yet a failing save made while a report lives must end up as a box in m_boxes. The
// report therefore has to exist before the save whose failure it should tell.
class SaveReportTest : public ::testing::Test {
protected:
    void SetUp() override { m_files.Init(); }

    // Writes a one-entry table and hands back whether that worked. A path that starts with "save/"
    // lands in m_sandbox.SaveFolder(), which is why Block("settings.json") makes
    // Save("save/settings.json") fail.
    bool Save(const std::string& sPath)
    {
        zR_DataTable table;
        table.SetInt("n", 1);
        return SaveDataToFile(table, sPath, 0, true);
    }
    // A save that can not replace what is in its way.
    void Block(const std::string& sName) { file_test::WriteHostFile(m_sandbox.SaveFolder() / sName / "x", "x"); }
    // Each box as its caption, a colon and its text.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> vTexts;
        for (const auto& shown : m_boxes.vShown)
            vTexts.push_back(shown.sCaption + ": " + shown.sText);
        return vTexts;
    }
    // The save folder as the host sees it, spelled the way the boxes and log lines quote it.
    std::string Folder() const { return m_sandbox.SaveFolder().string(); }

    file_test::Sandbox m_sandbox;
    zR_FileManager m_files;
    // Records boxes across all reports of one test, so a test that runs several rows has to clear
    // vShown before each.
    zR_RecordingMessageBox m_boxes;
};

TEST_F(SaveReportTest, TheFirstFailedSaveIsToldOnceAndEveryOneIsLogged)
{
    zA_SaveReport report(m_boxes);
    report.ProbeSaveFolder();
    EXPECT_TRUE(Texts().empty());
    // Both names become folders with a file inside, so a save can't put its file there and fails
    // with "Is a directory". The save folder itself stays writable.
    Block("settings.json");
    Block("p_000000.json");
    // Starts after the probe, so the exact comparison of the lines below covers the three saves
    // and nothing earlier.
    LogCapture log;
    EXPECT_FALSE(Save("save/settings.json"));
    EXPECT_FALSE(Save("save/p_000000.json"));
    EXPECT_FALSE(Save("save/settings.json"));
    // Three saves fail, two different files among them, and one box results. It names the folder
    // rather than the file; the file names are in the log, one line for each failure.
    EXPECT_EQ(Texts(), std::vector<std::string>{"Error: The game could not save its progress in \"" + Folder() +
                                                "\" (Is a directory).\nYou can play on, but what you do from now "
                                                "on may not be kept."});
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "Error while saving data to file save/settings.json. Is a directory.",
                               "Error while saving data to file save/p_000000.json. Is a directory.",
                               "Error while saving data to file save/settings.json. Is a directory."}));
    // A save that works again is simply saved.
    fs::remove_all(m_sandbox.SaveFolder() / "settings.json");
    EXPECT_TRUE(Save("save/settings.json"));
    // Still the box from the first failure: the successful save adds none and takes none back.
    EXPECT_EQ(Texts().size(), 1u);
}

// Each row plays one run with a fresh report and ends with exactly one box. What differs is
// whether the probe or a save is the cause, and which of the two texts the player gets.
TEST_F(SaveReportTest, OneBoxARunWhateverFailsFirst)
{
    struct Row {
        const char* szName;
        bool bFolderTakesFiles;
        bool bSaveFailsFirst; // before the probe
        // The text up to the quote before the folder. The folder and the opening bracket are added
        // at the check, and the reason in the brackets is left out because it depends on the row.
        std::string sTextStart;
    };
    const std::vector<Row> rows = {
        {"the folder takes no files", false, false, "Loading Error: The game can't save its progress and settings in \""},
        {"the folder, and a save before the probe", false, true,
         "Loading Error: The game can't save its progress and settings in \""},
        {"a save before the probe", true, true, "Error: The game could not save its progress in \""},
        {"a save after the probe", true, false, "Error: The game could not save its progress in \""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        m_boxes.vShown.clear();
        // Takes away what the last row left. A file named "Pub" would otherwise stop Block() from
        // making the save folder beneath it in the next row.
        fs::remove_all(m_sandbox.DataHome());
        fs::create_directories(m_sandbox.DataHome());
        if (!row.bFolderTakesFiles) {
            // A file where the publisher's folder should be.
            file_test::WriteHostFile(m_sandbox.DataHome() / "Pub", "in the way");
        } else {
            Block("settings.json");
        }
        LogCapture log;
        // A new report for each row, since one that has already told the player would stay silent.
        zA_SaveReport report(m_boxes);
        // A failure before the probe is held back: no box yet, and the probe that follows must
        // bring it out.
        if (row.bSaveFailsFirst) {
            EXPECT_FALSE(Save("save/settings.json"));
            EXPECT_TRUE(Texts().empty()) << "told before the probe";
        }
        report.ProbeSaveFolder();
        // After the probe the four rows have 1, 1, 1 and 0 boxes. In the last one the folder
        // passed and no save has failed yet, so its box comes from the save below.
        EXPECT_EQ(Texts().size(), row.bSaveFailsFirst || !row.bFolderTakesFiles ? 1u : 0u);
        // Fails in every row, through the file in place of a folder or through the blocked name.
        // The count must reach one and not go past it.
        EXPECT_FALSE(Save("save/settings.json"));
        const std::vector<std::string> texts = Texts();
        ASSERT_EQ(texts.size(), 1u);
        // rfind with position 0 tries the start of the text alone, so a result of 0 means "begins
        // with".
        EXPECT_EQ(texts[0].rfind(row.sTextStart + Folder() + "\" (", 0), 0u) << texts[0];
        // The folder's log line depends on the folder alone. It must be there even when an earlier
        // save failed, and must be absent when only a single file is blocked.
        EXPECT_EQ(log.Contains("Error: the save folder \"" + Folder() + "\" can not be written (Not a directory): "
                               "nothing will be saved."),
                  !row.bFolderTakesFiles);
    }
}

// A folder on the way that may not be searched hides the save folder from
// the file manager; the box still names the folder, and says why.
TEST_F(SaveReportTest, AFolderThatCanNotBeSearchedIsNamedWithTheReason)
{
    struct Row {
        const char* szName;
        fs::path shut; // the folder the player may not search
        bool bShutAtStart; // else only once the probe has passed
        std::string sBox;
        std::string sLine; // "" when no line is asked for
    };
    const std::string folder = Folder();
    const std::string probeBox = "Loading Error: The game can't save its progress and settings in \"" + folder +
                                 "\" (Permission denied).\nYou can play on, but nothing will be saved.";
    const std::string probeLine =
        "Error: the save folder \"" + folder + "\" can not be written (Permission denied): nothing will be saved.";
    const std::vector<Row> rows = {
        {"the data home", m_sandbox.DataHome(), true, probeBox, probeLine},
        {"the publisher's folder", m_sandbox.DataHome() / "Pub", true, probeBox, probeLine},
        {"the publisher's folder, after the probe", m_sandbox.DataHome() / "Pub", false,
         "Error: The game could not save its progress in \"" + folder +
             "\" (Permission denied).\nYou can play on, but what you do from now on may not be kept.",
         ""},
    };
    // The child reaches the data home, and may shut the folders, as their owner.
    fs::permissions(m_sandbox.Root(), fs::perms::owner_all | fs::perms::others_exec);
    fs::create_directories(m_sandbox.SaveFolder());
    // Root is not held back by permission bits, so a run as root gives the folders to the user
    // kNobody, who can then shut them and be refused. Any other user already owns what was just
    // created.
    for (const fs::path& path : {m_sandbox.DataHome(), m_sandbox.DataHome() / "Pub", m_sandbox.SaveFolder()}) {
        if (geteuid() == 0) {
            ASSERT_EQ(chown(path.c_str(), file_test::kNobody, file_test::kNobody), 0) << path;
        }
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        m_boxes.vShown.clear();
        // The report, the log and the recorded boxes of this run live in the child. They come back
        // as one text, and the expectations are checked here in the parent.
        const std::optional<std::string> answer = file_test::AnswerWithPlayerRights([&] {
            LogCapture log;
            zA_SaveReport report(m_boxes);
            if (row.bShutAtStart)
                chmod(row.shut.c_str(), 0);
            report.ProbeSaveFolder();
            if (!row.bShutAtStart) {
                // The probe has passed by now, so the save is the first thing to fail and the box
                // carries the save's text instead of the probe's.
                chmod(row.shut.c_str(), 0);
                Save("save/settings.json");
            }
            // The rows share these folders on disk. Left shut, the data home would spoil the next
            // row, which needs to reach "Pub" inside it.
            chmod(row.shut.c_str(), 0755);
            std::string text;
            for (const std::string& box : Texts())
                text += "box: " + box + "\n";
            for (const std::string& line : log.Lines())
                text += line + "\n";
            return text;
        });
        ASSERT_TRUE(answer.has_value());
        EXPECT_NE(answer->find("box: " + row.sBox + "\n"), std::string::npos) << *answer;
        if (!row.sLine.empty()) {
            // The line break in front pins a whole log line. It is there even for the first one,
            // because the boxes come earlier in the text and each ends with a break.
            EXPECT_NE(answer->find("\n" + row.sLine + "\n"), std::string::npos) << *answer;
        }
    }
}

// The probe writes a file of its own name and leaves nothing behind, whatever
// else is in the folder.
TEST_F(SaveReportTest, TheProbeTakesANameNothingHas)
{
    // Occupies the probe's plain name with a folder that isn't empty, which no file can replace.
    // The next line takes a longer name that starts the same way.
    fs::create_directories(m_sandbox.SaveFolder() / ".write_probe" / "inside");
    file_test::WriteHostFile(m_sandbox.SaveFolder() / ".write_probe.tmp1_0", "not ours");
    zA_SaveReport report(m_boxes);
    LogCapture log;
    report.ProbeSaveFolder();
    // No box and no log line: the taken names must not be mistaken for a folder that can't be
    // written.
    EXPECT_TRUE(Texts().empty());
    EXPECT_TRUE(log.Lines().empty());
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_sandbox.SaveFolder()))
        names.push_back(entry.path().filename().string());
    // A directory iterator promises no order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".write_probe", ".write_probe.tmp1_0"}));
}

} // namespace
