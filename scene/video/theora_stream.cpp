#include "scene/video/theora_stream.h"

#include <utility>

namespace {

constexpr int kReadSize = 4096;
constexpr int kHeaderCount = 3;

// Reads a packet's bits from the top of each byte down; bits past the end
// read as zeros, as the decoder reads them.
class PacketBits {
public:
    explicit PacketBits(const ogg_packet& packet) : m_packet(packet) {}
    unsigned Read(int nBits)
    {
        unsigned nValue = 0;
        for (int i = 0; i < nBits; ++i, ++m_nBit) {
            const long nByte = m_nBit / 8;
            const unsigned nByteValue = nByte < m_packet.bytes ? m_packet.packet[nByte] : 0u;
            nValue = nValue << 1 | (nByteValue >> (7 - m_nBit % 8) & 1u);
        }
        return nValue;
    }

private:
    const ogg_packet& m_packet;
    long m_nBit = 0;
};

} // namespace

zR_TheoraStream::zR_TheoraStream(zR_InStreamPtr pInput) : m_pInput(std::move(pInput))
{
    ogg_sync_init(&m_sync);
    th_info_init(&m_info);
    th_comment_init(&m_comment);
}

zR_TheoraStream::~zR_TheoraStream()
{
    Close();
    ogg_sync_clear(&m_sync);
    th_comment_clear(&m_comment);
    th_info_clear(&m_info);
}

std::unique_ptr<zR_TheoraStream> zR_TheoraStream::Open(const zR_InStreamPtr& pInput, std::uint32_t nMaxSide,
                                                       bool* pSeveralStreams)
{
    if (pSeveralStreams)
        *pSeveralStreams = false;
    if (!pInput)
        return nullptr;
    std::unique_ptr<zR_TheoraStream> pStream(new zR_TheoraStream(pInput));
    if (!pStream->ReadHeaders(nMaxSide)) {
        if (pSeveralStreams)
            *pSeveralStreams = pStream->m_bOtherStream;
        return nullptr;
    }
    return pStream;
}

bool zR_TheoraStream::ReadHeaders(std::uint32_t nMaxSide)
{
    th_setup_info* pSetup = nullptr;
    bool bOk = true;
    for (int i = 0; i < kHeaderCount && bOk; ++i) {
        ogg_packet packet;
        // A data packet answers 0: fewer than three headers.
        bOk = NextPacket(packet) && th_decode_headerin(&m_info, &m_comment, &pSetup, &packet) > 0;
    }
    // Every stream of a file begins on a page of its own before any other
    // page: when the first stream was not Theora, the next page tells whether
    // another begins.
    ogg_page page;
    if (!bOk && m_bStreamInit && !m_bOtherStream && NextPage(page) && ogg_page_bos(&page) &&
        ogg_page_serialno(&page) != m_stream.serialno)
        m_bOtherStream = true;
    // A zero term would make the frame period infinite or undefined.
    bOk = bOk && pSetup && m_info.fps_numerator != 0 && m_info.fps_denominator != 0;
    // A frame no texture could hold is refused before the decoder's planes are allocated.
    bOk = bOk && m_info.frame_width <= nMaxSide && m_info.frame_height <= nMaxSide &&
          std::uint64_t{m_info.frame_width} * m_info.frame_height <= kMaxFrameArea;
    if (bOk)
        m_pDecoder = th_decode_alloc(&m_info, pSetup);
    th_setup_free(pSetup);
    return m_pDecoder != nullptr;
}

bool zR_TheoraStream::SkipHeaders()
{
    ogg_packet packet;
    for (int i = 0; i < kHeaderCount; ++i) {
        if (!NextPacket(packet))
            return false;
    }
    return true;
}

bool zR_TheoraStream::NextPacket(ogg_packet& packet)
{
    return ReadPacket(packet, true);
}

bool zR_TheoraStream::ReadPacket(ogg_packet& packet, bool bTake)
{
    // A peek takes a gap in the data as a read does. When nothing followed
    // it, the read after the peek fails there, as it would have without it.
    bool bGapTaken = m_bGapTaken;
    if (bTake)
        m_bGapTaken = false;
    for (;;) {
        // -1 reports a gap; the call after it goes on behind it.
        int nResult = 0;
        if (m_bStreamInit && !bGapTaken)
            nResult = bTake ? ogg_stream_packetout(&m_stream, &packet) : ogg_stream_packetpeek(&m_stream, &packet);
        bGapTaken = false;
        if (nResult > 0)
            return true;
        ogg_page page;
        if (!NextPage(page)) {
            if (!bTake && nResult < 0)
                m_bGapTaken = true;
            return false;
        }
        m_bGapTaken = false;
        if (ogg_page_bos(&page)) {
            if (m_bStreamInit && ogg_page_serialno(&page) != m_stream.serialno)
                m_bOtherStream = true;
            if (m_bStreamInit)
                ogg_stream_reset_serialno(&m_stream, ogg_page_serialno(&page));
            else
                ogg_stream_init(&m_stream, ogg_page_serialno(&page));
            m_bStreamInit = true;
        }
        // Pages of another serial number are refused here.
        if (m_bStreamInit)
            ogg_stream_pagein(&m_stream, &page);
    }
}

