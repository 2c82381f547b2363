// The audio layer: decoding, mixing, loops, resampling, errors and device
// loss on the null output read back as samples, and one clip played to its
// end on SDL's dummy driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include <SDL2/SDL.h>

#include "platform/clock.h"
#include "platform/audio/vorbis_decoder.h"
#include "platform/null/null_audio_output.h"
#include "platform/sdl/sdl_audio_output.h"
#include "support/sound_support.h"

namespace {

using namespace sound_test;

// Runs the null output by hand: time passes for a stream only as the test pumps frames, so
// positions and lengths can be checked exactly.
class AudioOutputTest : public ::testing::Test {
protected:
    // All frame counts in these tests rest on this output rate: 4410 frames are 0.1 s.
    void SetUp() override { ASSERT_TRUE(output.Init(-1, 44100, 0)); }

    // Writes the tone into the sandbox and opens it as a file stream. A failed open is reported
    // here but still returns 0, so the caller goes on with an invalid handle.
    zR_AudioHandle Open(const std::string& sName, const zR_FixtureTone& tone, bool bLoop = false)
    {
        const zR_AudioHandle stream =
            output.StreamCreateFile(false, sandbox.FullPath(sandbox.PutTone(sName, tone)), 0, 0,
                                    ZR_AUDIO_UNICODE | (bLoop ? ZR_AUDIO_SAMPLE_LOOP : 0u));
        EXPECT_NE(stream, 0u) << output.ErrorGetCode();
        return stream;
    }

    // Declared before the output, so the output is destroyed first and its streams are closed
    // while the sandbox still exists.
    SoundSandbox sandbox;
    zR_NullAudioOutput output;
};

// One tone to play and measure. An fRight of 0 means that the right side is expected to carry the
// left frequency, as with mono.
struct ToneRow {
    const char* szName;
    int nRate;
    int nChannels;
    float fLeft;
    float fRight;
    float fGain;
};

class AudioToneTest : public AudioOutputTest, public ::testing::WithParamInterface<ToneRow> {};

TEST_P(AudioToneTest, PlaysAtItsFrequencyAndLevel)
{
    const ToneRow& row = GetParam();
    zR_FixtureTone tone = Tone(1.0f, row.fLeft, row.nRate, row.nChannels);
    tone.fRightFrequency = row.fRight;
    const zR_AudioHandle stream = Open("tone", tone);
    // Set before playing, so the gain holds from the first mixed sample.
    ASSERT_TRUE(output.ChannelSetAttribute(stream, ZR_AUDIO_ATTRIB_VOL, row.fGain));
    ASSERT_TRUE(output.ChannelPlay(stream, true));
    // Skip the first tenth: the resampler starts from silence.
    output.Pump(4410);
    // Half a second is measured after the skipped tenth, 0.6 s in all, so the one-second clip
    // cannot end inside the measurement.
    const std::vector<float> vMixed = output.Pump(22050);
    const float fRight = row.fRight > 0.0f ? row.fRight : row.fLeft;
    EXPECT_NEAR(FrequencyOf(Channel(vMixed, 0)), row.fLeft, row.fLeft * 0.01);
    EXPECT_NEAR(FrequencyOf(Channel(vMixed, 1)), fRight, fRight * 0.01);
    // A sine of peak 0.5 has an RMS of 0.5 / sqrt(2).
    const double dExpected = 0.5 / std::sqrt(2.0) * row.fGain;
    // For a gain of 0.25 the expected level is 0.3536 * 0.25, about 0.088, with 5 percent allowed
    // either way.
    EXPECT_NEAR(RmsOf(Channel(vMixed, 0)), dExpected, dExpected * 0.05);
    EXPECT_NEAR(RmsOf(Channel(vMixed, 1)), dExpected, dExpected * 0.05);
}

// The rows cover direct playback and resampling both up and down. Each tone stays below half of
// its file's rate, which is why the 1000 Hz file carries only 110 Hz. The row names become test
// names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Tones, AudioToneTest,
                         ::testing::Values(ToneRow{"MonoOnBothSides", 44100, 1, 441.0f, 0.0f, 1.0f},
                                           ToneRow{"StereoKeepsLeftAndRight", 44100, 2, 441.0f, 882.0f, 1.0f},
                                           ToneRow{"GainIsLinear", 44100, 1, 441.0f, 0.0f, 0.25f},
                                           ToneRow{"ResampledFrom22050AtThePitch", 22050, 1, 441.0f, 0.0f, 1.0f},
                                           ToneRow{"ResampledStereoFrom48000", 48000, 2, 300.0f, 600.0f, 0.5f},
                                           ToneRow{"ResampledFrom5000", 5000, 1, 441.0f, 0.0f, 1.0f},
                                           ToneRow{"ResampledFromTheLowest1000", 1000, 1, 110.0f, 0.0f, 1.0f}),
                         [](const ::testing::TestParamInfo<ToneRow>& info) { return info.param.szName; });

