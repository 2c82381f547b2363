// Any bytes as a ".zalpha" file of a small frame (its size from the first
// byte): decodes and skips run until the file ends, then again after a rewind.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "scene/video/zalpha_reader.h"

namespace {

class MemoryStream : public zR_InStreamInterface {
public:
    MemoryStream(const std::uint8_t* pData, std::size_t nSize) : m_vBytes(pData, pData + nSize) {}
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    if (nSize < 1)
        return 0;
    const int nSide = 1 + pData[0] % 32;
    zR_ZAlphaReader reader(std::make_shared<MemoryStream>(pData + 1, nSize - 1), nSide, nSide);
    for (int nPass = 0; nPass < 2; ++nPass) {
        for (int nFrame = 0; nFrame < 64; ++nFrame) {
            const bool bOk = nFrame % 3 == 2 ? reader.Skip() : reader.Decode();
            if (!bOk)
                break;
            if (nFrame % 3 != 2 && !reader.GetPlane())
                __builtin_trap();
        }
        reader.Rewind();
    }
    return 0;
}
