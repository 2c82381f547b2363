/*
 * Plays one sound through a stream handle of the audio output and keeps that handle in step with
 * the fade and pause state of the base class. Play opens the stream with Load and starts it;
 * Process then runs once a frame, detects the end and records the playing position. For a device
 * restart the hub reads the position, calls Release, then Load, RestorePosition and Restart in
 * that order. A handle of 0 means there is no stream, and the methods that drive the output check
 * for it first.
 */
#include "scene/sound/sound_impl.h"

#include <algorithm>

#include "core/files/file_manager.h"
#include "core/log.h"

namespace {

// After a device restart the sound resumes from the last polled position, so this period bounds,
// to within a frame, how much is heard twice.
constexpr double kPollPeriodMs = 500.0;

// The callbacks hold their own reference for the length of a call, so the
// stream stays alive while the output's thread reads it.
zR_InStreamPtr TakeStream(void* user)
{
    return *static_cast<const zR_InStreamPtr*>(user);
}

// Nothing to close: the input stream belongs to the sound's m_pInStream.
void CloseStream(void*) {}

std::uint64_t StreamLength(void* user)
{
    zR_InStreamPtr pStream = TakeStream(user);
    return pStream ? pStream->GetSize() : 0;
}

std::uint32_t ReadStream(void* pBuffer, std::uint32_t nLength, void* user)
{
    zR_InStreamPtr pStream = TakeStream(user);
    if (!pStream)
        return 0;
    // Read takes an int, so a request of 0xffffffff is cut to 0x7fffffff instead of turning
    // negative. A negative result is reported as 0 bytes, since the cast would make it a huge
    // length.
    const int nRead = pStream->Read(static_cast<int>(std::min<std::uint32_t>(nLength, 0x7fffffff)), pBuffer);
    return nRead > 0 ? static_cast<std::uint32_t>(nRead) : 0;
}

bool SeekStream(std::uint64_t nOffset, void* user)
{
    zR_InStreamPtr pStream = TakeStream(user);
    return pStream && pStream->Seek(static_cast<std::uint32_t>(nOffset));
}

const zR_AudioFileProcs kStreamProcs = {CloseStream, StreamLength, ReadStream, SeekStream};

int ErrorCode(zR_AudioOutput* pOutput)
{
    // Without an output there is nobody to ask, so the code for a missing initialisation stands
    // in.
    return pOutput ? pOutput->ErrorGetCode() : ZR_AUDIO_ERROR_INIT;
}

} // namespace

zR_Sound_Impl::zR_Sound_Impl(zR_AudioOutput* pOutput, const std::string& sName, const std::string& sCategory,
                             bool bFlag)
    : zR_Sound(sName, sCategory), m_pOutput(pOutput), m_bFlag(bFlag)
{
}

zR_Sound_Impl::~zR_Sound_Impl()
{
    // The stream has to be freed before m_pInStream goes, because the callbacks read through that
    // member's address.
    Release();
    m_pInStream.reset();
}

double zR_Sound_Impl::NowMs() const
{
    // The clock only moves when Process or SetClock sets it, so everything within one frame sees
    // the same time.
    return m_dFrameMs;
}

void zR_Sound_Impl::Load(bool bLoop)
{
    // Kept because the restart passes IsLooping() back into Load.
    m_bLoop = bLoop;
    // Each early return below leaves the sound without a stream. The old handle is dropped here
    // without being freed, so Release has to come before a second Load.
    m_stream = 0;
    zR_FileManager* pFiles = zR_FileManager::GetInstance();
    if (!m_pOutput || !pFiles)
        return;
    const std::string sPath = m_sName + ".ogg";
    zR_FilePtr pFile;
    if (pFiles->OpenFile(sPath, pFile) == 0) {
        // The open only tested that the file lies loose; the output opens it again by its full
        // path.
        pFile.reset();
        std::string sFullPath;
        if (pFiles->GetFullPath(sPath, sFullPath) == 0) {
            m_stream = m_pOutput->StreamCreateFile(false, sFullPath, 0, 0,
                                                   ZR_AUDIO_UNICODE | (bLoop ? ZR_AUDIO_SAMPLE_LOOP : 0u));
        }
        // Once the loose file was found, a failed stream is final: the input stream is not tried.
        return;
    }
    zR_InStreamPtr pStream;
    if (!pFiles->OpenStream(sPath, pStream) && pStream) {
        m_pInStream = pStream;
        // The output gets the address of the member, so the sound must not move while the stream
        // lives. It is not copyable, and the hub holds it by unique_ptr.
        m_stream = m_pOutput->StreamCreateFileUser(ZR_AUDIO_STREAMFILE_NOBUFFER, bLoop ? ZR_AUDIO_SAMPLE_LOOP : 0u,
                                                   kStreamProcs, &m_pInStream);
    }
}

