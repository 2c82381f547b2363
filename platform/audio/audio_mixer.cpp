/*
 * Mixes the open Vorbis streams into one stereo float buffer and carries out the play, pause,
 * stop, seek and volume calls on them. Mix adds up the playing streams, each straight from its
 * decoder or, when its rate differs from the output's, through an SDL resampler. Without a device,
 * AdvanceByClock calls Mix for the wall-clock time that has passed, so streams still move on and
 * end. m_mutex guards the stream list and the streams in it: Find, Seek and the mixing helpers
 * expect it held, while Mix and AdvanceByClock take it themselves and must be called without it.
 */
#include "platform/audio/audio_mixer.h"

#include <algorithm>

#include <SDL2/SDL_audio.h>

#include "platform/audio/vorbis_decoder.h"
#include "platform/clock.h"

namespace {

// One code per thread, so a failure on the output's thread does not replace the one the main
// thread is about to ask for. A later call that succeeds may reset it, so it has to be read right
// after the failure.
thread_local int t_nError = ZR_AUDIO_OK;

// Bytes of one output frame handed through the resampler: two floats.
constexpr int kFrameBytes = ZR_AUDIO_OUTPUT_CHANNELS * static_cast<int>(sizeof(float));
// A stalled program catches up at most this much wall-clock time at once.
constexpr std::uint64_t kMaxCatchUpFrames = 2 * ZR_AUDIO_OUTPUT_RATE;

} // namespace

// One open stream with its decoder, playback state and, if needed, resampler. The list owns it,
// and destroying it frees the resampler and calls a user stream's close.
struct zR_AudioMixer::Stream {
    enum class State { Stopped, Playing, Paused };

    ~Stream()
    {
        if (pResampler)
            SDL_FreeAudioStream(pResampler);
        if (bUser && procs.close)
            procs.close(user);
    }

    // 0 until AddStream gives it a number; 0 is also the answer of a failed create, so no open
    // stream carries it.
    zR_AudioHandle handle = 0;
    zR_VorbisDecoder decoder;
    bool bUser = false;
    zR_AudioFileProcs procs;
    void* user = nullptr;
    bool bLoop = false;
    // A new stream waits here until ChannelPlay; one that has ended comes back to the same state.
    State state = State::Stopped;
    float fGain = 1.0f;
    // Source frames handed to the mix since the start (or the last loop).
    std::uint64_t nFrame = 0;
    // Only for streams that are not at the output's rate.
    SDL_AudioStream* pResampler = nullptr;
    // The decoder is done; what is left sits in the resampler.
    bool bDrained = false;
    // Room for kChunkFrames interleaved stereo frames, sized once in AddStream. MixResampled uses
    // it in turn for what goes into the resampler and what comes out.
    std::vector<float> vScratch;
};

void zR_AudioMixer::SetError(int nCode)
{
    t_nError = nCode;
}

zR_AudioMixer::zR_AudioMixer(zR_Clock* pWallClock) : m_pWallClock(pWallClock) {}

// Defaulted here and not in the class, because destroying the list's unique_ptrs needs the
// complete Stream type.
zR_AudioMixer::~zR_AudioMixer() = default;

bool zR_AudioMixer::GetInfo(zR_AudioInfo& info)
{
    info.flags = 0;
    return true;
}

bool zR_AudioMixer::GetDeviceInfo(std::uint32_t nDevice, zR_AudioDeviceInfo& info)
{
    if (nDevice == 0) {
        info = {"No sound", "", ZR_AUDIO_DEVICE_ENABLED};
        return true;
    }
    if (!GetOutputDeviceInfo(nDevice, info)) {
        SetError(ZR_AUDIO_ERROR_DEVICE);
        return false;
    }
    return true;
}

int zR_AudioMixer::ErrorGetCode()
{
    return t_nError;
}

bool zR_AudioMixer::IsLost()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bInit && !m_bClockDriven && IsDeviceLost();
}

