#include "platform/posix/posix_desktop.h"

#include <spawn.h>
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

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string EnvOr(const char* szName, const std::string& sDefault)
{
    const char* value = std::getenv(szName);
    return value && *value ? std::string(value) : sDefault;
}

std::string WithoutTrailingSlash(std::string sPath)
{
    while (sPath.size() > 1 && sPath.back() == '/')
        sPath.pop_back();
    return sPath;
}

} // namespace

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
        if (value.rfind("$HOME", 0) == 0)
            value = home + value.substr(5);
        value = WithoutTrailingSlash(value);
        // A relative entry is invalid; the home folder itself means the
        // documents folder is switched off.
        if (value.empty() || value.front() != '/' || value == home)
            break;
        return value;
    }
    return home + "/Documents";
}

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
    const std::string home = EnvOr("HOME", "");
    if (home.empty() || home.front() != '/')
        return {};
    std::string configHome = EnvOr("XDG_CONFIG_HOME", "");
    if (configHome.empty() || configHome.front() != '/')
        configHome = home + "/.config";
    std::ifstream in(configHome + "/user-dirs.dirs");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return FindDocumentsFolder(home, text);
}

bool zR_PosixDesktop::MakeFolders(const std::string& sFolder)
{
    std::error_code error;
    fs::create_directories(sFolder, error);
    return fs::is_directory(sFolder, error);
}

bool zR_PosixDesktop::CopyPath(const std::string& sSource, const std::string& sTarget)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(sSource, error);
    if (error || !(fs::is_regular_file(status) || fs::is_directory(status))) {
        ReportPlatformError("zR_PosixDesktop: can not copy %s: not a file or folder", sSource.c_str());
        return false;
    }
    if (fs::exists(fs::symlink_status(sTarget, error)))
        fs::remove_all(sTarget, error);
    else
        error.clear();
    if (error) {
        ReportPlatformError("zR_PosixDesktop: can not replace %s: %s", sTarget.c_str(), error.message().c_str());
        return false;
    }
    // Links inside a copied folder are copied as links, never followed out of it.
    fs::copy(sSource, sTarget, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    if (error) {
        ReportPlatformError("zR_PosixDesktop: can not copy %s to %s: %s", sSource.c_str(), sTarget.c_str(),
                           error.message().c_str());
        return false;
    }
    return true;
}

bool zR_PosixDesktop::RemovePath(const std::string& sPath)
{
    std::error_code error;
    fs::remove_all(sPath, error);
    return !error;
}

bool zR_PosixDesktop::IsFolder(const std::string& sPath)
{
    std::error_code error;
    return fs::is_directory(fs::symlink_status(sPath, error));
}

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

bool zR_PosixDesktop::HasProgram(const std::string& sName)
{
    if (sName.empty() || sName.find('/') != std::string::npos)
        return false;
    std::istringstream path(EnvOr("PATH", "/usr/bin:/bin"));
    std::string folder;
    while (std::getline(path, folder, ':')) {
        if (folder.empty())
            continue;
        const std::string candidate = folder + "/" + sName;
        if (access(candidate.c_str(), X_OK) == 0 && !IsFolder(candidate))
            return true;
    }
    return false;
}

bool zR_PosixDesktop::RunProgram(const std::vector<std::string>& vArgs, bool bWait)
{
    ReapFinished();
    if (vArgs.empty() || vArgs[0].empty())
        return false;
    std::vector<char*> argv;
    for (const std::string& arg : vArgs)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int result = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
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
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void zR_PosixDesktop::ReapFinished()
{
    for (size_t i = 0; i < m_vChildren.size();) {
        int status = 0;
        const pid_t done = waitpid(m_vChildren[i], &status, WNOHANG);
        if (done == m_vChildren[i] || (done < 0 && errno == ECHILD))
            m_vChildren.erase(m_vChildren.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}