// Frames until the stream stops, pumped in blocks of 441.
int FramesUntilStopped(zR_NullAudioOutput& output, zR_AudioHandle stream, int nLimit)
{
    int nFrames = 0;
    // The state is checked between blocks, so the result is rounded up to a multiple of 441. The
    // limit ends the loop for a stream that never stops.
    while (output.ChannelIsActive(stream) == ZR_AUDIO_ACTIVE_PLAYING && nFrames < nLimit) {
        output.Pump(441);
        nFrames += 441;
    }
    return nFrames;
}

TEST_F(AudioOutputTest, AStreamEndsAfterItsLengthAlsoWhenResampled)
{
    for (const int nRate : {44100, 22050}) {
        const zR_AudioHandle stream = Open("clip" + std::to_string(nRate), Tone(0.5f, 441.0f, nRate));
        ASSERT_TRUE(output.ChannelPlay(stream, true));
        const int nFrames = FramesUntilStopped(output, stream, 44100 * 2);
        // Half a second is 22050 output frames whatever the file's rate. The slack is two blocks
        // of 441.
        EXPECT_NEAR(nFrames, 22050, 882) << nRate;
        // The whole clip: 0.5 s of 16-bit mono at its own rate.
        EXPECT_EQ(output.ChannelGetPosition(stream, ZR_AUDIO_POS_BYTE), static_cast<std::uint64_t>(nRate) / 2 * 2)
            << nRate;
        EXPECT_TRUE(output.StreamFree(stream));
    }
}

TEST_F(AudioOutputTest, ALoopHasNoGapAtItsSeam)
{
    // 44 whole periods in 0.1 s: the loop's seam falls on a zero crossing.
    const zR_AudioHandle stream = Open("loop", Tone(0.1f, 440.0f), true);
    ASSERT_TRUE(output.ChannelPlay(stream, true));
    const std::vector<float> vMixed = Channel(output.Pump(45100), 0);
    EXPECT_EQ(output.ChannelIsActive(stream), ZR_AUDIO_ACTIVE_PLAYING);
    EXPECT_NEAR(FrequencyOf(vMixed), 440.0, 2.0);
    // A gap would show as a stretch without any loud sample; a period is about 100 samples.
    for (size_t i = 0; i + 100 <= vMixed.size(); i += 50) {
        // Finds the sample of largest magnitude in a window of 100, about one period of 440 Hz at
        // 44100. Windows overlap by half, so a gap across a window border is seen too. The tone
        // peaks at 0.5, which leaves room above the 0.4 limit.
        const float fPeak = std::abs(*std::max_element(vMixed.begin() + static_cast<long>(i),
                                                       vMixed.begin() + static_cast<long>(i) + 100,
                                                       [](float a, float b) { return std::abs(a) < std::abs(b); }));
        ASSERT_GT(fPeak, 0.4f) << "at sample " << i;
    }
    // The position wraps at the loop: ten loops of 4410 frames and 1000 more have played.
    EXPECT_EQ(output.ChannelGetPosition(stream, ZR_AUDIO_POS_BYTE), 1000u * 2);
}

