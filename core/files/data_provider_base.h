// The install-folder provider, and the base of every data provider: maps
// logical paths that begin with the "assets" folder onto the working directory
// and reads them. It never writes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/files/in_stream_interface.h"

struct zR_FileCloser {
    void operator()(std::FILE* pFile) const
    {
        if (pFile)
            std::fclose(pFile);
    }
};
using zR_FilePtr = std::unique_ptr<std::FILE, zR_FileCloser>;

class zR_DataProviderBase {
public:
    virtual ~zR_DataProviderBase();

    // The file-system path ('/' separated), empty when the path is not served.
    virtual std::string GetFullPath(const std::string& path);
    virtual bool IsExist(const std::string& path);
    // The whole file. An empty file counts as unreadable; a failed read
    // leaves the vector empty.
    virtual bool ReadFile(const std::string& path, std::vector<std::uint8_t>& vBytes);
    // Null unless IsExist admits the path and it is a regular file.
    virtual zR_FilePtr OpenFile(const std::string& path);
    virtual zR_InStreamPtr OpenStream(const std::string& path);
    virtual bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& vBytes, bool bAppend);
    virtual bool DeleteFile(const std::string& path);
    virtual bool MakeDir(const std::string& path);
    virtual bool RemoveDir(const std::string& path);
    virtual bool HasFreeSpace(const std::string& path, std::uint32_t nBytes);
    // Folders count as existing.
    virtual bool IsExistFullPath(const std::string& fullPath);
    // Opens regular files only, with mode "rb".
    virtual zR_FilePtr OpenRead(const std::string& path);

    // Why a file that is there could not be opened or read, in the system's
    // words: noted by OpenRead and ReadFile for this thread until cleared.
    // Empty when no such failure was noted since (a missing or empty file,
    // or no regular file, is none).
    static std::string GetReadFailure();
    static void ClearReadFailure();

protected:
    // The normalized path when it is safe and lies under root, else empty (an
    // unsafe path is reported). rest receives what follows the root.
    static std::string MapUnderRoot(const std::string& path, const char* root, std::string* rest);
};

using zR_DataProviderPtr = std::shared_ptr<zR_DataProviderBase>;
