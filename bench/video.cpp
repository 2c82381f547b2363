// Video playback cost at the game's screen size: a 1024 x 768 Theora clip with
// a ".zalpha" alpha block per frame, made when the program starts, decoded and
// converted by the engine's player, beside bare libtheora decoding of the same
// packets (th_decode_packetin and th_decode_ycbcr_out only), in frames per
// second of wall-clock time: the player decodes the next frame's colour and
// inflates its alpha on helper threads while the last frame converts, which
// processor time would count once per thread. The two sides alternate over several passes and each
// keeps its best; the ratio line compares the two within each pass, where both
// met the same load, and gives the median pass.
#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/percentile.h"
#include "core/files/in_file_stream.h"
#include "scene/video/ogg_video_player.h"
#include "tools/fixtures/video_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kFrames = 30;
constexpr int kRounds = 4;

using Clock = std::chrono::steady_clock;
constexpr int kPasses = 9;

// Diagonal bands and a disc that move every frame, so every frame has detail
// to code and to predict.
std::vector<zR_FixtureFrame> MakeFrames(const zR_FixtureVideoFormat& format)
{
    std::vector<zR_FixtureFrame> vFrames;
    for (int k = 0; k < kFrames; ++k) {
        zR_FixtureFrame frame = zR_VideoWriter::MakeFlat(format, {128, 128, 128});
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const int dx = x - 300 - 12 * k;
                const int dy = y - 384;
                const bool bDisc = dx * dx + dy * dy < 150 * 150;
                frame.vY[static_cast<std::size_t>(y) * kWidth + x] =
                    static_cast<std::uint8_t>(bDisc ? 220 : 40 + ((x + y + 8 * k) / 16 % 8) * 20);
            }
        }
        for (int y = 0; y < kHeight / 2; ++y) {
            for (int x = 0; x < kWidth / 2; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * (kWidth / 2) + x;
                frame.vCb[i] = static_cast<std::uint8_t>(64 + (x + 4 * k) % 128);
                frame.vCr[i] = static_cast<std::uint8_t>(64 + (y + 2 * k) % 128);
            }
        }
        vFrames.push_back(std::move(frame));
    }
    return vFrames;
}

std::vector<std::vector<std::uint8_t>> MakeAlpha()
{
    std::vector<std::vector<std::uint8_t>> vPlanes;
    for (int k = 0; k < kFrames; ++k) {
        std::vector<std::uint8_t> vPlane(static_cast<std::size_t>(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x)
                vPlane[static_cast<std::size_t>(y) * kWidth + x] =
                    static_cast<std::uint8_t>(x < 256 ? 0 : (x + y + k) % 256);
        }
        vPlanes.push_back(std::move(vPlane));
    }
    return vPlanes;
}

void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& vBytes)
{
    std::FILE* pFile = std::fopen(path.c_str(), "wb");
    if (!pFile)
        return;
    std::fwrite(vBytes.data(), 1, vBytes.size(), pFile);
    std::fclose(pFile);
}

zR_InStreamPtr OpenStream(const fs::path& path)
{
    zR_FilePtr file(std::fopen(path.c_str(), "rb"));
    return file ? std::make_shared<zR_InFileStream>(std::move(file)) : nullptr;
}

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Frames per second of the engine's player, converting each frame or not,
// with the helper threads its frame size gives it or with nHelpers.
double PlayerFps(const fs::path& folder, bool bConvert, int nHelpers = -1)
{
    zR_OggVideoPlayer player;
    player.SetHelperThreads(nHelpers);
    if (!player.Open(OpenStream(folder / "clip.ogg"), OpenStream(folder / "clip.zalpha"), nullptr))
        return 0.0;
    std::vector<std::uint8_t> vPixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
    int nDecoded = 0;
    const Clock::time_point start = Clock::now();
    for (int nRound = 0; nRound < kRounds; ++nRound) {
        player.SeekToFrame(0);
        while (player.DecodeFrame()) {
            if (bConvert)
                player.CopyFrame(vPixels.data(), 0);
            ++nDecoded;
        }
    }
    return nDecoded / Seconds(start);
}

// Milliseconds to convert one decoded frame, the decoding left out.
double ConvertMilliseconds(const fs::path& folder)
{
    zR_OggVideoPlayer player;
    if (!player.Open(OpenStream(folder / "clip.ogg"), OpenStream(folder / "clip.zalpha"), nullptr) ||
        !player.DecodeFrame())
        return 0.0;
    std::vector<std::uint8_t> vPixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
    constexpr int kCopies = 100;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kCopies; ++i)
        player.CopyFrame(vPixels.data(), 0);
    return 1000.0 * Seconds(start) / kCopies;
}