TEST_F(AudioOutputTest, PauseResumeAndPositionControlThePlayback)
{
    const zR_AudioHandle stream = Open("clip", Tone(1.0f));
    ASSERT_TRUE(output.ChannelPlay(stream, true));
    output.Pump(4410);
    ASSERT_TRUE(output.ChannelPause(stream));
    EXPECT_EQ(output.ChannelIsActive(stream), ZR_AUDIO_ACTIVE_PAUSED);
    // Pumping a paused stream gives pure silence and must not move its position, which the next
    // check confirms: still 4410 frames of 2 bytes each.
    EXPECT_EQ(RmsOf(output.Pump(4410)), 0.0);
    EXPECT_EQ(output.ChannelGetPosition(stream, ZR_AUDIO_POS_BYTE), 4410u * 2);
    // With false the stream goes on from where it was paused, so another 4410 frames bring it to
    // 8820.
    ASSERT_TRUE(output.ChannelPlay(stream, false));
    EXPECT_GT(RmsOf(output.Pump(4410)), 0.3);
    EXPECT_EQ(output.ChannelGetPosition(stream, ZR_AUDIO_POS_BYTE), 8820u * 2);
    ASSERT_TRUE(output.ChannelSetPosition(stream, 40000u * 2, ZR_AUDIO_POS_BYTE));
    // From frame 40000 there are 4100 left of the 44100. Nine blocks of 441 cover only 3969, so
    // the stream stops in the tenth, at 4410.
    EXPECT_EQ(FramesUntilStopped(output, stream, 44100), 4410);
    // Restart plays from the beginning again.
    ASSERT_TRUE(output.ChannelPlay(stream, true));
    EXPECT_EQ(output.ChannelGetPosition(stream, ZR_AUDIO_POS_BYTE), 0u);
}

// One call on the shared output and stream, with the error code it must leave. The call returns
// true for success.
struct ErrorRow {
    const char* szName;
    std::function<bool(zR_NullAudioOutput&, zR_AudioHandle)> call;
    int nError;
};

TEST_F(AudioOutputTest, FailuresGiveTheirErrorCodes)
{
    const zR_AudioHandle stream = Open("clip", Tone(0.2f));
    const std::string sNotVorbis = sandbox.FullPath(sandbox.PutBytes("text", "not an ogg file at all"));
    // The rows are a sequence, not independent cases: pausing fails until the play row has run,
    // the second pause fails because of the first, and the last row needs the stream freed before
    // it. Reordering them changes the expected codes.
    const std::vector<ErrorRow> vRows = {
        {"pause before play", [](auto& o, auto s) { return o.ChannelPause(s); }, ZR_AUDIO_ERROR_NOPLAY},
        {"play", [](auto& o, auto s) { return o.ChannelPlay(s, true); }, ZR_AUDIO_OK},
        {"pause", [](auto& o, auto s) { return o.ChannelPause(s); }, ZR_AUDIO_OK},
        {"pause twice", [](auto& o, auto s) { return o.ChannelPause(s); }, ZR_AUDIO_ERROR_ALREADY},
        {"bad handle", [](auto& o, auto s) { return o.ChannelPlay(s + 100, true); }, ZR_AUDIO_ERROR_HANDLE},
        {"bad handle device", [](auto& o, auto s) { return o.ChannelGetDevice(s + 100) != -1; }, ZR_AUDIO_ERROR_HANDLE},
        {"bad attribute", [](auto& o, auto s) { return o.ChannelSetAttribute(s, 99, 1.0f); }, ZR_AUDIO_ERROR_ILLPARAM},
        {"missing file", [](auto& o, auto) { return o.StreamCreateFile(false, "/nonexistent/x.ogg", 0, 0, 0) != 0; },
         ZR_AUDIO_ERROR_FILEOPEN},
        {"not vorbis", [&](auto& o, auto) { return o.StreamCreateFile(false, sNotVorbis, 0, 0, 0) != 0; },
         ZR_AUDIO_ERROR_FILEFORM},
        {"init twice", [](auto& o, auto) { return o.Init(-1, 44100, 0); }, ZR_AUDIO_ERROR_ALREADY},
        {"free", [](auto& o, auto s) { return o.StreamFree(s); }, ZR_AUDIO_OK},
        {"freed handle", [](auto& o, auto s) { return o.ChannelStop(s); }, ZR_AUDIO_ERROR_HANDLE},
    };
    for (const ErrorRow& row : vRows) {
        const bool bResult = row.call(output, stream);
        // The returned result and the error code must agree. Successful rows after failing ones
        // also show that a success resets the code to ZR_AUDIO_OK.
        EXPECT_EQ(bResult, row.nError == ZR_AUDIO_OK) << row.szName;
        EXPECT_EQ(output.ErrorGetCode(), row.nError) << row.szName;
    }
    // Queries on a freed handle still answer: the state reads as stopped, and the position gives
    // the error value instead of a count.
    EXPECT_EQ(output.ChannelIsActive(stream), ZR_AUDIO_ACTIVE_STOPPED);
    EXPECT_EQ(output.ChannelGetPosition(stream, ZR_AUDIO_POS_BYTE), ZR_AUDIO_POSITION_ERROR);
}

