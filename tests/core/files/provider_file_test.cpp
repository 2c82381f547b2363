#include <gtest/gtest.h>

#include "core/files/data_provider_base.h"
#include "core/files/data_provider_save.h"
#include "support/file_support.h"

using namespace file_test;

namespace {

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

} // namespace
