#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/files/data_provider_base.h"
#include "core/files/data_provider_save.h"
#include "core/files/file_manager.h"
#include "support/file_support.h"
#include "support/log_support.h"
#include "support/player_rights_support.h"

using namespace file_test;

namespace {

// The log lines of the work, done in a child process that may not search the
// save folder.
std::vector<std::string> LinesWhereTheSaveFolderIsShut(const fs::path& folder, const std::function<void()>& work)
{
    chmod(folder.c_str(), 0);
    const std::optional<std::string> text = AnswerWithPlayerRights([&work] {
        std::string text;
        LogCapture log;
        work();
        for (const std::string& line : log.Lines())
            text += line + "\n";
        return text;
    });
    chmod(folder.c_str(), 0755);
    if (!text)
        return {"the child failed"};
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = text->find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text->substr(start, end - start));
    return lines;
}

class ProviderFileTest : public ::testing::Test {
protected:
    Sandbox m_sandbox;
    zR_DataProviderBase m_install;
    zR_DataProviderSave m_save;
};

TEST_F(ProviderFileTest, ReadsWholeLooseFilesButNotEmptyOnesOrFolders)
{
    WriteHostFile(m_sandbox.Assets() / "three.txt", "abc");
    WriteHostFile(m_sandbox.Assets() / "empty.txt", "");
    fs::create_directories(m_sandbox.Assets() / "folder");

    std::vector<std::uint8_t> vBytes = Bytes("stale");
    EXPECT_TRUE(m_install.ReadFile("assets/three.txt", vBytes));
    EXPECT_EQ(Text(vBytes), "abc");
    for (const char* path : {"assets/empty.txt", "assets/folder", "assets/missing.txt"}) {
        vBytes = Bytes("stale");
        EXPECT_FALSE(m_install.ReadFile(path, vBytes)) << path;
        EXPECT_TRUE(vBytes.empty()) << path;
    }
    // Folders exist, but open as nothing.
    EXPECT_TRUE(m_install.IsExist("assets/folder"));
    EXPECT_EQ(m_install.OpenFile("assets/folder"), nullptr);
    EXPECT_EQ(m_install.OpenStream("assets/folder"), nullptr);
}

TEST_F(ProviderFileTest, OnlyTheSaveProviderWrites)
{
    EXPECT_FALSE(m_install.WriteFile("assets/x.txt", Bytes("x"), false));
    EXPECT_FALSE(m_install.DeleteFile("assets/x.txt"));
    EXPECT_FALSE(m_install.MakeDir("assets/d"));
    EXPECT_FALSE(m_install.HasFreeSpace("assets/x.txt", 0));
    EXPECT_FALSE(fs::exists(m_sandbox.Assets() / "x.txt"));

    EXPECT_TRUE(m_save.WriteFile("save/x.txt", Bytes("one"), true));
    EXPECT_TRUE(m_save.WriteFile("save/x.txt", Bytes("two"), true));
    EXPECT_EQ(ReadHostFile(m_sandbox.SaveFolder() / "x.txt"), "onetwo");
    EXPECT_TRUE(m_save.WriteFile("save/x.txt", Bytes("new"), false));
    EXPECT_EQ(ReadHostFile(m_sandbox.SaveFolder() / "x.txt"), "new");
    // The save provider reads with the base's whole-file read.
    std::vector<std::uint8_t> vBytes;
    EXPECT_TRUE(m_save.ReadFile("save/x.txt", vBytes));
    EXPECT_EQ(Text(vBytes), "new");
}

TEST_F(ProviderFileTest, AnEmptyWriteCreatesNothingAndTouchesNothing)
{
    EXPECT_FALSE(m_save.WriteFile("save/none.txt", {}, false));
    EXPECT_FALSE(fs::exists(m_sandbox.SaveFolder() / "none.txt"));
    WriteHostFile(m_sandbox.SaveFolder() / "kept.txt", "kept");
    EXPECT_FALSE(m_save.WriteFile("save/kept.txt", {}, false));
    EXPECT_FALSE(m_save.WriteFile("save/kept.txt", {}, true));
    EXPECT_EQ(ReadHostFile(m_sandbox.SaveFolder() / "kept.txt"), "kept");
}

TEST_F(ProviderFileTest, DeleteAndFoldersReportWhatHappened)
{
    const fs::path folder = m_sandbox.SaveFolder();
    WriteHostFile(folder / "old.txt", "x");
    EXPECT_TRUE(m_save.DeleteFile("save/old.txt"));
    EXPECT_FALSE(fs::exists(folder / "old.txt"));
    EXPECT_FALSE(m_save.DeleteFile("save/old.txt"));

    EXPECT_TRUE(m_save.MakeDir("save/shots"));
    EXPECT_TRUE(fs::is_directory(folder / "shots"));
    EXPECT_TRUE(m_save.MakeDir("save/shots"));
    EXPECT_FALSE(m_save.MakeDir("save/no/parent"));
    WriteHostFile(folder / "plain.txt", "x");
    EXPECT_FALSE(m_save.MakeDir("save/plain.txt"));

    WriteHostFile(folder / "shots" / "a" / "b.jpg", "x");
    EXPECT_TRUE(m_save.RemoveDir("save/shots"));
    EXPECT_FALSE(fs::exists(folder / "shots"));
    EXPECT_FALSE(m_save.RemoveDir("save/shots"));
    EXPECT_FALSE(m_save.RemoveDir("save/plain.txt"));
    EXPECT_TRUE(fs::exists(folder / "plain.txt"));
}

