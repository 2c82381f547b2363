// A profile save must survive the process dying at any moment and a disk
// that is full: the save on disk is always the old one or the new one, whole.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>

#include "game/state/profiles.h"
#include "support/game_state_support.h"

namespace {

using game_state_test::GameStateWorld;

class ProfileCrashTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_profiles.AddProfile("Ann");
        m_profiles.SelectByName("Ann");
        m_profiles.LoadCurrentProfile();
        ASSERT_TRUE(m_world.Run("za_global = {n = 0, pad = string.rep('x', 20000)}"));
        ASSERT_TRUE(m_profiles.SaveCurrentProfile());
    }

    // The save on disk loads, and its counter is one the child wrote.
    void ExpectWholeSave(int nKill)
    {
        ASSERT_TRUE(m_world.Run("za_global = nil"));
        ASSERT_TRUE(m_profiles.LoadCurrentProfile()) << "kill " << nKill;
        ASSERT_TRUE(m_world.Run("assert(type(za_global.n) == 'number' and #za_global.pad == 20000)"))
            << "kill " << nKill << ": " << m_world.Global().substr(0, 80);
    }

    GameStateWorld m_world;
    zA_Profiles m_profiles;
};

TEST_F(ProfileCrashTest, AKilledSaveLeavesTheOldOrTheNewSaveWhole)
{
    std::mt19937 random(20261218);
    std::uniform_int_distribution<int> delay(0, 4000);
    for (int nKill = 0; nKill < 300; ++nKill) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int n = 1;; ++n) {
                m_world.Run("za_global.n = " + std::to_string(n));
                m_profiles.SaveCurrentProfile();
            }
        }
        usleep(static_cast<useconds_t>(delay(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ExpectWholeSave(nKill);
        if (HasFatalFailure())
            return;
    }
}

TEST_F(ProfileCrashTest, ASaveIntoAFullFolderFailsAndKeepsTheOldSave)
{
    const std::string before = m_world.ReadSave("p_000000.json");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // No file may grow past 8 KiB: the 20 KB save can not be written.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit = {8192, 8192};
        setrlimit(RLIMIT_FSIZE, &limit);
        m_world.Run("za_global.n = 99");
        _exit(m_profiles.SaveCurrentProfile() ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save reported success";
    EXPECT_EQ(m_world.ReadSave("p_000000.json"), before);
    ExpectWholeSave(0);
}

} // namespace
