// The channel between two starts of a game on a local socket. The socket
// lives in the player's runtime folder with mode 0600 (only its owner may
// use it), and the running game answers only processes of its own user.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "platform/instance_channel.h"

class zR_PosixInstanceChannel : public zR_InstanceChannel {
public:
    zR_PosixInstanceChannel() = default;
    ~zR_PosixInstanceChannel() override;
    zR_PosixInstanceChannel(const zR_PosixInstanceChannel&) = delete;
    zR_PosixInstanceChannel& operator=(const zR_PosixInstanceChannel&) = delete;

    bool Listen(const std::string& sPath) override;
    // A caller that has not sent its whole line a second after it was taken
    // is dropped: callers that say nothing must not keep out the next one.
    bool TakeRequest() override;
    // Connects, asks and waits for the answer within this long in all: the
    // running game hears it in its next frame, and one that takes no calls
    // (stopped, or busy loading) is given up on.
    bool RequestFront(const std::string& sPath) override;

    static constexpr int kAnswerWaitMs = 3000;
    static constexpr int kCallerWaitMs = 1000;

private:
    struct Pending {
        int nFd = -1;
        std::string sReceived;
        std::chrono::steady_clock::time_point taken;
    };
    // Reads what a caller sent so far; true when it is done with (answered
    // or gone), and sets bAsked when it asked for the front.
    static bool Serve(Pending& pending, bool& bAsked);

    int m_nListenFd = -1;
    std::string m_sPath;
    std::vector<Pending> m_vPending;
};
