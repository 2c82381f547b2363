// The file system of a POSIX system.
#pragma once

#include "platform/files.h"

// Puts new content under a temporary name first and then moves it to the real one, so a failed
// write leaves the old file as it was; AppendFile writes in place and cuts a failed append back.
// Errors are recorded per thread, so GetLastFailure must be called on the thread whose write
// failed.
class zR_PosixFiles : public zR_PlatformFiles {
public:
    std::string GetDataHome() override;
    std::string GetWorkingFolder() override;
    bool Exists(const std::string& sPath) override;
    bool IsRegularFile(const std::string& sPath) override;
    bool IsFolder(const std::string& sPath) override;
    bool ReplaceFile(const std::string& sPath, const std::vector<std::uint8_t>& vBytes) override;
    bool AppendFile(const std::string& sPath, const std::vector<std::uint8_t>& vBytes) override;
    bool DeleteFile(const std::string& sPath) override;
    bool MoveFileNoReplace(const std::string& sFrom, const std::string& sTo) override;
    bool WriteNewFile(const std::string& sPath, const std::vector<std::uint8_t>& vBytes) override;
    std::vector<std::string> ListFolder(const std::string& sPath) override;
    // Empty when nothing is recorded; DeleteFile, MakeFolder and RemoveFolder record nothing.
    std::string GetLastFailure() override;
    void ClearLastFailure() override;
    bool MakeFolder(const std::string& sPath) override;
    bool MakeFolders(const std::string& sPath) override;
    bool RemoveFolder(const std::string& sPath) override;
    std::string ResolvePath(const std::string& sPath) override;
    void RemoveStaleTemporaries(const std::string& sFolder) override;
    std::string NewTemporaryName(const std::string& sPath) override;
    bool GetFreeSpace(const std::string& sPath, std::uint64_t& nBytes) override;
};
