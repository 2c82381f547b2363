/*
 * Lets a second start ask the running game to come to the front, with one line each way over a
 * local socket. The running game calls Listen once and then TakeRequest again and again; that
 * never blocks, and callers with an incomplete line stay in m_vPending between calls. The second
 * start calls RequestFront, which does block, up to its time limit, and is true only when the
 * answer came back.
 */
#include "platform/posix/posix_instance_channel.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The arrays include a closing zero that is not sent, hence the "- 1" at their uses: 6 bytes for
// the request, 3 for the answer.
const char kRequest[] = "front\n";
const char kAnswer[] = "ok\n";
// Callers served at once; later ones wait in the socket's queue.
constexpr size_t kMaxPending = 8;

bool MakeAddress(const std::string& sPath, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    // The closing zero must fit as well: with the 108 bytes Linux gives sun_path, 107 characters
    // are the most.
    if (sPath.empty() || sPath.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, sPath.c_str(), sPath.size() + 1);
    return true;
}

// The kernel supplies the caller's user id, so the caller can not state a false one.
bool SameUser(int nFd)
{
    ucred credentials{};
    socklen_t nLength = sizeof(credentials);
    return getsockopt(nFd, SOL_SOCKET, SO_PEERCRED, &credentials, &nLength) == 0 && credentials.uid == geteuid();
}

} // namespace

zR_PosixInstanceChannel::~zR_PosixInstanceChannel()
{
    for (Pending& pending : m_vPending)
        close(pending.nFd);
    // Only an instance that listened removes the socket file; another start must not delete the
    // running game's.
    if (m_nListenFd >= 0) {
        close(m_nListenFd);
        unlink(m_sPath.c_str());
    }
}

bool zR_PosixInstanceChannel::Listen(const std::string& sPath)
{
    // A second call keeps the first socket and ignores the new path.
    if (m_nListenFd >= 0)
        return true;
    sockaddr_un address;
    if (!MakeAddress(sPath, address)) {
        std::fprintf(stderr, "Warning: a second start cannot reach this game: the path %s is too long for a socket\n",
                     sPath.c_str());
        return false;
    }
    const int nFd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (nFd < 0)
        return false;
    // Whoever listened here before held the lock this game holds now: what
    // is left of it is stale.
    unlink(sPath.c_str());
    // bind creates the socket file, and this mask leaves it mode 0600. The mask belongs to the
    // whole process, so the old one is put back at once.
    const mode_t nOldMask = umask(0177);
    const bool bBound = bind(nFd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    umask(nOldMask);
    if (!bBound || listen(nFd, 4) != 0) {
        std::fprintf(stderr, "Warning: a second start cannot reach this game: no socket at %s (%s)\n", sPath.c_str(),
                     std::strerror(errno));
        close(nFd);
        return false;
    }
    m_nListenFd = nFd;
    m_sPath = sPath;
    return true;
}

bool zR_PosixInstanceChannel::Serve(Pending& pending, bool& bAsked)
{
    char szBuffer[32];
    for (;;) {
        const ssize_t nRead = recv(pending.nFd, szBuffer, sizeof(szBuffer), MSG_DONTWAIT);
        if (nRead > 0) {
            pending.sReceived.append(szBuffer, static_cast<size_t>(nRead));
            // A caller that sends more than 32 bytes is dropped without an answer.
            if (pending.sReceived.size() > sizeof(szBuffer))
                return true;
            continue;
        }
        if (nRead < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (nRead < 0 && errno == EINTR)
            continue;
        // Gone before the line was complete.
        return true;
    }
    // The caller is still connected but has nothing more to read now. With fewer than 6 bytes, say
    // "fro", it is kept for the next call.
    if (pending.sReceived.size() < sizeof(kRequest) - 1)
        return false;
    if (pending.sReceived.compare(0, sizeof(kRequest) - 1, kRequest) == 0) {
        bAsked = true;
        // MSG_NOSIGNAL keeps a caller that has just left from raising SIGPIPE. The request counts
        // even if the answer is not delivered.
        send(pending.nFd, kAnswer, sizeof(kAnswer) - 1, MSG_DONTWAIT | MSG_NOSIGNAL);
    }
    return true;
}

bool zR_PosixInstanceChannel::TakeRequest()
{
    if (m_nListenFd < 0)
        return false;
    const auto now = std::chrono::steady_clock::now();
    while (m_vPending.size() < kMaxPending) {
        const int nFd = accept4(m_nListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (nFd < 0)
            break;
        if (!SameUser(nFd)) {
            close(nFd);
            continue;
        }
        m_vPending.push_back(Pending{nFd, std::string(), now});
    }
    bool bAsked = false;
    // Several callers in one pass are each answered but give a single true.
    for (size_t i = 0; i < m_vPending.size();) {
        // Serve runs before the age is tested, so a line that arrived in time for this pass still
        // counts.
        if (Serve(m_vPending[i], bAsked) || now - m_vPending[i].taken >= std::chrono::milliseconds(kCallerWaitMs)) {
            close(m_vPending[i].nFd);
            m_vPending.erase(m_vPending.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    return bAsked;
}

bool zR_PosixInstanceChannel::RequestFront(const std::string& sPath)
{
    sockaddr_un address;
    if (!MakeAddress(sPath, address))
        return false;
    const int nFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (nFd < 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
    // A full queue makes connect wait for room; the send time-out bounds that
    // wait on a local socket.
    timeval limit{kAnswerWaitMs / 1000, (kAnswerWaitMs % 1000) * 1000};
    setsockopt(nFd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
    bool bHeard = false;
    if (connect(nFd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
        send(nFd, kRequest, sizeof(kRequest) - 1, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof(kRequest) - 1)) {
        pollfd wait{nFd, POLLIN, 0};
        char szAnswer[8] = {};
        // Connecting and sending use up the same limit: after 1200 ms of them, poll gets 1800.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // A negative time-out would make poll wait without end, so only a positive rest is passed.
        if (left.count() > 0 && poll(&wait, 1, static_cast<int>(left.count())) == 1) {
            const ssize_t nRead = recv(nFd, szAnswer, sizeof(szAnswer) - 1, 0);
            bHeard = nRead >= static_cast<ssize_t>(sizeof(kAnswer) - 1) &&
                     std::strncmp(szAnswer, kAnswer, sizeof(kAnswer) - 1) == 0;
        }
    }
    close(nFd);
    return bHeard;
}
