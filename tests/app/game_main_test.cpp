// The entry point's path: the start checks in order with their boxes, and a
// game that runs, quits from its script and ends with status 0.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/bootstrap/game_main.h"
#include "game/app/start_checks.h"
#include "platform/instance_lock.h"
#include "support/file_support.h"
#include "support/game_app_support.h"
#include "support/log_support.h"

namespace {

namespace fs = std::filesystem;
using game_app_test::GamePlatform;

size_t CountOf(const std::string& sText, const std::string& sPart);

// Every file under the folder with its contents.
std::map<std::string, std::string> FilesUnder(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    if (!fs::exists(folder))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files[entry.path().string()] = file_test::ReadHostFile(entry.path());
    }
    return files;
}

// A game folder of the test's making, with a runtime folder for the lock.
class GameMainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_sandbox.DropEngine();
        game_app_test::ResetProcessState();
        fs::create_directories(m_sandbox.Root() / "runtime");
        if (const char* szOld = std::getenv("XDG_RUNTIME_DIR"))
            m_sOldRuntime = szOld;
        setenv("XDG_RUNTIME_DIR", (m_sandbox.Root() / "runtime").c_str(), 1);
    }
    void TearDown() override
    {
        if (m_sOldRuntime.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", m_sOldRuntime.c_str(), 1);
    }
    void WriteGame(const std::string& sConfig)
    {
        file_test::WriteHostFile(m_sandbox.Assets() / "config.json", sConfig);
        game_app_test::WriteStandardModules(m_sandbox);
        // The first level quits at once: the loop of a headless run never ends otherwise.
        game_app_test::WriteModule(m_sandbox, "assets/levels/first", "first",
                                   "<timer _name=\"first_timer\" time=\"0.05\" playing=\"0\" "
                                   "endtrig=\"zr.dbg.Quit()\"/>",
                                   "function public.Start() zr.obj.Attach('first_timer', 'za_level_internal') "
                                   "zr.obj.Set('first_timer', {playing = true}) end\n");
    }
    int Run()
    {
        zR_InstanceLock lock;
        return RunGame(m_platform, lock);
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> vTexts;
        for (const auto& shown : m_platform.m_boxes.vShown) {
            EXPECT_EQ(shown.sCaption, "Loading Error");
            vTexts.push_back(shown.sText);
        }
        return vTexts;
    }

    file_test::Sandbox m_sandbox;
    GamePlatform m_platform;
    std::string m_sOldRuntime;
};

TEST_F(GameMainTest, AGameThatQuitsEndsWithStatusZeroAndSavesItsSettings)
{
    WriteGame(game_app_test::kDefaultConfig);
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(Texts().empty());
    EXPECT_TRUE(fs::exists(m_sandbox.DataHome() / "Pub" / "Game" / "settings.json"));
}

TEST_F(GameMainTest, TheChecksRefuseWithTheirBoxes)
{
    struct Row {
        const char* szName;
        const char* szConfig; // null: no configuration file
        int32_t nWidth, nHeight;
        std::string sText;
    };
    // The test's working folder holds the game: it is the one looked in.
    const std::string sLookedIn = "The game was looked for in \"" + m_sandbox.Install().string() +
                                  "\", which does not hold \"assets/config.json\".";
    const std::vector<Row> rows = {
        {"no configuration", nullptr, 1920, 1080, std::string(zA_StartTexts::kConfigMissing) + "\n" + sLookedIn},
        {"no save folder", R"({"start_point": {"module": "assets/levels/first"}})", 1920, 1080,
         zA_StartTexts::kConfigMissing},
        {"portrait desktop", game_app_test::kDefaultConfig, 1080, 1920, zA_StartTexts::kPortrait},
        {"no desktop", game_app_test::kDefaultConfig, 0, 0, zA_StartTexts::kNoDisplay},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        fs::remove(m_sandbox.Assets() / "config.json");
        if (row.szConfig)
            WriteGame(row.szConfig);
        m_platform.SetDesktop(row.nWidth, row.nHeight);
        m_platform.m_boxes.vShown.clear();
        game_app_test::ResetProcessState();
        testing::internal::CaptureStderr();
        EXPECT_EQ(Run(), 1);
        const std::string sErr = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Texts(), std::vector<std::string>{row.sText});
        // The box says it on stderr (this one records it instead): the log
        // adds no second time there.
        EXPECT_EQ(CountOf(sErr, zA_StartTexts::kCaption), 0u) << sErr;
        EXPECT_EQ(CountOf(sErr, row.sText.substr(0, row.sText.find('\n'))), 0u) << sErr;
    }
}

