// What the save fuzz targets share: an empty save folder for every input and
// the check that the bytes a loader was given are still there, as the file
// itself or as one of its numbered copies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "tests/fuzz/fuzz_support.h"

inline void EmptySaveFolder()
{
    std::error_code error;
    const std::filesystem::path folder = FuzzFiles::Get().Sandbox().SaveFolder();
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        std::filesystem::remove_all(entry.path(), error);
}

// Writes the bytes as the file in the save folder.
inline void PutSave(const std::string& name, const std::uint8_t* pData, std::size_t nSize)
{
    file_test::WriteHostFile(FuzzFiles::Get().Sandbox().SaveFolder() / name,
                             std::string(reinterpret_cast<const char*>(pData), nSize));
}

// The file holds the bytes, or one of its copies "<name>.bad-N" does.
inline bool BytesAreKept(const std::string& name, const std::uint8_t* pData, std::size_t nSize)
{
    const std::string bytes(reinterpret_cast<const char*>(pData), nSize);
    const std::filesystem::path folder = FuzzFiles::Get().Sandbox().SaveFolder();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string file = entry.path().filename().string();
        if (file != name && file.rfind(name + ".bad-", 0) != 0)
            continue;
        if (file_test::ReadHostFile(entry.path()) == bytes)
            return true;
    }
    return false;
}