bool zR_TheoraStream::NextPage(ogg_page& page)
{
    while (ogg_sync_pageout(&m_sync, &page) != 1) {
        char* pBuffer = ogg_sync_buffer(&m_sync, kReadSize);
        if (!pBuffer)
            return false;
        const int nRead = ReadInput(pBuffer, kReadSize);
        if (nRead <= 0)
            return false;
        ogg_sync_wrote(&m_sync, nRead);
    }
    return true;
}

bool zR_TheoraStream::DecodePacket(bool bPicture)
{
    ogg_packet packet;
    return NextPacket(packet) && DecodePacket(packet, bPicture);
}

bool zR_TheoraStream::DecodePacket(ogg_packet& packet, bool bPicture)
{
    // 0 or TH_DUPFRAME; below 0 the decoder refused the packet.
    if (!m_pDecoder || th_decode_packetin(m_pDecoder, &packet, nullptr) < 0)
        return false;
    if (bPicture)
        th_decode_ycbcr_out(m_pDecoder, m_picture);
    return true;
}

bool zR_TheoraStream::NextDecodable(ogg_packet& packet)
{
    return NextPacket(packet) && m_pDecoder && !IsRefused(packet);
}

bool zR_TheoraStream::DecodeNext()
{
    return DecodePacket(true);
}

bool zR_TheoraStream::SkipNext()
{
    return DecodePacket(false);
}

bool zR_TheoraStream::IsRefused(const ogg_packet& packet)
{
    // An empty packet repeats the last frame.
    if (packet.bytes <= 0)
        return false;
    // The frame header: a data packet's 0, the frame type (0 a key frame),
    // one to three quantizer indices of 6 bits each, each but the last
    // followed by a 1, and in a key frame 3 bits that must be 0.
    PacketBits bits(packet);
    if (bits.Read(1) != 0)
        return true;
    const bool bKeyFrame = bits.Read(1) == 0;
    bits.Read(6);
    if (bits.Read(1) != 0) {
        bits.Read(6);
        if (bits.Read(1) != 0)
            bits.Read(6);
    }
    return bKeyFrame && bits.Read(3) != 0;
}

bool zR_TheoraStream::PassNext()
{
    ogg_packet packet;
    if (!NextDecodable(packet))
        return false;
    if (th_packet_iskeyframe(&packet) == 1)
        DropPassed();
    PassedPacket passed;
    passed.vBytes.assign(packet.packet, packet.packet + packet.bytes);
    passed.nGranulePos = packet.granulepos;
    passed.nPacketNo = packet.packetno;
    passed.bEndOfStream = packet.e_o_s != 0;
    m_nPassedBytes += passed.vBytes.size() + kPassedPacketCost;
    m_passed.push_back(std::move(passed));
    return true;
}

bool zR_TheoraStream::NextIsKeyFrame()
{
    ogg_packet packet;
    return ReadPacket(packet, false) && m_pDecoder && !IsRefused(packet) && th_packet_iskeyframe(&packet) == 1;
}

void zR_TheoraStream::DecodeNextPassed()
{
    if (m_passed.empty())
        return;
    PassedPacket& passed = m_passed.front();
    ogg_packet packet{};
    packet.packet = passed.vBytes.data();
    packet.bytes = static_cast<long>(passed.vBytes.size());
    packet.granulepos = passed.nGranulePos;
    packet.packetno = passed.nPacketNo;
    packet.e_o_s = passed.bEndOfStream ? 1 : 0;
    // Only packets the decoder takes were kept.
    th_decode_packetin(m_pDecoder, &packet, nullptr);
    m_nPassedBytes -= passed.vBytes.size() + kPassedPacketCost;
    m_passed.pop_front();
}

void zR_TheoraStream::DropPassed()
{
    m_passed.clear();
    m_nPassedBytes = 0;
}

void zR_TheoraStream::Rewind()
{
    DropPassed();
    if (m_bStreamInit)
        ogg_stream_clear(&m_stream);
    m_bStreamInit = false;
    m_bGapTaken = false;
    // Bytes still buffered belong to the old position.
    ogg_sync_reset(&m_sync);
    RewindInput();
    SkipHeaders();
}

void zR_TheoraStream::Close()
{
    DropPassed();
    if (m_pDecoder)
        th_decode_free(m_pDecoder);
    m_pDecoder = nullptr;
    // The planes pointed into the decoder.
    for (th_img_plane& plane : m_picture)
        plane = th_img_plane{};
    if (m_bStreamInit)
        ogg_stream_clear(&m_stream);
    m_bStreamInit = false;
    m_pInput.reset();
}

int zR_TheoraStream::ReadInput(char* pBuffer, int nSize)
{
    return m_pInput ? m_pInput->Read(nSize, pBuffer) : 0;
}

void zR_TheoraStream::RewindInput()
{
    if (m_pInput)
        m_pInput->Seek(0);
}