// No display: said once, in the box (on stderr where none can show), before
// anything is written: no log line, no settings, no lock.
TEST_F(GameMainTest, WithoutADisplayTheStartSaysSoOnceAndWritesNothing)
{
    WriteGame(game_app_test::kDefaultConfig);
    m_platform.SetDesktop(0, 0);
    LogCapture log;
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Texts(), std::vector<std::string>{zA_StartTexts::kNoDisplay});
    EXPECT_EQ(log.Lines(), std::vector<std::string>{});
    EXPECT_EQ(FilesUnder(m_sandbox.DataHome()), (std::map<std::string, std::string>{}));
    EXPECT_EQ(FilesUnder(m_sandbox.Root() / "runtime"), (std::map<std::string, std::string>{}));
    EXPECT_EQ(m_platform.m_nWindowsMade, 0);
}

// Nothing can be saved: the player is told once at start and plays on.
TEST_F(GameMainTest, ASaveFolderThatTakesNoFilesIsToldInABoxAndTheGamePlaysOn)
{
    WriteGame(game_app_test::kDefaultConfig);
    // A file where the publisher's folder should be: no save folder can be made.
    file_test::WriteHostFile(m_sandbox.DataHome() / "Pub", "in the way");
    EXPECT_EQ(Run(), 0);
    const std::vector<std::string> texts = Texts();
    ASSERT_EQ(texts.size(), 1u);
    const std::string folder = (m_sandbox.DataHome() / "Pub" / "Game").string();
    EXPECT_EQ(texts[0].rfind("The game can't save its progress and settings in \"" + folder + "\" (", 0), 0u)
        << texts[0];
    EXPECT_NE(texts[0].find("You can play on, but nothing will be saved."), std::string::npos) << texts[0];
    EXPECT_EQ(file_test::ReadHostFile(m_sandbox.DataHome() / "Pub"), "in the way");
}

// A disk with room for the probe but not for the settings: the save that
// fails while the game runs is told once, and the game plays on to its end.
TEST_F(GameMainTest, TheFirstSaveThatFailsDuringTheRunIsToldInABox)
{
    WriteGame(game_app_test::kDefaultConfig);
    const fs::path folder = m_sandbox.DataHome() / "Pub" / "Game";
    // Read at start, so nothing is saved before the game quits.
    file_test::WriteHostFile(folder / "settings.json", "{\"gamma\": 1}");
    // Files may grow to 100 bytes: the settings are longer.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    small.rlim_cur = 100;
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int nStatus = Run();
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, previous);
    EXPECT_EQ(nStatus, 0);
    ASSERT_EQ(m_platform.m_boxes.vShown.size(), 1u);
    EXPECT_EQ(m_platform.m_boxes.vShown[0].sCaption, "Error");
    EXPECT_EQ(m_platform.m_boxes.vShown[0].sText,
              "The game could not save its progress in \"" + folder.string() +
                  "\" (File too large).\nYou can play on, but what you do from now on may not be kept.");
    EXPECT_EQ(file_test::ReadHostFile(folder / "settings.json"), "{\"gamma\": 1}");
}

size_t CountOf(const std::string& sText, const std::string& sPart)
{
    size_t nCount = 0;
    for (size_t n = sText.find(sPart); n != std::string::npos; n = sText.find(sPart, n + 1))
        ++nCount;
    return nCount;
}