bool zR_AudioMixer::Init(int nDevice, std::uint32_t nFrequency, std::uint32_t)
{
    if (m_bInit) {
        SetError(ZR_AUDIO_ERROR_ALREADY);
        return false;
    }
    // The rate is only checked against 0: the mix runs at ZR_AUDIO_OUTPUT_RATE whatever is asked
    // for.
    if (nDevice < -1 || nFrequency == 0) {
        SetError(ZR_AUDIO_ERROR_ILLPARAM);
        return false;
    }
    // Device 0 is "no sound": streams play without output.
    const bool bOpened = nDevice != 0 && OpenDevice();
    // Set even when no device opened. Init then answers false with ZR_AUDIO_ERROR_DEVICE, yet
    // streams can be created and play by the clock, and another Init answers
    // ZR_AUDIO_ERROR_ALREADY until Free.
    m_bInit = true;
    m_bClockDriven = !bOpened;
    m_nDevice = bOpened ? GetOpenDeviceNumber() : 0;
    if (m_pWallClock)
        m_nClockStartMs = m_pWallClock->GetMilliseconds();
    m_nClockFrames = 0;
    if (!bOpened && nDevice != 0) {
        SetError(ZR_AUDIO_ERROR_DEVICE);
        return false;
    }
    SetError(ZR_AUDIO_OK);
    return true;
}

bool zR_AudioMixer::Free()
{
    if (!m_bInit) {
        SetError(ZR_AUDIO_ERROR_INIT);
        return false;
    }
    // Done before the lock is taken: Mix needs m_mutex, so a close that waits for a running Mix
    // would never return while it was held.
    if (!m_bClockDriven)
        CloseDevice();
    // Declared outside the locked block, so the streams are destroyed after the lock is released;
    // their destructors may run the caller's close.
    std::vector<std::unique_ptr<Stream>> vGone;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        vGone.swap(m_vStreams);
        m_bInit = false;
        m_bClockDriven = false;
        m_nDevice = -1;
    }
    SetError(ZR_AUDIO_OK);
    return true;
}

// The pointer is good only while m_mutex stays held, since StreamFree and Free take streams out
// under it. A failure sets the error code; on success the caller sets its own.
zR_AudioMixer::Stream* zR_AudioMixer::Find(zR_AudioHandle handle)
{
    for (const std::unique_ptr<Stream>& pStream : m_vStreams) {
        if (pStream->handle == handle)
            return pStream.get();
    }
    SetError(ZR_AUDIO_ERROR_HANDLE);
    return nullptr;
}