TEST_F(ProviderFileTest, RemoveDirDoesNotFollowLinksOut)
{
    WriteHostFile(m_sandbox.Root() / "outside" / "keep.txt", "keep");
    fs::create_directories(m_sandbox.SaveFolder() / "tree");
    fs::create_directory_symlink(m_sandbox.Root() / "outside", m_sandbox.SaveFolder() / "tree" / "link");
    EXPECT_TRUE(m_save.RemoveDir("save/tree"));
    EXPECT_FALSE(fs::exists(m_sandbox.SaveFolder() / "tree"));
    EXPECT_EQ(ReadHostFile(m_sandbox.Root() / "outside" / "keep.txt"), "keep");
}

TEST_F(ProviderFileTest, LinksInsideTheSaveFolderNeverLeadOutOfIt)
{
    const fs::path outside = m_sandbox.Root() / "outside";
    WriteHostFile(outside / "secret.txt", "secret");
    const fs::path folder = m_sandbox.SaveFolder();
    fs::create_directories(folder / "real");
    fs::create_directory_symlink(outside, folder / "out");
    fs::create_symlink(outside / "secret.txt", folder / "secret_link.txt");
    fs::create_directory_symlink(folder / "real", folder / "inner");

    std::vector<std::uint8_t> vBytes;
    EXPECT_FALSE(m_save.ReadFile("save/out/secret.txt", vBytes));
    EXPECT_FALSE(m_save.ReadFile("save/secret_link.txt", vBytes));
    EXPECT_FALSE(m_save.IsExist("save/out/secret.txt"));
    EXPECT_FALSE(m_save.WriteFile("save/out/new.txt", Bytes("x"), false));
    EXPECT_FALSE(m_save.WriteFile("save/secret_link.txt", Bytes("x"), true));
    EXPECT_FALSE(m_save.WriteFile("save/secret_link.txt", Bytes("x"), false));
    EXPECT_FALSE(m_save.DeleteFile("save/out/secret.txt"));
    EXPECT_FALSE(m_save.MakeDir("save/out/sub"));
    EXPECT_FALSE(m_save.RemoveDir("save/out"));
    EXPECT_EQ(ReadHostFile(outside / "secret.txt"), "secret");
    EXPECT_FALSE(fs::exists(outside / "new.txt"));
    EXPECT_FALSE(fs::exists(outside / "sub"));

    // A link that stays inside is followed.
    EXPECT_TRUE(m_save.WriteFile("save/inner/a.txt", Bytes("a"), false));
    EXPECT_EQ(ReadHostFile(folder / "real" / "a.txt"), "a");
}

// A save path that can not be followed says why, once however often it is
// asked for (every log line asks for the log file's), and is never said to
// lead out of the folder.
TEST_F(ProviderFileTest, APathThatCanNotBeFollowedSaysWhyOnce)
{
    const fs::path folder = m_sandbox.SaveFolder();
    fs::create_directories(folder);
    fs::create_symlink("loop", folder / "loop");
    {
        LogCapture log;
        EXPECT_FALSE(m_save.WriteFile("save/loop/a.txt", Bytes("a"), false));
        EXPECT_FALSE(m_save.WriteFile("save/loop/b.txt", Bytes("b"), true));
        EXPECT_FALSE(m_save.IsExist("save/loop/a.txt"));
        EXPECT_EQ(log.Lines(), std::vector<std::string>{"Error: The save path save/loop/a.txt can not be resolved: "
                                                        "Too many levels of symbolic links."});
    }
    fs::remove(folder / "loop");

    const std::vector<std::string> lines = LinesWhereTheSaveFolderIsShut(folder, [] {
        zR_DataProviderSave save;
        zR_FileManager files;
        files.Init();
        std::vector<std::uint8_t> vBytes = Bytes("x");
        save.WriteFile("save/logfile.txt", vBytes, true);
        save.WriteFile("save/logfile.txt", vBytes, true);
        save.IsExist("save/settings.json");
        files.WriteFile("save/settings.json", vBytes, zR_FileMode_Plain, false);
    });
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Error: The save path save/logfile.txt can not be resolved: Permission denied.",
                         "Error while saving data to file save/settings.json. Permission denied."}));
}

TEST_F(ProviderFileTest, LeftoverTemporariesOfDeadWritersGoAtStart)
{
    // No process can have an id above the kernel's largest pid_max.
    const std::string dead = "4194305";
    const std::string alive = std::to_string(getpid());
    const fs::path folder = m_sandbox.DataHome() / "Pub" / "Fresh";
    const std::vector<std::pair<std::string, bool>> files = {
        {"profile.json.tmp" + dead + "_0", false},
        {"sub/shot.jpg.tmp" + dead + "_17", false},
        {"settings.json.tmp" + alive + "_3", true},
        {"notes.tmp", true},
        {"x.tmp12_ab", true},
        {"profile.json", true},
    };
    for (const auto& [name, bKept] : files)
        WriteHostFile(folder / name, "x");
    m_sandbox.MakeEngine("Pub", "Fresh");

    EXPECT_TRUE(m_save.WriteFile("save/new.txt", Bytes("n"), false));
    for (const auto& [name, bKept] : files)
        EXPECT_EQ(fs::exists(folder / name), bKept) << name;
}

TEST_F(ProviderFileTest, AVanishedSaveFolderIsMadeAgain)
{
    EXPECT_TRUE(m_save.WriteFile("save/a.txt", Bytes("a"), false));
    fs::remove_all(m_sandbox.SaveFolder());
    EXPECT_TRUE(m_save.WriteFile("save/b.txt", Bytes("b"), false));
    EXPECT_EQ(ReadHostFile(m_sandbox.SaveFolder() / "b.txt"), "b");
}

} // namespace
