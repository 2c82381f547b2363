// The desktop of a plain POSIX system: the XDG Documents folder, file copies
// with std::filesystem and programs started with posix_spawnp. It knows no
// display: its modes are empty (the SDL desktop adds them).
#pragma once

#include <sys/types.h>

#include <vector>

#include "platform/desktop.h"

class zR_PosixDesktop : public zR_Desktop {
public:
    ~zR_PosixDesktop() override;

    zR_DesktopMode GetDesktopMode() override;
    std::vector<zR_DesktopMode> GetScreenModes() override;
    std::string GetDocumentsFolder() override;
    bool MakeFolders(const std::string& sFolder) override;
    bool CopyPath(const std::string& sSource, const std::string& sTarget) override;
    bool MakeEmptyFile(const std::string& sPath) override;
    std::string ResolvePath(const std::string& sPath) override;
    bool RemovePath(const std::string& sPath) override;
    bool IsFolder(const std::string& sPath) override;
    bool Exists(const std::string& sPath) override;
    std::string GetWorkingFolder() override;
    bool HasProgram(const std::string& sName) override;
    bool RunProgram(const std::vector<std::string>& vArgs, bool bWait) override;

private:
    // Children started without waiting, reaped as soon as they have exited.
    void ReapFinished();
    std::vector<pid_t> m_vChildren;
};

// The Documents folder named by the user-dirs.dirs text (its XDG_DOCUMENTS_DIR
// line, "$HOME" expanded), else home + "/Documents". Exposed for tests.
std::string FindDocumentsFolder(const std::string& sHome, const std::string& sUserDirsText);

// The full path of the program as found in the folders of the search path
// text (empty entries, which would mean the working folder, skipped); empty
// when none has it. Exposed for tests.
std::string FindProgram(const std::string& sName, const std::string& sSearchPath);
