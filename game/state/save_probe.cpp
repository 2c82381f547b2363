#include "game/state/save_probe.h"

#include <cstdint>
#include <vector>

#include "core/files/data_provider_save.h"
#include "core/files/file_manager.h"
#include "platform/files.h"

std::string zA_SaveFolderPath()
{
    std::string sFolder;
    zR_FileManager* files = zR_FileManager::GetInstance();
    if (!files)
        return std::string();
    // Naming the folder makes it when it is missing. A folder on the way
    // that may not be searched leaves it unnamed there: its name is still
    // where the player looks.
    if (files->GetFullPath("save", sFolder) != 0)
        sFolder = zR_DataProviderSave::GetFolderPath();
    while (sFolder.size() > 1 && sFolder.back() == '/')
        sFolder.pop_back();
    return sFolder;
}

bool zA_ProbeSaveFolder(std::string& sFolder, std::string& sReason)
{
    sFolder.clear();
    sReason.clear();
    zR_FileManager* files = zR_FileManager::GetInstance();
    if (!files) {
        sReason = "no file manager";
        return false;
    }
    sFolder = zA_SaveFolderPath();
    if (sFolder.empty()) {
        sReason = "there is no home folder to keep it in";
        return false;
    }
    zR_PlatformFiles& platform = zR_PlatformFiles::Get();
    if (!platform.Exists(sFolder) && !platform.MakeFolders(sFolder)) {
        sReason = platform.GetLastFailure();
        if (sReason.empty())
            sReason = "it can not be made";
        return false;
    }
    // A name of its own: whatever else may be there is no answer.
    const std::string probeFile =
        "save/" + platform.NewTemporaryName(sFolder + "/.write_probe").substr(sFolder.size() + 1);
    std::vector<std::uint8_t> vBytes = {'o', 'k'};
    const bool bWasQuiet = files->IsQuiet();
    files->SetQuiet(true);
    const bool bWritten = files->WriteFile(probeFile, vBytes, zR_FileMode_Plain, false);
    if (!bWritten) {
        sReason = platform.GetLastFailure();
        if (sReason.empty())
            sReason = "it does not take files";
    }
    if (bWritten && !files->DeleteFile(probeFile))
        sReason = "a file written there can not be removed";
    files->SetQuiet(bWasQuiet);
    return sReason.empty();
}
