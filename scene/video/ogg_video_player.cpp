#include "scene/video/ogg_video_player.h"

#include "scene/video/ycbcr_converter.h"

zR_OggVideoPlayer::zR_OggVideoPlayer()
{
    GetYCbCrTables();
}

zR_OggVideoPlayer::~zR_OggVideoPlayer() = default;

bool zR_OggVideoPlayer::Open(const zR_InStreamPtr& pColour, const zR_InStreamPtr& pAlphaBlocks,
                             const zR_InStreamPtr& pAlphaVideo, std::uint32_t nMaxSide)
{
    Close();
    m_pColourStream = zR_TheoraStream::Open(pColour, nMaxSide);
    if (!m_pColourStream)
        return false;
    const th_info& info = m_pColourStream->GetInfo();
    if (pAlphaBlocks) {
        m_pAlphaReader = std::make_unique<zR_ZAlphaReader>(pAlphaBlocks, static_cast<int>(info.frame_width),
                                                           static_cast<int>(info.frame_height));
    } else if (pAlphaVideo) {
        m_pAlphaStream = zR_TheoraStream::Open(pAlphaVideo, nMaxSide);
        // Its pixels are read at the colour video's positions.
        if (m_pAlphaStream && (m_pAlphaStream->GetInfo().frame_width != info.frame_width ||
                               m_pAlphaStream->GetInfo().frame_height != info.frame_height))
            m_pAlphaStream.reset();
    }
    m_nFrameCount = 0;
    m_bEnd = false;
    return true;
}

void zR_OggVideoPlayer::Close()
{
    m_pColourStream.reset();
    m_pAlphaReader.reset();
    m_pAlphaStream.reset();
    m_nFrameCount = 0;
    m_bEnd = false;
}

bool zR_OggVideoPlayer::Step(bool bDecode)
{
    bool bOk = true;
    if (m_pColourStream)
        bOk = bDecode ? m_pColourStream->DecodeNext() : m_pColourStream->SkipNext();
    if (bOk && m_pAlphaReader)
        bOk = bDecode ? m_pAlphaReader->Decode() : m_pAlphaReader->Skip();
    if (bOk && m_pAlphaStream)
        bOk = bDecode ? m_pAlphaStream->DecodeNext() : m_pAlphaStream->SkipNext();
    if (!bOk) {
        m_bEnd = true;
        return false;
    }
    ++m_nFrameCount;
    m_bEnd = false;
    return true;
}

bool zR_OggVideoPlayer::SkipFrame()
{
    return Step(false);
}

bool zR_OggVideoPlayer::DecodeFrame()
{
    return Step(true);
}

void zR_OggVideoPlayer::SeekToFrame(int nFrame)
{
    if (nFrame < m_nFrameCount) {
        if (m_pColourStream)
            m_pColourStream->Rewind();
        if (m_pAlphaReader)
            m_pAlphaReader->Rewind();
        if (m_pAlphaStream)
            m_pAlphaStream->Rewind();
        m_nFrameCount = 0;
        m_bEnd = false;
    }
    while (m_nFrameCount < nFrame) {
        if (!Step(false))
            break;
    }
}

void zR_OggVideoPlayer::CopyFrame(std::uint8_t* pBgra, int nStride)
{
    if (!m_pColourStream)
        return;
    const th_info& info = m_pColourStream->GetInfo();
    zR_AlphaSource alpha;
    if (m_pAlphaReader) {
        alpha.pPlane = m_pAlphaReader->GetPlane();
    } else if (m_pAlphaStream) {
        alpha.pVideo = m_pAlphaStream->GetPicture();
        alpha.nVideoFormat = m_pAlphaStream->GetInfo().pixel_fmt;
    }
    ConvertYCbCrToBgra(m_pColourStream->GetPicture(), info.pixel_fmt, alpha, static_cast<int>(info.frame_height),
                       static_cast<int>(info.frame_width), pBgra, nStride);
}

const th_info* zR_OggVideoPlayer::GetInfo() const
{
    return m_pColourStream ? &m_pColourStream->GetInfo() : nullptr;
}
