// The desktop services of the engine on a platform's desktop layer: the
// display modes and orientation, copies into the player's Documents, the
// wallpaper, the screensaver folder and web pages.
#include "core/engine/desktop_services.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "core/engine/zerova_impl.h"
#include "core/files/file_manager.h"
#include "core/log.h"

const char* const g_szDesktopCopyMarker = ".zerova-copy";

namespace {

zR_ScreenMode ToScreenMode(const zR_DesktopMode& mode)
{
    return {static_cast<float>(mode.nWidth), static_cast<float>(mode.nHeight), static_cast<float>(mode.nOrientation)};
}

std::string AfterLastSlash(const std::string& sPath)
{
    const size_t slash = sPath.rfind('/');
    return slash == std::string::npos ? sPath : sPath.substr(slash + 1);
}

// The path normalised and known to one of the file manager's readers.
bool FindSource(const char* szCaller, const std::string& sPath, std::string& sNormalised)
{
    if (!NormaliseDesktopSourcePath(sPath, sNormalised)) {
        LogPrintf("Error: %s: refused path %s: only files below the assets folder are used.", szCaller,
                  sPath.c_str());
        return false;
    }
    zR_FileManager* files = zR_FileManager::GetInstance();
    return files && files->FindFile(sNormalised) == 0;
}

} // namespace

bool NormaliseDesktopSourcePath(const std::string& sPath, std::string& sNormalised)
{
    std::string path = sPath;
    for (char& c : path) {
        if (c == '\\')
            c = '/';
    }
    if (path.empty() || path.front() == '/' || path.find('\0') != std::string::npos)
        return false;
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
        return false;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part == "..")
            return false;
        if (!part.empty() && part != ".")
            parts.push_back(part);
        start = end + 1;
    }
    if (parts.size() < 2 || parts[0] != "assets")
        return false;
    sNormalised = parts[0];
    for (size_t i = 1; i < parts.size(); ++i)
        sNormalised += "/" + parts[i];
    return true;
}

bool IsWebAddress(const std::string& sUrl)
{
    std::string lower;
    for (char c : sUrl) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const char* scheme : {"http://", "https://"}) {
        const std::string prefix = scheme;
        if (lower.size() > prefix.size() && lower.compare(0, prefix.size(), prefix) == 0)
            return true;
    }
    return false;
}

std::string FileUri(const std::string& sAbsolutePath)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : sAbsolutePath) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

bool CopyIntoDocuments(zR_Desktop& desktop, const char* szCaller, const std::string& sPath,
                       const std::string& sFolderName, std::string& sTarget)
{
    const std::string documents = desktop.GetDocumentsFolder();
    if (documents.empty()) {
        LogPrintf("Error: %s: there is no Documents folder to copy %s into.", szCaller, sPath.c_str());
        return false;
    }
    const std::string folder = documents + "/" + sFolderName;
    sTarget = folder + "/" + AfterLastSlash(sPath);
    const std::string source = desktop.GetWorkingFolder() + "/" + sPath;
    if (!desktop.MakeFolders(folder)) {
        LogPrintf("Warning: %s: can not make the folder %s.", szCaller, folder.c_str());
        return false;
    }
    const bool bFolder = desktop.IsFolder(source);
    // A folder of the player's own is never replaced by one of ours.
    if (bFolder && desktop.IsFolder(sTarget) && !desktop.Exists(sTarget + "/" + g_szDesktopCopyMarker)) {
        LogPrintf("Warning: %s: %s was not made by the game and is left as it is.", szCaller, sTarget.c_str());
        return false;
    }
    if (!bFolder && desktop.IsFolder(sTarget)) {
        LogPrintf("Warning: %s: %s is a folder and is left as it is.", szCaller, sTarget.c_str());
        return false;
    }
    if (!desktop.CopyPath(source, sTarget)) {
        LogPrintf("Warning: %s: could not copy %s to %s.", szCaller, sPath.c_str(), sTarget.c_str());
        return false;
    }
    if (bFolder) {
        if (std::FILE* marker = std::fopen((sTarget + "/" + g_szDesktopCopyMarker).c_str(), "wb"))
            std::fclose(marker);
    }
    return true;
}