zR_AudioHandle zR_AudioMixer::AddStream(std::unique_ptr<Stream> pStream, std::uint32_t nFlags)
{
    pStream->bLoop = (nFlags & ZR_AUDIO_SAMPLE_LOOP) != 0;
    pStream->vScratch.resize(static_cast<size_t>(kChunkFrames) * ZR_AUDIO_OUTPUT_CHANNELS);
    const long nRate = pStream->decoder.GetRate();
    if (nRate != ZR_AUDIO_OUTPUT_RATE) {
        // Always two channels in, even for a mono source, because MixResampled spreads mono over
        // both sides before it feeds the resampler. Only the rate is converted here.
        pStream->pResampler = SDL_NewAudioStream(AUDIO_F32SYS, ZR_AUDIO_OUTPUT_CHANNELS, static_cast<int>(nRate),
                                                 AUDIO_F32SYS, ZR_AUDIO_OUTPUT_CHANNELS, ZR_AUDIO_OUTPUT_RATE);
        if (!pStream->pResampler) {
            SetError(ZR_AUDIO_ERROR_FILEFORM);
            return 0;
        }
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    pStream->handle = m_nNextHandle++;
    // When the counter wraps round, 0 is skipped, as it would read as a failed create.
    if (m_nNextHandle == 0)
        m_nNextHandle = 1;
    const zR_AudioHandle handle = pStream->handle;
    m_vStreams.push_back(std::move(pStream));
    SetError(ZR_AUDIO_OK);
    return handle;
}

zR_AudioHandle zR_AudioMixer::StreamCreateFile(bool bMemory, const std::string& sPath, std::uint64_t nOffset,
                                               std::uint64_t nLength, std::uint32_t nFlags)
{
    if (!m_bInit) {
        SetError(ZR_AUDIO_ERROR_INIT);
        return 0;
    }
    // Only whole files on disk are played this way.
    if (bMemory || nOffset != 0 || nLength != 0) {
        SetError(ZR_AUDIO_ERROR_ILLPARAM);
        return 0;
    }
    auto pStream = std::make_unique<Stream>();
    const int nResult = pStream->decoder.OpenFile(sPath);
    if (nResult != ZR_AUDIO_OK) {
        SetError(nResult);
        return 0;
    }
    return AddStream(std::move(pStream), nFlags);
}

zR_AudioHandle zR_AudioMixer::StreamCreateFileUser(std::uint32_t, std::uint32_t nFlags,
                                                   const zR_AudioFileProcs& procs, void* user)
{
    if (!m_bInit) {
        SetError(ZR_AUDIO_ERROR_INIT);
        return 0;
    }
    if (!procs.read) {
        SetError(ZR_AUDIO_ERROR_ILLPARAM);
        return 0;
    }
    auto pStream = std::make_unique<Stream>();
    const int nResult = pStream->decoder.OpenUser(procs, user);
    if (nResult != ZR_AUDIO_OK) {
        // Not a stream yet: the caller's close is not called for it.
        SetError(nResult);
        return 0;
    }
    // Set only once the decoder has accepted the stream: from here on, destroying it calls
    // procs.close.
    pStream->bUser = true;
    pStream->procs = procs;
    pStream->user = user;
    return AddStream(std::move(pStream), nFlags);
}

bool zR_AudioMixer::StreamFree(zR_AudioHandle stream)
{
    std::unique_ptr<Stream> pGone;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = std::find_if(m_vStreams.begin(), m_vStreams.end(),
                               [stream](const std::unique_ptr<Stream>& p) { return p->handle == stream; });
        if (it == m_vStreams.end()) {
            SetError(ZR_AUDIO_ERROR_HANDLE);
            return false;
        }
        // Out of the list while locked, so Mix can no longer reach the stream when it is destroyed
        // below.
        pGone = std::move(*it);
        m_vStreams.erase(it);
    }
    // The decoder and the caller's close run outside the lock.
    pGone.reset();
    SetError(ZR_AUDIO_OK);
    return true;
}

// Moves the decoder first; if that fails, position and resampler stay as they were. Otherwise the
// resampler is emptied, or frames from the old place would be heard first, and bDrained is cleared
// so that MixResampled reads the decoder again.
bool zR_AudioMixer::Seek(Stream& stream, std::uint64_t nFrame)
{
    if (!stream.decoder.SeekFrame(nFrame))
        return false;
    stream.nFrame = nFrame;
    stream.bDrained = false;
    if (stream.pResampler)
        SDL_AudioStreamClear(stream.pResampler);
    return true;
}

bool zR_AudioMixer::ChannelPlay(zR_AudioHandle channel, bool bRestart)
{
    // Called before the lock, which Mix takes itself. It settles the time up to now while the
    // stream is still in its old state: a stream started 500 ms after the last advance would
    // otherwise jump 22050 frames ahead at the next one.
    AdvanceByClock();
    std::lock_guard<std::mutex> lock(m_mutex);
    Stream* pStream = Find(channel);
    if (!pStream)
        return false;
    if (!m_bClockDriven && IsDeviceLost()) {
        SetError(ZR_AUDIO_ERROR_START);
        return false;
    }
    if (bRestart && !Seek(*pStream, 0)) {
        SetError(ZR_AUDIO_ERROR_FILEFORM);
        return false;
    }
    pStream->state = Stream::State::Playing;
    SetError(ZR_AUDIO_OK);
    return true;
}

