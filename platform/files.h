// The file system below the data providers: the save folder's home, whole
// file writes that never leave a torn file, free space and folders. The
// providers map logical paths onto full paths; this layer only does the work.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class zR_PlatformFiles {
public:
    // The process's file system (the POSIX one).
    static zR_PlatformFiles& Get();

    virtual ~zR_PlatformFiles() = default;

    // Where applications keep their data: $XDG_DATA_HOME when it is absolute,
    // else the home folder's ".local/share"; empty without a home.
    virtual std::string GetDataHome() = 0;
    // The working directory; empty when it cannot be named.
    virtual std::string GetWorkingFolder() = 0;

    // Folders count as existing.
    virtual bool Exists(const std::string& sPath) = 0;
    virtual bool IsRegularFile(const std::string& sPath) = 0;
    // A link to a folder is no folder here.
    virtual bool IsFolder(const std::string& sPath) = 0;

    // Replaces the file through a temporary beside it that is flushed to the
    // disk and then renamed over it: a failed write keeps the old file.
    virtual bool ReplaceFile(const std::string& sPath, const std::vector<std::uint8_t>& vBytes) = 0;
    // Creates the file when needed; a failed append is cut off again.
    virtual bool AppendFile(const std::string& sPath, const std::vector<std::uint8_t>& vBytes) = 0;
    virtual bool DeleteFile(const std::string& sPath) = 0;
    // Renames the file; fails, keeping both, when the new name is taken.
    virtual bool MoveFileNoReplace(const std::string& sFrom, const std::string& sTo) = 0;
    // Writes a new file through a temporary like ReplaceFile, but fails,
    // keeping what is there, when the name is taken.
    virtual bool WriteNewFile(const std::string& sPath, const std::vector<std::uint8_t>& vBytes) = 0;
    // The names in the folder (no "." or ".."); empty when it cannot be read.
    virtual std::vector<std::string> ListFolder(const std::string& sPath) = 0;
    // Why the last failed write, move, folder operation or ResolvePath of
    // this thread failed, in words; empty when it gave no reason.
    virtual std::string GetLastFailure() = 0;
    virtual void ClearLastFailure() = 0;
    // One folder; its parent must exist. An existing folder counts as made.
    virtual bool MakeFolder(const std::string& sPath) = 0;
    // The folder and its parents.
    virtual bool MakeFolders(const std::string& sPath) = 0;
    // The folder and everything below it; links are removed, not followed.
    virtual bool RemoveFolder(const std::string& sPath) = 0;
    // The path with every link of its existing part resolved and the rest
    // appended as written; empty when the existing part cannot be resolved
    // (a folder on it that may not be searched, a loop of links).
    virtual std::string ResolvePath(const std::string& sPath) = 0;
    // Removes, in the folder and below it, the temporaries of ReplaceFile
    // that a process which is no longer running left behind.
    virtual void RemoveStaleTemporaries(const std::string& sFolder) = 0;
    // A name beside the path that nothing has yet, in the form of those
    // temporaries: what is left under it once this process is gone is
    // removed like them.
    virtual std::string NewTemporaryName(const std::string& sPath) = 0;
    // The bytes free on the volume that holds the path, asked through the
    // nearest folder that exists; false when no volume answers.
    virtual bool GetFreeSpace(const std::string& sPath, std::uint64_t& nBytes) = 0;
};
