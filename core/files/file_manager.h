// Every file the system reads or writes: logical paths handed to the data
// providers, plus the file modes of saved data (core/file_mode.h).
//
// Result senses differ per operation: ReadFile, ReadToBuffer, FindFile,
// GetFullPath and OpenFile answer 0 for success; OpenStream answers false for
// success; WriteFile and HasFreeSpace answer true for success.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/files/data_provider_base.h"
#include "core/files/file_mode.h"
#include "core/files/in_stream_interface.h"

class zR_ByteBuffer;

class zR_FileManager {
public:
    enum ReadResult : int { Read_Ok = 0, Read_NotFound = 1, Read_Damaged = 2 };

    // The process-wide manager, null outside its lifetime. The bootstrap (and
    // a test) creates one and calls Init.
    static zR_FileManager* GetInstance();
    // ReadFile through the instance, for the readers of whole files: false
    // without a manager or unless the read answered Read_Ok. A missing file
    // is logged by ReadFile (unless the manager is quiet).
    static bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& vBytes,
                              int nMode = zR_FileMode_Plain);

    zR_FileManager();
    virtual ~zR_FileManager();
    zR_FileManager(const zR_FileManager&) = delete;
    zR_FileManager& operator=(const zR_FileManager&) = delete;

    // Readers: install folder, save folder and, when "assets/data.pck"
    // exists, the archive, asked in the opposite order. One writer: the save
    // folder.
    void Init();

    int ReadFile(const std::string& path, std::vector<std::uint8_t>& vBytes, int nMode);
    // Why this thread's last ReadFile found the file but could not read it,
    // in the system's words ("Permission denied"); empty when it read it or
    // found nothing to read (a missing or empty file, a folder). A failed
    // read answers Read_NotFound all the same.
    static std::string GetLastReadFailure();
    // Transforms vBytes in place into the stored form.
    bool WriteFile(const std::string& path, std::vector<std::uint8_t>& vBytes, int nMode, bool bAppend);
    int ReadToBuffer(const std::string& path, zR_ByteBuffer& buffer);
    int FindFile(const std::string& path);
    int GetFullPath(const std::string& path, std::string& fullPath);
    // Loose files only, opened with mode "rb".
    int OpenFile(const std::string& path, zR_FilePtr& file);
    // Loose files only.
    bool OpenStream(const std::string& path, zR_InStreamPtr& stream);
    // True when a writer deleted the file.
    bool DeleteFile(const std::string& path);
    bool HasFreeSpace(const std::string& path, std::uint32_t nBytes);

    // How many numbered copies of one damaged save are kept.
    static constexpr int kKeptDamagedCopies = 5;
    // Keeps a save that cannot be used as "<path>.bad-N" beside it, N one
    // past the highest N there (of any length), never over an existing file;
    // of the copies then there, the kKeptDamagedCopies highest stay and the
    // others go. Moving takes the file away,
    // otherwise it stays as it is. Answers the copy's logical path, empty
    // when no copy could be made (the file is then untouched).
    std::string KeepDamagedCopy(const std::string& path, bool bMove);

    // Told of every failed write that is logged as not saved (so never while
    // quiet, nor for the log's own file): the logical path and why, in words
    // (empty when no reason is known). An empty function tells no one.
    using SaveFailureListener = std::function<void(const std::string& path, const std::string& reason)>;
    void SetSaveFailureListener(SaveFailureListener listener) { m_saveFailureListener = std::move(listener); }

    // While set, the not-found and not-saved lines are not logged.
    void SetQuiet(bool bQuiet) { m_bQuiet = bQuiet; }
    bool IsQuiet() const { return m_bQuiet; }

    const std::vector<zR_DataProviderPtr>& GetReaders() const { return m_vReaders; }
    const std::vector<zR_DataProviderPtr>& GetWriters() const { return m_vWriters; }

private:
    bool m_bQuiet = false;
    SaveFailureListener m_saveFailureListener;
    std::vector<zR_DataProviderPtr> m_vReaders;
    std::vector<zR_DataProviderPtr> m_vWriters;
};