// The settings load before the run's log file starts; their lines reach it,
// and the terminal shows them once.
TEST_F(GameMainTest, TheSettingsLinesReachTheLogFile)
{
    WriteGame(game_app_test::kDefaultConfig);
    const fs::path folder = m_sandbox.DataHome() / "Pub" / "Game";
    file_test::WriteHostFile(folder / "settings.json", "{\"gamma\": ");
    testing::internal::CaptureStderr();
    const int nStatus = Run();
    const std::string sErr = testing::internal::GetCapturedStderr();
    EXPECT_EQ(nStatus, 0);
    EXPECT_TRUE(Texts().empty());
    const std::string sWarning = "Warning: zA_Settings: save/settings.json can not be read; it is kept as "
                                 "save/settings.json.bad-1 and the defaults are used.\n";
    const std::string sParse = "Error: save/settings.json does not parse: line 1, column 11.\n";
    const std::string log = file_test::ReadHostFile(folder / "logfile.txt");
    EXPECT_NE(log.find("Error. zR_JsonParser"), std::string::npos) << log;
    EXPECT_EQ(CountOf(log, sParse), 1u) << log;
    EXPECT_EQ(CountOf(log, sWarning), 1u) << log;
    EXPECT_EQ(CountOf(sErr, sParse), 1u) << sErr;
    EXPECT_EQ(CountOf(sErr, sWarning), 1u) << sErr;
    EXPECT_EQ(file_test::ReadHostFile(folder / "settings.json.bad-1"), "{\"gamma\": ");
}

// The configuration is read before the engine exists: a maker finds its lines
// in the log too, once in the terminal, and nothing after them that is not so.
TEST_F(GameMainTest, AConfigurationThatDoesNotParseIsToldWithItsPlace)
{
    WriteGame("{\n  \"Zerova\": {\"publisherName\": \"Pub\", \"gameName\" \"Game\"},\n"
              "  \"save_settings\": {\"folder\": \"Game\"}\n}\n");
    testing::internal::CaptureStderr();
    const int nStatus = Run();
    const std::string sErr = testing::internal::GetCapturedStderr();
    EXPECT_EQ(nStatus, 1);
    EXPECT_EQ(Texts(), std::vector<std::string>{zA_StartTexts::kConfigMissing});
    const std::string sParse = "Error: assets/config.json does not parse: line 2, column 49.\n";
    const std::string sOption =
        "Error: The option 'save_settings.folder' can not be read: assets/config.json does not parse.\n";
    EXPECT_EQ(CountOf(sErr, sParse), 1u) << sErr;
    EXPECT_EQ(CountOf(sErr, sOption), 1u) << sErr;
    EXPECT_EQ(CountOf(sErr, "not found"), 0u) << sErr;
    // The reader's own line, with its byte offset, is for the log alone.
    EXPECT_EQ(CountOf(sErr, "zR_JsonParser"), 0u) << sErr;
    // Without a configuration the log is in the engine's default folder.
    const std::string log = file_test::ReadHostFile(m_sandbox.DataHome() / "Hollisk" / "Game" / "logfile.txt");
    EXPECT_EQ(CountOf(log, "Error. zR_JsonParser : Missing ':' after object member name"), 1u) << log;
    // The refusal, which the box says on stderr, is in the log once.
    EXPECT_EQ(CountOf(log, std::string("Error: ") + zA_StartTexts::kConfigMissing), 1u) << log;
    EXPECT_EQ(CountOf(log, sParse), 1u) << log;
    EXPECT_EQ(CountOf(log, sOption), 1u) << log;
    EXPECT_EQ(CountOf(log, "not found"), 0u) << log;
}

