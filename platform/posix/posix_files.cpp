/*
 * Writes, lists and removes files with POSIX calls, keeping a file's old content until the new one
 * is complete. ReplaceFile and WriteNewFile both go through WriteTemporary and differ in the last
 * step: the first renames over the target, the second refuses a taken name through
 * MoveFileNoReplace. The temporary's name carries the writer's process id, from which
 * RemoveStaleTemporaries later tells leftovers of ended processes. Failing writes keep their errno
 * in t_nLastError, one per thread, for GetLastFailure.
 */
#include "platform/posix/posix_files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace {

// write may take only part of the bytes, so the loop goes on from where it stopped. On false,
// errno still holds the reason for the caller; an empty vector succeeds without a write.
bool WriteAll(int fd, const std::vector<std::uint8_t>& vBytes)
{
    size_t done = 0;
    while (done < vBytes.size()) {
        const ssize_t written = write(fd, vBytes.data() + done, vBytes.size() - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(written);
    }
    return true;
}

// ReplaceFile writes "<name>.tmp<pid>_<counter>" beside the file.
std::string TemporaryName(const std::string& sPath)
{
    // The process id keeps two processes apart and the atomic counter two threads: process 412
    // first gets "save.dat.tmp412_0".
    static std::atomic<unsigned> s_nCounter{0};
    return sPath + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(s_nCounter++);
}

bool AllDigits(std::string_view text)
{
    // Refusing empty text keeps names such as "a.tmp_3" or "a.tmp12_" from passing as temporaries.
    if (text.empty())
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// The writer's process id when the name is one of TemporaryName's; 0 otherwise.
pid_t TemporaryOwner(const std::string& sName)
{
    // The last ".tmp" is the one TemporaryName added, even if the file's own name contains
    // another.
    const size_t nTmp = sName.rfind(".tmp");
    if (nTmp == std::string::npos || nTmp == 0)
        return 0;
    const std::string_view rest = std::string_view(sName).substr(nTmp + 4);
    const size_t nUnderscore = rest.find('_');
    // "save.dat.tmp412_7" gives 412. At most nine digits are accepted, so the number stays below
    // 1000000000 and fits a 32-bit pid_t.
    if (nUnderscore == std::string_view::npos || !AllDigits(rest.substr(0, nUnderscore)) ||
        !AllDigits(rest.substr(nUnderscore + 1)) || nUnderscore > 9)
        return 0;
    return static_cast<pid_t>(std::atol(std::string(rest.substr(0, nUnderscore)).c_str()));
}

// Signal 0 delivers nothing and only tests for the process; EPERM means it exists but belongs to
// someone else. The id must be positive, as 0 and negative values address process groups.
bool IsRunning(pid_t pid)
{
    return pid == getpid() || kill(pid, 0) == 0 || errno == EPERM;
}

// The errno of the last failure of this thread's writes; 0 when none.
thread_local int t_nLastError = 0;

// The bytes, flushed to the disk, in a new file; on failure nothing stays.
bool WriteTemporary(const std::string& temporary, const std::vector<std::uint8_t>& vBytes)
{
    // O_EXCL refuses a name that is taken, so the unlink below removes only a file made here.
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        t_nLastError = errno;
        return false;
    }
    // The flush comes before the caller's rename; otherwise a crash could leave the final name on
    // a file whose bytes never reached the disk.
    bool bOk = WriteAll(fd, vBytes) && fsync(fd) == 0;
    if (!bOk)
        t_nLastError = errno;
    // close can report a late write error; an earlier error is kept, being the first cause.
    if (close(fd) != 0 && bOk) {
        t_nLastError = errno;
        bOk = false;
    }
    if (!bOk)
        unlink(temporary.c_str());
    return bOk;
}

} // namespace

zR_PlatformFiles& zR_PlatformFiles::Get()
{
    static zR_PosixFiles s_files;
    return s_files;
}

std::string zR_PosixFiles::GetDataHome()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative values are invalid by the XDG rules and are ignored.
    if (xdg && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        // Without an absolute HOME the user database is asked for the home folder.
        const passwd* entry = getpwuid(getuid());
        home = entry ? entry->pw_dir : nullptr;
    }
    if (!home || home[0] != '/')
        return std::string();
    return std::string(home) + "/.local/share";
}

std::string zR_PosixFiles::GetWorkingFolder()
{
    std::vector<char> buffer(1024);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        // ERANGE means only that the buffer is too small; it doubles from 1024 until the path
        // fits.
        if (errno != ERANGE)
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
    return std::string(buffer.data());
}

bool zR_PosixFiles::Exists(const std::string& sPath)
{
    // access follows links, so a link whose target is gone does not exist here.
    return access(sPath.c_str(), F_OK) == 0;
}

