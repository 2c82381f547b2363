#include "scene/video/video.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "core/data/data_table.h"
#include "core/files/file_manager.h"
#include "core/log.h"
#include "scene/objects/script_event_queue.h"
#include "scene/render/render.h"
#include "scene/video/video_impl_ogg.h"

namespace {

// The whole frames in fElapsed, kept inside the int range.
std::int64_t FramesIn(float fElapsed, float fPeriod)
{
    const double fFrames = static_cast<double>(fElapsed) / static_cast<double>(fPeriod);
    if (!(fFrames > 0.0))
        return 0;
    return fFrames >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<std::int64_t>(fFrames);
}

// An update that comes this much later than the one before, and later than
// a few of the clip's frames, follows a stall of the whole game (a debugger,
// a stopped process, a system swapping): the frames that went by unshown
// were no fault of the clip. A clip's own work holds an update for far less.
constexpr float kStallSeconds = 0.5f;
constexpr float kStallFrames = 4.0f;

} // namespace

zR_Video::zR_Video()
{
    Init();
}

zR_Video::zR_Video(const std::string& sName) : zR_Object(sName)
{
    Init();
}

zR_Video::~zR_Video()
{
    UnloadGraphic();
}

void zR_Video::Init()
{
    zR_Object::Init();
    m_pDecoder.reset();
    m_pSubtitles.reset();
    m_bPlaying = false;
    m_bLooped = false;
    m_fElapsed = 0.0f;
    m_fFramePeriod = 0.0f;
    m_nCurrentFrame = 0;
    m_bShowOwed = false;
    m_bCatchingUp = false;
    m_bRectOwed = false;
}

zR_TexturePtr zR_Video::GetTexture()
{
    return m_pFrameTexture;
}

void zR_Video::Load(const zR_DataTable& table)
{
    zR_Object::Load(table);
    table.ReadBool("playing", m_bPlaying);
    table.ReadBool("looped", m_bLooped);
    table.ReadScriptFunction("endtrig", m_endTrigger);
    int32_t nFrame = 0;
    if (table.ReadInt("frame", nFrame)) {
        // A restored video that was playing plays on from its frame.
        const bool bPlaying = m_bPlaying;
        SetFrame(nFrame);
        m_bPlaying = bPlaying;
    }
}

void zR_Video::Save(zR_DataTable& table, bool bWithRuntime)
{
    zR_Object::Save(table, bWithRuntime);
    table.WriteBool("playing", m_bPlaying);
    table.WriteBool("looped", m_bLooped);
    table.WriteScriptFunction("endtrig", m_endTrigger);
    table.WriteInt("frame", m_nCurrentFrame);
}

std::string zR_Video::GetTypeName() const
{
    return "video";
}

zR_Rect zR_Video::GetRect()
{
    return m_pFrameTexture ? m_pFrameTexture->GetFrameRect(m_drawState.m_nFrame) : zR_Object::GetRect();
}

void zR_Video::UpdateTextures(bool bRecursive)
{
    zR_Object::UpdateTextures(bRecursive);
    if (!m_pDecoder)
        return;
    SeekAndShow(m_nCurrentFrame);
    if (m_bPlaying)
        ++m_nCurrentFrame;
    m_fElapsed = static_cast<float>(m_nCurrentFrame) * m_fFramePeriod;
}

void zR_Video::SeekAndShow(int nFrame)
{
    m_bCatchingUp = false;
    m_bShowOwed = true;
    const double fStart = m_clock();
    const double fHold = HoldLeft(fStart);
    m_pDecoder->SeekToFrame(nFrame);
    ShowWhenSought(fHold);
    m_fHoldUsedAt = m_clock();
    m_fHoldUsed += m_fHoldUsedAt - fStart;
}

double zR_Video::HoldLeft(double fNow)
{
    // Seeks made one after the other within an update (a script's, then the
    // update's own) share its hold; one made a hold ago was another update's.
    if (fNow - m_fHoldUsedAt > kVideoHoldSeconds)
        m_fHoldUsed = 0.0;
    return kVideoHoldSeconds - m_fHoldUsed;
}

