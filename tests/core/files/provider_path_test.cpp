#include <gtest/gtest.h>

#include "core/files/data_provider_base.h"
#include "core/files/data_provider_save.h"
#include "core/files/file_manager.h"
#include "support/file_support.h"
#include "support/log_support.h"

using namespace file_test;

namespace {

enum class Side { Install, Save };

struct MappingCase {
    Side side;
    const char* szPath;
    // Relative to the install folder or to the save folder; null: not served.
    const char* szExpected;
};

// gtest would otherwise print the row's raw bytes, padding included.
void PrintTo(const MappingCase& row, std::ostream* pOut)
{
    *pOut << row.szPath;
}

class ProviderMapping : public ::testing::TestWithParam<MappingCase> {
protected:
    Sandbox m_sandbox;
};

TEST_P(ProviderMapping, MapsIntoItsFolderOnly)
{
    const MappingCase& row = GetParam();
    zR_DataProviderBase install;
    zR_DataProviderSave save;
    zR_DataProviderBase& provider = row.side == Side::Install ? install : save;
    std::string expected;
    if (row.szExpected) {
        const fs::path base = row.side == Side::Install ? m_sandbox.Install() : m_sandbox.SaveFolder();
        expected = base.string() + "/" + row.szExpected;
    }
    LogCapture log;
    EXPECT_EQ(provider.GetFullPath(row.szPath), expected) << row.szPath;
    EXPECT_TRUE(log.Lines().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ProviderMapping,
    ::testing::Values(MappingCase{Side::Install, "assets/config.json", "assets/config.json"},
                      MappingCase{Side::Install, "assets\\sub\\a.png", "assets/sub/a.png"},
                      MappingCase{Side::Install, "assets", "assets"},
                      MappingCase{Side::Install, "assets/..hidden/x", "assets/..hidden/x"},
                      MappingCase{Side::Install, "assets2/x", nullptr},
                      MappingCase{Side::Install, "save/settings.json", nullptr},
                      MappingCase{Side::Install, "config.json", nullptr},
                      MappingCase{Side::Save, "save/settings.json", "settings.json"},
                      MappingCase{Side::Save, "save\\profiles\\p1.json", "profiles/p1.json"},
                      MappingCase{Side::Save, "save", ""},
                      MappingCase{Side::Save, "saved.txt", nullptr},
                      MappingCase{Side::Save, "savegame/x.json", nullptr},
                      MappingCase{Side::Save, "assets/config.json", nullptr}),
    [](const auto& info) {
        return CaseName(std::string(info.param.side == Side::Install ? "install_" : "save_") + info.param.szPath,
                        info.index);
    });

TEST(ProviderSaveFolder, FollowsXdgDataHomeAndMakesTheGameFolder)
{
    Sandbox sandbox("Studio", "Quest");
    zR_DataProviderSave save;
    EXPECT_EQ(save.GetFullPath("save/a.json"), sandbox.DataHome().string() + "/Studio/Quest/a.json");
    EXPECT_TRUE(fs::is_directory(sandbox.DataHome() / "Studio" / "Quest"));

    // The game names its own folder after the first save path was mapped.
    sandbox.Engine()->SetGameName("Quest Two");
    EXPECT_EQ(save.GetFullPath("save/a.json"), sandbox.DataHome().string() + "/Studio/Quest Two/a.json");
    EXPECT_TRUE(fs::is_directory(sandbox.DataHome() / "Studio" / "Quest Two"));

    // Without XDG_DATA_HOME (or with a relative one) the default is below HOME.
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", sandbox.Root().c_str(), 1);
    for (const char* value : {static_cast<const char*>(nullptr), "relative/data"}) {
        if (value)
            setenv("XDG_DATA_HOME", value, 1);
        else
            unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(save.GetFullPath("save/a.json"), sandbox.Root().string() + "/.local/share/Studio/Quest Two/a.json");
    }
    setenv("HOME", home.c_str(), 1);
}

TEST(ProviderSaveFolder, NamesThatAreNotOneFolderServeNothing)
{
    Sandbox sandbox;
    zR_DataProviderSave save;
    for (const char* game : {"", "..", ".", "a/b"}) {
        sandbox.Engine()->SetGameName(game);
        EXPECT_EQ(save.GetFullPath("save/a.json"), "") << game;
    }
    sandbox.DropEngine();
    EXPECT_EQ(save.GetFullPath("save/a.json"), "");
}

struct RefusedCase {
    const char* szPath;
};

void PrintTo(const RefusedCase& row, std::ostream* pOut)
{
    *pOut << row.szPath;
}

class ProviderRefusal : public ::testing::TestWithParam<RefusedCase> {
protected:
    Sandbox m_sandbox;
};

TEST_P(ProviderRefusal, EveryProviderRefusesAndTheManagerReportsOnce)
{
    const std::string path = GetParam().szPath;
    const std::string line = "Error: refused path " + path + " outside the assets and save folders.";
    WriteHostFile(m_sandbox.Root() / "secret.txt", "secret");
    zR_DataProviderBase install;
    zR_DataProviderSave save;
    {
        LogCapture log;
        EXPECT_EQ(install.GetFullPath(path), "");
        EXPECT_EQ(save.GetFullPath(path), "");
        EXPECT_EQ(log.Lines(), (std::vector<std::string>{line, line}));
    }

    zR_FileManager files;
    files.Init();
    LogCapture log;
    std::vector<std::uint8_t> vBytes;
    EXPECT_EQ(files.ReadFile(path, vBytes, zR_FileMode_Plain), 1);
    EXPECT_TRUE(vBytes.empty());
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{line, "Error: file not found " + path + "."}));

