#include "scene/video/theora_stream.h"

#include <utility>

namespace {

constexpr int kReadSize = 4096;
constexpr int kHeaderCount = 3;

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
    for (;;) {
        // -1 reports a gap in the data; the call after it goes on behind it.
        if (m_bStreamInit && ogg_stream_packetout(&m_stream, &packet) > 0)
            return true;
        ogg_page page;
        if (!NextPage(page))
            return false;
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
    if (!NextPacket(packet) || !m_pDecoder)
        return false;
    // 0 or TH_DUPFRAME; below 0 the decoder refused the packet.
    if (th_decode_packetin(m_pDecoder, &packet, nullptr) < 0)
        return false;
    if (bPicture)
        th_decode_ycbcr_out(m_pDecoder, m_picture);
    return true;
}

bool zR_TheoraStream::DecodeNext()
{
    return DecodePacket(true);
}

bool zR_TheoraStream::SkipNext()
{
    return DecodePacket(false);
}

void zR_TheoraStream::Rewind()
{
    if (m_bStreamInit)
        ogg_stream_clear(&m_stream);
    m_bStreamInit = false;
    // Bytes still buffered belong to the old position.
    ogg_sync_reset(&m_sync);
    RewindInput();
    SkipHeaders();
}

void zR_TheoraStream::Close()
{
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
