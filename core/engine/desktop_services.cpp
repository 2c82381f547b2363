// The desktop services of the engine on a platform's desktop layer: the
// display modes and orientation, copies into the player's Documents, the
// wallpaper, the screensaver folder and web pages.
#include "core/engine/desktop_services.h"

#include <cctype>
#include <vector>

#include "core/engine/zerova_impl.h"
#include "core/files/file_manager.h"
#include "core/log.h"

// CopyIntoDocuments knows its own folders by this name alone: with another name, folders copied
// earlier would count as the player's and no longer be replaced.
const char* const g_szDesktopCopyMarker = ".zerova-copy";

namespace {

zR_ScreenMode ToScreenMode(const zR_DesktopMode& mode)
{
    return {static_cast<float>(mode.nWidth), static_cast<float>(mode.nHeight), static_cast<float>(mode.nOrientation)};
}

// True when the path lies below the folder (both resolved, neither empty).
bool IsBelow(const std::string& sPath, const std::string& sFolder)
{
    // The slash test keeps out siblings that share the prefix: for the folder "/g/assets", the
    // path "/g/assets2/a" has '2' at index 9 and fails. An empty folder, one that did not resolve,
    // contains nothing.
    return !sFolder.empty() && sPath.size() > sFolder.size() + 1 && sPath.compare(0, sFolder.size(), sFolder) == 0 &&
           sPath[sFolder.size()] == '/';
}

std::string AfterLastSlash(const std::string& sPath)
{
    const size_t slash = sPath.rfind('/');
    return slash == std::string::npos ? sPath : sPath.substr(slash + 1);
}

// The path normalised and known to one of the file manager's readers.
bool FindSource(const char* szCaller, const std::string& sPath, std::string& sNormalised)
{
    // Callers go on with sNormalised, never with the raw sPath, so the path that was checked is
    // the path that is used.
    if (!NormaliseDesktopSourcePath(sPath, sNormalised)) {
        LogPrintf("Error: %s: refused path %s: only files below the assets folder are used.", szCaller,
                  sPath.c_str());
        return false;
    }
    zR_FileManager* files = zR_FileManager::GetInstance();
    // FindFile answers 0 for a file it knows. Without a file manager nothing is found, and neither
    // case logs a line here.
    return files && files->FindFile(sNormalised) == 0;
}

} // namespace

// Works on a copy and writes sNormalised only on success. For example "assets\.\pics//a.bmp"
// becomes "assets/pics/a.bmp".
bool NormaliseDesktopSourcePath(const std::string& sPath, std::string& sNormalised)
{
    std::string path = sPath;
    for (char& c : path) {
        if (c == '\\')
            c = '/';
    }
    // Must follow the slash conversion, so that a leading '\' is refused as well. A NUL would end
    // the path early wherever it is passed on as a C string.
    if (path.empty() || path.front() == '/' || path.find('\0') != std::string::npos)
        return false;
    // Catches "C:/x" and also "c:x", which has no slash after the colon.
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
        return false;
    std::vector<std::string> parts;
    size_t start = 0;
    // With <= the piece after a trailing slash is visited too: "assets/a/" gives "assets", "a" and
    // an empty part that is dropped. The last pass sets start to size + 1, which ends the loop.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        // Refused outright rather than resolved, so even "assets/a/../b" fails.
        if (part == "..")
            return false;
        if (!part.empty() && part != ".")
            parts.push_back(part);
        start = end + 1;
    }
    // Counted after the empty and "." parts are gone, so "assets/." is refused like "assets". The
    // comparison is case-sensitive.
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
        // Bytes from 0x80 up pass here; EncodeWebAddress escapes them later.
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
    // Unsigned, so that a byte above 0x7f indexes hex with 8 to 15 and not with a negative number.
    // A space, 0x20, becomes "%20"; '/' stays as the separator.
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
    // Set before the checks that follow, so sTarget can name a path that was not written: callers
    // must go by the result.
    sTarget = folder + "/" + AfterLastSlash(sPath);
    std::string source = desktop.GetWorkingFolder() + "/" + sPath;
    // A link anywhere on the path may lead out of the game's folder: the
    // copy is made from where the path really ends, and only inside it.
    if (const std::string resolved = desktop.ResolvePath(source); !resolved.empty()) {
        // Both sides are resolved, so a link above the game's own folder does not make a proper
        // path look foreign.
        if (!IsBelow(resolved, desktop.ResolvePath(desktop.GetWorkingFolder() + "/assets"))) {
            LogPrintf("Error: %s: refused path %s: it leads out of the assets folder.", szCaller, sPath.c_str());
            return false;
        }
        source = resolved;
    }
    // Comes after the path check, so a refused path leaves no new folder in Documents.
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
    // A file never takes the place of a folder, not even of one that carries the marker.
    if (!bFolder && desktop.IsFolder(sTarget)) {
        LogPrintf("Warning: %s: %s is a folder and is left as it is.", szCaller, sTarget.c_str());
        return false;
    }
    if (!desktop.CopyPath(source, sTarget)) {
        LogPrintf("Warning: %s: could not copy %s to %s.", szCaller, sPath.c_str(), sTarget.c_str());
        return false;
    }
    // Written last, into the finished copy. If it fails the copy still counts, but the next copy
    // of this folder finds no marker and leaves the old one in place.
    if (bFolder && !desktop.MakeEmptyFile(sTarget + "/" + g_szDesktopCopyMarker))
        LogPrintf("Warning: %s: could not mark %s as the game's copy.", szCaller, sTarget.c_str());
    return true;
}