bool zR_AudioMixer::ChannelPause(zR_AudioHandle channel)
{
    // A stream whose end has passed by the clock becomes Stopped here, and the pause is then
    // refused with ZR_AUDIO_ERROR_NOPLAY.
    AdvanceByClock();
    std::lock_guard<std::mutex> lock(m_mutex);
    Stream* pStream = Find(channel);
    if (!pStream)
        return false;
    if (pStream->state == Stream::State::Paused) {
        SetError(ZR_AUDIO_ERROR_ALREADY);
        return false;
    }
    if (pStream->state != Stream::State::Playing) {
        SetError(ZR_AUDIO_ERROR_NOPLAY);
        return false;
    }
    pStream->state = Stream::State::Paused;
    SetError(ZR_AUDIO_OK);
    return true;
}

bool zR_AudioMixer::ChannelStop(zR_AudioHandle channel)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Stream* pStream = Find(channel);
    if (!pStream)
        return false;
    // Only the state changes. The decoder's place and the resampler's frames stay, so ChannelPlay
    // without bRestart goes on from here.
    pStream->state = Stream::State::Stopped;
    SetError(ZR_AUDIO_OK);
    return true;
}

bool zR_AudioMixer::ChannelSetAttribute(zR_AudioHandle channel, std::uint32_t nAttribute, float fValue)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Stream* pStream = Find(channel);
    if (!pStream)
        return false;
    // A value that differs from itself is NaN, which std::clamp would pass on into the gain and so
    // into the mix.
    if (nAttribute != ZR_AUDIO_ATTRIB_VOL || !(fValue == fValue)) {
        SetError(ZR_AUDIO_ERROR_ILLPARAM);
        return false;
    }
    pStream->fGain = std::clamp(fValue, 0.0f, 1.0f);
    SetError(ZR_AUDIO_OK);
    return true;
}

std::uint32_t zR_AudioMixer::ChannelIsActive(zR_AudioHandle channel)
{
    // On the wall clock nothing else moves the streams, so a caller polling here for the end would
    // wait forever without this.
    AdvanceByClock();
    std::lock_guard<std::mutex> lock(m_mutex);
    Stream* pStream = Find(channel);
    if (!pStream)
        return ZR_AUDIO_ACTIVE_STOPPED;
    SetError(ZR_AUDIO_OK);
    if (!m_bClockDriven && IsDeviceLost())
        return ZR_AUDIO_ACTIVE_STOPPED;
    switch (pStream->state) {
    case Stream::State::Playing:
        return ZR_AUDIO_ACTIVE_PLAYING;
    case Stream::State::Paused:
        return ZR_AUDIO_ACTIVE_PAUSED;
    case Stream::State::Stopped:
        break;
    }
    return ZR_AUDIO_ACTIVE_STOPPED;
}

int zR_AudioMixer::ChannelGetDevice(zR_AudioHandle channel)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!Find(channel))
        return -1;
    if (!m_bClockDriven && IsDeviceLost()) {
        SetError(ZR_AUDIO_ERROR_DEVICE);
        return -1;
    }
    SetError(ZR_AUDIO_OK);
    // 0 when the output runs without a device, as Init left it.
    return m_nDevice;
}

std::uint64_t zR_AudioMixer::ChannelGetPosition(zR_AudioHandle channel, std::uint32_t nMode)
{
    AdvanceByClock();
    std::lock_guard<std::mutex> lock(m_mutex);
    Stream* pStream = Find(channel);
    if (!pStream)
        return ZR_AUDIO_POSITION_ERROR;
    if (nMode != ZR_AUDIO_POS_BYTE) {
        SetError(ZR_AUDIO_ERROR_ILLPARAM);
        return ZR_AUDIO_POSITION_ERROR;
    }
    SetError(ZR_AUDIO_OK);
    // Two bytes a sample: one second of 22050 Hz mono is 22050 * 1 * 2 = 44100 bytes. nFrame
    // counts source frames, and for a resampled stream those already fed to the resampler, so it
    // can run slightly ahead of what was mixed.
    return pStream->nFrame * static_cast<std::uint64_t>(pStream->decoder.GetChannels()) * 2;
}