void zR_Sound_Impl::Play(bool bLoop, float fFade)
{
    Load(bLoop);
    // On failure the state stays State_Created; the next Process finds no stream, calls Stop, and
    // the hub deletes the sound.
    if (m_stream == 0) {
        const int nError = ErrorCode(m_pOutput);
        LogPrintf("zR_Sound_Impl::Load (m_stream == 0) m_sFilename = \"%s\" error code = %d", m_sName.c_str(), nError);
        // The refusals a maker can mend in the file say what was wrong with it.
        if (nError == ZR_AUDIO_ERROR_FREQ)
            LogPrintf("Error: sound \"%s.ogg\" is not played: its sample rate lies outside %ld to %ld Hz",
                      m_sName.c_str(), ZR_AUDIO_MIN_RATE, ZR_AUDIO_MAX_RATE);
        else if (nError == ZR_AUDIO_ERROR_EMPTY)
            LogPrintf("Error: sound \"%s.ogg\" is not played: it holds its headers but no audio", m_sName.c_str());
        else if (nError == ZR_AUDIO_ERROR_FILEFORM)
            LogPrintf("Error: sound \"%s.ogg\" is not played: it is not a Vorbis file, or it is damaged or cut",
                      m_sName.c_str());
        return;
    }
    if (!m_pOutput->ChannelPlay(m_stream, true))
        LogPrintf("zR_Sound_Impl::Play error code = %d", m_pOutput->ErrorGetCode());
    m_dLastPollMs = NowMs();
    // The hub calls SetVolume before Play, so the target is already known here. With fade 2 the
    // rate is 0.5 a second: a target of 1 is reached after 2 seconds, a target of 0.5 after 1.
    if (IsFade(fFade)) {
        m_nState = State_FadingIn;
        m_fFadeRate = 1.0f / fFade;
        m_fVolume = 0.0f;
    } else {
        m_fFadeRate = 0.0f;
        m_nState = State_Playing;
        m_fVolume = m_fTargetVolume;
    }
    UpdateVolume(m_fVolume);
}

void zR_Sound_Impl::Pause(bool bPause)
{
    // The base flag is set even without a stream, so IsPaused stays right and the fade step halts.
    zR_Sound::Pause(bPause);
    if (m_stream == 0)
        return;
    if (bPause) {
        // A channel that was not playing needs no pause, so that one error is not logged.
        if (!m_pOutput->ChannelPause(m_stream) && m_pOutput->ErrorGetCode() != ZR_AUDIO_ERROR_NOPLAY)
            LogPrintf("zR_Sound_Impl::Pause true error code = %d", m_pOutput->ErrorGetCode());
        return;
    }
    if (!m_pOutput->ChannelPlay(m_stream, false))
        LogPrintf("zR_Sound_Impl::Pause false error code = %d", m_pOutput->ErrorGetCode());
    m_dLastPollMs = NowMs();
}

void zR_Sound_Impl::SetClock(double dNowMs)
{
    m_dFrameMs = dNowMs;
    m_bClockKnown = true;
}

