#include "core/files/data_provider_save.h"

#include <utility>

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

// Made once per game folder and process. Names can change after the first
// save path was mapped (the game names its own folder at start-up), so the
// folder is remembered rather than a flag.
void MakeGameFolder(const std::string& folder)
{
    static std::string s_sMadeFolder;
    if (folder == s_sMadeFolder)
        return;
    zR_PlatformFiles::Get().MakeFolders(folder);
    s_sMadeFolder = folder;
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
    const std::string dataHome = zR_PlatformFiles::Get().GetDataHome();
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