bool zR_AudioMixer::ChannelSetPosition(zR_AudioHandle channel, std::uint64_t nPosition, std::uint32_t nMode)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Stream* pStream = Find(channel);
    if (!pStream)
        return false;
    // The reverse of ChannelGetPosition, rounded down to a whole frame: byte 10 of a stereo stream
    // is 10 / 4 = frame 2. The check below also keeps a zero from being divided by.
    const auto nFrameBytes = static_cast<std::uint64_t>(pStream->decoder.GetChannels()) * 2;
    if (nMode != ZR_AUDIO_POS_BYTE || nFrameBytes == 0) {
        SetError(ZR_AUDIO_ERROR_ILLPARAM);
        return false;
    }
    if (!Seek(*pStream, nPosition / nFrameBytes)) {
        // Past the end, or a stream that cannot get there again.
        SetError(ZR_AUDIO_ERROR_ILLPARAM);
        return false;
    }
    SetError(ZR_AUDIO_OK);
    return true;
}

void zR_AudioMixer::Mix(float* pOut, int nFrames)
{
    // The streams only add to the buffer, so it has to start silent; with nothing playing it stays
    // silent.
    std::fill(pOut, pOut + static_cast<size_t>(nFrames) * ZR_AUDIO_OUTPUT_CHANNELS, 0.0f);
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const std::unique_ptr<Stream>& pStream : m_vStreams) {
        if (pStream->state == Stream::State::Playing)
            MixStream(*pStream, pOut, nFrames);
    }
}

void zR_AudioMixer::MixStream(Stream& stream, float* pOut, int nFrames)
{
    if (stream.pResampler)
        MixResampled(stream, pOut, nFrames);
    else
        MixDirect(stream, pOut, nFrames);
}

// Called when the decoder has no more frames. True means it stands at the start again and reading
// can go on. The resampler is not cleared, so the end of one round runs into the next without a
// gap. False, for no loop or a failed rewind, lets the caller end the stream.
bool zR_AudioMixer::LoopOrEnd(Stream& stream)
{
    if (stream.bLoop && stream.decoder.Rewind()) {
        stream.nFrame = 0;
        return true;
    }
    return false;
}

void zR_AudioMixer::MixDirect(Stream& stream, float* pOut, int nFrames)
{
    const int nChannels = stream.decoder.GetChannels();
    const float fGain = stream.fGain;
    int nDone = 0;
    // Counts the reads in a row that gave no frames. A negative result is simply read again and 0,
    // the end, goes through LoopOrEnd; both count towards kMaxDamagedReads.
    int nFailures = 0;
    while (nDone < nFrames) {
        float** ppPcm = nullptr;
        // May give fewer frames than asked for, hence the loop; ppPcm holds one array per channel,
        // not interleaved samples.
        const long nRead = stream.decoder.Read(&ppPcm, nFrames - nDone);
        if (nRead > 0) {
            const float* pLeft = ppPcm[0];
            // Mono plays on both sides; of more than two channels only the first two are heard.
            const float* pRight = nChannels > 1 ? ppPcm[1] : ppPcm[0];
            float* pDest = pOut + static_cast<size_t>(nDone) * 2;
            for (long i = 0; i < nRead; ++i) {
                pDest[2 * i] += pLeft[i] * fGain;
                pDest[2 * i + 1] += pRight[i] * fGain;
            }
            nDone += static_cast<int>(nRead);
            stream.nFrame += static_cast<std::uint64_t>(nRead);
            nFailures = 0;
            continue;
        }
        // An empty looping file must not spin: give up after a few rounds.
        if (++nFailures <= zR_VorbisDecoder::kMaxDamagedReads && (nRead < 0 || LoopOrEnd(stream)))
            continue;
        // The rest of the buffer keeps what the other streams have put there.
        stream.state = Stream::State::Stopped;
        return;
    }
}

