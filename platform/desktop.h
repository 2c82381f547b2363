// The desktop around the game: its display modes, the player's Documents
// folder, file copies into it, and the desktop's own programs (the settings
// tool that sets the wallpaper, the opener of web pages). The engine's desktop
// services and the game's desktop functions decide what is allowed; this layer
// only does it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct zR_DesktopMode {
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    // 0 normal, 1, 2, 3: rotated by 90, 180, 270 degrees.
    int32_t nOrientation = 0;
};

class zR_Desktop {
public:
    virtual ~zR_Desktop() = default;

    // The primary display's current mode; all zero when there is none.
    virtual zR_DesktopMode GetDesktopMode() = 0;
    // Every mode of the primary display, in the order the desktop lists them.
    virtual std::vector<zR_DesktopMode> GetScreenModes() = 0;

    // The player's Documents folder ($XDG_DOCUMENTS_DIR from user-dirs.dirs,
    // else ~/Documents), without a trailing '/'; empty when there is no home.
    virtual std::string GetDocumentsFolder() = 0;
    // Makes the folder and its parents; an existing folder is fine.
    virtual bool MakeFolders(const std::string& sFolder) = 0;
    // Copies a file or a whole folder to the target path, replacing what is
    // there. Links inside a folder are left out (with a diagnostic), never
    // followed or copied as links. False (and a diagnostic) when anything
    // could not be copied.
    virtual bool CopyPath(const std::string& sSource, const std::string& sTarget) = 0;
    // Makes an empty file where there is none; an existing plain file is kept
    // as it is. Never opens through a link: false for a link or anything but a
    // plain file at the path.
    virtual bool MakeEmptyFile(const std::string& sPath) = 0;
    // The path with every link on it resolved; empty when it does not exist.
    virtual std::string ResolvePath(const std::string& sPath) = 0;
    // Removes a file or a folder with everything in it.
    virtual bool RemovePath(const std::string& sPath) = 0;
    virtual bool IsFolder(const std::string& sPath) = 0;
    virtual bool Exists(const std::string& sPath) = 0;
    // The working directory, without a trailing '/'.
    virtual std::string GetWorkingFolder() = 0;

    // Whether a program of that name is found on the search path.
    virtual bool HasProgram(const std::string& sName) = 0;
    // Starts a program with exactly these arguments (argv[0] is looked up on
    // the search path as HasProgram looks it up, and the program found there
    // is started by its full path); no shell sees them. The child is reaped, without
    // waiting for it when bWait is false. False when it could not be started,
    // or, when waiting, when it did not exit with 0.
    virtual bool RunProgram(const std::vector<std::string>& vArgs, bool bWait) = 0;
};
