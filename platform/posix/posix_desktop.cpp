/*
 * Finds the Documents folder, changes files through std::filesystem and starts other programs,
 * reporting failures by return value instead of throwing filesystem errors. GetDocumentsFolder
 * reads the environment and the user-dirs.dirs text and leaves the parsing to FindDocumentsFolder;
 * HasProgram and RunProgram share FindProgram in the same way. Children started without waiting
 * are kept in m_vChildren until ReapFinished collects them, which happens on the next RunProgram
 * and in the destructor.
 */
#include "platform/posix/posix_desktop.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/diagnostics.h"

// POSIX leaves this declaration to the program; RunProgram passes it on so that a child inherits
// the environment.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// A variable that is set but empty counts as unset.
std::string EnvOr(const char* szName, const std::string& sDefault)
{
    const char* value = std::getenv(szName);
    return value && *value ? std::string(value) : sDefault;
}

std::string WithoutTrailingSlash(std::string sPath)
{
    // The size check keeps the root folder "/" from becoming an empty path.
    while (sPath.size() > 1 && sPath.back() == '/')
        sPath.pop_back();
    return sPath;
}

} // namespace

// With home "/home/me/" the line XDG_DOCUMENTS_DIR="$HOME/Docs/" gives "/home/me/Docs". Lines with
// another key or broken quotes are passed over; the first well-formed entry decides, either as the
// result or by ending the search in favour of the default.
std::string FindDocumentsFolder(const std::string& sHome, const std::string& sUserDirsText)
{
    const std::string home = WithoutTrailingSlash(sHome);
    std::istringstream lines(sUserDirsText);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string key = "XDG_DOCUMENTS_DIR=";
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0)
            continue;
        std::string value = line.substr(start + key.size());
        if (value.size() < 2 || value.front() != '"')
            continue;
        const size_t close = value.find('"', 1);
        if (close == std::string::npos)
            continue;
        value = value.substr(1, close - 1);
        // rfind from position 0 tests only the start of the value; 5 is the length of "$HOME", so
        // "/Docs" stays.
        if (value.rfind("$HOME", 0) == 0)
            value = home + value.substr(5);
        // Trimmed before the comparison below, so that "$HOME/" also counts as the home folder
        // itself.
        value = WithoutTrailingSlash(value);
        // A relative entry is invalid; the home folder itself means the
        // documents folder is switched off.
        if (value.empty() || value.front() != '/' || value == home)
            break;
        return value;
    }
    return home + "/Documents";
}

// Children that are still running are neither stopped nor waited for.
zR_PosixDesktop::~zR_PosixDesktop()
{
    ReapFinished();
}

zR_DesktopMode zR_PosixDesktop::GetDesktopMode()
{
    return {};
}

std::vector<zR_DesktopMode> zR_PosixDesktop::GetScreenModes()
{
    return {};
}

std::string zR_PosixDesktop::GetDocumentsFolder()
{
    // Without an absolute HOME there is nothing to build on, and the result is empty.
    const std::string home = EnvOr("HOME", "");
    if (home.empty() || home.front() != '/')
        return {};
    std::string configHome = EnvOr("XDG_CONFIG_HOME", "");
    if (configHome.empty() || configHome.front() != '/')
        configHome = home + "/.config";
    // A missing file reads as empty text, which makes FindDocumentsFolder fall back to the
    // default.
    std::ifstream in(configHome + "/user-dirs.dirs");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return FindDocumentsFolder(home, text);
}

bool zR_PosixDesktop::MakeFolders(const std::string& sFolder)
{
    std::error_code error;
    // create_directories returns false for a folder that was already there, so the answer comes
    // from looking at the path afterwards.
    fs::create_directories(sFolder, error);
    return fs::is_directory(sFolder, error);
}

// Replaces the target: whatever has that name is removed first, then a file is copied directly or
// a folder entry by entry. A failure on the way returns false and leaves what was copied so far.
bool zR_PosixDesktop::CopyPath(const std::string& sSource, const std::string& sTarget)
{
    std::error_code error;
    // symlink_status looks at the link itself, so a source that is a link is refused, before the
    // target is touched.
    const fs::file_status status = fs::symlink_status(sSource, error);
    if (error || !(fs::is_regular_file(status) || fs::is_directory(status))) {
        ReportPlatformError("zR_PosixDesktop: can not copy %s: not a file or folder", sSource.c_str());
        return false;
    }
    // A missing target can leave "not found" in error; it is cleared because the check below would
    // take it for a failed removal.
    if (fs::exists(fs::symlink_status(sTarget, error)))
        fs::remove_all(sTarget, error);
    else
        error.clear();
    if (error) {
        ReportPlatformError("zR_PosixDesktop: can not replace %s: %s", sTarget.c_str(), error.message().c_str());
        return false;
    }
    const auto fail = [&](const fs::path& from) {
        ReportPlatformError("zR_PosixDesktop: can not copy %s to %s: %s", from.c_str(), sTarget.c_str(),
                            error.message().c_str());
        return false;
    };
    if (fs::is_regular_file(status)) {
        fs::copy_file(sSource, sTarget, error);
        return error ? fail(sSource) : true;
    }
    // create_directory also returns false without an error when the folder exists, so both are
    // tested.
    if (!fs::create_directory(sTarget, error) && error)
        return fail(sSource);
    // The walk does not enter linked folders; a link of any kind is left out,
    // so nothing outside the copied folder is read or pointed at.
    fs::recursive_directory_iterator it(sSource, error);
    if (error)
        return fail(sSource);
    for (const fs::recursive_directory_iterator end; it != end; it.increment(error)) {
        if (error)
            return fail(sSource);
        const fs::path from = it->path();
        // For source /a and target /b, the entry /a/x/y.txt goes to /b/x/y.txt. The walk gives a
        // folder before its content, so /b/x is there by then.
        const fs::path to = fs::path(sTarget) / fs::relative(from, sSource, error);
        if (error)
            return fail(from);
        const fs::file_status entry = it->symlink_status(error);
        if (error)
            return fail(from);
        if (fs::is_symlink(entry)) {
            ReportPlatformError("zR_PosixDesktop: %s is a link and is not copied", from.c_str());
        } else if (fs::is_directory(entry)) {
            if (!fs::create_directory(to, error) && error)
                return fail(from);
        } else if (fs::is_regular_file(entry)) {
            if (!fs::copy_file(from, to, error))
                return fail(from);
        } else {
            ReportPlatformError("zR_PosixDesktop: %s is not a file or folder and is not copied", from.c_str());
        }
    }
    return true;
}