bool zR_Video::ShowWhenSought(double fSeconds)
{
    if (!m_bShowOwed)
        return true;
    const double fStart = m_clock();
    if (fSeconds <= 0.0 || (m_pDecoder && !m_pDecoder->ContinueSeek(fSeconds)))
        return false;
    // A seek that took most of the hold leaves its frame, decoded and
    // converted, to the next update, when both would not fit in it.
    const double fSpent = m_clock() - fStart;
    if (fSpent > fSeconds / 2.0 && fSpent + m_fShowSeconds > fSeconds)
        return false;
    m_bShowOwed = false;
    ShowNextFrame();
    return true;
}

void zR_Video::LoadGraphic()
{
    if (m_bGraphicLoaded)
        return;
    m_bGraphicLoaded = true;
    zR_FileManager* pFiles = zR_FileManager::GetInstance();
    if (!pFiles || pFiles->FindFile(m_sRes + ".ogg") != 0)
        return;

    auto pDecoder = std::make_unique<zR_VideoImpl_Ogg>();
    pDecoder->SetOwner(this);
    pDecoder->SetClock(m_clock);
    pDecoder->SetCpuClock(m_cpuClock);
    pDecoder->Open(m_sRes);
    m_pDecoder = std::move(pDecoder);
    const float fFps = m_pDecoder->GetFps();
    m_fFramePeriod = fFps > 0.0f ? 1.0f / fFps : 0.0f;
    // The frame before the current one is the picture: it was the last shown.
    // Its rectangle is the input rectangle's, unless that was set, once it shows.
    m_bRectOwed = true;
    SeekAndShow(m_nCurrentFrame > 0 ? m_nCurrentFrame - 1 : 0);
    m_fElapsed = static_cast<float>(m_nCurrentFrame) * m_fFramePeriod;

    if (pFiles->FindFile(m_sRes + ".srt") == 0) {
        m_pSubtitles = std::make_unique<zR_SubtitleTrack>();
        m_pSubtitles->Load(m_sRes);
    }
}

void zR_Video::UnloadGraphic()
{
    if (!m_bGraphicLoaded)
        return;
    m_pFrameTexture.reset();
    m_vPixels = std::vector<std::uint8_t>();
    if (m_pDecoder)
        m_pDecoder->Close();
    m_pDecoder.reset();
    m_bShowOwed = false;
    m_bCatchingUp = false;
    m_bRectOwed = false;
    // A cue on screen would stay there with nothing left to end it.
    if (m_pSubtitles)
        m_pSubtitles->Reset();
    m_pSubtitles.reset();
    m_bGraphicLoaded = false;
}

void zR_Video::Process(const zR_FrameTime& frameTime)
{
    zR_Object::Process(frameTime);
    // Without a clip there is no period to count frames in.
    if (!m_pDecoder || m_fFramePeriod <= 0.0f)
        return;
    const bool bStalled = frameTime.rawDt > std::max(kStallSeconds, kStallFrames * m_fFramePeriod);
    if (bStalled)
        m_pDecoder->StartJudgingAfresh();
    const double fHold = HoldLeft(m_clock());
    m_fHoldUsed = 0.0;
    // The clip waits at the frame a seek places it at until it shows; the
    // update's time went to the seek.
    if (m_bShowOwed) {
        ShowWhenSought(fHold);
        return;
    }
    if (!m_bPlaying)
        return;

    m_fElapsed += frameTime.rawDt;
    const std::int64_t nTarget = FramesIn(m_fElapsed, m_fFramePeriod);
    // Frames that fell behind are passed over without conversion, decoded
    // only from the last key frame before the one to show; what does not fit
    // in kVideoHoldSeconds goes on in the next updates, the last picture
    // staying, so the main loop comes round. The frames of a stall are not
    // judged as the clip's own lateness.
    if (!m_bCatchingUp && m_nCurrentFrame < nTarget - 1) {
        m_nCurrentFrame = static_cast<int>(nTarget - 1);
        m_bCatchingUp = true;
        m_pDecoder->SeekToFrame(m_nCurrentFrame, !bStalled);
    }
    const bool bCaughtUp = !m_bCatchingUp || (fHold > 0.0 && m_pDecoder->ContinueSeek(fHold));
    if (m_pSubtitles)
        m_pSubtitles->Update(m_fElapsed);
    if (!bCaughtUp)
        return;
    // The frame a catch-up reached shows even when the clock went on while
    // it worked: a clip that is always behind still shows its frames.
    if (m_bCatchingUp || nTarget - m_nCurrentFrame == 1) {
        m_bCatchingUp = false;
        if (ShowNextFrame())
            ++m_nCurrentFrame;
        else
            OnEnded();
    }
}

