// Sixteen looping Vorbis streams, 60 s of audio each: decoded and mixed
// through the audio layer in blocks of 1024 frames, beside the same streams
// decoded with bare libvorbisfile making the layer's own calls (all streams
// open, a block from each in turn, ov_read_float asked for what the block
// still lacks, ov_pcm_seek to 0 at the end), nothing mixed: their ratio is
// the mixer's overhead over the decoding itself. Two more bare sides show
// what the order and the older reference change: the same calls one stream
// after another (one decoder's tables stay in the cache, which no player of
// 16 streams at once gets), and ov_read to 16-bit, which the layer never
// does. The sides alternate over several passes; each ratio is taken within
// a pass, where both met the same load, and the median pass is printed,
// with the share of one core that 16 streams cost at real time.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <stdlib.h>
#include <vorbis/vorbisfile.h>

#include "bench/percentile.h"
#include "platform/null/null_audio_output.h"
#include "tools/fixtures/vorbis_writer.h"

namespace {

constexpr int kStreams = 16;
constexpr int kSeconds = 60;
constexpr long kFrames = 44100L * kSeconds;
constexpr int kBlockFrames = 1024;
constexpr int kPasses = 7;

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
    std::vector<float> vBlock(kBlockFrames * 2);
    const auto start = std::chrono::steady_clock::now();
    for (long nDone = 0; nDone < kFrames; nDone += kBlockFrames)
        output.Mix(vBlock.data(), kBlockFrames);
    return MilliSecondsSince(start);
}

// One block of 1024 frames from a looping file, read as the layer reads it.
void DecodeBlock(OggVorbis_File& file)
{
    int nBlock = 0;
    while (nBlock < kBlockFrames) {
        float** ppPcm = nullptr;
        int nSection = 0;
        const long nRead = ov_read_float(&file, &ppPcm, kBlockFrames - nBlock, &nSection);
        if (nRead > 0)
            nBlock += static_cast<int>(nRead);
        else if (ov_pcm_seek(&file, 0) != 0)
            return;
    }
}

// The layer's decoding without its mixing, the files opened before the
// clock starts as the layer's streams are: a block from each stream in
// turn, as any player of all of them at once must, or (bOneByOne) each
// stream's blocks to its end before the next, which keeps one decoder's
// tables in the cache.
double DecodeFloatBare(const std::vector<std::string>& vPaths, bool bOneByOne)
{
    std::vector<OggVorbis_File> vFiles(vPaths.size());
    for (std::size_t i = 0; i < vPaths.size(); ++i) {
        if (ov_fopen(vPaths[i].c_str(), &vFiles[i]) != 0) {
            for (std::size_t j = 0; j < i; ++j)
                ov_clear(&vFiles[j]);
            return -1.0;
        }
    }
    const auto start = std::chrono::steady_clock::now();
    if (bOneByOne) {
        for (OggVorbis_File& file : vFiles) {
            for (long nDone = 0; nDone < kFrames; nDone += kBlockFrames)
                DecodeBlock(file);
        }
    } else {
        for (long nDone = 0; nDone < kFrames; nDone += kBlockFrames) {
            for (OggVorbis_File& file : vFiles)
                DecodeBlock(file);
        }
    }
    const double dMs = MilliSecondsSince(start);
    for (OggVorbis_File& file : vFiles)
        ov_clear(&file);
    return dMs;
}

// The older reference: 16-bit samples through ov_read into a 4096-frame
// buffer, each stream decoded whole before the next is opened.
double DecodeShortBare(const std::vector<std::string>& vPaths)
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

    // Milliseconds of each side and the layer's time over each bare side's,
    // pass by pass.
    struct Side {
        const char* szName;
        std::function<double()> decode;
        std::vector<double> vMs;
        std::vector<double> vRatios;
    };
    std::vector<Side> vBare = {
        {"ov_read_float, a 1024-frame block from each stream in turn", [&] { return DecodeFloatBare(vPaths, false); },
         {}, {}},
        {"ov_read_float, 1024-frame blocks, one stream after another", [&] { return DecodeFloatBare(vPaths, true); },
         {}, {}},
        {"ov_read to 16-bit, 4096-frame buffer, one stream after another", [&] { return DecodeShortBare(vPaths); },
         {}, {}},
    };
    std::vector<double> vMixed;
    bool bOpened = true;
    for (int nPass = 0; nPass < kPasses && bOpened; ++nPass) {
        const double dMixed = MixThroughTheLayer(vPaths);
        bOpened = dMixed >= 0.0;
        vMixed.push_back(dMixed);
        for (Side& side : vBare) {
            const double dMs = side.decode();
            bOpened = bOpened && dMs > 0.0;
            side.vMs.push_back(dMs);
            side.vRatios.push_back(dMixed / dMs);
        }
    }
    std::filesystem::remove_all(folder);
    if (!bOpened) {
        std::fprintf(stderr, "the streams could not be opened\n");
        return 1;
    }
    std::printf("%d streams x %d s, wall clock, median of %d passes:\n", kStreams, kSeconds, kPasses);
    std::printf("  %-96s %7.1f ms\n", "audio layer: ov_read_float, a 1024-frame block from each stream in turn, mixed",
                Percentile(vMixed, 0.5));
    for (const Side& side : vBare)
        std::printf("  %-96s %7.1f ms\n", ("bare libvorbisfile: " + std::string(side.szName) + ", not mixed").c_str(),
                    Percentile(side.vMs, 0.5));
    const auto ratio = [&](const char* szWhat, const Side& side) {
        std::printf("%s: %.2fx (passes %.2f to %.2f)\n", szWhat, Percentile(side.vRatios, 0.5),
                    Percentile(side.vRatios, 0.0), Percentile(side.vRatios, 1.0));
    };
    ratio("mixer overhead, audio layer / bare decoding the same way", vBare[0]);
    ratio("audio layer / bare decoding one stream after another (adds the cost of 16 decoders in turn)", vBare[1]);
    // What this program printed before: that bare side also converts every
    // sample to 16 bits, which the layer never does, and decodes a stream at
    // a time.
    ratio("unlike work, audio layer / bare ov_read to 16-bit", vBare[2]);
    std::printf("share of one core for %d streams at real time: %.1f %%\n", kStreams,
                Percentile(vMixed, 0.5) / (kSeconds * 1000.0) * 100.0);
    return 0;
}
