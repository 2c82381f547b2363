// Sixteen looping Vorbis streams, 60 s of audio each: decoded and mixed
// through the audio layer, beside the same streams decoded with bare
// libvorbisfile calls (ov_read into a buffer, nothing mixed). Prints the
// times, their ratio (the mixer's overhead over the decoding limit) and the
// share of one core that 16 streams cost at real time.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <stdlib.h>
#include <vorbis/vorbisfile.h>

#include "platform/null/null_audio_output.h"
#include "tools/fixtures/vorbis_writer.h"

namespace {

constexpr int kStreams = 16;
constexpr int kSeconds = 60;
constexpr long kFrames = 44100L * kSeconds;

double MilliSecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double MixThroughTheLayer(const std::vector<std::string>& vPaths)
{
    zR_NullAudioOutput output;
    if (!output.Init(-1, 44100, 0))
        return -1.0;
    for (const std::string& sPath : vPaths) {
        const zR_AudioHandle stream = output.StreamCreateFile(false, sPath, 0, 0, ZR_AUDIO_SAMPLE_LOOP);
        output.ChannelSetAttribute(stream, ZR_AUDIO_ATTRIB_VOL, 1.0f / kStreams);
        output.ChannelPlay(stream, true);
    }
    std::vector<float> vBlock(1024 * 2);
    const auto start = std::chrono::steady_clock::now();
    for (long nDone = 0; nDone < kFrames; nDone += 1024)
        output.Mix(vBlock.data(), 1024);
    return MilliSecondsSince(start);
}

double DecodeBare(const std::vector<std::string>& vPaths)
{
    std::vector<char> vBuffer(4096 * 4);
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& sPath : vPaths) {
        OggVorbis_File file;
        if (ov_fopen(sPath.c_str(), &file) != 0)
            return -1.0;
        const long nChannels = ov_info(&file, -1)->channels;
        long nFrames = 0;
        int nSection = 0;
        while (nFrames < kFrames) {
            const long nBytes = ov_read(&file, vBuffer.data(), static_cast<int>(vBuffer.size()), 0, 2, 1, &nSection);
            if (nBytes <= 0) {
                ov_pcm_seek(&file, 0);
                continue;
            }
            nFrames += nBytes / (2 * nChannels);
        }
        ov_clear(&file);
    }
    return MilliSecondsSince(start);
}

} // namespace

int main()
{
    char pattern[] = "/tmp/zerova_bench_sound_XXXXXX";
    const std::filesystem::path folder = mkdtemp(pattern);
    std::vector<std::string> vPaths;
    for (int i = 0; i < kStreams; ++i) {
        zR_FixtureTone tone;
        tone.nChannels = 2;
        tone.fSeconds = 5.0f;
        tone.fFrequency = 220.0f + 55.0f * static_cast<float>(i);
        tone.fRightFrequency = tone.fFrequency * 1.5f;
        const std::string sPath = (folder / ("tone" + std::to_string(i) + ".ogg")).string();
        if (!zR_VorbisWriter::WriteTone(sPath, tone)) {
            std::fprintf(stderr, "could not write %s\n", sPath.c_str());
            return 1;
        }
        vPaths.push_back(sPath);
    }

    const double dBare = DecodeBare(vPaths);
    const double dMixed = MixThroughTheLayer(vPaths);
    std::filesystem::remove_all(folder);
    if (dBare < 0.0 || dMixed < 0.0) {
        std::fprintf(stderr, "the streams could not be opened\n");
        return 1;
    }
    std::printf("bare libvorbisfile, %d streams x %d s decoded: %.1f ms\n", kStreams, kSeconds, dBare);
    std::printf("audio layer, %d looping streams x %d s decoded and mixed: %.1f ms\n", kStreams, kSeconds, dMixed);
    std::printf("mixer overhead over bare decoding: %.2fx\n", dMixed / dBare);
    std::printf("share of one core for %d streams at real time: %.1f %%\n", kStreams,
                dMixed / (kSeconds * 1000.0) * 100.0);
    return 0;
}
