// One running game per player: a lock on a file named after the game, held
// for as long as this object lives (the process's life in the program).
#pragma once

#include <string>

class zR_InstanceLock {
public:
    zR_InstanceLock() = default;
    ~zR_InstanceLock();
    zR_InstanceLock(const zR_InstanceLock&) = delete;
    zR_InstanceLock& operator=(const zR_InstanceLock&) = delete;

    // Locks "<name>.lock" in $XDG_RUNTIME_DIR, or in the fallback folder when
    // that is not set. False when another process holds it, and false too
    // when the lock file cannot be opened or locked at all: two games on one
    // save folder are worse than none. Such a failure keeps a line naming the
    // lock file and why, for the caller to tell the player.
    bool Acquire(const std::string& sName, const std::string& sFallbackFolder);
    bool IsHeld() const { return m_nFd >= 0; }
    // Acquire refused for a fault, not for a running game.
    bool HasFailed() const { return !m_sFailure.empty(); }
    // What the fault was, without an "Error: " prefix; empty without one.
    const std::string& GetFailure() const { return m_sFailure; }

    // The file Acquire locks. Different names give different files: the
    // readable part of the name is escaped, and a long name is cut and
    // followed by a hash of the whole.
    static std::string LockPath(const std::string& sName, const std::string& sFallbackFolder);
    // Where the running game listens for a second start: beside the lock.
    static std::string ChannelPath(const std::string& sName, const std::string& sFallbackFolder);
    // The name of a game of a publisher, as the lock files are named after.
    static std::string GameKey(const std::string& sPublisher, const std::string& sGame);

private:
    int m_nFd = -1;
    std::string m_sFailure;
};
