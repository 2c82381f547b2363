#include "scene/video/ogg_video_player.h"

#include "scene/video/ycbcr_converter.h"

#include <algorithm>

zR_OggVideoPlayer::zR_OggVideoPlayer()
{
    GetYCbCrTables();
}

zR_OggVideoPlayer::~zR_OggVideoPlayer()
{
    Close();
}

bool zR_OggVideoPlayer::Open(const zR_InStreamPtr& pColour, const zR_InStreamPtr& pAlphaBlocks,
                             const zR_InStreamPtr& pAlphaVideo, std::uint32_t nMaxSide,
                             const std::string& sAlphaName, bool* pSeveralStreams)
{
    Close();
    m_pColourStream = zR_TheoraStream::Open(pColour, nMaxSide, pSeveralStreams);
    if (!m_pColourStream)
        return false;
    const th_info& info = m_pColourStream->GetInfo();
    if (pAlphaBlocks) {
        m_pAlphaReader = std::make_unique<zR_ZAlphaReader>(pAlphaBlocks, static_cast<int>(info.frame_width),
                                                           static_cast<int>(info.frame_height), sAlphaName);
    } else if (pAlphaVideo) {
        m_pAlphaStream = zR_TheoraStream::Open(pAlphaVideo, nMaxSide);
        // Its pixels are read at the colour video's positions.
        if (m_pAlphaStream && (m_pAlphaStream->GetInfo().frame_width != info.frame_width ||
                               m_pAlphaStream->GetInfo().frame_height != info.frame_height))
            m_pAlphaStream.reset();
    }
    m_nFrameCount = 0;
    m_bEnd = false;
    ForgetCosts();
    return true;
}

void zR_OggVideoPlayer::Close()
{
    JoinAhead();
    m_picture[0] = m_picture[1] = m_picture[2] = th_img_plane{};
    m_pColourStream.reset();
    m_pAlphaReader.reset();
    m_pAlphaStream.reset();
    m_nFrameCount = 0;
    m_bEnd = false;
    ForgetCosts();
}

void zR_OggVideoPlayer::ForgetCosts()
{
    m_fStretchTime = 0.0;
    m_fStretchCpu = 0.0;
    m_fUncharged = 0.0;
    m_bTooSlow = false;
}

template <typename Fn> double zR_OggVideoPlayer::CpuOf(Fn&& fn)
{
    const double fStart = m_cpuClock();
    fn();
    return m_cpuClock() - fStart;
}

zR_VideoWorkers* zR_OggVideoPlayer::Workers()
{
    int nThreads = m_nHelperThreads;
    if (nThreads < 0) {
        const th_info* pInfo = GetInfo();
        const long long nPixels =
            pInfo ? static_cast<long long>(pInfo->frame_width) * static_cast<long long>(pInfo->frame_height) : 0;
        nThreads = nPixels >= kThreadedPixels ? kHelperThreads : 0;
    }
    if (nThreads <= 0)
        return nullptr;
    if (!m_pWorkers)
        m_pWorkers = std::make_unique<zR_VideoWorkers>(nThreads);
    return m_pWorkers->GetCount() > 0 ? m_pWorkers.get() : nullptr;
}

bool zR_OggVideoPlayer::DecodeBeside()
{
    bool bColour = true;
    bool bAlpha = false;
    double fSideCpu = 0.0;
    const int nBefore = m_pAlphaReader->GetInputPosition();
    Workers()->RunBeside([&] { fSideCpu = CpuOf([&] { bAlpha = m_pAlphaReader->DecodeAhead(); }); },
                         [&] { bColour = !m_pColourStream || m_pColourStream->DecodeNext(); });
    m_fUncharged += fSideCpu;
    if (bColour)
        TakePicture(m_pColourStream->GetPicture());
    // A frame whose colour failed leaves the alpha as if it had not been read.
    if (!bColour) {
        m_pAlphaReader->Unread(nBefore);
        return false;
    }
    if (bAlpha)
        m_pAlphaReader->Commit();
    else
        m_pAlphaReader->ReportFault();
    return bAlpha;
}