// Every XML file the engine reads, loaded by the game as a maker's game would:
// one that does not parse is told in the terminal once, by the one line that
// names the file and its line, and by no line that looks elsewhere.
TEST_F(GameMainTest, EveryXmlFileThatDoesNotParseIsToldOnceWithItsLine)
{
    struct Row {
        const char* szFile;
        const char* szText;
        const char* szObject; // in the first level, attached at its start
        const char* szScript; // run at the level's start
        const char* szLine;
    };
    const std::vector<Row> rows = {
        {"assets/strings/en.xml", "<strings>\n<table>\n<row><id>a</id><text>b</txt></row>\n</table></strings>\n", "",
         "", "Error: assets/strings/en.xml does not parse: line 3, XML_ERROR_MISMATCHED_ELEMENT."},
        {"assets/pics/atlas.xml", "<frametexture>\n<frame texture=\"p\" left=\"0\"\n</frametexture>\n",
         "<spr _name=\"pic\" res=\"assets/pics/atlas\"/>", "",
         "Error: assets/pics/atlas.xml does not parse: line 2, XML_ERROR_PARSING_ELEMENT."},
        {"assets/ps/smoke.xml", "<ps type=\"vell\">\n<emit a=\"1\" b=2/>\n</ps>\n",
         "<partsys _name=\"smoke\" res=\"assets/ps/smoke\"/>", "",
         "Error: assets/ps/smoke.xml does not parse: line 2, XML_ERROR_PARSING_ATTRIBUTE."},
        {"assets/an/walk.xml", "<animation type=\"frame\">\n<a>\n</animation>\n",
         "<anim _name=\"walk\" res=\"assets/an/walk\"/>", "",
         "Error: assets/an/walk.xml does not parse: line 2, XML_ERROR_MISMATCHED_ELEMENT."},
        {"assets/anim/water.xml", "<grid texture=\"water\" fps=\"10\">\n<frames>\n</grid>\n",
         "<grid _name=\"water\" res=\"assets/anim/water\"/>", "",
         "Error: assets/anim/water.xml does not parse: line 2, XML_ERROR_MISMATCHED_ELEMENT."},
        {"assets/guide.xml", "<xml>\n<toc>\n<h2>Guide</h2>\n</xml>\n", "", "GetStrategyGuide('assets/guide.xml')",
         "Error: assets/guide.xml does not parse: line 2, XML_ERROR_MISMATCHED_ELEMENT."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szFile);
        std::string sConfig = game_app_test::kDefaultConfig;
        sConfig.replace(sConfig.find("\"gameName\": \"Game\""), 18,
                        "\"gameName\": \"Game\", \"strings\": [\"assets/strings/en\"]");
        WriteGame(sConfig);
        file_test::WriteHostFile(m_sandbox.Assets() / "strings" / "en.xml",
                                 "<strings><table><row><id>a</id><text>b</text></row></table></strings>");
        file_test::WriteHostFile(m_sandbox.Install() / row.szFile, row.szText);
        game_app_test::WriteModule(m_sandbox, "assets/levels/first", "first",
                                   std::string("<obj _name=\"first_scene\">") + row.szObject +
                                       "<timer _name=\"first_timer\" time=\"0.05\" playing=\"0\" "
                                       "endtrig=\"zr.dbg.Quit()\"/></obj>",
                                   std::string("function public.Start() zr.obj.Attach('first_scene', "
                                               "'za_level_internal') ") +
                                       row.szScript + " zr.obj.Set('first_timer', {playing = true}) end\n");
        game_app_test::ResetProcessState();
        testing::internal::CaptureStderr();
        const int nStatus = Run();
        const std::string sErr = testing::internal::GetCapturedStderr();
        fs::remove(m_sandbox.Install() / row.szFile);
        EXPECT_EQ(nStatus, 0);
        EXPECT_EQ(CountOf(sErr, std::string(row.szLine) + "\n"), 1u) << sErr;
        EXPECT_EQ(CountOf(sErr, row.szFile), 1u) << sErr;
        // The grid's folder is no picture; a text "not found" would be false.
        EXPECT_EQ(CountOf(sErr, "assets/anim/\""), 0u) << sErr;
        EXPECT_EQ(CountOf(sErr, "not found"), 0u) << sErr;
    }
}

TEST_F(GameMainTest, TheConfigurationsLinesReachTheRunsLogFile)
{
    std::string sConfig = game_app_test::kDefaultConfig;
    sConfig.insert(sConfig.rfind('}'), ",\n  \"loop\": {\"self\": \"@loop\"}\n");
    WriteGame(sConfig);
    testing::internal::CaptureStderr();
    const int nStatus = Run();
    const std::string sErr = testing::internal::GetCapturedStderr();
    EXPECT_EQ(nStatus, 0);
    const std::string sLine = "Error: Config reference '@loop' contains itself.\n";
    EXPECT_EQ(CountOf(sErr, sLine), 1u) << sErr;
    const std::string log = file_test::ReadHostFile(m_sandbox.DataHome() / "Pub" / "Game" / "logfile.txt");
    EXPECT_EQ(CountOf(log, sLine), 1u) << log;
}