void SetDesktopWallpaper(zR_Desktop& desktop, const std::string& sPicture)
{
    if (!desktop.HasProgram("gsettings")) {
        LogPrintf("Warning: SetWallpaper: this desktop has no gsettings; %s is not set as the wallpaper.",
                  sPicture.c_str());
        return;
    }
    const std::string uri = FileUri(sPicture);
    // Both keys: the desktop shows the second one in its dark style.
    for (const char* key : {"picture-uri", "picture-uri-dark"})
        desktop.RunProgram({"gsettings", "set", "org.gnome.desktop.background", key, uri}, true);
}

void OpenWebPage(zR_Desktop& desktop, const std::string& sUrl)
{
    if (!IsWebAddress(sUrl)) {
        LogPrintf("Error: OpenBrowser: refused %s: only http and https addresses are opened.", sUrl.c_str());
        return;
    }
    if (!desktop.HasProgram("xdg-open")) {
        LogPrintf("Warning: OpenBrowser: this desktop has no xdg-open to open %s.", sUrl.c_str());
        return;
    }
    if (!desktop.RunProgram({"xdg-open", sUrl}, false))
        LogPrintf("Warning: OpenBrowser: xdg-open could not be started for %s.", sUrl.c_str());
}

zR_ScreenMode Zerova_Impl::GetDesktopMode()
{
    return ToScreenMode(m_platform.GetDesktop().GetDesktopMode());
}

zR_ScreenMode Zerova_Impl::GetMaxScreenMode()
{
    // The first of the widest modes in the desktop's own order.
    zR_DesktopMode best;
    for (const zR_DesktopMode& mode : m_platform.GetDesktop().GetScreenModes()) {
        if (mode.nWidth > best.nWidth)
            best = mode;
    }
    return ToScreenMode(best);
}

std::string Zerova_Impl::GetInterfaceOrientation()
{
    return GetDesktopMode().orientation == 1.0f ? "portrait" : "landscape";
}

std::string Zerova_Impl::GetInterfaceParadigm()
{
    return "large";
}

std::string Zerova_Impl::CopyFileToMyDocs(const std::string& sPath)
{
    if (GetGameName().empty())
        return {};
    std::string path;
    if (!NormaliseDesktopSourcePath(sPath, path)) {
        LogPrintf("Error: CopyFileToMyDocs: refused path %s: only files below the assets folder are copied.",
                  sPath.c_str());
        return {};
    }
    // A failed copy answers no path, so that nothing goes on to use the stale or missing target.
    std::string target;
    if (!CopyIntoDocuments(m_platform.GetDesktop(), "CopyFileToMyDocs", path, GetGameName(), target))
        return {};
    return target;
}

void Zerova_Impl::SetWallpaper(const std::string& sPath)
{
    std::string path;
    if (!FindSource("SetWallpaper", sPath, path))
        return;
    const std::string copy = CopyFileToMyDocs(path);
    if (copy.empty())
        return;
    SetDesktopWallpaper(m_platform.GetDesktop(), copy);
}

void Zerova_Impl::SetScreensaver(const std::string& sPath)
{
    std::string path;
    if (!FindSource("SetScreensaver", sPath, path))
        return;
    const std::string folder = path.substr(0, path.rfind('/'));
    if (folder == "assets") {
        LogPrintf("Error: SetScreensaver: %s must stand in a folder of its own below the assets folder.",
                  path.c_str());
        return;
    }
    const std::string copy = CopyFileToMyDocs(folder);
    if (copy.empty())
        return;
    // The file is a Windows program: it is only copied, never registered or run.
    LogPrintf("Warning: SetScreensaver: screensavers can not be installed on this desktop; %s is copied to %s "
              "and nothing is run.",
              AfterLastSlash(path).c_str(), copy.c_str());
}

void Zerova_Impl::OpenBrowser(const std::string& sUrl)
{
    OpenWebPage(m_platform.GetDesktop(), sUrl);
}

zR_Desktop* Zerova_Impl::GetDesktop()
{
    return &m_platform.GetDesktop();
}
