// The save-folder provider: maps logical paths that begin with the "save"
// folder into $XDG_DATA_HOME/publisher/game and is the only provider that
// writes.
#pragma once

#include "core/files/data_provider_base.h"

class zR_DataProviderSave : public zR_DataProviderBase {
public:
    // The publisher and game names that the save folder is named after; the
    // engine gives them for its lifetime.
    static void SetFolderNames(const std::string& publisher, const std::string& game);
    // False while either name is empty (no engine gave them), and then
    // nothing may be written.
    static bool GetFolderNames(std::string* publisher, std::string* game);
    // The save folder as it is named, whether or not it can be reached (a
    // folder on the way that may not be searched); empty without fit names
    // or a data home.
    static std::string GetFolderPath();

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
