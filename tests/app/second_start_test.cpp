// A second start of the game by the same player, in a process of its own:
// it ends quietly, and the running game comes to the front. A different
// game of the same name runs beside it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "game/app/application.h"
#include "game/app/start_checks.h"
#include "platform/instance_lock.h"
#include "platform/posix/posix_instance_channel.h"
#include "support/game_app_support.h"

namespace {

namespace fs = std::filesystem;
using game_app_test::GameWorld;

class SecondStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_world.m_sandbox.Root() / "runtime");
        if (const char* szOld = std::getenv("XDG_RUNTIME_DIR"))
            m_sOldRuntime = szOld;
        setenv("XDG_RUNTIME_DIR", (m_world.m_sandbox.Root() / "runtime").c_str(), 1);
    }
    void TearDown() override
    {
        if (m_sOldRuntime.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", m_sOldRuntime.c_str(), 1);
    }
    // The running game: its checks passed, it holds the lock and listens.
    void StartRunning()
    {
        m_world.Create();
        m_world.m_pApplication->SetInstanceLock(&m_lock);
        m_world.m_pApplication->SetInstanceChannel(&m_channel);
        ASSERT_TRUE(m_world.m_pApplication->CanStart());
        ASSERT_TRUE(m_world.m_pEngine->Init(m_world.m_pApplication.get()));
    }
    // Another start in a child process, through the application's own check
    // with a lock and a channel of its own. Its status: 0 when it was refused
    // quietly, 1 when it may run, 2 when it showed a box.
    pid_t StartAgain(const std::string& sPublisher)
    {
        const pid_t nChild = fork();
        if (nChild != 0)
            return nChild;
        zR_InstanceLock lock;
        zR_PosixInstanceChannel channel;
        m_world.m_platform.m_boxes.vShown.clear();
        bool bMayRun = false;
        if (sPublisher.empty()) {
            zA_Application& app = *m_world.m_pApplication;
            app.SetInstanceLock(&lock);
            app.SetInstanceChannel(&channel);
            bMayRun = app.CanStart();
        } else {
            // The same game name and save folder name, another publisher's.
            zA_StartCheck check;
            check.pLock = &lock;
            check.pChannel = &channel;
            check.sGameName = zR_InstanceLock::GameKey(sPublisher, m_world.m_pEngine->GetGameName());
            check.bConfigPresent = true;
            check.desktop.nWidth = 1920;
            check.desktop.nHeight = 1080;
            bMayRun = zA_CheckStartConditions(check, m_world.m_platform.m_boxes);
        }
        _exit(bMayRun ? 1 : m_world.m_platform.m_boxes.vShown.empty() ? 0 : 2);
    }
    static int StatusOf(pid_t nChild)
    {
        int nStatus = -1;
        if (waitpid(nChild, &nStatus, 0) != nChild || !WIFEXITED(nStatus))
            return -1;
        return WEXITSTATUS(nStatus);
    }
    // The running game's frames until it came to the front, at most 5 s.
    void FramesUntilInFront()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (m_world.m_platform.m_nBroughtToFront == 0 && std::chrono::steady_clock::now() < end) {
            m_world.Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    GameWorld m_world;
    zR_InstanceLock m_lock;
    zR_PosixInstanceChannel m_channel;
    std::string m_sOldRuntime;
};

TEST_F(SecondStartTest, ASecondStartEndsQuietlyAndTheRunningGameComesToTheFront)
{
    StartRunning();
    m_world.Frames(3);
    EXPECT_EQ(m_world.m_platform.m_nBroughtToFront, 0);
    for (int nStart = 1; nStart <= 2; ++nStart) {
        SCOPED_TRACE(nStart);
        const pid_t nChild = StartAgain("");
        ASSERT_GT(nChild, 0);
        FramesUntilInFront();
        EXPECT_EQ(StatusOf(nChild), 0);
        EXPECT_EQ(m_world.m_platform.m_nBroughtToFront, 1);
        m_world.Frames(3);
        EXPECT_EQ(m_world.m_platform.m_nBroughtToFront, 1);
        m_world.m_platform.m_nBroughtToFront = 0;
    }
}

TEST_F(SecondStartTest, AnotherPublishersGameOfTheSameNameMayRun)
{
    StartRunning();
    EXPECT_EQ(StatusOf(StartAgain("Other Pub")), 1);
    m_world.Frames(3);
    EXPECT_EQ(m_world.m_platform.m_nBroughtToFront, 0);
}

} // namespace
