#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Longer escaped names are cut to a prefix and a hash, so that the path of
// the socket beside the lock still fits a socket address.
constexpr size_t kMaxEscaped = 48;
constexpr size_t kPrefix = 31;

uint64_t Fnv1a(const std::string& sText)
{
    uint64_t nHash = 14695981039346656037ull;
    for (unsigned char c : sText) {
        nHash ^= c;
        nHash *= 1099511628211ull;
    }
    return nHash;
}

// Letters, digits and '-' stay; every other byte becomes "_" and two hex
// digits, '_' itself too, so no two names meet in one file.
std::string Escape(const std::string& sName)
{
    static const char kHex[] = "0123456789abcdef";
    std::string sOut;
    for (char c : sName) {
        const bool bPlain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (bPlain) {
            sOut += c;
            continue;
        }
        const auto nByte = static_cast<unsigned char>(c);
        sOut += '_';
        sOut += kHex[nByte >> 4];
        sOut += kHex[nByte & 0xf];
    }
    return sOut;
}

std::string BaseName(const std::string& sName)
{
    // "_" alone never comes out of Escape, whose "_" is followed by two digits.
    if (sName.empty())
        return "_";
    std::string sEscaped = Escape(sName);
    if (sEscaped.size() <= kMaxEscaped)
        return sEscaped;
    char szHash[17];
    std::snprintf(szHash, sizeof(szHash), "%016llx", static_cast<unsigned long long>(Fnv1a(sName)));
    // '.' never comes out of Escape: a cut name never equals an escaped one.
    return sEscaped.substr(0, kPrefix) + "." + szHash;
}

std::string Folder(const std::string& sFallbackFolder)
{
    const char* szRuntime = std::getenv("XDG_RUNTIME_DIR");
    std::string sFolder = szRuntime && *szRuntime ? std::string(szRuntime) : sFallbackFolder;
    if (sFolder.empty())
        sFolder = ".";
    if (sFolder.back() != '/')
        sFolder += '/';
    return sFolder;
}

} // namespace

zR_InstanceLock::~zR_InstanceLock()
{
    if (m_nFd >= 0)
        close(m_nFd);
}

std::string zR_InstanceLock::LockPath(const std::string& sName, const std::string& sFallbackFolder)
{
    return Folder(sFallbackFolder) + BaseName(sName) + ".lock";
}

std::string zR_InstanceLock::ChannelPath(const std::string& sName, const std::string& sFallbackFolder)
{
    return Folder(sFallbackFolder) + BaseName(sName) + ".sock";
}

std::string zR_InstanceLock::GameKey(const std::string& sPublisher, const std::string& sGame)
{
    // The publisher's name is escaped on its own: "a/b" + "c" and "a" + "b/c" differ.
    return Escape(sPublisher) + "/" + sGame;
}

bool zR_InstanceLock::Acquire(const std::string& sName, const std::string& sFallbackFolder)
{
    if (m_nFd >= 0)
        return true;
    m_sFailure.clear();
    const std::string sPath = LockPath(sName, sFallbackFolder);
    const int nFd = open(sPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (nFd < 0) {
        m_sFailure = "could not open the lock file " + sPath + " (" + std::strerror(errno) + "); the game does not start";
        return false;
    }
    if (flock(nFd, LOCK_EX | LOCK_NB) != 0) {
        const int nError = errno;
        close(nFd);
        if (nError == EWOULDBLOCK)
            return false;
        m_sFailure = "could not lock the lock file " + sPath + " (" + std::strerror(nError) + "); the game does not start";
        return false;
    }
    m_nFd = nFd;
    return true;
}