    log.Clear();
    files.SetQuiet(true);
    vBytes = Bytes("overwrite");
    EXPECT_FALSE(files.WriteFile(path, vBytes, zR_FileMode_Plain, false));
    EXPECT_EQ(files.FindFile(path), 1);
    std::string fullPath;
    EXPECT_EQ(files.GetFullPath(path, fullPath), 1);
    zR_FilePtr file;
    EXPECT_EQ(files.OpenFile(path, file), 1);
    zR_InStreamPtr stream;
    EXPECT_TRUE(files.OpenStream(path, stream));
    // Quiet is for expected misses; a refused path is still reported.
    EXPECT_EQ(log.Lines(), std::vector<std::string>(5, line));
    EXPECT_EQ(ReadHostFile(m_sandbox.Root() / "secret.txt"), "secret");
}

INSTANTIATE_TEST_SUITE_P(Paths, ProviderRefusal,
                         ::testing::Values(RefusedCase{"assets/../secret.txt"}, RefusedCase{"save/../../../secret.txt"},
                                           RefusedCase{"save\\..\\..\\..\\secret.txt"}, RefusedCase{"save/a/../.."},
                                           RefusedCase{"/etc/passwd"}, RefusedCase{"C:/Windows/win.ini"},
                                           RefusedCase{"c:save/x"}, RefusedCase{"../install/assets/x"}),
                         [](const auto& info) { return CaseName(info.param.szPath, info.index); });

} // namespace

namespace {

// A NUL ends the path for the operating system, so "save/..\0x" would reach
// the publisher's folder; names read from JSON can carry one ("\u0000").
TEST(ProviderRefusal, PathsWithANulByteServeNothingAndTouchNothing)
{
    Sandbox sandbox;
    zR_DataProviderSave save;
    ASSERT_TRUE(save.MakeDir("save/keep"));
    WriteHostFile(sandbox.SaveFolder() / "keep" / "slot.json", "slot");
    WriteHostFile(sandbox.SaveFolder() / ".." / "Other" / "slot.json", "other");
    const std::vector<std::string> paths = {std::string("save/..\0/x", 10), std::string("save/..\0", 8),
                                            std::string("save/keep\0", 10), std::string("\0save", 5)};
    for (const std::string& path : paths) {
        LogCapture log;
        EXPECT_EQ(save.GetFullPath(path), "");
        EXPECT_FALSE(save.RemoveDir(path));
        EXPECT_FALSE(save.DeleteFile(path));
        EXPECT_FALSE(save.WriteFile(path, Bytes("x"), false));
        std::string shown = path;
        for (size_t at = shown.find('\0'); at != std::string::npos; at = shown.find('\0', at))
            shown.replace(at, 1, "\\0");
        EXPECT_EQ(log.Lines().front(), "Error: refused path " + shown + " outside the assets and save folders.");
    }
    EXPECT_EQ(ReadHostFile(sandbox.SaveFolder() / "keep" / "slot.json"), "slot");
    EXPECT_EQ(ReadHostFile(sandbox.SaveFolder() / ".." / "Other" / "slot.json"), "other");
}

} // namespace
