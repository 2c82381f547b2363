// The save-folder provider: maps logical paths that begin with the "save"
// folder into $XDG_DATA_HOME/publisher/game and is the only provider that
// writes.
#pragma once

#include "core/files/data_provider_base.h"

class zR_DataProviderSave : public zR_DataProviderBase {
public:
    // The engine's publisher and game names; false while there is no engine
    // or either name is empty, and then nothing may be written.
    static bool GetFolderNames(std::string* publisher, std::string* game);

    std::string GetFullPath(const std::string& path) override;
    // Replaces the file through a temporary beside it, or appends; a write
    // that fails leaves the old file as it was. An empty vector writes nothing
    // and answers false.
    bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& vBytes, bool bAppend) override;
    bool DeleteFile(const std::string& path) override;
    // One folder; its parent must exist. An existing folder counts as made.
    bool MakeDir(const std::string& path) override;
    // The folder and everything below it (links are removed, not followed).
    bool RemoveDir(const std::string& path) override;
    bool HasFreeSpace(const std::string& path, std::uint32_t nBytes) override;
};
