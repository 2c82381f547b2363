// The channel between two starts of a game, with each side in its own
// process: the second start's request reaches the running game once and is
// answered; nobody listening, a stranger's line and a closed game reach
// nothing.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/posix/posix_instance_channel.h"

namespace {

namespace fs = std::filesystem;

class InstanceChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char szPattern[] = "/tmp/zerova_channel_XXXXXX";
        ASSERT_NE(mkdtemp(szPattern), nullptr);
        m_folder = szPattern;
        m_sPath = (m_folder / "Game.sock").string();
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // A second start in a child process; its status: 0 when the running game
    // said it heard, 1 when nobody answered.
    pid_t AskInChild() const
    {
        const pid_t nChild = fork();
        if (nChild == 0) {
            zR_PosixInstanceChannel channel;
            _exit(channel.RequestFront(m_sPath) ? 0 : 1);
        }
        return nChild;
    }
    static int StatusOf(pid_t nChild)
    {
        int nStatus = -1;
        if (waitpid(nChild, &nStatus, 0) != nChild || !WIFEXITED(nStatus))
            return -1;
        return WEXITSTATUS(nStatus);
    }
    // Polls as a game's frames do, until a request came or the time is up.
    static int PollFor(zR_PosixInstanceChannel& channel, std::chrono::milliseconds limit)
    {
        int nRequests = 0;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end && nRequests == 0) {
            nRequests += channel.TakeRequest() ? 1 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return nRequests;
    }

    fs::path m_folder;
    std::string m_sPath;
};

TEST_F(InstanceChannelTest, ASecondStartInAnotherProcessReachesTheRunningGameOnce)
{
    zR_PosixInstanceChannel running;
    ASSERT_TRUE(running.Listen(m_sPath));
    // Only its owner may use the socket.
    EXPECT_EQ(fs::status(m_sPath).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    for (int nStart = 0; nStart < 2; ++nStart) {
        SCOPED_TRACE(nStart);
        const pid_t nChild = AskInChild();
        ASSERT_GT(nChild, 0);
        EXPECT_EQ(PollFor(running, std::chrono::seconds(5)), 1);
        EXPECT_EQ(StatusOf(nChild), 0);
        // One request, heard once.
        EXPECT_FALSE(running.TakeRequest());
    }
}

TEST_F(InstanceChannelTest, NobodyListeningAnswersNothing)
{
    // No socket at all; one of a game that ended; one left behind by a game
    // that was killed, which the next game replaces.
    EXPECT_EQ(StatusOf(AskInChild()), 1);
    {
        zR_PosixInstanceChannel gone;
        ASSERT_TRUE(gone.Listen(m_sPath));
    }
    EXPECT_FALSE(fs::exists(m_sPath));
    EXPECT_EQ(StatusOf(AskInChild()), 1);
    const int nStale = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, m_sPath.c_str());
    ASSERT_EQ(bind(nStale, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    close(nStale);
    ASSERT_TRUE(fs::exists(m_sPath));
    EXPECT_EQ(StatusOf(AskInChild()), 1);
    {
        zR_PosixInstanceChannel next;
        EXPECT_TRUE(next.Listen(m_sPath));
        const pid_t nChild = AskInChild();
        EXPECT_EQ(PollFor(next, std::chrono::seconds(5)), 1);
        EXPECT_EQ(StatusOf(nChild), 0);
    }
    // A path too long for a socket is refused, not cut.
    zR_PosixInstanceChannel channel;
    EXPECT_FALSE(channel.Listen((m_folder / std::string(200, 'x')).string()));
    EXPECT_FALSE(channel.TakeRequest());
}

TEST_F(InstanceChannelTest, ALineThatIsNoRequestIsNotTakenForOne)
{
    zR_PosixInstanceChannel running;
    ASSERT_TRUE(running.Listen(m_sPath));
    for (const char* szLine : {"hello\n", "fr", "frontier\n"}) {
        SCOPED_TRACE(szLine);
        const int nFd = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(nFd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, m_sPath.c_str());
        ASSERT_EQ(connect(nFd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        ASSERT_EQ(send(nFd, szLine, std::strlen(szLine), 0), static_cast<ssize_t>(std::strlen(szLine)));
        close(nFd);
        EXPECT_EQ(PollFor(running, std::chrono::milliseconds(100)), 0);
    }
}

} // namespace