void zR_Video::OnEnded()
{
    m_bPlaying = false;
    QueueScriptEvent(m_endTrigger, m_sName);
    // A decoder that gave its clip up has nothing to play again.
    if (m_bLooped && m_pDecoder && m_pDecoder->GetFps() > 0.0f) {
        Play(m_endTrigger);
        ShowNextFrame();
    }
}

void zR_Video::DrawSelf(zR_Render* pRender, const zR_DrawState& state)
{
    if (pRender)
        pRender->DrawSprite(m_pFrameTexture, state);
}

void zR_Video::TraceInfo(int nMode, const std::string& sPrefix)
{
    zR_Object::TraceInfo(nMode, sPrefix);
    LogPrintf("%s  - ; playing=%d", sPrefix.c_str(), m_bPlaying ? 1 : 0);
}

void zR_Video::Play(const zR_DataScriptFunction& endTrigger)
{
    if (m_bPlaying)
        return;
    m_bPlaying = true;
    m_endTrigger = endTrigger;
    // A replayed or looped video shows its subtitles again.
    Rewind();
}

void zR_Video::Stop()
{
    m_bPlaying = false;
    Rewind();
    ShowNextFrame();
}

void zR_Video::Rewind()
{
    m_nCurrentFrame = 0;
    m_fElapsed = 0.0f;
    // Going back to the start is a rewind, done at once; it replaces a seek
    // under way.
    m_bShowOwed = false;
    m_bCatchingUp = false;
    if (m_pDecoder)
        m_pDecoder->SeekToFrame(0);
    if (m_pSubtitles)
        m_pSubtitles->Reset();
}

void zR_Video::Pause(bool bPause)
{
    m_bPlaying = !bPause;
}

void zR_Video::SetFrame(int nFrame)
{
    if (nFrame == m_nCurrentFrame)
        return;
    m_bPlaying = false;
    m_nCurrentFrame = nFrame;
    // Played from here, the next frame follows one period later.
    m_fElapsed = static_cast<float>(nFrame) * m_fFramePeriod;
    if (m_pDecoder)
        SeekAndShow(nFrame);
}

bool zR_Video::IsPlaying() const
{
    return m_bPlaying;
}

bool zR_Video::IsLooped() const
{
    return m_bLooped;
}

void zR_Video::SetLooped(bool bLooped)
{
    m_bLooped = bLooped;
}

bool zR_Video::ShowNextFrame()
{
    const double fStart = m_clock();
    if (!m_pDecoder || !m_pDecoder->DecodeFrame())
        return false;
    const int nWidth = m_pDecoder->GetWidth();
    const int nHeight = m_pDecoder->GetHeight();
    // One buffer and one texture for the life of the graphic; the buffer is
    // cleared as the conversion leaves fully transparent pixels' colour alone.
    m_vPixels.assign(static_cast<std::size_t>(nWidth) * static_cast<std::size_t>(nHeight) * 4, 0);
    m_pDecoder->CopyFrame(m_vPixels.data());
    if (!m_pFrameTexture)
        m_pFrameTexture = zR_GeneratedTexture::Create();
    if (m_pFrameTexture && !m_pFrameTexture->UpdatePixels(m_vPixels.data(), nWidth, nHeight))
        m_pFrameTexture.reset();
    if (m_bRectOwed && m_pFrameTexture && !m_bInputRectInit)
        SetInputRect(m_pFrameTexture->GetFrameRect(m_drawState.m_nFrame));
    m_bRectOwed = false;
    m_fShowSeconds = m_clock() - fStart;
    return true;
}
