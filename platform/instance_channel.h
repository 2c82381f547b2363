// How a second start of a game reaches the one already running for the same
// player: the running game listens at a place beside its lock, a second
// start asks it there to come to the front and ends.
#pragma once

#include <string>

class zR_InstanceChannel {
public:
    virtual ~zR_InstanceChannel() = default;

    // The running game: listens at the path from now on. False when it
    // cannot; the game runs on, and a second start then only ends.
    virtual bool Listen(const std::string& sPath) = 0;
    // Without waiting: whether a second start asked since the last call.
    virtual bool TakeRequest() = 0;
    // A second start: asks the game listening at the path to come to the
    // front; true once it said it heard. False when nobody answered.
    virtual bool RequestFront(const std::string& sPath) = 0;
};

// A platform without a way between processes: nobody is ever reached.
class zR_NullInstanceChannel : public zR_InstanceChannel {
public:
    bool Listen(const std::string&) override { return false; }
    bool TakeRequest() override { return false; }
    bool RequestFront(const std::string&) override { return false; }
};