TEST_F(AudioOutputTest, ALostDeviceStopsEveryStreamUntilTheOutputOpensAgain)
{
    // A looping stream never ends by itself, so a stopped state can only come from the lost
    // device.
    const zR_AudioHandle stream = Open("loop", Tone(0.1f, 440.0f), true);
    ASSERT_TRUE(output.ChannelPlay(stream, true));
    output.LoseDevice();
    EXPECT_EQ(output.ChannelIsActive(stream), ZR_AUDIO_ACTIVE_STOPPED);
    // After the loss the handle is still known and the error names the device. After Free the same
    // query fails with a handle error, because the stream itself is gone.
    EXPECT_EQ(output.ChannelGetDevice(stream), -1);
    EXPECT_EQ(output.ErrorGetCode(), ZR_AUDIO_ERROR_DEVICE);
    EXPECT_FALSE(output.ChannelPlay(stream, false));
    ASSERT_TRUE(output.Free());
    EXPECT_EQ(output.ChannelGetDevice(stream), -1);
    EXPECT_EQ(output.ErrorGetCode(), ZR_AUDIO_ERROR_HANDLE);
    ASSERT_TRUE(output.Init(-1, 44100, 0));
    // The first opening was in SetUp. The old stream does not come back, so a new one is opened to
    // show that device 1 works again.
    EXPECT_EQ(output.GetOpenCount(), 2);
    EXPECT_EQ(output.ChannelGetDevice(Open("loop2", Tone(0.1f, 440.0f), true)), 1);
}

TEST_F(AudioOutputTest, TheDeviceListStartsWithNoSound)
{
    zR_AudioDeviceInfo info;
    // Entry 0 is the silent device, recognised by its empty driver name. The real device is entry
    // 1, and the list ends there.
    ASSERT_TRUE(output.GetDeviceInfo(0, info));
    EXPECT_EQ(info.flags, ZR_AUDIO_DEVICE_ENABLED);
    EXPECT_TRUE(info.driver.empty());
    ASSERT_TRUE(output.GetDeviceInfo(1, info));
    EXPECT_EQ(info.flags, ZR_AUDIO_DEVICE_ENABLED | ZR_AUDIO_DEVICE_DEFAULT);
    EXPECT_FALSE(info.driver.empty());
    EXPECT_FALSE(output.GetDeviceInfo(2, info));
    // Disabling removes only the enabled flag and the entry stays listed as the default. Removing
    // the device takes the entry away and brings the count to 0.
    output.SetDeviceEnabled(false);
    ASSERT_TRUE(output.GetDeviceInfo(1, info));
    EXPECT_EQ(info.flags, ZR_AUDIO_DEVICE_DEFAULT);
    output.SetDevicePresent(false);
    EXPECT_FALSE(output.GetDeviceInfo(1, info));
    EXPECT_EQ(output.GetOutputDeviceCount(), 0);
}

