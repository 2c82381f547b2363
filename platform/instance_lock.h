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
    // that is not set. False when another process holds it; a lock file that
    // cannot be made at all does not keep the game from starting.
    bool Acquire(const std::string& sName, const std::string& sFallbackFolder);
    bool IsHeld() const { return m_nFd >= 0; }

    // The file Acquire locks.
    static std::string LockPath(const std::string& sName, const std::string& sFallbackFolder);

private:
    int m_nFd = -1;
};
