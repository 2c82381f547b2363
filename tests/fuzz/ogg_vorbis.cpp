// Any bytes as an Ogg Vorbis stream through the audio layer, as a sound
// plays it: opened from a file or through the callbacks of an input stream
// (the first byte says which, and whether it loops), played and mixed for a
// while, paused, positioned and freed. An empty corpus folder is seeded with
// small tones of our own writer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/null/null_audio_output.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/memory_stream.h"
#include "tools/fixtures/vorbis_writer.h"

namespace {

// Together these cap one input at 12 * 2048 = 24576 mixed frames, which also ends the run of a
// looping stream that would not stop by itself.
constexpr int kPumpFrames = 2048;
constexpr int kPumps = 12;

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> MakeSeeds()
{
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> vSeeds;
    // Puts the mode byte in front of the tone, where the target takes it off again: bit 0 picks
    // the callbacks, bit 1 the loop, so 3 is both and 0 a plain file.
    const auto seed = [&vSeeds](const char* szName, std::uint8_t nMode, const zR_FixtureTone& tone) {
        std::vector<std::uint8_t> vBytes = {nMode};
        const std::vector<std::uint8_t> vTone = zR_VorbisWriter::Tone(tone);
        vBytes.insert(vBytes.end(), vTone.begin(), vTone.end());
        vSeeds.emplace_back(szName, std::move(vBytes));
    };
    // One tone is changed step by step and each seed keeps what was set before it: "rate_1_file"
    // is still stereo at 22050, so the order of these lines matters.
    zR_FixtureTone tone;
    tone.fSeconds = 0.1f;
    seed("mono_file", 0, tone);
    seed("mono_user_loop", 3, tone);
    tone.nChannels = 2;
    tone.nRate = 22050;
    tone.fRightFrequency = 660.0f;
    seed("stereo_22050_user", 1, tone);
    tone.nHeaderRate = 1;
    seed("rate_1_file", 0, tone);
    tone.nHeaderRate = -1;
    tone.bHeadersOnly = true;
    seed("headers_only_user", 1, tone);
    return vSeeds;
}

const zR_AudioFileProcs kProcs = {
    nullptr,
    [](void*) -> std::uint64_t { return 0; },
    [](void* pBuffer, std::uint32_t nLength, void* user) -> std::uint32_t {
        // A length too large for int turns negative in the cast, and Read answers 0 for it without
        // touching the buffer.
        const int nRead = static_cast<FuzzMemoryStream*>(user)->Read(static_cast<int>(nLength), pBuffer);
        return nRead > 0 ? static_cast<std::uint32_t>(nRead) : 0;
    },
    [](std::uint64_t nOffset, void* user) {
        // Seek accepts a position past the end too; the next read there gives 0 bytes.
        return static_cast<FuzzMemoryStream*>(user)->Seek(static_cast<std::uint32_t>(nOffset));
    },
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* pArgc, char*** pArgv)
{
    // libFuzzer calls this once before it reads the corpus, so the seeds are there in time.
    SeedEmptyCorpus(*pArgc, *pArgv, MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    FuzzBytes bytes(pData, nSize);
    const std::uint8_t nMode = bytes.Byte();
    const bool bUser = (nMode & 1) != 0;
    const std::uint32_t nFlags = (nMode & 2) != 0 ? ZR_AUDIO_SAMPLE_LOOP : 0u;

    // Set up by the first input and shared by all later ones, so each input has to free its own
    // stream.
    static zR_NullAudioOutput s_output;
    if (!s_output.IsInitialised() && !s_output.Init(-1, ZR_AUDIO_OUTPUT_RATE, 0))
        __builtin_trap();
    // The callbacks get this object's address, so it must outlive the stream, which is freed
    // before the return.
    FuzzMemoryStream source(bytes.Rest(), bytes.RestSize());
    zR_AudioHandle stream = 0;
    if (bUser) {
        stream = s_output.StreamCreateFileUser(ZR_AUDIO_STREAMFILE_NOBUFFER, nFlags, kProcs, &source);
    } else {
        FuzzFiles& files = FuzzFiles::Get();
        files.Put("assets/fuzz.ogg", bytes.Rest(), bytes.RestSize());
        static const std::string s_sPath = (files.Sandbox().Install() / "assets/fuzz.ogg").string();
        stream = s_output.StreamCreateFile(false, s_sPath, 0, 0, ZR_AUDIO_UNICODE | nFlags);
    }
    // Bytes that open no stream are an ordinary result, not a finding.
    if (stream == 0)
        return 0;
    s_output.ChannelSetAttribute(stream, ZR_AUDIO_ATTRIB_VOL, 0.5f);
    s_output.ChannelPlay(stream, true);
    for (int i = 0; i < kPumps; ++i) {
        s_output.Pump(kPumpFrames);
        if (i == 4) {
            s_output.ChannelPause(stream);
            s_output.ChannelPlay(stream, false);
        }
        if (i == 6) {
            // Back to where a restart would resume it.
            const std::uint64_t nPosition = s_output.ChannelGetPosition(stream, ZR_AUDIO_POS_BYTE);
            s_output.ChannelSetPosition(stream, nPosition / 2, ZR_AUDIO_POS_BYTE);
        }
        // Checked after the pause and the seek, so a stream that ends in pump 4 is still paused
        // and played again first.
        if (s_output.ChannelIsActive(stream) == ZR_AUDIO_ACTIVE_STOPPED)
            break;
    }
    s_output.ChannelStop(stream);
    // A stream that was opened must still be there to free, even when it has played to its end.
    if (!s_output.StreamFree(stream))
        __builtin_trap();
    return 0;
}