// A user stream over bytes in memory, as the engine's input streams are read.
struct MemorySource {
    std::vector<std::uint8_t> vBytes;
    // Stays within 0 and the size of vBytes, which the read callback relies on for its
    // subtraction.
    size_t nPosition = 0;
    // The counters let a test see how often the output called back.
    int nCloses = 0;
    int nSeeks = 0;
};

// The callbacks stand in the order close, length, read, seek. Each gets the MemorySource passed at
// creation as its user pointer, so the source must outlive the stream. The length callback answers
// 0, so the size is not known from it.
const zR_AudioFileProcs kMemoryProcs = {
    [](void* user) { ++static_cast<MemorySource*>(user)->nCloses; },
    [](void*) -> std::uint64_t { return 0; },
    [](void* pBuffer, std::uint32_t nLength, void* user) -> std::uint32_t {
        auto* pSource = static_cast<MemorySource*>(user);
        // Limited to the bytes that are left. At the end this is 0, and the returned 0 tells the
        // reader that there is no more data.
        const size_t nCount = std::min<size_t>(nLength, pSource->vBytes.size() - pSource->nPosition);
        std::memcpy(pBuffer, pSource->vBytes.data() + pSource->nPosition, nCount);
        pSource->nPosition += nCount;
        return static_cast<std::uint32_t>(nCount);
    },
    [](std::uint64_t nOffset, void* user) {
        auto* pSource = static_cast<MemorySource*>(user);
        ++pSource->nSeeks;
        // A seek past the end stops at the end, which keeps the remaining count in the read
        // callback from wrapping round.
        pSource->nPosition = std::min<size_t>(nOffset, pSource->vBytes.size());
        return true;
    },
};

TEST_F(AudioOutputTest, AUserStreamLoopsAndSeeksByReadingAgainFromTheStart)
{
    MemorySource source;
    source.vBytes = zR_VorbisWriter::Tone(Tone(0.1f, 440.0f));
    const zR_AudioHandle stream =
        output.StreamCreateFileUser(ZR_AUDIO_STREAMFILE_NOBUFFER, ZR_AUDIO_SAMPLE_LOOP, kMemoryProcs, &source);
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(output.ChannelPlay(stream, true));
    // Half a second is five times the clip's 4410 frames, so the stream has to return to its start
    // again and again. The seek counter below makes that visible.
    const std::vector<float> vMixed = Channel(output.Pump(22050), 0);
    EXPECT_NEAR(FrequencyOf(vMixed), 440.0, 2.0);
    EXPECT_GE(source.nSeeks, 5);
    ASSERT_TRUE(output.ChannelSetPosition(stream, 4000u * 2, ZR_AUDIO_POS_BYTE));
    EXPECT_EQ(output.ChannelGetPosition(stream, ZR_AUDIO_POS_BYTE), 4000u * 2);
    // Frame 5000 lies past the clip's 4410 frames and is refused, even though the stream loops.
    EXPECT_FALSE(output.ChannelSetPosition(stream, 5000u * 2, ZR_AUDIO_POS_BYTE));
    // Neither looping nor seeking may close the source. Only StreamFree does, and exactly once.
    EXPECT_EQ(source.nCloses, 0);
    ASSERT_TRUE(output.StreamFree(stream));
    EXPECT_EQ(source.nCloses, 1);
}

