/*
 * Reads one length-prefixed zlib record per frame and inflates it to a plane of width times height
 * bytes. DecodeAhead fills m_vAhead while m_vPlane keeps the last committed alpha, and Commit
 * swaps the two; Decode does both steps at once. To be able to take a read back, a caller gets
 * GetInputPosition before DecodeAhead and hands it to Unread. A fault is noted as text during the
 * read and logged later by ReportFault.
 */
#include "scene/video/zalpha_reader.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "core/log.h"

namespace {

// The block buffer grows by at most this much before the bytes are really there, so a huge length
// in a short file fails early.
constexpr std::int32_t kChunk = 64 * 1024;

} // namespace

zR_ZAlphaReader::zR_ZAlphaReader(zR_InStreamPtr pInput, int nWidth, int nHeight, std::string sName)
    : m_pInput(std::move(pInput)), m_nWidth(std::max(nWidth, 0)), m_nHeight(std::max(nHeight, 0)),
      m_sName(std::move(sName))
{
}

bool zR_ZAlphaReader::ReportBadRecord(const char* szWhat, std::int32_t nLength)
{
    // Kept until the player's thread reports it: a decode ahead runs beside it.
    if (!m_bReported && m_sPendingFault.empty()) {
        char szLine[512];
        // The callers have already counted this record, so its frame number from 0 is one less.
        std::snprintf(szLine, sizeof szLine,
                      "Error: alpha file %s: the record of frame %d (from 0) gives the length %d, %s.", m_sName.c_str(),
                      m_nRecord - 1, static_cast<int>(nLength), szWhat);
        m_sPendingFault = szLine;
    }
    return false;
}

void zR_ZAlphaReader::ReportFault()
{
    if (m_sPendingFault.empty())
        return;
    if (!m_bReported)
        LogPrintf("%s", m_sPendingFault.c_str());
    // Stays set, also through Rewind, so a looping video does not log the same file again.
    m_bReported = true;
    m_sPendingFault.clear();
}

bool zR_ZAlphaReader::ReadLength(std::int32_t& nLength)
{
    std::uint8_t aBytes[4];
    if (!m_pInput || m_pInput->Read(4, aBytes) != 4)
        return false;
    // Built byte by byte, so the host's byte order does not matter: 10 27 00 00 in hex is 10000.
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
            // Trims the buffer to what arrived; a negative result counts as nothing.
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
    if (!ReadLength(nLength))
        return false;
    ++m_nRecord;
    if (nLength < 0) {
        ReportBadRecord("which is negative", nLength);
        ReportFault();
        return false;
    }
    // Only the length decides a skip; a short block fails at the next decode.
    ReadBlock(nLength, false);
    return true;
}

bool zR_ZAlphaReader::Decode()
{
    if (!DecodeAhead()) {
        ReportFault();
        return false;
    }
    Commit();
    return true;
}

bool zR_ZAlphaReader::DecodeAhead()
{
    const uLongf nPlaneSize = static_cast<uLongf>(m_nWidth) * static_cast<uLongf>(m_nHeight);
    // After the first Commit this buffer is the formerly empty plane, so the second decode sizes
    // it too.
    if (m_vAhead.size() != nPlaneSize)
        m_vAhead.assign(nPlaneSize, 0);
    std::int32_t nLength = 0;
    // Noted before the length is read, so that Unread can undo the count.
    m_nRecordAhead = m_nRecord;
    // The end of the file ends the alpha as it ends the video.
    if (!ReadLength(nLength))
        return false;
    ++m_nRecord;
    if (nLength < 0)
        return ReportBadRecord("which is negative", nLength);
    if (!ReadBlock(nLength, true))
        return ReportBadRecord("longer than what is left of the file", nLength);
    // Goes in as the room available and comes back as the bytes written, so a short frame shows up
    // in the test below.
    uLongf nInflated = nPlaneSize;
    const int nResult = uncompress(m_vAhead.data(), &nInflated, m_vBlock.data(), static_cast<uLong>(m_vBlock.size()));
    if (nResult != Z_OK || nInflated != nPlaneSize)
        return ReportBadRecord("and its data does not inflate to one frame's alpha", nLength);
    return true;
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
    // The block read ahead was not this frame's: neither is its fault.
    m_nRecord = m_nRecordAhead;
    m_sPendingFault.clear();
    if (m_pInput && nPosition >= 0)
        m_pInput->Seek(static_cast<std::uint32_t>(nPosition));
}

void zR_ZAlphaReader::Rewind()
{
    m_nRecord = 0;
    if (m_pInput)
        m_pInput->Seek(0);
}
