#include "scene/video/zalpha_reader.h"

#include <zlib.h>

#include <algorithm>
#include <utility>

namespace {

constexpr std::int32_t kChunk = 64 * 1024;

} // namespace

zR_ZAlphaReader::zR_ZAlphaReader(zR_InStreamPtr pInput, int nWidth, int nHeight)
    : m_pInput(std::move(pInput)), m_nWidth(std::max(nWidth, 0)), m_nHeight(std::max(nHeight, 0))
{
}

bool zR_ZAlphaReader::ReadLength(std::int32_t& nLength)
{
    std::uint8_t aBytes[4];
    if (!m_pInput || m_pInput->Read(4, aBytes) != 4)
        return false;
    const std::uint32_t nValue = static_cast<std::uint32_t>(aBytes[0]) | static_cast<std::uint32_t>(aBytes[1]) << 8 |
                                 static_cast<std::uint32_t>(aBytes[2]) << 16 |
                                 static_cast<std::uint32_t>(aBytes[3]) << 24;
    nLength = static_cast<std::int32_t>(nValue);
    return true;
}

bool zR_ZAlphaReader::ReadBlock(std::int32_t nLength, bool bKeep)
{
    if (nLength < 0)
        return false;
    m_vBlock.clear();
    std::uint8_t aDrop[4096];
    std::int32_t nLeft = nLength;
    while (nLeft > 0) {
        int nWant = 0;
        int nRead = 0;
        if (bKeep) {
            nWant = std::min(nLeft, kChunk);
            const std::size_t nOld = m_vBlock.size();
            m_vBlock.resize(nOld + static_cast<std::size_t>(nWant));
            nRead = m_pInput->Read(nWant, m_vBlock.data() + nOld);
            m_vBlock.resize(nOld + static_cast<std::size_t>(std::max(nRead, 0)));
        } else {
            nWant = std::min<std::int32_t>(nLeft, sizeof aDrop);
            nRead = m_pInput->Read(nWant, aDrop);
        }
        if (nRead <= 0)
            return false;
        nLeft -= nRead;
    }
    return true;
}

bool zR_ZAlphaReader::Skip()
{
    std::int32_t nLength = 0;
    if (!ReadLength(nLength) || nLength < 0)
        return false;
    // Only the length decides a skip; a short block fails at the next decode.
    ReadBlock(nLength, false);
    return true;
}

bool zR_ZAlphaReader::Decode()
{
    if (!DecodeAhead())
        return false;
    Commit();
    return true;
}

bool zR_ZAlphaReader::DecodeAhead()
{
    const uLongf nPlaneSize = static_cast<uLongf>(m_nWidth) * static_cast<uLongf>(m_nHeight);
    if (m_vAhead.size() != nPlaneSize)
        m_vAhead.assign(nPlaneSize, 0);
    std::int32_t nLength = 0;
    if (!ReadLength(nLength) || !ReadBlock(nLength, true))
        return false;
    uLongf nInflated = nPlaneSize;
    const int nResult = uncompress(m_vAhead.data(), &nInflated, m_vBlock.data(), static_cast<uLong>(m_vBlock.size()));
    return nResult == Z_OK && nInflated == nPlaneSize;
}

void zR_ZAlphaReader::Commit()
{
    m_vPlane.swap(m_vAhead);
}

int zR_ZAlphaReader::GetInputPosition() const
{
    return m_pInput ? m_pInput->GetPosition() : 0;
}

void zR_ZAlphaReader::Unread(int nPosition)
{
    if (m_pInput && nPosition >= 0)
        m_pInput->Seek(static_cast<std::uint32_t>(nPosition));
}

void zR_ZAlphaReader::Rewind()
{
    if (m_pInput)
        m_pInput->Seek(0);
}