TEST_F(AudioOutputTest, HeadersOutsideWhatIsPlayedAreRefusedAtOpen)
{
    struct Case {
        const char* szName;
        long nHeaderRate;
        bool bHeadersOnly;
        int nError;
    };
    // Rates from 1000 to 192000 Hz are accepted, both ends included; 999 and 192001 check the
    // values just outside. A file with headers but no sound has its own error.
    const Case cases[] = {
        {"1 Hz", 1, false, ZR_AUDIO_ERROR_FREQ},
        {"0 Hz", 0, false, ZR_AUDIO_ERROR_FREQ},
        {"just below 1000 Hz", 999, false, ZR_AUDIO_ERROR_FREQ},
        {"just above 192000 Hz", 192001, false, ZR_AUDIO_ERROR_FREQ},
        {"a rate past 2^31", 0xfffffff0L, false, ZR_AUDIO_ERROR_FREQ},
        {"headers only", -1, true, ZR_AUDIO_ERROR_EMPTY},
        {"1000 Hz", 1000, false, ZR_AUDIO_OK},
        {"192000 Hz", 192000, false, ZR_AUDIO_OK},
    };
    // The same bytes are opened as a file and as a user stream, and both ways must give the same
    // code. The code is read straight after each open, before another call can replace it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        zR_FixtureTone tone = Tone(0.2f);
        tone.nHeaderRate = c.nHeaderRate;
        tone.bHeadersOnly = c.bHeadersOnly;
        const std::vector<std::uint8_t> vBytes = zR_VorbisWriter::Tone(tone);
        ASSERT_FALSE(vBytes.empty());
        const std::string sPath = sandbox.FullPath(sandbox.PutBytes("hostile", std::string(vBytes.begin(), vBytes.end())));
        const zR_AudioHandle file = output.StreamCreateFile(false, sPath, 0, 0, ZR_AUDIO_UNICODE);
        EXPECT_EQ(output.ErrorGetCode(), c.nError);
        MemorySource source;
        source.vBytes = vBytes;
        const zR_AudioHandle user = output.StreamCreateFileUser(ZR_AUDIO_STREAMFILE_NOBUFFER, 0, kMemoryProcs, &source);
        EXPECT_EQ(output.ErrorGetCode(), c.nError);
        if (c.nError != ZR_AUDIO_OK) {
            EXPECT_EQ(file, 0u);
            EXPECT_EQ(user, 0u);
            continue;
        }
        // Played, from the first sample on: what was decoded at open is not lost.
        for (const zR_AudioHandle stream : {file, user}) {
            ASSERT_NE(stream, 0u);
            // Played without a restart: rewinding would decode the beginning afresh and hide a
            // loss of the samples read at open.
            ASSERT_TRUE(output.ChannelPlay(stream, false));
        }
        const std::vector<float> vMixed = Channel(output.Pump(2048), 0);
        EXPECT_GT(RmsOf(vMixed), 0.3);
        // Both streams are freed within the pass, because the user stream reads from source, which
        // goes out of scope at its end.
        for (const zR_AudioHandle stream : {file, user})
            ASSERT_TRUE(output.StreamFree(stream));
    }
}

TEST_F(AudioOutputTest, TheSamplesDecodedAtOpenComeFirstInAnyPieces)
{
    // The same tone read in pieces of 1, 7 and 441 frames matches one read whole.
    const std::string sPath = sandbox.FullPath(sandbox.PutTone("tone", Tone(0.3f)));
    std::vector<float> vWhole;
    // The large piece comes first and becomes the reference for the others. Every pass uses a
    // fresh decoder, so each one starts with the samples kept from opening.
    for (const int nPiece : {4096, 1, 7, 441}) {
        SCOPED_TRACE(nPiece);
        zR_VorbisDecoder decoder;
        ASSERT_EQ(decoder.OpenFile(sPath), ZR_AUDIO_OK);
        std::vector<float> vRead;
        for (;;) {
            float** ppPcm = nullptr;
            // The decoder may return fewer frames than asked for, so nRead and not nPiece sets how
            // much is copied. The samples belong to the decoder and are copied before the next
            // Read.
            const long nRead = decoder.Read(&ppPcm, nPiece);
            if (nRead <= 0)
                break;
            vRead.insert(vRead.end(), ppPcm[0], ppPcm[0] + nRead);
        }
        if (vWhole.empty())
            vWhole = vRead;
        EXPECT_EQ(vRead, vWhole);
    }
    // 0.3 s at 44100 Hz is 13230 frames. Without this check, four equally short or empty reads
    // would also pass as equal.
    EXPECT_EQ(vWhole.size(), 13230u);
}

