// The start-up checks in their order, with the boxes the player sees.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/app/start_checks.h"
#include "platform/instance_lock.h"
#include "platform/message_box.h"
#include "support/log_support.h"

namespace {

namespace fs = std::filesystem;

// Runs the start conditions against real lock files in a temporary runtime folder, with a
// recording message box in place of a visible one. SetUp redirects XDG_RUNTIME_DIR and TearDown
// puts it back, so each test starts without locks. Check bundles a lock, a configuration flag and
// a desktop size into the input of zA_CheckStartConditions. The tests fix the order lock,
// configuration, desktop, and the text shown for each refusal. Others work on the lock alone: its
// release, its file names and its failure to open.
class StartChecks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A writable array and not a pointer to a literal, because mkdtemp replaces the six X in
        // place.
        char szPattern[] = "/tmp/zerova_lock_XXXXXX";
        m_folder = mkdtemp(szPattern);
        if (const char* szPrevious = std::getenv("XDG_RUNTIME_DIR"))
            m_previous = szPrevious;
        setenv("XDG_RUNTIME_DIR", m_folder.c_str(), 1);
    }
    // Restores the variable first, removing it if it was not set before, then deletes the folder
    // with the lock files left in it.
    void TearDown() override
    {
        if (m_previous)
            setenv("XDG_RUNTIME_DIR", m_previous->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        fs::remove_all(m_folder);
    }

    zA_StartCheck Check(zR_InstanceLock& lock, bool bConfig, int nWidth, int nHeight)
    {
        zA_StartCheck check;
        // Only the address is stored, so the caller's lock must outlive the returned check. This
        // also lets the test ask the lock afterwards.
        check.pLock = &lock;
        check.sGameName = "Quest";
        // Serves only when no runtime folder is set. As this folder is not expected to exist, a
        // lock that wrongly went there would fail to open.
        check.sLockFallbackFolder = "/nonexistent";
        check.bConfigPresent = bConfig;
        check.desktop.nWidth = nWidth;
        check.desktop.nHeight = nHeight;
        return check;
    }

    fs::path m_folder;
    std::optional<std::string> m_previous;
    zR_RecordingMessageBox m_box;
};

TEST_F(StartChecks, AGoodStartHoldsTheLockAndShowsNothing)
{
    zR_InstanceLock lock;
    EXPECT_TRUE(zA_CheckStartConditions(Check(lock, true, 1920, 1080), m_box));
    EXPECT_TRUE(lock.IsHeld());
    EXPECT_TRUE(fs::exists(m_folder / "Quest.lock"));
    EXPECT_TRUE(m_box.vShown.empty());
}

TEST_F(StartChecks, ASecondInstanceEndsQuietlyBeforeAnyOtherCheck)
{
    // Stands for the running game. It keeps the lock until the end of the test, so the second lock
    // is refused for that reason alone.
    zR_InstanceLock first;
    ASSERT_TRUE(first.Acquire("Quest", ""));
    zR_InstanceLock second;
    // Even with no configuration and a portrait desktop nothing is shown.
    EXPECT_FALSE(zA_CheckStartConditions(Check(second, false, 768, 1024), m_box));
    EXPECT_FALSE(second.IsHeld());
    EXPECT_TRUE(m_box.vShown.empty());
}

TEST_F(StartChecks, TheLockIsFreeAgainOnceItsHolderIsGone)
{
    {
        // The inner block ends the first lock's life, and its destructor gives the lock back
        // without an explicit call.
        zR_InstanceLock first;
        ASSERT_TRUE(first.Acquire("Quest", ""));
    }
    zR_InstanceLock second;
    EXPECT_TRUE(second.Acquire("Quest", ""));
}

TEST_F(StartChecks, EachRefusalShowsItsBox)
{
    struct Row {
        const char* szWhat;
        bool bConfig;
        int nWidth, nHeight;
        const char* szText;
    };
    // The first row is also a portrait desktop, so its text proves that the configuration is
    // checked earlier. The 0 x 0 row must get the display message and not the portrait one.
    const Row rows[] = {
        {"missing configuration, checked before the desktop", false, 768, 1024,
         "Game assets is corrupted.\nPlease reinstall the game to fix the problem."},
        {"portrait desktop", true, 768, 1024,
         "The game can't be launched at portrait screen orientation. Change the desktop orientation to Landscape "
         "or Landscape (flipped)"},
        {"desktop of 0 x 0", true, 0, 0, "The game can't be launched without a display."},
    };
    for (const Row& row : rows) {
        // Box and lock are new in each round: the box count stays at one, and a lock taken in one
        // row cannot turn the next row into a quiet second instance.
        zR_RecordingMessageBox box;
        zR_InstanceLock lock;
        EXPECT_FALSE(zA_CheckStartConditions(Check(lock, row.bConfig, row.nWidth, row.nHeight), box)) << row.szWhat;
        ASSERT_EQ(box.vShown.size(), 1u) << row.szWhat;
        EXPECT_EQ(box.vShown[0].sCaption, "Loading Error") << row.szWhat;
        EXPECT_EQ(box.vShown[0].sText, row.szText) << row.szWhat;
    }
}

