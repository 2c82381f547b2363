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

void zR_OggVideoPlayer::WorkCost::Add(const WorkCost& other)
{
    fCpu += other.fCpu;
    for (int i = 0; i < kThreads; ++i)
        aWall[i] += other.aWall[i];
}

void zR_OggVideoPlayer::ForgetCosts()
{
    m_fStretchTime = 0.0;
    m_stretch = WorkCost();
    m_uncharged = WorkCost();
    m_bTooSlow = false;
}

template <typename Fn> double zR_OggVideoPlayer::CpuOf(Fn&& fn)
{
    const double fStart = m_cpuClock();
    fn();
    return m_cpuClock() - fStart;
}

template <typename Fn> zR_OggVideoPlayer::WorkCost zR_OggVideoPlayer::CostOf(int nThread, Fn&& fn)
{
    WorkCost cost;
    const double fWallStart = m_wallClock();
    cost.fCpu = CpuOf(fn);
    cost.aWall[nThread] = m_wallClock() - fWallStart;
    return cost;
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
    WorkCost side;
    const int nBefore = m_pAlphaReader->GetInputPosition();
    Workers()->RunBeside([&] { side = CostOf(1, [&] { bAlpha = m_pAlphaReader->DecodeAhead(); }); },
                         [&] { bColour = !m_pColourStream || m_pColourStream->DecodeNext(); });
    m_uncharged.Add(side);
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

bool zR_OggVideoPlayer::StepVideosBeside(bool bDecode)
{
    ogg_packet packet;
    if (!m_pColourStream->NextDecodable(packet))
        return false;
    bool bColour = false;
    bool bAlpha = false;
    WorkCost side;
    Workers()->RunBeside(
        [&] {
            side = CostOf(1, [&] { bAlpha = bDecode ? m_pAlphaStream->DecodeNext() : m_pAlphaStream->SkipNext(); });
        },
        [&] { bColour = m_pColourStream->DecodePacket(packet, bDecode); });
    m_uncharged.Add(side);
    if (bColour && bDecode)
        TakePicture(m_pColourStream->GetPicture());
    return bColour && bAlpha;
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
        const WorkCost cost = CostOf(1, [&] { bOk = m_pColourStream->DecodeNext(); });
        std::lock_guard<std::mutex> lock(m_aheadMutex);
        AheadFrame& frame = m_aAhead[nSlot];
        frame.bOk = bOk;
        frame.cost = cost;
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
            m_aheadAlphaCost = CostOf(2, [this] { m_bAheadAlpha = m_pAlphaReader->DecodeAhead(); });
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
        m_uncharged.Add(m_aheadAlphaCost);
    }

    {
        std::unique_lock<std::mutex> lock(m_aheadMutex);
        m_aheadChanged.wait(lock, [&] { return m_aAhead[m_nAheadSlot].bDone; });
        m_bWantNext = false;
        bFollows = m_bFollowed;
        m_bFollowed = false;
        bColour = m_aAhead[m_nAheadSlot].bOk;
        m_uncharged.Add(m_aAhead[m_nAheadSlot].cost);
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
    NoteStepCost(CostOf(0, [&] { bOk = StepFrame(bDecode); }));
    return bOk;
}

void zR_OggVideoPlayer::NoteStepCost(const WorkCost& step)
{
    const th_info* pInfo = GetInfo();
    if (!pInfo)
        return;
    // Open refuses a rate with a zero term.
    const double fPeriod = static_cast<double>(pInfo->fps_denominator) / static_cast<double>(pInfo->fps_numerator);
    const double fStretch = std::max(kStretchSeconds, kStretchFrames * fPeriod);
    m_stretch.Add(step);
    m_stretch.Add(m_uncharged);
    m_uncharged = WorkCost();
    m_fStretchTime += fPeriod;
    // Past both budgets of the whole stretch, no cheaper frames to come can
    // bring it back. The threads work side by side: the one that worked
    // longest is how long the frames took.
    const double fWall = *std::max_element(m_stretch.aWall, m_stretch.aWall + kThreads);
    if (fWall > kLateMargin * fStretch && m_stretch.fCpu > kCpuMargin * fStretch) {
        m_bTooSlow = true;
        return;
    }
    // Half a period short, so that sums of periods that fall a hair short
    // still end the stretch on its last frame.
    if (m_fStretchTime >= fStretch - fPeriod / 2.0) {
        m_fStretchTime = 0.0;
        m_stretch = WorkCost();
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
    } else if (m_pColourStream && m_pAlphaStream && Workers()) {
        bOk = StepVideosBeside(bDecode);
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
    if (m_bTooSlow) {
        m_bEnd = true;
        return;
    }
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
    // A frame decoding ahead has its packet read already: it is the first
    // frame passed, skipped as a step skips it.
    if (m_nFrameCount < nFrame && m_bAhead && !StepFrame(false))
        return;
    m_fSeekCpu = 0.0;
    bool bPassed = true;
    while (bPassed && m_nFrameCount < nFrame) {
        m_fSeekCpu += CpuOf([&] { bPassed = PassFrames(nFrame); });
        if (!DecodePassed())
            return;
    }
}

bool zR_OggVideoPlayer::PassFrames(int nFrame)
{
    const auto passedBytes = [this] {
        return (m_pColourStream ? m_pColourStream->GetPassedBytes() : 0) +
               (m_pAlphaStream ? m_pAlphaStream->GetPassedBytes() : 0);
    };
    while (m_nFrameCount < nFrame && passedBytes() < m_nMostPassedBytes) {
        // The inputs in the order a step reads them, each only when the ones
        // before it gave the frame; the alpha blocks pass by their lengths.
        bool bOk = !m_pColourStream || m_pColourStream->PassNext();
        if (bOk && m_pAlphaReader)
            bOk = m_pAlphaReader->Skip();
        if (bOk && m_pAlphaStream)
            bOk = m_pAlphaStream->PassNext();
        if (!bOk) {
            m_bEnd = true;
            return false;
        }
        ++m_nFrameCount;
        m_bEnd = false;
    }
    return true;
}

bool zR_OggVideoPlayer::DecodePassed()
{
    for (zR_TheoraStream* pStream : {m_pColourStream.get(), m_pAlphaStream.get()}) {
        while (pStream && pStream->HasPassed()) {
            if (m_fSeekCpu > kSeekCpuSeconds) {
                if (m_pColourStream)
                    m_pColourStream->DropPassed();
                if (m_pAlphaStream)
                    m_pAlphaStream->DropPassed();
                m_bTooSlow = true;
                m_bEnd = true;
                return false;
            }
            m_fSeekCpu += CpuOf([&] { pStream->DecodeNextPassed(); });
        }
    }
    return true;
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
    m_uncharged.Add(CostOf(0, [&] {
        ConvertYCbCrToBgra(m_picture, info.pixel_fmt, alpha, static_cast<int>(info.frame_height),
                           static_cast<int>(info.frame_width), pBgra, nStride);
    }));
}

const th_info* zR_OggVideoPlayer::GetInfo() const
{
    return m_pColourStream ? &m_pColourStream->GetInfo() : nullptr;
}