void zR_Sound_Impl::Process(const zR_FrameTime& frameTime)
{
    m_dFrameMs = static_cast<double>(frameTime.time) * 1000.0;
    if (!m_bClockKnown) {
        // Played before any frame: the count to the first poll starts now.
        m_bClockKnown = true;
        m_dLastPollMs = m_dFrameMs;
    }
    zR_Sound::Process(frameTime);
    // The fade step may just have ended the sound and freed its stream, so nothing below may touch
    // it.
    if (m_nState == State_Finished)
        return;
    if (!m_pOutput || m_stream == 0 ||
        m_pOutput->ChannelIsActive(m_stream) == ZR_AUDIO_ACTIVE_STOPPED) {
        // A stream whose device is gone waits for the restart.
        if (m_pOutput && m_stream != 0 && m_pOutput->ChannelGetDevice(m_stream) == -1)
            return;
        Stop();
        return;
    }
    // The seek comes before the poll, which would otherwise overwrite the saved position with that
    // of the newly opened stream. The flag is cleared first: a failed seek is logged once and not
    // tried again.
    if (m_bSeekPending) {
        m_bSeekPending = false;
        m_dLastPollMs = NowMs();
        if (!m_pOutput->ChannelSetPosition(m_stream, m_nPosition, ZR_AUDIO_POS_BYTE))
            LogPrintf("zR_Sound_Impl::SetPosition m_sFilename = %s error code = %d", m_sName.c_str(),
                      m_pOutput->ErrorGetCode());
        return;
    }
    // With the last poll at 1000 ms, a frame at 1490 does nothing and one at 1510 polls; the next
    // is then due from 2010. On an error the older position is kept.
    if (NowMs() - m_dLastPollMs >= kPollPeriodMs) {
        m_dLastPollMs = NowMs();
        const std::uint64_t nPosition = m_pOutput->ChannelGetPosition(m_stream, ZR_AUDIO_POS_BYTE);
        if (nPosition == ZR_AUDIO_POSITION_ERROR)
            LogPrintf("zR_Sound_Impl::Process m_sFilename = %s error code = %d", m_sName.c_str(),
                      m_pOutput->ErrorGetCode());
        else
            m_nPosition = nPosition;
    }
}

void zR_Sound_Impl::Release()
{
    // Only Load sets a handle, and only with an output, so m_pOutput is not null here. A repeated
    // call finds 0 and skips the block.
    if (m_stream != 0) {
        if (!m_pOutput->ChannelStop(m_stream))
            LogPrintf("zR_Sound_Impl::Release stop error code = %d", m_pOutput->ErrorGetCode());
        if (!m_pOutput->StreamFree(m_stream))
            LogPrintf("zR_Sound_Impl::Release free error code = %d", m_pOutput->ErrorGetCode());
        m_stream = 0;
    }
    // The position is lost here, so a restart has to read GetPosition before it calls Release.
    m_nPosition = 0;
    m_bSeekPending = false;
}

void zR_Sound_Impl::UpdateVolume(float fVolume)
{
    // Without a stream the value lives on in m_fVolume, and Play or Restart sends it once one is
    // open.
    if (m_stream == 0)
        return;
    if (!m_pOutput->ChannelSetAttribute(m_stream, ZR_AUDIO_ATTRIB_VOL, fVolume))
        LogPrintf("zR_Sound_Impl::UpdateVolume m_sFilename = %s error code = %d", m_sName.c_str(),
                  m_pOutput->ErrorGetCode());
}

void zR_Sound_Impl::RestorePosition(std::uint64_t nPosition)
{
    m_nPosition = nPosition;
    // Only noted here; the next Process that finds the stream active does the seek.
    m_bSeekPending = true;
}

void zR_Sound_Impl::Restart()
{
    if (m_stream == 0)
        return;
    if (m_nState == State_FadingIn) {
        // The fade would have ended by now: the sound comes back at full volume.
        m_nState = State_Playing;
        m_fVolume = m_fTargetVolume;
    }
    // The reopened stream does not know the old volume. A fade-out keeps its state and goes on
    // falling from this value.
    UpdateVolume(m_fVolume);
    if (!m_pOutput->ChannelPlay(m_stream, false))
        LogPrintf("zR_Sound_Impl::Pause false error code = %d", m_pOutput->ErrorGetCode());
    if (m_bPaused && !m_pOutput->ChannelPause(m_stream))
        LogPrintf("zR_Sound_Impl::Pause true error code = %d", m_pOutput->ErrorGetCode());
    m_dLastPollMs = NowMs();
}