TEST_F(StartChecks, WithoutARuntimeFolderTheLockGoesToTheFallback)
{
    unsetenv("XDG_RUNTIME_DIR");
    // Characters unfit for a file name become an underscore and their hexadecimal code: space
    // gives _20, slash _2f, dot _2e. The name therefore stays one file inside the folder instead
    // of climbing out of it.
    EXPECT_EQ(zR_InstanceLock::LockPath("My Game/..", m_folder.string()),
              (m_folder / "My_20Game_2f_2e_2e.lock").string());
    zR_InstanceLock lock;
    EXPECT_TRUE(lock.Acquire("My Game/..", m_folder.string()));
    EXPECT_TRUE(fs::exists(m_folder / "My_20Game_2f_2e_2e.lock"));
}

TEST_F(StartChecks, DifferentGamesNeverShareALock)
{
    // Long enough to be shortened, with the two names differing only after the sixtieth character,
    // so plain cutting would make them equal.
    const std::string sLong(60, 'g');
    // Each pair once met in one lock file, or could.
    const std::vector<std::pair<std::string, std::string>> vPairs = {
        {"My Game", "My_Game"},
        {"My Game", "My.Game"},
        {"Spiel\xc3\xa4", "Spiel\xc3\xb6"},
        {"a_20b", "a b"},
        {"", "_"},
        {"", "zerova"},
        {sLong + "1", sLong + "2"},
        {zR_InstanceLock::GameKey("Pub", "Game"), zR_InstanceLock::GameKey("Other", "Game")},
        {zR_InstanceLock::GameKey("a/b", "c"), zR_InstanceLock::GameKey("a", "b/c")},
        {zR_InstanceLock::GameKey("a", "b"), zR_InstanceLock::GameKey("", "a/b")},
    };
    // The GameKey pairs guard the joint between the two parts: "a/b" with "c" and "a" with "b/c"
    // would both read a/b/c if simply joined by a slash.
    for (const auto& [sFirst, sSecond] : vPairs) {
        SCOPED_TRACE(sFirst + " | " + sSecond);
        EXPECT_NE(zR_InstanceLock::LockPath(sFirst, ""), zR_InstanceLock::LockPath(sSecond, ""));
        zR_InstanceLock first;
        zR_InstanceLock second;
        // Both locks are held at the same time, which proves the separation in practice and not
        // just by differing paths.
        EXPECT_TRUE(first.Acquire(sFirst, ""));
        EXPECT_TRUE(second.Acquire(sSecond, ""));
    }
    // A long name stays short enough for the socket beside it, readable in front.
    const std::string sPath = zR_InstanceLock::ChannelPath(sLong, "");
    // The limit includes the extension, although the game name alone already has 60 characters.
    EXPECT_LT(fs::path(sPath).filename().string().size(), 60u);
    EXPECT_EQ(fs::path(sPath).filename().string().rfind("ggg", 0), 0u);
    EXPECT_EQ(fs::path(sPath).extension(), ".sock");
    EXPECT_EQ(fs::path(sPath).parent_path(), fs::path(zR_InstanceLock::LockPath(sLong, "")).parent_path());
}

TEST_F(StartChecks, ALockFileThatCannotBeOpenedRefusesWithALineNamingIt)
{
    // This subfolder is never created, so opening the lock file fails with the system's "No such
    // file or directory".
    setenv("XDG_RUNTIME_DIR", (m_folder / "missing").c_str(), 1);
    zR_InstanceLock lock;
    LogCapture log;
    // Even a start that passes every other check does not run; a player who
    // started it from a menu sees why in the box.
    EXPECT_FALSE(zA_CheckStartConditions(Check(lock, true, 1920, 1080), m_box));
    EXPECT_FALSE(lock.IsHeld());
    // Separates a lock that could not be tried from one held by another instance; only the former
    // is reported to the player.
    EXPECT_TRUE(lock.HasFailed());
    const std::string sLine = "could not open the lock file " + (m_folder / "missing" / "Quest.lock").string() +
                              " (No such file or directory); the game does not start";
    // The same sentence has to appear in three places: the lock's failure text, the log with
    // "Error: " in front, and the box.
    EXPECT_EQ(lock.GetFailure(), sLine);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Error: " + sLine});
    ASSERT_EQ(m_box.vShown.size(), 1u);
    EXPECT_EQ(m_box.vShown[0].sCaption, "Loading Error");
    EXPECT_EQ(m_box.vShown[0].sText, sLine);
    // A held lock is no failure.
    setenv("XDG_RUNTIME_DIR", m_folder.c_str(), 1);
    zR_InstanceLock first;
    ASSERT_TRUE(first.Acquire("Quest", ""));
    zR_InstanceLock second;
    EXPECT_FALSE(second.Acquire("Quest", ""));
    // Being refused by a running instance leaves no failure, which is why a second start can end
    // without a box.
    EXPECT_FALSE(second.HasFailed());
}

} // namespace