// Frames per second of libtheora alone on the clip's packets, read beforehand.
double BareFps(const std::vector<std::uint8_t>& vClip)
{
    std::vector<std::vector<std::uint8_t>> vPackets = zR_VideoWriter::PacketsOf(vClip);
    th_info info;
    th_comment comment;
    th_info_init(&info);
    th_comment_init(&comment);
    th_setup_info* pSetup = nullptr;
    std::size_t nFirstFrame = 0;
    for (; nFirstFrame < vPackets.size(); ++nFirstFrame) {
        ogg_packet packet;
        std::memset(&packet, 0, sizeof packet);
        packet.packet = vPackets[nFirstFrame].data();
        packet.bytes = static_cast<long>(vPackets[nFirstFrame].size());
        packet.b_o_s = nFirstFrame == 0 ? 1 : 0;
        if (th_decode_headerin(&info, &comment, &pSetup, &packet) <= 0)
            break;
    }
    th_dec_ctx* pDecoder = th_decode_alloc(&info, pSetup);
    th_setup_free(pSetup);
    double fFps = 0.0;
    if (pDecoder) {
        int nDecoded = 0;
        th_ycbcr_buffer picture;
        const Clock::time_point start = Clock::now();
        for (int nRound = 0; nRound < kRounds; ++nRound) {
            for (std::size_t i = nFirstFrame; i < vPackets.size(); ++i) {
                ogg_packet packet;
                std::memset(&packet, 0, sizeof packet);
                packet.packet = vPackets[i].data();
                packet.bytes = static_cast<long>(vPackets[i].size());
                packet.granulepos = -1;
                if (th_decode_packetin(pDecoder, &packet, nullptr) >= 0 &&
                    th_decode_ycbcr_out(pDecoder, picture) == 0)
                    ++nDecoded;
            }
        }
        fFps = nDecoded / Seconds(start);
        th_decode_free(pDecoder);
    }
    th_comment_clear(&comment);
    th_info_clear(&info);
    return fFps;
}

} // namespace

int main()
{
    char pattern[] = "/tmp/zerova_bench_video_XXXXXX";
    const char* szFolder = mkdtemp(pattern);
    if (!szFolder) {
        std::printf("no temporary folder\n");
        return 1;
    }
    const fs::path folder = szFolder;
    zR_FixtureVideoFormat format;
    format.nCodedWidth = kWidth;
    format.nCodedHeight = kHeight;
    format.nFpsNumerator = 30;
    std::printf("encoding a %d x %d clip of %d frames with alpha...\n", kWidth, kHeight, kFrames);
    const std::vector<std::uint8_t> vClip = zR_VideoWriter::Theora(format, MakeFrames(format));
    WriteFile(folder / "clip.ogg", vClip);
    WriteFile(folder / "clip.zalpha", zR_VideoWriter::ZAlpha(MakeAlpha()));

    double fBare = 0.0;
    double fDecodeOnly = 0.0;
    double fPlayer = 0.0;
    double fConvert = 0.0;
    double fAlone = 0.0;
    // Milliseconds a frame of each side, pass by pass.
    std::vector<double> vBareMs;
    std::vector<double> vPlayerMs;
    std::vector<double> vRatios;
    for (int nPass = 0; nPass < kPasses; ++nPass) {
        const double fBarePass = BareFps(vClip);
        const double fPlayerPass = PlayerFps(folder, true);
        if (fBarePass > 0.0 && fPlayerPass > 0.0) {
            vBareMs.push_back(1000.0 / fBarePass);
            vPlayerMs.push_back(1000.0 / fPlayerPass);
            vRatios.push_back(fBarePass / fPlayerPass);
        }
        fBare = std::max(fBare, fBarePass);
        fPlayer = std::max(fPlayer, fPlayerPass);
        fDecodeOnly = std::max(fDecodeOnly, PlayerFps(folder, false));
        fAlone = std::max(fAlone, PlayerFps(folder, true, 0));
        const double fPass = ConvertMilliseconds(folder);
        fConvert = nPass == 0 ? fPass : std::min(fConvert, fPass);
    }
    std::printf("libtheora decode only (packetin + ycbcr_out): %8.1f frames/s\n", fBare);
    // Without a conversion to overlap, each decode waits for the one ahead.
    std::printf("player decode with alpha, no conversion:      %8.1f frames/s\n", fDecodeOnly);
    std::printf("player decode with alpha and conversion:      %8.1f frames/s\n", fPlayer);
    std::printf("conversion alone:                             %8.2f ms/frame\n", fConvert);
    std::printf("decode with alpha on one thread, conversion:  %8.1f frames/s\n", fAlone);
    if (!vRatios.empty()) {
        std::printf("player / bare libtheora, best of each:        %8.2f\n", fPlayer / fBare);
        // Time per frame, ours over the reference's, the median of the passes:
        // below 1.25 the player keeps up with bare decoding to within a quarter.
        std::printf("video %dx%d with alpha: player decode+convert %.3f ms/frame  bare libtheora decode %.3f "
                    "ms/frame  ratio %5.2f (median of %zu passes, %.2f to %.2f)\n",
                    kWidth, kHeight, Percentile(vPlayerMs, 0.5), Percentile(vBareMs, 0.5), Percentile(vRatios, 0.5),
                    vRatios.size(),
                    *std::min_element(vRatios.begin(), vRatios.end()),
                    *std::max_element(vRatios.begin(), vRatios.end()));
    }
    std::error_code error;
    fs::remove_all(folder, error);
    return 0;
}