// A plain file that is already there counts as success and keeps its content, since open is not
// asked to truncate.
bool zR_PosixDesktop::MakeEmptyFile(const std::string& sPath)
{
    // Non-blocking: a pipe of that name must not hang the game.
    const int fd = open(sPath.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        ReportPlatformError("zR_PosixDesktop: can not make %s: %s", sPath.c_str(), std::strerror(errno));
        return false;
    }
    // A pipe that has a reader opens without error, so the type is asked of the open descriptor,
    // which stays the same file even if the name changes hands.
    struct stat info {};
    const bool bPlain = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    close(fd);
    if (!bPlain)
        ReportPlatformError("zR_PosixDesktop: can not make %s: something else is there", sPath.c_str());
    return bPlain;
}

// canonical needs the whole path to exist; otherwise the result is empty.
std::string zR_PosixDesktop::ResolvePath(const std::string& sPath)
{
    std::error_code error;
    const fs::path resolved = fs::canonical(sPath, error);
    return error ? std::string() : resolved.string();
}

// Removing a path that does not exist is no error and returns true. A link is removed, not what it
// points to.
bool zR_PosixDesktop::RemovePath(const std::string& sPath)
{
    std::error_code error;
    fs::remove_all(sPath, error);
    return !error;
}

// A link to a folder is not a folder here.
bool zR_PosixDesktop::IsFolder(const std::string& sPath)
{
    std::error_code error;
    return fs::is_directory(fs::symlink_status(sPath, error));
}

// A link counts as existing even when its target is gone.
bool zR_PosixDesktop::Exists(const std::string& sPath)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(sPath, error));
}

std::string zR_PosixDesktop::GetWorkingFolder()
{
    std::error_code error;
    return WithoutTrailingSlash(fs::current_path(error).string());
}

std::string FindProgram(const std::string& sName, const std::string& sSearchPath)
{
    // A name with a slash would be a path, not something to search for.
    if (sName.empty() || sName.find('/') != std::string::npos)
        return {};
    std::istringstream path(sSearchPath);
    std::string folder;
    while (std::getline(path, folder, ':')) {
        // An empty entry, or a relative one, would search the working folder: the game's own.
        if (folder.empty() || folder.front() != '/')
            continue;
        const std::string candidate = folder + "/" + sName;
        std::error_code error;
        // On a folder X_OK means permission to enter it, so folders need their own check.
        if (access(candidate.c_str(), X_OK) == 0 && !fs::is_directory(candidate, error))
            return candidate;
    }
    return {};
}

// Uses the same default search path as RunProgram, so both look in the same folders.
bool zR_PosixDesktop::HasProgram(const std::string& sName)
{
    return !FindProgram(sName, EnvOr("PATH", "/usr/bin:/bin")).empty();
}

// With bWait, true means the program exited with status 0; without it, true means only that it was
// started.
bool zR_PosixDesktop::RunProgram(const std::vector<std::string>& vArgs, bool bWait)
{
    ReapFinished();
    if (vArgs.empty() || vArgs[0].empty())
        return false;
    const std::string program = FindProgram(vArgs[0], EnvOr("PATH", "/usr/bin:/bin"));
    if (program.empty()) {
        ReportPlatformError("zR_PosixDesktop: can not start %s: not found on the search path", vArgs[0].c_str());
        return false;
    }
    // The pointers borrow the strings of vArgs, and the list must end with a null pointer.
    std::vector<char*> argv;
    for (const std::string& arg : vArgs)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // By its full path: posix_spawnp would search again, empty entries included.
    const int result = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    // posix_spawn returns its error number instead of setting errno.
    if (result != 0) {
        ReportPlatformError("zR_PosixDesktop: can not start %s: %s", argv[0], std::strerror(result));
        return false;
    }
    if (!bWait) {
        m_vChildren.push_back(pid);
        return true;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    // A child ended by a signal has no exit status and counts as failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void zR_PosixDesktop::ReapFinished()
{
    for (size_t i = 0; i < m_vChildren.size();) {
        int status = 0;
        // WNOHANG returns 0 for a child still running, which stays in the list. ECHILD means there
        // is no such child left to wait for, so its entry goes too.
        const pid_t done = waitpid(m_vChildren[i], &status, WNOHANG);
        // After an erase the next child has moved to index i, so i advances only when nothing was
        // removed.
        if (done == m_vChildren[i] || (done < 0 && errno == ECHILD))
            m_vChildren.erase(m_vChildren.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}
