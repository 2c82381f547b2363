#include "core/files/data_provider_save.h"

#include <utility>

#include "core/log.h"
#include "platform/files.h"

namespace {

std::pair<std::string, std::string>& FolderNames()
{
    static std::pair<std::string, std::string> s_names;
    return s_names;
}

// A name is one folder: it must not climb or nest.
bool IsFolderName(const std::string& name)
{
    return name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Made again whenever it is missing: the player may delete it while the game
// runs. What crashed writes left behind is removed once per folder and
// process; names can change after the first save path was mapped (the game
// names its own folder at start-up), so the folder is remembered, not a flag.
void MakeGameFolder(const std::string& folder)
{
    zR_PlatformFiles& files = zR_PlatformFiles::Get();
    if (!files.Exists(folder))
        files.MakeFolders(folder);
    static std::string s_sCleanedFolder;
    if (folder == s_sCleanedFolder)
        return;
    files.RemoveStaleTemporaries(folder);
    s_sCleanedFolder = folder;
}

std::string WithoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

enum class Place { Inside, Outside, Unknown };

// Links inside the save folder may lead anywhere: a path counts only when it
// still lies inside the folder once every link on it is resolved. Unknown,
// with the reason, when a link or folder on the way can not be followed.
Place WhereItLeads(const std::string& folder, const std::string& fullPath, std::string& reason)
{
    zR_PlatformFiles& files = zR_PlatformFiles::Get();
    const std::string base = WithoutTrailingSlash(files.ResolvePath(folder));
    const std::string target = base.empty() ? std::string() : WithoutTrailingSlash(files.ResolvePath(fullPath));
    if (base.empty() || target.empty()) {
        reason = files.GetLastFailure();
        return Place::Unknown;
    }
    const bool bInside = target == base || (target.size() > base.size() &&
                                            target.compare(0, base.size(), base) == 0 && target[base.size()] == '/');
    return bInside ? Place::Inside : Place::Outside;
}

// Every log line asks for the log file's path: a folder that can not be
// searched is told once, until the folder or the reason changes.
void ReportUnknownPlace(const std::string& folder, const std::string& path, const std::string& reason)
{
    static std::string s_sReported;
    const std::string reported = folder + '\n' + reason;
    if (reported == s_sReported)
        return;
    s_sReported = reported;
    LogPrintf("Error: The save path %s can not be resolved: %s.", path.c_str(),
              reason.empty() ? "no reason given" : reason.c_str());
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

std::string zR_DataProviderSave::GetFolderPath()
{
    std::string publisher;
    std::string game;
    if (!GetFolderNames(&publisher, &game) || !IsFolderName(publisher) || !IsFolderName(game))
        return std::string();
    const std::string dataHome = zR_PlatformFiles::Get().GetDataHome();
    if (dataHome.empty())
        return std::string();
    return dataHome + "/" + publisher + "/" + game;
}

std::string zR_DataProviderSave::GetFullPath(const std::string& path)
{
    std::string rest;
    if (MapUnderRoot(path, "save", &rest).empty())
        return std::string();
    const std::string folder = GetFolderPath();
    if (folder.empty())
        return std::string();
    MakeGameFolder(folder);
    const std::string fullPath = folder + "/" + rest;
    std::string reason;
    switch (WhereItLeads(folder, fullPath, reason)) {
    case Place::Inside:
        break;
    case Place::Outside:
        LogPrintf("Error: The save path %s leads out of the save folder", path.c_str());
        return std::string();
    case Place::Unknown:
        ReportUnknownPlace(folder, path, reason);
        return std::string();
    }
    return fullPath;
}

bool zR_DataProviderSave::WriteFile(const std::string& path, const std::vector<std::uint8_t>& vBytes, bool bAppend)
{
    const std::string fullPath = GetFullPath(path);
    if (fullPath.empty() || vBytes.empty())
        return false;
    zR_PlatformFiles& files = zR_PlatformFiles::Get();
    return bAppend ? files.AppendFile(fullPath, vBytes) : files.ReplaceFile(fullPath, vBytes);
}

bool zR_DataProviderSave::DeleteFile(const std::string& path)
{
    const std::string fullPath = GetFullPath(path);
    return !fullPath.empty() && zR_PlatformFiles::Get().DeleteFile(fullPath);
}

bool zR_DataProviderSave::MakeDir(const std::string& path)
{
    const std::string fullPath = GetFullPath(path);
    return !fullPath.empty() && zR_PlatformFiles::Get().MakeFolder(fullPath);
}

bool zR_DataProviderSave::RemoveDir(const std::string& path)
{
    const std::string fullPath = GetFullPath(path);
    return !fullPath.empty() && zR_PlatformFiles::Get().RemoveFolder(fullPath);
}

bool zR_DataProviderSave::HasFreeSpace(const std::string& path, std::uint32_t nBytes)
{
    const std::string fullPath = GetFullPath(path);
    std::uint64_t nFree = 0;
    // The file to be written usually does not exist yet: its volume answers.
    return !fullPath.empty() && zR_PlatformFiles::Get().GetFreeSpace(fullPath, nFree) && nFree >= nBytes;
}
