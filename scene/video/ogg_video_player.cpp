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
    StopSeekOnHelper();
    JoinAhead();
    m_picture[0] = m_picture[1] = m_picture[2] = th_img_plane{};
    m_pColourStream.reset();
    m_pAlphaReader.reset();
    m_pAlphaStream.reset();
    m_nFrameCount = 0;
    m_bEnd = false;
    m_nSeekTarget = -1;
    m_fDecodeSeconds = 0.0;
    ForgetCosts();
}

void zR_OggVideoPlayer::WorkCost::Add(const WorkCost& other)
{
    for (int i = 0; i < kThreads; ++i) {
        aCpu[i] += other.aCpu[i];
        aFrames[i] += other.aFrames[i];
    }
}

double zR_OggVideoPlayer::WorkCost::Total() const
{
    double fTotal = 0.0;
    for (const double fCpu : aCpu)
        fTotal += fCpu;
    return fTotal;
}

void zR_OggVideoPlayer::ForgetCosts()
{
    StartJudgingAfresh();
    m_bTooSlow = false;
}

void zR_OggVideoPlayer::StartJudgingAfresh()
{
    if (m_bSeekOnHelper) {
        m_bJudgeAfresh = true;
        return;
    }
    m_bJudgeAfresh = false;
    m_stretch = Stretch();
    m_uncharged = WorkCost();
    m_nDearStretches = 0;
}

double zR_OggVideoPlayer::GetFramePeriod() const
{
    const th_info* pInfo = GetInfo();
    // Open refuses a rate with a zero term.
    return pInfo ? static_cast<double>(pInfo->fps_denominator) / static_cast<double>(pInfo->fps_numerator) : 0.0;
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
    cost.aCpu[nThread] = CpuOf(fn);
    cost.aFrames[nThread] = 1;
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
    FinishSeek();
    if (m_bTooSlow) {
        m_bEnd = true;
        return false;
    }
    bool bOk = false;
    const WorkCost cost = CostOf(0, [&] { bOk = StepFrame(bDecode); });
    NoteStep(cost, bOk && bDecode);
    return bOk;
}

void zR_OggVideoPlayer::NoteStep(const WorkCost& step, bool bShown)
{
    m_stretch.cost.Add(step);
    m_stretch.cost.Add(m_uncharged);
    m_uncharged = WorkCost();
    ++m_stretch.nDue;
    m_stretch.nShown += bShown ? 1 : 0;
    JudgeStretch();
}

void zR_OggVideoPlayer::JudgeStretch()
{
    const double fPeriod = GetFramePeriod();
    if (fPeriod <= 0.0)
        return;
    const WorkCost& cost = m_stretch.cost;
    const int nFrames = std::max(m_stretch.nDue, *std::max_element(cost.aFrames, cost.aFrames + kThreads));
    const double fTime = nFrames * fPeriod;
    // Half a period short, so that sums of periods that fall a hair short
    // still end the stretch on its last frame.
    if (fTime < std::max(kStretchSeconds, kStretchFrames * fPeriod) - fPeriod / 2.0)
        return;
    bool bDearFrames = false;
    for (int i = 0; i < kThreads; ++i)
        bDearFrames = bDearFrames || cost.aCpu[i] > kFrameCostMargin * cost.aFrames[i] * fPeriod;
    const bool bLate = m_stretch.nShown < kShownMargin * nFrames;
    const bool bDear = bDearFrames && cost.Total() > kCpuMargin * fTime;
    m_nDearStretches = bLate && bDear ? m_nDearStretches + 1 : 0;
    m_stretch = Stretch();
    if (m_nDearStretches >= kDearStretches)
        m_bTooSlow = true;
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
    BeginSeek(nFrame);
    FinishSeek();
}

void zR_OggVideoPlayer::BeginSeek(int nFrame, bool bCatchUp)
{
    StopSeekOnHelper();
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
    // frame passed, skipped as a step skips it. Steps finish every seek, so
    // there is none under way then.
    bool bOk = true;
    if (m_nFrameCount < nFrame && m_bAhead) {
        const WorkCost cost = CostOf(0, [&] { bOk = StepFrame(false); });
        NoteStep(cost, false);
    }
    m_bCatchUp = bCatchUp;
    // An end met before, at a frame the decoder refused, is tried again as a
    // step would try it.
    m_bSeekFailed = false;
    m_nSeekTarget = bOk ? nFrame : -1;
    SettleSeek();
}

bool zR_OggVideoPlayer::ContinueSeek(double fSeconds)
{
    if (m_bSeekOnHelper)
        return IsSeekOnHelperDone() && !IsSeeking();
    if (!IsSeeking())
        return true;
    double fNow = m_wallClock();
    const double fDeadline = fNow + fSeconds;
    // A piece that would end past the deadline waits for the next slice, the
    // last decode saying how long one takes; one piece at the least.
    do {
        const double fBefore = fNow;
        const bool bDecoded = SeekStep();
        fNow = m_wallClock();
        if (bDecoded)
            m_fDecodeSeconds = fNow - fBefore;
    } while (IsSeeking() && fNow + m_fDecodeSeconds < fDeadline);
    // What does not fit in one slice need not hold the caller: the helpers
    // are idle while a seek is under way.
    if (IsSeeking() && Workers()) {
        m_bSeekOnHelper = true;
        m_pWorkers->Start(0, [this] { SeekOnHelper(); });
    }
    return !IsSeeking();
}

