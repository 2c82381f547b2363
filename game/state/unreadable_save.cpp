/*
 * Tells a save that could not be read from a damaged or missing one by the file manager's last
 * read failure.
 */
#include "game/state/unreadable_save.h"

#include "core/files/file_manager.h"

bool zA_FindUnreadableSave(const std::string& sPath, std::string& sFullPath, std::string& sReason)
{
    sReason = zR_FileManager::GetLastReadFailure();
    zR_FileManager* files = zR_FileManager::GetInstance();
    if (sReason.empty() || !files)
        return false;
    if (files->GetFullPath(sPath, sFullPath) != 0)
        sFullPath = sPath;
    return true;
}
