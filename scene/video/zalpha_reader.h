// The alpha of a video from a ".zalpha" file: per frame a signed 32-bit
// little-endian length L, then L bytes of zlib data that inflate to exactly
// one byte per pixel of the coded frame (0 transparent .. 255 opaque).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/files/in_stream_interface.h"

class zR_ZAlphaReader {
public:
    // The coded frame size of the colour video; the name is the file's, for
    // the log.
    zR_ZAlphaReader(zR_InStreamPtr pInput, int nWidth, int nHeight, std::string sName = std::string());

    // Moves past the next block; false when its length cannot be read.
    bool Skip();
    // False when the block is cut short or does not inflate to a whole plane;
    // the plane is then no frame's alpha.
    bool Decode();
    // Decode in two steps, so that a frame can be read ahead while its colour
    // decodes: the plane read ahead becomes the plane only at Commit, and
    // Unread puts the input back where it was before the read.
    bool DecodeAhead();
    void Commit();
    int GetInputPosition() const;
    void Unread(int nPosition);
    // Logs the fault a failed decode noted, once per file; called on the
    // player's own thread, never beside it.
    void ReportFault();
    void Rewind();

    // Width x height bytes; null before the first decode.
    const std::uint8_t* GetPlane() const { return m_vPlane.empty() ? nullptr : m_vPlane.data(); }

private:
    bool ReadLength(std::int32_t& nLength);
    // Notes the first record whose length does not hold, for ReportFault; false.
    bool ReportBadRecord(const char* szWhat, std::int32_t nLength);
    // Reads up to nLength bytes into the block (or drops them): a length
    // larger than the file never allocates more than the file holds.
    bool ReadBlock(std::int32_t nLength, bool bKeep);

    zR_InStreamPtr m_pInput;
    int m_nWidth;
    int m_nHeight;
    std::vector<std::uint8_t> m_vPlane;
    std::vector<std::uint8_t> m_vAhead;
    std::vector<std::uint8_t> m_vBlock;
    std::string m_sName;
    // Records read since the start: the frame a bad one belongs to.
    int m_nRecord = 0;
    int m_nRecordAhead = 0;
    bool m_bReported = false;
    std::string m_sPendingFault;
};