TEST_F(GameMainTest, ASecondInstanceEndsQuietly)
{
    WriteGame(game_app_test::kDefaultConfig);
    zR_InstanceLock running;
    ASSERT_TRUE(running.Acquire(zR_InstanceLock::GameKey("Pub", "Game"), (m_sandbox.Root() / "unused").string()));
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(Texts().empty());
    // It never ran.
    EXPECT_EQ(m_platform.m_nWindowsMade, 0);
}

// A start that ends at the lock loads no settings: the running game's files
// stay as they are, a damaged settings file included, and a start refused
// for its lock file writes no settings either.
TEST_F(GameMainTest, AStartThatEndsAtTheLockLeavesTheSettingsAlone)
{
    struct Row {
        const char* szName;
        bool bRunning; // false: the lock file cannot be made
        const char* szSettings; // null: none yet
        int nStatus;
    };
    const std::vector<Row> rows = {
        {"second start, damaged settings", true, "{\"gamma\": ", 0},
        {"second start, no settings yet", true, nullptr, 0},
        {"lock file that cannot be made, no settings yet", false, nullptr, 1},
    };
    const fs::path folder = m_sandbox.DataHome() / "Pub" / "Game";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        WriteGame(game_app_test::kDefaultConfig);
        fs::remove_all(m_sandbox.DataHome() / "Pub");
        file_test::WriteHostFile(folder / "logfile.txt", "the running game's log\n");
        if (row.szSettings)
            file_test::WriteHostFile(folder / "settings.json", row.szSettings);
        const fs::path runtime = m_sandbox.Root() / (row.bRunning ? "runtime" : "no_such_runtime");
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        zR_InstanceLock running;
        if (row.bRunning) {
            ASSERT_TRUE(running.Acquire(zR_InstanceLock::GameKey("Pub", "Game"), ""));
        }
        game_app_test::ResetProcessState();
        const std::map<std::string, std::string> before = FilesUnder(folder);
        testing::internal::CaptureStderr();
        EXPECT_EQ(Run(), row.nStatus);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(m_platform.m_nWindowsMade, 0);
        EXPECT_FALSE(fs::exists(folder / "settings.json.bad-1"));
        // A refused lock file logs why; nothing else is written.
        if (row.bRunning)
            EXPECT_EQ(FilesUnder(folder), before);
        else
            EXPECT_FALSE(fs::exists(folder / "settings.json"));
    }
}

TEST_F(GameMainTest, ALockThatCannotBeTakenRefusesWithStatusOneAndNamesItsFile)
{
    // No folder to make the lock file in; the game would otherwise run, or
    // be refused later for its portrait desktop.
    const fs::path runtime = m_sandbox.Root() / "no_such_runtime";
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const std::string sLockFile = (runtime / "Pub_2fGame.lock").string();
    struct Row {
        const char* szName;
        int32_t nWidth, nHeight;
    };
    for (const Row& row : {Row{"a game that would run", 1920, 1080}, Row{"a game refused later", 1080, 1920}}) {
        SCOPED_TRACE(row.szName);
        WriteGame(game_app_test::kDefaultConfig);
        m_platform.SetDesktop(row.nWidth, row.nHeight);
        m_platform.m_boxes.vShown.clear();
        game_app_test::ResetProcessState();
        LogCapture log;
        EXPECT_EQ(Run(), 1);
        // In the log and in a box: a player who started from a menu sees it.
        const std::string sLine =
            "could not open the lock file " + sLockFile + " (No such file or directory); the game does not start";
        EXPECT_TRUE(log.Contains("Error: " + sLine));
        EXPECT_EQ(Texts(), std::vector<std::string>{sLine});
        EXPECT_EQ(m_platform.m_nWindowsMade, 0);
    }
}

} // namespace