// A clock that moves only when told to, so the test controls real time without waiting.
class FakeClock : public zR_Clock {
public:
    uint64_t GetMicroseconds() override { return m_nUs; }
    // Jumps to the requested time instead of sleeping. The maximum keeps the clock from going
    // backwards when that time has already passed.
    void SleepUntil(uint64_t nUs) override { m_nUs = std::max(m_nUs, nUs); }
    void Advance(uint64_t nMs) { m_nUs += nMs * 1000; }
    uint64_t m_nUs = 1000000;
};

TEST(AudioWallClockTest, WithoutADeviceStreamsPlaySilentlyAtRealTime)
{
    SoundSandbox sandbox;
    FakeClock clock;
    zR_NullAudioOutput output(&clock);
    // Init reports failure for want of a device, yet the output stays usable: streams open and
    // play below, timed by the clock.
    EXPECT_FALSE(output.Init(-1, 44100, 0));
    EXPECT_EQ(output.ErrorGetCode(), ZR_AUDIO_ERROR_DEVICE);
    EXPECT_TRUE(output.IsSilent());
    const zR_AudioHandle stream =
        output.StreamCreateFile(false, sandbox.FullPath(sandbox.PutTone("clip", Tone(0.5f))), 0, 0, 0);
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(output.ChannelPlay(stream, true));
    // Device 0 is the silent entry of the device list.
    EXPECT_EQ(output.ChannelGetDevice(stream), 0);
    clock.Advance(400);
    EXPECT_EQ(output.ChannelIsActive(stream), ZR_AUDIO_ACTIVE_PLAYING);
    // 400 ms at 44100 Hz are 17640 frames of 2 bytes. No Pump is needed, as the position follows
    // the clock.
    EXPECT_EQ(output.ChannelGetPosition(stream, ZR_AUDIO_POS_BYTE), 17640u * 2);
    // Now 600 ms have passed, more than the clip's half second, so the stream must have stopped.
    clock.Advance(200);
    EXPECT_EQ(output.ChannelIsActive(stream), ZR_AUDIO_ACTIVE_STOPPED);
}

TEST(SdlAudioOutputTest, PlaysAClipToItsEndOnTheDummyDriver)
{
    // Has to come before Init, because SDL chooses its driver when audio is opened.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    SoundSandbox sandbox;
    zR_SdlAudioOutput output;
    ASSERT_TRUE(output.Init(-1, 44100, 0)) << output.ErrorGetCode() << " " << SDL_GetError();
    EXPECT_FALSE(output.IsSilent());
    EXPECT_GE(output.GetOutputDeviceCount(), 1);
    zR_AudioDeviceInfo info;
    ASSERT_TRUE(output.GetDeviceInfo(1, info));
    EXPECT_NE(info.flags & ZR_AUDIO_DEVICE_DEFAULT, 0u);
    const zR_AudioHandle stream =
        output.StreamCreateFile(false, sandbox.FullPath(sandbox.PutTone("clip", Tone(0.3f, 441.0f, 22050))), 0, 0, 0);
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(output.ChannelPlay(stream, true));
    EXPECT_EQ(output.ChannelGetDevice(stream), 1);
    const auto start = std::chrono::steady_clock::now();
    // Here SDL plays on its own in real time, so the test polls. The clip lasts 0.3 s; the 20
    // seconds only keep a stream that never stops from hanging the test.
    while (output.ChannelIsActive(stream) == ZR_AUDIO_ACTIVE_PLAYING &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(output.ChannelIsActive(stream), ZR_AUDIO_ACTIVE_STOPPED);
    // The position counts frames at the file's own rate, not the output's: 0.3 s at 22050 Hz is
    // 6615 frames.
    EXPECT_EQ(output.ChannelGetPosition(stream, ZR_AUDIO_POS_BYTE), 6615u * 2);
    EXPECT_TRUE(output.Free());
}

} // namespace
