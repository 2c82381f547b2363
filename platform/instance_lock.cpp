#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// Only letters, digits, '-' and '_' of the name reach the file name.
std::string FileNameOf(const std::string& sName)
{
    std::string sOut;
    for (char c : sName) {
        const bool bPlain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '_';
        sOut += bPlain ? c : '_';
    }
    return (sOut.empty() ? std::string("zerova") : sOut) + ".lock";
}

} // namespace

zR_InstanceLock::~zR_InstanceLock()
{
    if (m_nFd >= 0)
        close(m_nFd);
}

std::string zR_InstanceLock::LockPath(const std::string& sName, const std::string& sFallbackFolder)
{
    const char* szRuntime = std::getenv("XDG_RUNTIME_DIR");
    std::string sFolder = szRuntime && *szRuntime ? std::string(szRuntime) : sFallbackFolder;
    if (sFolder.empty())
        sFolder = ".";
    if (sFolder.back() != '/')
        sFolder += '/';
    return sFolder + FileNameOf(sName);
}

bool zR_InstanceLock::Acquire(const std::string& sName, const std::string& sFallbackFolder)
{
    if (m_nFd >= 0)
        return true;
    const std::string sPath = LockPath(sName, sFallbackFolder);
    const int nFd = open(sPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (nFd < 0) {
        std::fprintf(stderr, "Could not open the lock file %s\n", sPath.c_str());
        return true;
    }
    if (flock(nFd, LOCK_EX | LOCK_NB) != 0) {
        const bool bHeld = errno == EWOULDBLOCK;
        close(nFd);
        return !bHeld;
    }
    m_nFd = nFd;
    return true;
}
