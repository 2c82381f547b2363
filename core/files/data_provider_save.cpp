#include "core/files/data_provider_save.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

namespace {

std::pair<std::string, std::string>& FolderNames()
{
    static std::pair<std::string, std::string> s_names;
    return s_names;
}

std::string DataHome()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative values are invalid by the XDG rules and are ignored.
    if (xdg && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        const passwd* entry = getpwuid(getuid());
        home = entry ? entry->pw_dir : nullptr;
    }
    if (!home || home[0] != '/')
        return std::string();
    return std::string(home) + "/.local/share";
}

// A name is one folder: it must not climb or nest.
bool IsFolderName(const std::string& name)
{
    return name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Made once per game folder and process. Names can change after the first
// save path was mapped (the game names its own folder at start-up), so the
// folder is remembered rather than a flag.
void MakeGameFolder(const std::string& folder)
{
    static std::string s_sMadeFolder;
    if (folder == s_sMadeFolder)
        return;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    s_sMadeFolder = folder;
}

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

bool AppendToFile(const std::string& fullPath, const std::vector<std::uint8_t>& vBytes)
{
    const int fd = open(fullPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    struct stat info;
    const bool bKnownSize = fstat(fd, &info) == 0;
    bool bOk = WriteAll(fd, vBytes);
    // A half-written append would leave a torn tail on a good file.
    if (!bOk && bKnownSize)
        (void)ftruncate(fd, info.st_size);
    if (close(fd) != 0)
        bOk = false;
    return bOk;
}

bool ReplaceFile(const std::string& fullPath, const std::vector<std::uint8_t>& vBytes)
{
    static std::atomic<unsigned> s_nCounter{0};
    const std::string temporary =
        fullPath + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(s_nCounter++);
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool bOk = WriteAll(fd, vBytes) && fsync(fd) == 0;
    if (close(fd) != 0)
        bOk = false;
    if (bOk && rename(temporary.c_str(), fullPath.c_str()) == 0)
        return true;
    unlink(temporary.c_str());
    return false;
}

} // namespace

void zR_DataProviderSave::SetFolderNames(const std::string& publisher, const std::string& game)
{
    FolderNames() = {publisher, game};
}

bool zR_DataProviderSave::GetFolderNames(std::string* publisher, std::string* game)
{
    *publisher = FolderNames().first;
    *game = FolderNames().second;
    return !publisher->empty() && !game->empty();
}

std::string zR_DataProviderSave::GetFullPath(const std::string& path)
{
    std::string rest;
    if (MapUnderRoot(path, "save", &rest).empty())
        return std::string();
    std::string publisher;
    std::string game;
    if (!GetFolderNames(&publisher, &game) || !IsFolderName(publisher) || !IsFolderName(game))
        return std::string();
    const std::string dataHome = DataHome();
    if (dataHome.empty())
        return std::string();
    const std::string folder = dataHome + "/" + publisher + "/" + game;
    MakeGameFolder(folder);
    return folder + "/" + rest;
}

bool zR_DataProviderSave::WriteFile(const std::string& path, const std::vector<std::uint8_t>& vBytes, bool bAppend)
{
    const std::string fullPath = GetFullPath(path);
    if (fullPath.empty() || vBytes.empty())
        return false;
    return bAppend ? AppendToFile(fullPath, vBytes) : ReplaceFile(fullPath, vBytes);
}

bool zR_DataProviderSave::DeleteFile(const std::string& path)
{
    const std::string fullPath = GetFullPath(path);
    return !fullPath.empty() && unlink(fullPath.c_str()) == 0;
}

bool zR_DataProviderSave::MakeDir(const std::string& path)
{
    const std::string fullPath = GetFullPath(path);
    if (fullPath.empty())
        return false;
    if (mkdir(fullPath.c_str(), 0777) == 0)
        return true;
    struct stat info;
    return errno == EEXIST && stat(fullPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool zR_DataProviderSave::RemoveDir(const std::string& path)
{
    const std::string fullPath = GetFullPath(path);
    if (fullPath.empty())
        return false;
    std::error_code error;
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(fullPath, error)))
        return false;
    std::filesystem::remove_all(fullPath, error);
    return !error;
}

bool zR_DataProviderSave::HasFreeSpace(const std::string& path, std::uint32_t nBytes)
{
    std::string fullPath = GetFullPath(path);
    if (fullPath.empty())
        return false;
    // The file to be written usually does not exist yet: ask its volume
    // through the nearest folder that does.
    struct statvfs info;
    while (statvfs(fullPath.c_str(), &info) != 0) {
        const size_t slash = fullPath.find_last_of('/');
        if (errno != ENOENT || slash == std::string::npos || slash == 0)
            return false;
        fullPath.erase(slash);
    }
    const unsigned long long nFree =
        static_cast<unsigned long long>(info.f_bavail) * static_cast<unsigned long long>(info.f_frsize);
    return nFree >= nBytes;
}