void zR_OggVideoPlayer::TakePicture(const th_img_plane* pPicture)
{
    std::copy(pPicture, pPicture + 3, m_picture);
}

void zR_OggVideoPlayer::DecodeColourAhead(int nSlot, unsigned nJoinsBefore)
{
    for (;;) {
        if (m_bHoldAhead) {
            std::unique_lock<std::mutex> lock(m_aheadMutex);
            m_aheadChanged.wait(lock, [&] { return m_nJoins != nJoinsBefore; });
        }
        bool bOk = false;
        const double fCpu = CpuOf([&] { bOk = m_pColourStream->DecodeNext(); });
        std::lock_guard<std::mutex> lock(m_aheadMutex);
        AheadFrame& frame = m_aAhead[nSlot];
        frame.bOk = bOk;
        frame.fCpu = fCpu;
        if (bOk)
            std::copy(m_pColourStream->GetPicture(), m_pColourStream->GetPicture() + 3, frame.picture);
        frame.bDone = true;
        // The decoder keeps the frame just made and the one before it, the
        // one the player shows until this step: the next decode writes
        // neither, so it may start before the player has taken this one.
        const bool bFollow = bOk && m_bWantNext;
        m_bWantNext = false;
        m_aheadChanged.notify_all();
        if (!bFollow)
            return;
        m_bFollowed = true;
        nSlot ^= 1;
        m_aAhead[nSlot].bDone = false;
        nJoinsBefore = m_nJoins;
    }
}

void zR_OggVideoPlayer::StartColourAhead()
{
    unsigned nJoins = 0;
    {
        std::lock_guard<std::mutex> lock(m_aheadMutex);
        m_aAhead[m_nAheadSlot].bDone = false;
        nJoins = m_nJoins;
    }
    const int nSlot = m_nAheadSlot;
    m_pWorkers->Start(0, [this, nSlot, nJoins] { DecodeColourAhead(nSlot, nJoins); });
    m_bAhead = true;
}

void zR_OggVideoPlayer::StartAhead()
{
    zR_VideoWorkers* pWorkers = Workers();
    if (!pWorkers || m_pAlphaStream || !m_pColourStream || (m_pAlphaReader && pWorkers->GetCount() < 2))
        return;
    if (!m_bAhead)
        StartColourAhead();
    m_bAheadAlphaStarted = m_pAlphaReader != nullptr;
    if (m_pAlphaReader) {
        m_nAlphaBefore = m_pAlphaReader->GetInputPosition();
        pWorkers->Start(1, [this] {
            m_fAheadAlphaCpu = CpuOf([this] { m_bAheadAlpha = m_pAlphaReader->DecodeAhead(); });
        });
    }
}

bool zR_OggVideoPlayer::JoinAhead(bool bWantNext, bool& bColour, bool& bAlpha, bool& bFollows)
{
    if (!m_bAhead)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_aheadMutex);
        ++m_nJoins;
        m_bWantNext = bWantNext;
        m_aheadChanged.notify_all();
    }
    bAlpha = true;
    if (m_bAheadAlphaStarted) {
        m_pWorkers->WaitFor(1);
        bAlpha = m_bAheadAlpha;
        m_fUncharged += m_fAheadAlphaCpu;
    }

    {
        std::unique_lock<std::mutex> lock(m_aheadMutex);
        m_aheadChanged.wait(lock, [&] { return m_aAhead[m_nAheadSlot].bDone; });
        m_bWantNext = false;
        bFollows = m_bFollowed;
        m_bFollowed = false;
        bColour = m_aAhead[m_nAheadSlot].bOk;
        m_fUncharged += m_aAhead[m_nAheadSlot].fCpu;
    }

    m_bAheadAlphaStarted = false;
    if (bFollows) {
        // The slot of this frame is written again only after the next join.
        m_nAheadSlot ^= 1;
    } else {
        // Its job is about to end; the helper is taken again only when idle.
        m_pWorkers->WaitFor(0);
        m_bAhead = false;
    }
    return true;
}