bool zR_PosixFiles::IsRegularFile(const std::string& sPath)
{
    struct stat info;
    return stat(sPath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool zR_PosixFiles::IsFolder(const std::string& sPath)
{
    // Unlike IsRegularFile this does not follow a link, which lets RemoveFolder refuse linked
    // folders.
    std::error_code error;
    return std::filesystem::is_directory(std::filesystem::symlink_status(sPath, error));
}

// The temporary lies in the same folder, hence normally on the same file system, where rename
// swaps the name in one step: a reader sees the old content or the new.
bool zR_PosixFiles::ReplaceFile(const std::string& sPath, const std::vector<std::uint8_t>& vBytes)
{
    t_nLastError = 0;
    const std::string temporary = TemporaryName(sPath);
    if (!WriteTemporary(temporary, vBytes))
        return false;
    if (rename(temporary.c_str(), sPath.c_str()) == 0)
        return true;
    t_nLastError = errno;
    unlink(temporary.c_str());
    return false;
}

bool zR_PosixFiles::MoveFileNoReplace(const std::string& sFrom, const std::string& sTo)
{
    t_nLastError = 0;
    if (renameat2(AT_FDCWD, sFrom.c_str(), AT_FDCWD, sTo.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // These two errors say that the flag or the call is not supported; others, such as a taken
    // name, are final.
    if (errno != EINVAL && errno != ENOSYS) {
        t_nLastError = errno;
        return false;
    }
    // A file system without the flag: a hard link refuses a taken name too.
    if (link(sFrom.c_str(), sTo.c_str()) != 0) {
        t_nLastError = errno;
        return false;
    }
    // For a moment the file has both names. If the old one can not be removed, the new one is
    // taken back, and errno is saved first because that unlink may change it.
    if (unlink(sFrom.c_str()) != 0) {
        t_nLastError = errno;
        unlink(sTo.c_str());
        return false;
    }
    return true;
}

// Fails if the path is taken, even when it was taken while the temporary was being written.
bool zR_PosixFiles::WriteNewFile(const std::string& sPath, const std::vector<std::uint8_t>& vBytes)
{
    t_nLastError = 0;
    const std::string temporary = TemporaryName(sPath);
    if (!WriteTemporary(temporary, vBytes))
        return false;
    if (MoveFileNoReplace(temporary, sPath))
        return true;
    const int nError = t_nLastError;
    unlink(temporary.c_str());
    t_nLastError = nError;
    return false;
}

// Gives bare names without the folder, in no set order; a folder that can not be opened gives an
// empty list.
std::vector<std::string> zR_PosixFiles::ListFolder(const std::string& sPath)
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator it(sPath, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error))
        names.push_back(it->path().filename().string());
    return names;
}

void zR_PosixFiles::ClearLastFailure()
{
    t_nLastError = 0;
}

std::string zR_PosixFiles::GetLastFailure()
{
    return t_nLastError ? std::string(std::strerror(t_nLastError)) : std::string();
}

bool zR_PosixFiles::AppendFile(const std::string& sPath, const std::vector<std::uint8_t>& vBytes)
{
    // A link is not followed: the provider checked where the path leads.
    t_nLastError = 0;
    const int fd = open(sPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
        t_nLastError = errno;
        return false;
    }
    struct stat info;
    // The size before the write is the point to cut back to if the append fails.
    const bool bKnownSize = fstat(fd, &info) == 0;
    bool bOk = WriteAll(fd, vBytes);
    if (!bOk)
        t_nLastError = errno;
    // A half-written append would leave a torn tail on a good file.
    if (!bOk && bKnownSize)
        (void)ftruncate(fd, info.st_size);
    if (close(fd) != 0)
        bOk = false;
    return bOk;
}

bool zR_PosixFiles::DeleteFile(const std::string& sPath)
{
    return unlink(sPath.c_str()) == 0;
}

// Makes one level only, so the parent must exist. A folder already there, or a link to one, is a
// success.
bool zR_PosixFiles::MakeFolder(const std::string& sPath)
{
    if (mkdir(sPath.c_str(), 0777) == 0)
        return true;
    struct stat info;
    return errno == EEXIST && stat(sPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool zR_PosixFiles::MakeFolders(const std::string& sPath)
{
    std::error_code error;
    std::filesystem::create_directories(sPath, error);
    t_nLastError = error ? error.value() : 0;
    // create_directories returns false when there was nothing to make, so the error decides.
    return !error;
}

bool zR_PosixFiles::RemoveFolder(const std::string& sPath)
{
    // A missing path returns false here, while remove_all alone would call it a success.
    if (!IsFolder(sPath))
        return false;
    std::error_code error;
    std::filesystem::remove_all(sPath, error);
    return !error;
}

// weakly_canonical resolves the part that exists and appends the rest, so a file not yet made can
// be resolved too.
std::string zR_PosixFiles::ResolvePath(const std::string& sPath)
{
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(sPath, error);
    if (error) {
        t_nLastError = error.value();
        return std::string();
    }
    return resolved.string();
}

void zR_PosixFiles::RemoveStaleTemporaries(const std::string& sFolder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::recursive_directory_iterator it(sFolder, fs::directory_options::skip_permission_denied, error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        // is_regular_file follows links, so links need the second test to be passed over.
        if (!it->is_regular_file(error) || it->is_symlink(error))
            continue;
        const pid_t owner = TemporaryOwner(it->path().filename().string());
        // Owner 0 marks names that TemporaryName did not make. The process's own temporaries count
        // as in use and stay.
        if (owner > 0 && !IsRunning(owner))
            unlink(it->path().c_str());
    }
}

// Only picks a name and creates nothing. lstat makes a link without a target count as taken.
std::string zR_PosixFiles::NewTemporaryName(const std::string& sPath)
{
    std::string name = TemporaryName(sPath);
    struct stat info;
    while (lstat(name.c_str(), &info) == 0)
        name = TemporaryName(sPath);
    return name;
}

// A path not made yet is measured at its nearest existing parent: /data/game/save becomes
// /data/game, then /data. nBytes is set only on success.
bool zR_PosixFiles::GetFreeSpace(const std::string& sPath, std::uint64_t& nBytes)
{
    std::string folder = sPath;
    struct statvfs info;
    while (statvfs(folder.c_str(), &info) != 0) {
        const size_t slash = folder.find_last_of('/');
        if (errno != ENOENT || slash == std::string::npos || slash == 0)
            return false;
        folder.erase(slash);
    }
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096
    // give 4096000 bytes.
    nBytes = static_cast<std::uint64_t>(info.f_bavail) * static_cast<std::uint64_t>(info.f_frsize);
    return true;
}
