// Entries of the zip archive "assets/data.pck" under their logical paths.
// Only whole entries are read; files and streams still come from the install
// folder through the inherited operations.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/files/data_provider_base.h"

class zR_DataProviderArchive : public zR_DataProviderBase {
public:
    // Opens "<name>.pck" through the first of the readers (last first) that
    // has it. Without the file, or when it is no zip archive, the provider
    // serves nothing. An empty password reads unencrypted entries only.
    zR_DataProviderArchive(const std::string& name, const std::string& password,
                           const std::vector<zR_DataProviderPtr>& vReaders);
    ~zR_DataProviderArchive() override;
    zR_DataProviderArchive(const zR_DataProviderArchive&) = delete;
    zR_DataProviderArchive& operator=(const zR_DataProviderArchive&) = delete;

    // Both fold ASCII letters and backslashes, so what IsExist finds ReadFile
    // reads. An entry that fails its check byte, size or CRC is not read.
    bool IsExist(const std::string& path) override;
    bool ReadFile(const std::string& path, std::vector<std::uint8_t>& vBytes) override;

    // An entry declared larger than this, compressed or not, is not read.
    void SetMaxEntrySize(unsigned long long nBytes) { m_nMaxEntrySize = nBytes; }
    unsigned long long GetMaxEntrySize() const { return m_nMaxEntrySize; }

    size_t GetEntryCount() const { return m_mEntries.size(); }
    // Folded, in name order.
    std::vector<std::string> GetEntryNames() const;

private:
    struct Entry {
        unsigned long long nDirectoryOffset = 0;
        unsigned long long nIndex = 0;
    };

    void ListEntries();
    // Null when the entry was read; else what was wrong with it (empty when
    // that was logged already).
    const char* ReadCurrentEntry(const std::string& path, std::vector<std::uint8_t>& vBytes);

    void* m_pArchive = nullptr;
    std::string m_sPassword;
    unsigned long long m_nMaxEntrySize;
    // Folded name -> position in the central directory; the first of equal
    // folded names wins.
    std::map<std::string, Entry> m_mEntries;
};
