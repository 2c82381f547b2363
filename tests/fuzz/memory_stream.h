// The fuzzer's bytes as an engine input stream, for the targets that read
// through one (the alpha blocks, the Theora player, the audio layer).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "core/files/in_stream_interface.h"

class FuzzMemoryStream : public zR_InStreamInterface {
public:
    FuzzMemoryStream(const std::uint8_t* pData, std::size_t nSize) : m_vBytes(pData, pData + nSize) {}
    std::uint32_t GetSize() override { return 0; }
    int GetPosition() override { return static_cast<int>(m_nPosition); }
    bool IsEof() override { return m_nPosition >= m_vBytes.size(); }
    bool Seek(std::uint32_t nPosition) override
    {
        m_nPosition = nPosition;
        return true;
    }
    int Read(int nSize, void* pDestination) override
    {
        if (nSize <= 0 || m_nPosition >= m_vBytes.size())
            return 0;
        const std::size_t nCount = std::min<std::size_t>(static_cast<std::size_t>(nSize), m_vBytes.size() - m_nPosition);
        std::memcpy(pDestination, m_vBytes.data() + m_nPosition, nCount);
        m_nPosition += nCount;
        return static_cast<int>(nCount);
    }
    bool ReadToBuffer(int nSize, std::vector<std::uint8_t>& vBytes) override
    {
        vBytes.resize(static_cast<std::size_t>(std::max(nSize, 0)));
        vBytes.resize(static_cast<std::size_t>(Read(nSize, vBytes.data())));
        return !vBytes.empty();
    }

private:
    std::vector<std::uint8_t> m_vBytes;
    std::size_t m_nPosition = 0;
};

// Seeds an empty corpus folder named on the command line with the files
// that make() gives (name, bytes); a folder that holds anything is left alone.
template <typename Make>
void SeedEmptyCorpus(int nArgc, char** ppArgv, Make make)
{
    for (int i = 1; i < nArgc; ++i) {
        const char* szArg = ppArgv[i];
        std::error_code error;
        if (szArg[0] == '-' || !std::filesystem::is_directory(szArg, error))
            continue;
        if (!std::filesystem::is_empty(szArg, error))
            return;
        for (const auto& [sName, vBytes] : make()) {
            std::ofstream out(std::filesystem::path(szArg) / sName, std::ios::binary);
            out.write(reinterpret_cast<const char*>(vBytes.data()), static_cast<std::streamsize>(vBytes.size()));
        }
        return;
    }
}