void zR_OggVideoPlayer::JoinAhead()
{
    bool bColour = false;
    bool bAlpha = false;
    bool bFollows = false;
    JoinAhead(false, bColour, bAlpha, bFollows);
}

bool zR_OggVideoPlayer::Step(bool bDecode)
{
    if (m_bTooSlow) {
        m_bEnd = true;
        return false;
    }
    bool bOk = false;
    const double fCpu = CpuOf([&] { bOk = StepFrame(bDecode); });
    NoteStepCost(fCpu);
    return bOk;
}

void zR_OggVideoPlayer::NoteStepCost(double fSeconds)
{
    const th_info* pInfo = GetInfo();
    if (!pInfo)
        return;
    // Open refuses a rate with a zero term.
    const double fPeriod = static_cast<double>(pInfo->fps_denominator) / static_cast<double>(pInfo->fps_numerator);
    const double fStretch = std::max(kStretchSeconds, kStretchFrames * fPeriod);
    m_fStretchCpu += fSeconds + m_fUncharged;
    m_fUncharged = 0.0;
    m_fStretchTime += fPeriod;
    // Past the budget of the whole stretch, no cheaper frames to come can
    // bring it back.
    if (m_fStretchCpu > kCpuMargin * fStretch) {
        m_bTooSlow = true;
        return;
    }
    // Half a period short, so that sums of periods that fall a hair short
    // still end the stretch on its last frame.
    if (m_fStretchTime >= fStretch - fPeriod / 2.0) {
        m_fStretchTime = 0.0;
        m_fStretchCpu = 0.0;
    }
}

bool zR_OggVideoPlayer::StepFrame(bool bDecode)
{
    bool bOk = true;
    bool bColour = false;
    bool bAlpha = false;
    bool bFollows = false;
    const bool bAlphaStarted = m_bAheadAlphaStarted;
    const int nSlot = m_nAheadSlot;
    if (JoinAhead(bDecode, bColour, bAlpha, bFollows)) {
        // The frame decoded ahead is this step's, shown or skipped.
        if (bColour && bDecode)
            TakePicture(m_aAhead[nSlot].picture);
        if (m_pAlphaReader) {
            if (!bAlphaStarted) {
                // Its block was never read ahead: read as one thread reads it.
                bAlpha = bColour && (bDecode ? m_pAlphaReader->Decode() : m_pAlphaReader->Skip());
            } else if (!bColour || !bDecode) {
                // As if the block had not been read, or read as a skip reads it.
                m_pAlphaReader->Unread(m_nAlphaBefore);
                bAlpha = bColour && m_pAlphaReader->Skip();
            } else if (bAlpha) {
                m_pAlphaReader->Commit();
            } else {
                m_pAlphaReader->ReportFault();
            }
        }
        bOk = bColour && bAlpha;
    } else if (bDecode && m_pAlphaReader && Workers()) {
        bOk = DecodeBeside();
    } else {
        if (m_pColourStream) {
            bOk = bDecode ? m_pColourStream->DecodeNext() : m_pColourStream->SkipNext();
            if (bOk && bDecode)
                TakePicture(m_pColourStream->GetPicture());
        }
        if (bOk && m_pAlphaReader)
            bOk = bDecode ? m_pAlphaReader->Decode() : m_pAlphaReader->Skip();
        if (bOk && m_pAlphaStream)
            bOk = bDecode ? m_pAlphaStream->DecodeNext() : m_pAlphaStream->SkipNext();
    }
    if (!bOk) {
        m_bEnd = true;
        return false;
    }
    ++m_nFrameCount;
    m_bEnd = false;
    if (bDecode)
        StartAhead();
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
        JoinAhead();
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
    // The last decoded picture, while the next one may be decoding; its
    // cost is the next step's.
    m_fUncharged += CpuOf([&] {
        ConvertYCbCrToBgra(m_picture, info.pixel_fmt, alpha, static_cast<int>(info.frame_height),
                           static_cast<int>(info.frame_width), pBgra, nStride);
    });
}

const th_info* zR_OggVideoPlayer::GetInfo() const
{
    return m_pColourStream ? &m_pColourStream->GetInfo() : nullptr;
}