void zR_OggVideoPlayer::FinishSeek()
{
    WaitForSeekOnHelper();
    while (IsSeeking())
        SeekStep();
}

void zR_OggVideoPlayer::SeekOnHelper()
{
    while (m_nSeekTarget >= 0 && !m_bStopSeek.load(std::memory_order_relaxed))
        SeekStep();
}

bool zR_OggVideoPlayer::IsSeekOnHelperDone()
{
    if (m_bSeekOnHelper && m_pWorkers->IsIdle(0)) {
        m_bSeekOnHelper = false;
        if (m_bJudgeAfresh)
            StartJudgingAfresh();
    }
    return !m_bSeekOnHelper;
}

void zR_OggVideoPlayer::WaitForSeekOnHelper()
{
    if (!m_bSeekOnHelper)
        return;
    m_pWorkers->WaitFor(0);
    IsSeekOnHelperDone();
}

void zR_OggVideoPlayer::StopSeekOnHelper()
{
    if (!m_bSeekOnHelper)
        return;
    m_bStopSeek.store(true, std::memory_order_relaxed);
    WaitForSeekOnHelper();
    m_bStopSeek.store(false, std::memory_order_relaxed);
}

bool zR_OggVideoPlayer::SeekStep()
{
    const bool bPassing = !m_bSeekFailed && m_nFrameCount < m_nSeekTarget;
    const std::size_t nColourBytes = m_pColourStream ? m_pColourStream->GetPassedBytes() : 0;
    const std::size_t nAlphaBytes = m_pAlphaStream ? m_pAlphaStream->GetPassedBytes() : 0;
    bool bDecoded = false;
    if (bPassing && (nColourBytes + nAlphaBytes == 0 || nColourBytes + nAlphaBytes < m_nMostPassedBytes)) {
        PassFrame();
    } else if (nColourBytes > 0 && (!bPassing || nColourBytes >= nAlphaBytes)) {
        // Past the bound, the stream that keeps more gives up its oldest.
        DecodePassed(*m_pColourStream, 0);
        bDecoded = true;
    } else if (nAlphaBytes > 0) {
        DecodePassed(*m_pAlphaStream, 1);
        bDecoded = true;
    }
    SettleSeek();
    return bDecoded;
}

void zR_OggVideoPlayer::SettleSeek()
{
    if (m_nSeekTarget < 0)
        return;
    if (m_bTooSlow) {
        EndSeek();
        return;
    }
    if (!m_bSeekFailed && m_nFrameCount < m_nSeekTarget)
        return;
    // A key frame needs no frame before it.
    for (zR_TheoraStream* pStream : {m_pColourStream.get(), m_pAlphaStream.get()}) {
        if (!m_bSeekFailed && pStream && pStream->HasPassed() && pStream->NextIsKeyFrame())
            pStream->DropPassed();
    }
    if (GetPassedBytes() == 0)
        EndSeek();
}

void zR_OggVideoPlayer::EndSeek()
{
    m_nSeekTarget = -1;
    if (m_bTooSlow) {
        for (zR_TheoraStream* pStream : {m_pColourStream.get(), m_pAlphaStream.get()}) {
            if (pStream)
                pStream->DropPassed();
        }
        m_bEnd = true;
    }
    m_bCatchUp = false;
}

void zR_OggVideoPlayer::PassFrame()
{
    // The inputs in the order a step reads them, each only when the ones
    // before it gave the frame; the alpha blocks pass by their lengths.
    bool bOk = !m_pColourStream || m_pColourStream->PassNext();
    if (bOk && m_pAlphaReader)
        bOk = m_pAlphaReader->Skip();
    if (bOk && m_pAlphaStream)
        bOk = m_pAlphaStream->PassNext();
    if (!bOk) {
        m_bEnd = true;
        m_bSeekFailed = true;
        return;
    }
    ++m_nFrameCount;
    m_bEnd = false;
    if (m_bCatchUp)
        ++m_stretch.nDue;
}

void zR_OggVideoPlayer::DecodePassed(zR_TheoraStream& stream, int nThread)
{
    m_stretch.cost.Add(CostOf(nThread, [&] { stream.DecodeNextPassed(); }));
    // A catch-up is judged as a whole, its frames passed with the decoding
    // they needed.
    if (!m_bCatchUp)
        JudgeStretch();
}

std::size_t zR_OggVideoPlayer::GetPassedBytes() const
{
    return (m_pColourStream ? m_pColourStream->GetPassedBytes() : 0) +
           (m_pAlphaStream ? m_pAlphaStream->GetPassedBytes() : 0);
}

void zR_OggVideoPlayer::CopyFrame(std::uint8_t* pBgra, int nStride)
{
    // A seek under way has the decoder between frames.
    if (!m_pColourStream || IsSeeking())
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
    // cost is the next step's, on the frame that step already counts.
    m_uncharged.aCpu[0] += CpuOf([&] {
        ConvertYCbCrToBgra(m_picture, info.pixel_fmt, alpha, static_cast<int>(info.frame_height),
                           static_cast<int>(info.frame_width), pBgra, nStride);
    });
}

const th_info* zR_OggVideoPlayer::GetInfo() const
{
    return m_pColourStream ? &m_pColourStream->GetInfo() : nullptr;
}