// Takes converted frames while the resampler has some and feeds it one decoded chunk when it is
// empty, until the buffer is full or the stream ends.
void zR_AudioMixer::MixResampled(Stream& stream, float* pOut, int nFrames)
{
    const int nChannels = stream.decoder.GetChannels();
    const float fGain = stream.fGain;
    float* pScratch = stream.vScratch.data();
    int nDone = 0;
    int nFailures = 0;
    while (nDone < nFrames) {
        // SDL counts in bytes, and a stereo float frame takes 8: 4096 bytes are 512 frames. A part
        // of a frame does not count.
        const int nAvailable = SDL_AudioStreamAvailable(stream.pResampler) / kFrameBytes;
        if (nAvailable > 0) {
            // Bounded by what is ready, what the buffer still lacks and what the scratch buffer
            // holds.
            const int nWanted = std::min({nAvailable, nFrames - nDone, kChunkFrames});
            const int nGot = SDL_AudioStreamGet(stream.pResampler, pScratch, nWanted * kFrameBytes) / kFrameBytes;
            if (nGot <= 0)
                break;
            float* pDest = pOut + static_cast<size_t>(nDone) * 2;
            // The gain is applied after resampling, so a new volume does not wait for the frames
            // still held in the resampler.
            for (int i = 0; i < nGot * 2; ++i)
                pDest[i] += pScratch[i] * fGain;
            nDone += nGot;
            continue;
        }
        // The decoder had ended and the resampler has now run empty, so everything has been mixed.
        // bDrained is cleared so that a later ChannelPlay reads the decoder again.
        if (stream.bDrained) {
            stream.state = Stream::State::Stopped;
            stream.bDrained = false;
            return;
        }
        float** ppPcm = nullptr;
        // Never more than kChunkFrames, the size of the scratch buffer filled below.
        const long nRead = stream.decoder.Read(&ppPcm, kChunkFrames);
        if (nRead > 0) {
            const float* pLeft = ppPcm[0];
            const float* pRight = nChannels > 1 ? ppPcm[1] : ppPcm[0];
            for (long i = 0; i < nRead; ++i) {
                pScratch[2 * i] = pLeft[i];
                pScratch[2 * i + 1] = pRight[i];
            }
            SDL_AudioStreamPut(stream.pResampler, pScratch, static_cast<int>(nRead) * kFrameBytes);
            stream.nFrame += static_cast<std::uint64_t>(nRead);
            nFailures = 0;
            continue;
        }
        if (++nFailures <= zR_VorbisDecoder::kMaxDamagedReads && (nRead < 0 || LoopOrEnd(stream)))
            continue;
        // The resampler holds back a few frames until it is told the input ended.
        SDL_AudioStreamFlush(stream.pResampler);
        // The stream keeps playing: the next rounds mix what the flush released, and only then
        // does it stop.
        stream.bDrained = true;
    }
}

void zR_AudioMixer::AdvanceByClock()
{
    if (!m_bClockDriven || !m_pWallClock)
        return;
    // Counted from the start rather than summed over the calls, so rounding does not add up: 10 ms
    // give 441 frames, where ten steps of 1 ms at 44 frames would give 440.
    const std::uint64_t nTarget = (m_pWallClock->GetMilliseconds() - m_nClockStartMs) * ZR_AUDIO_OUTPUT_RATE / 1000;
    // After a pause of 10 s, 441000 frames are due: 352800 are skipped and only the last 88200 are
    // mixed, so the streams move on by two seconds, not ten.
    if (nTarget - m_nClockFrames > kMaxCatchUpFrames)
        m_nClockFrames = nTarget - kMaxCatchUpFrames;
    auto nFrames = static_cast<int>(nTarget - m_nClockFrames);
    m_nClockFrames = nTarget;
    // The mixed sound is thrown away; what counts is that decoders and positions advance and
    // streams reach their end.
    m_vDiscard.resize(static_cast<size_t>(kChunkFrames) * ZR_AUDIO_OUTPUT_CHANNELS);
    while (nFrames > 0) {
        // In steps, because m_vDiscard holds only kChunkFrames frames.
        const int nStep = std::min(nFrames, kChunkFrames);
        Mix(m_vDiscard.data(), nStep);
        nFrames -= nStep;
    }
}
