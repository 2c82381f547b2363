// The extras screen's desktop functions: files copied out of the install
// folder into the player's Documents, under the game's save-folder name, a
// copied picture as the wallpaper, a copied screensaver folder and web pages.
// Nothing is ever run from the game's files, and nothing answers the script.
#include "game/script/game_script_api.h"

#include "core/engine/desktop_services.h"
#include "core/engine/zerova.h"
#include "core/exception.h"
#include "core/log.h"
#include "game/state/game_config.h"
#include "platform/desktop.h"
#include "script/api/script_args.h"
#include "script/script_hub.h"

using namespace zr_script_args;

namespace {

zR_Desktop* Desktop()
{
    Zerova* pEngine = Zerova::GetInstance();
    return pEngine ? pEngine->GetDesktop() : nullptr;
}

// The configuration's save-folder name; empty (and logged) when it has none.
std::string SaveFolderName()
{
    try {
        return zA_GameConfig().GetSaveFolder();
    } catch (const zR_Exception&) {
        return {};
    }
}

// The install path of a loose file or folder below "assets/"; the archive
// has no place on the desktop. Empty when refused or not there.
std::string LooseSource(zR_Desktop& desktop, const char* szCaller, const std::string& sPath, bool bFolder)
{
    std::string sNormalised;
    if (!NormaliseDesktopSourcePath(sPath, sNormalised)) {
        LogPrintf("Error: %s: refused path %s: only files below the assets folder are used.", szCaller,
                  sPath.c_str());
        return {};
    }
    const std::string sFull = desktop.GetWorkingFolder() + "/" + sNormalised;
    if (!desktop.Exists(sFull) || desktop.IsFolder(sFull) != bFolder)
        return {};
    return sNormalised;
}

// Copies the loose file into Documents/<save folder>; the copy's full path,
// empty when nothing was copied.
std::string CopyFile(zR_Desktop& desktop, const char* szCaller, const std::string& sPath)
{
    const std::string sSource = LooseSource(desktop, szCaller, sPath, false);
    const std::string sFolder = sSource.empty() ? std::string() : SaveFolderName();
    std::string sTarget;
    if (sFolder.empty() || !CopyIntoDocuments(desktop, szCaller, sSource, sFolder, sTarget))
        return {};
    return sTarget;
}

void CopyFileToMyDocs(zR_DataArray& args, void*, zR_DataArray&)
{
    if (zR_Desktop* pDesktop = Desktop())
        CopyFile(*pDesktop, "CopyFileToMyDocs", String(args, 0));
}

void SetWallpaper(zR_DataArray& args, void*, zR_DataArray&)
{
    zR_Desktop* pDesktop = Desktop();
    if (!pDesktop)
        return;
    const std::string sCopy = CopyFile(*pDesktop, "SetWallpaper", String(args, 0));
    if (!sCopy.empty())
        SetDesktopWallpaper(*pDesktop, sCopy);
}

// The whole folder that holds the screensaver replaces its earlier copy. The
// screensaver itself is a Windows program: it is copied, never registered or
// run.
void SetScreensaver(zR_DataArray& args, void*, zR_DataArray&)
{
    zR_Desktop* pDesktop = Desktop();
    if (!pDesktop)
        return;
    std::string sPath = String(args, 0);
    for (char& c : sPath) {
        if (c == '\\')
            c = '/';
    }
    const size_t nSlash = sPath.rfind('/');
    if (nSlash == std::string::npos) {
        LogPrintf("Error: SetScreensaver: refused path %s: only files below the assets folder are used.",
                  sPath.c_str());
        return;
    }
    const std::string sFolder = LooseSource(*pDesktop, "SetScreensaver", sPath.substr(0, nSlash), true);
    const std::string sSaveFolder = sFolder.empty() ? std::string() : SaveFolderName();
    std::string sCopy;
    if (sSaveFolder.empty() || !CopyIntoDocuments(*pDesktop, "SetScreensaver", sFolder, sSaveFolder, sCopy))
        return;
    // The folder is what was copied: the file named need not be in it.
    LogPrintf("Warning: SetScreensaver: screensavers can not be installed on this desktop; %s is copied to %s "
              "and nothing is run.",
              sFolder.c_str(), sCopy.c_str());
}

// An empty text opens nothing and says nothing, as an empty name fails.
void OpenBrowser(zR_DataArray& args, void*, zR_DataArray&)
{
    const std::string sUrl = String(args, 0);
    zR_Desktop* pDesktop = Desktop();
    if (pDesktop && !sUrl.empty())
        OpenWebPage(*pDesktop, sUrl);
}

const zR_ScriptFunctionRow kDesktopFunctions[] = {
    {"CopyFileToMyDocs", CopyFileToMyDocs,
     "Copies a file of the game's folder into the player's Documents, in a folder named like the game's save "
     "folder (made when missing), over an earlier copy. A file that is only in the archive `assets/data.pck` is "
     "not found; a path outside `assets/` is refused with an error line."
     "|path: string, the loose file's path, such as `assets/extras/wallpaper1.jpg`"
     "|-> nothing"},
    {"SetWallpaper", SetWallpaper,
     "Copies a picture as CopyFileToMyDocs does and makes the copy the desktop's wallpaper, where the desktop "
     "lets it (through `gsettings`); elsewhere a warning line says so."
     "|path: string, the loose picture's path below `assets/`"
     "|-> nothing"},
    {"OpenBrowser", OpenBrowser,
     "Opens a web page in the player's browser. Only `http` and `https` addresses are opened; anything else is "
     "refused with an error line, and an empty text does nothing."
     "|url: string, the address, such as `https://example.com/`"
     "|-> nothing"},
    {"SetScreensaver", SetScreensaver,
     "Copies the whole folder that holds a screensaver into the player's Documents, as CopyFileToMyDocs "
     "places files, replacing the copy the game made before; screensavers can not be installed on this "
     "desktop, so nothing is run and a warning line says where the copy is."
     "|path: string, a file in the screensaver's folder below `assets/`, such as "
     "`assets/extras/screensaver/saver.scr`"
     "|-> nothing"},
};

} // namespace

void RegisterDesktopScriptFunctions(zR_ScriptHub& hub)
{
    hub.RegisterFunctions(kDesktopFunctions, nullptr);
}
