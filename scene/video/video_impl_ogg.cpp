/*
 * Plays a colour clip and its optional alpha through one player object, to which the calls are
 * handed on. Open keeps the player only once it has opened, so a failed open, a closed clip and
 * one given up look alike: a null m_pPlayer. The calls that decode or seek check afterwards
 * whether the clip has proved too slow, and drop the player if so.
 */
#include "scene/video/video_impl_ogg.h"

#include "core/files/file_manager.h"
#include "core/log.h"
#include "platform/render_device.h"
#include "scene/objects/object.h"

zR_VideoImpl_Ogg::~zR_VideoImpl_Ogg()
{
    Close();
}

std::string zR_VideoImpl_Ogg::OwnerName() const
{
    return m_pOwner ? m_pOwner->GetName() : std::string();
}

void zR_VideoImpl_Ogg::Open(const std::string& sName)
{
    // The old clip goes first, so the early returns below leave no player rather than the previous
    // one.
    Close();
    m_sName = sName;
    zR_FileManager* pFiles = zR_FileManager::GetInstance();
    zR_InStreamPtr pColour;
    if (!pFiles || pFiles->OpenStream(sName + ".ogg", pColour)) {
        LogPrintf("Error: video %s could not find \"%s\" ogg file!", OwnerName().c_str(), sName.c_str());
        return;
    }
    zR_InStreamPtr pAlphaBlocks;
    zR_InStreamPtr pAlphaVideo;
    // A non-zero result is a failure: the alpha video is tried only when this file did not open.
    if (pFiles->OpenStream(sName + ".zalpha", pAlphaBlocks))
        pFiles->OpenStream(sName + ".oggalpha", pAlphaVideo);

    // Frames must fit the device's textures; without a device the usual limit holds.
    const zR_RenderDevice* pDevice = zR_RenderDevice::GetCurrent();
    const std::uint32_t nMaxSide = pDevice ? pDevice->GetMaxTextureSize() : zR_TheoraStream::kDefaultMaxSide;
    auto pPlayer = std::make_unique<zR_OggVideoPlayer>();
    pPlayer->SetClock(m_wallClock);
    pPlayer->SetCpuClock(m_cpuClock);
    bool bSeveralStreams = false;
    if (!pPlayer->Open(pColour, pAlphaBlocks, pAlphaVideo, nMaxSide, sName + ".zalpha", &bSeveralStreams)) {
        // Nearly every video with a sound track is such a file.
        if (bSeveralStreams)
            LogPrintf("Error: video %s could not decode \"%s\" ogg file: it holds more than one stream, and only "
                      "a lone Theora stream is played!",
                      OwnerName().c_str(), sName.c_str());
        else
            LogUndecodable();
        return;
    }
    // An unusable alpha video does not stop the clip, which plays on without it.
    if (pAlphaVideo && !pPlayer->HasAlphaVideo())
        LogPrintf("Warning: video %s could not use \"%s\" oggalpha file!", OwnerName().c_str(), sName.c_str());
    m_pPlayer = std::move(pPlayer);
}

void zR_VideoImpl_Ogg::Close()
{
    m_pPlayer.reset();
}

void zR_VideoImpl_Ogg::LogUndecodable() const
{
    LogPrintf("Error: video %s could not decode \"%s\" ogg file!", OwnerName().c_str(), m_sName.c_str());
}

bool zR_VideoImpl_Ogg::GiveUpIfTooSlow()
{
    // Once the player is dropped, later calls return here, so the error is logged once per opened
    // clip.
    if (!m_pPlayer || !m_pPlayer->IsTooSlow())
        return false;
    LogPrintf("Error: video %s could not decode \"%s\" ogg file: its frames take longer to decode than they are "
              "shown!",
              OwnerName().c_str(), m_sName.c_str());
    m_pPlayer.reset();
    return true;
}

bool zR_VideoImpl_Ogg::SkipFrame()
{
    const bool bOk = m_pPlayer && m_pPlayer->SkipFrame();
    // The check stands on the left so that it runs after a failed step too; a clip given up here
    // answers false even if its frame was skipped.
    return !GiveUpIfTooSlow() && bOk;
}

void zR_VideoImpl_Ogg::SeekToFrame(int nFrame, bool bCatchUp)
{
    if (m_pPlayer)
        m_pPlayer->BeginSeek(nFrame, bCatchUp);
    GiveUpIfTooSlow();
}

bool zR_VideoImpl_Ogg::ContinueSeek(double fSeconds)
{
    const bool bDone = !m_pPlayer || m_pPlayer->ContinueSeek(fSeconds);
    // Giving up counts as done: no player is left to finish the seek, and the next DecodeFrame
    // answers false.
    return GiveUpIfTooSlow() || bDone;
}

void zR_VideoImpl_Ogg::StartJudgingAfresh()
{
    if (m_pPlayer)
        m_pPlayer->StartJudgingAfresh();
}

bool zR_VideoImpl_Ogg::DecodeFrame()
{
    const bool bOk = m_pPlayer && m_pPlayer->DecodeFrame();
    return !GiveUpIfTooSlow() && bOk;
}

void zR_VideoImpl_Ogg::CopyFrame(std::uint8_t* pBgra)
{
    if (m_pPlayer)
        m_pPlayer->CopyFrame(pBgra, 0);
}

float zR_VideoImpl_Ogg::GetFps()
{
    const th_info* pInfo = m_pPlayer ? m_pPlayer->GetInfo() : nullptr;
    // A rate of 30000 over 1001 gives about 29.97; zR_Video takes 0 as having no clip to time or
    // loop.
    if (!pInfo || pInfo->fps_denominator == 0)
        return 0.0f;
    return static_cast<float>(pInfo->fps_numerator) / static_cast<float>(pInfo->fps_denominator);
}

int zR_VideoImpl_Ogg::GetWidth()
{
    const th_info* pInfo = m_pPlayer ? m_pPlayer->GetInfo() : nullptr;
    return pInfo ? static_cast<int>(pInfo->frame_width) : 0;
}

int zR_VideoImpl_Ogg::GetHeight()
{
    const th_info* pInfo = m_pPlayer ? m_pPlayer->GetInfo() : nullptr;
    // A picture 1080 high is usually coded 1088 high; zR_Video sizes CopyFrame's buffer from this,
    // 1920 x 1088 x 4 being 8355840 bytes.
    return pInfo ? static_cast<int>(pInfo->frame_height) : 0;
}
