// The channel between two starts of a game, with each side in its own
// process: the second start's request reaches the running game once and is
// answered; nobody listening, a stranger's line and a closed game reach
// nothing.
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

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

    // A caller of our own making, connected; -1 when the connection failed.
    int Connect(bool bNonBlocking = false) const
    {
        const int nFd = socket(AF_UNIX, SOCK_STREAM | (bNonBlocking ? SOCK_NONBLOCK : 0), 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, m_sPath.c_str());
        if (nFd >= 0 && connect(nFd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
            return nFd;
        if (nFd >= 0)
            close(nFd);
        return -1;
    }
    // Whether the other side closed the connection within the limit.
    static bool ClosedWithin(int nFd, std::chrono::milliseconds limit)
    {
        pollfd wait{nFd, POLLIN, 0};
        char c = 0;
        return poll(&wait, 1, static_cast<int>(limit.count())) == 1 && recv(nFd, &c, 1, MSG_DONTWAIT) == 0;
    }

    fs::path m_folder;
    std::string m_sPath;
};

TEST_F(InstanceChannelTest, ASecondStartInAnotherProcessReachesTheRunningGameOnce)
{
    zR_PosixInstanceChannel running;
    ASSERT_TRUE(running.Listen(m_sPath));
    // Only its owner may use the socket: read and write, as the lock file.
    EXPECT_EQ(fs::status(m_sPath).permissions(), fs::perms::owner_read | fs::perms::owner_write);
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

// Callers that connect and say nothing, or half a line, and stay connected
// (an earlier start that froze, say) take every place the game keeps for
// callers; they are dropped after about a second, and a real second start
// is still answered.
TEST_F(InstanceChannelTest, SilentCallersAreDroppedAndARealRequestIsStillAnswered)
{
    zR_PosixInstanceChannel running;
    ASSERT_TRUE(running.Listen(m_sPath));
    std::vector<int> vSilent;
    for (int i = 0; i < 8; ++i) {
        const int nFd = Connect();
        ASSERT_GE(nFd, 0);
        if (i % 2 == 0) {
            ASSERT_EQ(send(nFd, "fr", 2, 0), 2);
        }
        vSilent.push_back(nFd);
        // Taken from the queue one by one: the queue itself is short.
        EXPECT_FALSE(running.TakeRequest());
    }
    const pid_t nChild = AskInChild();
    ASSERT_GT(nChild, 0);
    EXPECT_EQ(PollFor(running, std::chrono::seconds(10)), 1);
    EXPECT_EQ(StatusOf(nChild), 0);
    for (int nFd : vSilent) {
        EXPECT_TRUE(ClosedWithin(nFd, std::chrono::seconds(5)));
        close(nFd);
    }
}

// A running game that takes no calls (stopped, or busy loading) with every
// place in its queue taken: a second start gives up, it does not hang.
TEST_F(InstanceChannelTest, ASecondStartGivesUpOnAGameThatTakesNoCalls)
{
    auto pRunning = std::make_unique<zR_PosixInstanceChannel>();
    ASSERT_TRUE(pRunning->Listen(m_sPath));
    std::vector<int> vQueued;
    for (int nFd = Connect(true); nFd >= 0 && vQueued.size() < 64; nFd = Connect(true))
        vQueued.push_back(nFd);
    ASSERT_LT(vQueued.size(), 64u);
    auto asked = std::async(std::launch::async, [this] {
        zR_PosixInstanceChannel channel;
        return channel.RequestFront(m_sPath);
    });
    const bool bReturned = asked.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    EXPECT_TRUE(bReturned);
    // A caller still waiting is freed by the game going away.
    pRunning.reset();
    EXPECT_FALSE(asked.get());
    for (int nFd : vQueued)
        close(nFd);
}

} // namespace