void SetDesktopWallpaper(zR_Desktop& desktop, const std::string& sPicture)
{
    if (!desktop.HasProgram("gsettings")) {
        LogPrintf("Warning: SetWallpaper: this desktop has no gsettings; %s is not set as the wallpaper.",
                  sPicture.c_str());
        return;
    }
    // The setting holds a URI, so a path with spaces or non-ASCII bytes has to be encoded first.
    const std::string uri = FileUri(sPicture);
    // Both keys: the desktop shows the second one in its dark style.
    for (const char* key : {"picture-uri", "picture-uri-dark"})
        desktop.RunProgram({"gsettings", "set", "org.gnome.desktop.background", key, uri}, true);
}

std::string EncodeWebAddress(const std::string& sUrl)
{
    static const char* const hex = "0123456789ABCDEF";
    // RFC 3986's characters without the quote and ';', which a program that
    // hands the address on may read as its own syntax.
    static const std::string kKept = "-._~:/?#[]@!$&()*+,=";
    const auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    std::string encoded;
    for (size_t i = 0; i < sUrl.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(sUrl[i]);
        const bool bEscape = c == '%' && i + 2 < sUrl.size() && isHex(sUrl[i + 1]) && isHex(sUrl[i + 2]);
        // The 0x80 test keeps isalnum, which follows the locale, from letting a non-ASCII byte
        // through.
        if ((c < 0x80 && std::isalnum(c)) || kKept.find(static_cast<char>(c)) != std::string::npos || bEscape) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 15];
        }
    }
    return encoded;
}

void OpenWebPage(zR_Desktop& desktop, const std::string& sUrl)
{
    // Encoding never shortens an address, so one that is too long already can be refused before
    // any work is done on it.
    if (sUrl.size() > kMaxWebAddressBytes) {
        LogPrintf("Error: OpenBrowser: refused an address of %zu bytes: at most %zu are opened.", sUrl.size(),
                  kMaxWebAddressBytes);
        return;
    }
    if (!IsWebAddress(sUrl)) {
        LogPrintf("Error: OpenBrowser: refused %s: only http and https addresses are opened.", sUrl.c_str());
        return;
    }
    const std::string url = EncodeWebAddress(sUrl);
    if (url.size() > kMaxWebAddressBytes) {
        LogPrintf("Error: OpenBrowser: refused an address of %zu bytes: at most %zu are opened.", url.size(),
                  kMaxWebAddressBytes);
        return;
    }
    if (!desktop.HasProgram("xdg-open")) {
        LogPrintf("Warning: OpenBrowser: this desktop has no xdg-open to open %s.", url.c_str());
        return;
    }
    if (!desktop.RunProgram({"xdg-open", url}, false))
        LogPrintf("Warning: OpenBrowser: xdg-open could not be started for %s.", url.c_str());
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
        // Strictly wider, so among equal widths the first stays and height plays no part:
        // 1920x1080 listed before 1920x1200 wins. With no modes listed, best keeps its default
        // values.
        if (mode.nWidth > best.nWidth)
            best = mode;
    }
    return ToScreenMode(best);
}

std::string Zerova_Impl::GetInterfaceOrientation()
{
    // The exact float comparison holds because ToScreenMode converts a whole number. Every value
    // other than 1 reads as landscape.
    return GetDesktopMode().orientation == 1.0f ? "portrait" : "landscape";
}

std::string Zerova_Impl::GetInterfaceParadigm()
{
    return "large";
}

std::string Zerova_Impl::CopyFileToMyDocs(const std::string& sPath)
{
    // The game's name is the folder's name in Documents, so without one there is no place to copy
    // to.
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
    // The wallpaper is set from the copy in Documents, not from the install folder. The path is
    // normalised a second time there, which leaves it unchanged.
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
    // A normalised path has at least two parts, so rfind always finds a slash. "assets/s/a.scr"
    // gives "assets/s", while "assets/a.scr" gives "assets" and is refused below.
    const std::string folder = path.substr(0, path.rfind('/'));
    if (folder == "assets") {
        LogPrintf("Error: SetScreensaver: %s must stand in a folder of its own below the assets folder.",
                  path.c_str());
        return;
    }
    // Copies the whole folder, so the files that stand beside the screensaver go with it.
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
    // Never null, being the address of the platform's own object; the caller must not delete it.
    return &m_platform.GetDesktop();
}
