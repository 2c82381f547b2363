// Video playback cost at the game's screen size: a 1024 x 768 Theora clip with
// a ".zalpha" alpha block per frame, made when the program starts, decoded and
// converted by the engine's player, beside two bare sides on one thread over
// the same packets and blocks, read into memory beforehand (no Ogg pages):
// libtheora's decoding alone (th_decode_packetin and th_decode_ycbcr_out),
// and the player's whole work done plainly, that decoding with zlib's
// uncompress of each frame's alpha block and a per-pixel conversion to
// B, G, R, A.
// Each side is timed per frame twice: in wall-clock time, and in processor
// time of the whole process, which counts the player's helper threads (they
// decode the next frame's colour and inflate its alpha while the last frame
// converts, so the wall clock shows only part of the work). The ratios say
// which of the two they compare. The sides alternate over several passes;
// each ratio is taken within a pass, where both met the same load, and the
// median pass is printed; the best pass of each side follows in frames/s.
#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <zlib.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/cpu_time.h"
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

// Milliseconds a frame on the wall clock and in processor time, every
// thread of the process counted.
struct FrameCost {
    double fWallMs = 0.0;
    double fCpuMs = 0.0;
};

class FrameStopwatch {
public:
    FrameStopwatch() : m_start(Clock::now()), m_fCpuStartMs(CpuMs(CLOCK_PROCESS_CPUTIME_ID)) {}

    FrameCost PerFrame(int nFrames) const
    {
        if (nFrames <= 0)
            return {};
        FrameCost cost;
        cost.fWallMs = 1000.0 * Seconds(m_start) / nFrames;
        cost.fCpuMs = (CpuMs(CLOCK_PROCESS_CPUTIME_ID) - m_fCpuStartMs) / nFrames;
        return cost;
    }

private:
    Clock::time_point m_start;
    double m_fCpuStartMs;
};

// The cost of a frame of the engine's player, converting each frame or not,
// with the helper threads its frame size gives it or with nHelpers.
FrameCost PlayerCost(const fs::path& folder, bool bConvert, int nHelpers = -1)
{
    zR_OggVideoPlayer player;
    player.SetHelperThreads(nHelpers);
    if (!player.Open(OpenStream(folder / "clip.ogg"), OpenStream(folder / "clip.zalpha"), nullptr))
        return {};
    std::vector<std::uint8_t> vPixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
    int nDecoded = 0;
    const FrameStopwatch stopwatch;
    for (int nRound = 0; nRound < kRounds; ++nRound) {
        player.SeekToFrame(0);
        while (player.DecodeFrame()) {
            if (bConvert)
                player.CopyFrame(vPixels.data(), 0);
            ++nDecoded;
        }
    }
    return stopwatch.PerFrame(nDecoded);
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

// The alpha blocks of a ".zalpha" file: a little-endian length, then the block.
std::vector<std::vector<std::uint8_t>> AlphaBlocks(const std::vector<std::uint8_t>& vFile)
{
    std::vector<std::vector<std::uint8_t>> vBlocks;
    std::size_t nAt = 0;
    while (nAt + 4 <= vFile.size()) {
        const std::size_t nLength = static_cast<std::size_t>(vFile[nAt]) | static_cast<std::size_t>(vFile[nAt + 1]) << 8 |
                                    static_cast<std::size_t>(vFile[nAt + 2]) << 16 |
                                    static_cast<std::size_t>(vFile[nAt + 3]) << 24;
        nAt += 4;
        if (nLength > vFile.size() - nAt)
            break;
        vBlocks.emplace_back(vFile.begin() + static_cast<std::ptrdiff_t>(nAt),
                             vFile.begin() + static_cast<std::ptrdiff_t>(nAt + nLength));
        nAt += nLength;
    }
    return vBlocks;
}

std::uint8_t Clamped(int nValue)
{
    return static_cast<std::uint8_t>(nValue < 0 ? 0 : nValue > 255 ? 255 : nValue);
}

// A 4:2:0 picture to B, G, R, A the way a program of its own would write it:
// the usual integer BT.601 formula, pixel by pixel.
void PlainConvert(const th_ycbcr_buffer picture, const std::uint8_t* pAlpha, std::uint8_t* pBgra)
{
    for (int y = 0; y < kHeight; ++y) {
        const unsigned char* pY = picture[0].data + static_cast<std::ptrdiff_t>(y) * picture[0].stride;
        const unsigned char* pCb = picture[1].data + static_cast<std::ptrdiff_t>(y / 2) * picture[1].stride;
        const unsigned char* pCr = picture[2].data + static_cast<std::ptrdiff_t>(y / 2) * picture[2].stride;
        for (int x = 0; x < kWidth; ++x) {
            const int c = 298 * (pY[x] - 16) + 128;
            const int d = pCb[x / 2] - 128;
            const int e = pCr[x / 2] - 128;
            std::uint8_t* pOut = pBgra + (static_cast<std::size_t>(y) * kWidth + x) * 4;
            pOut[0] = Clamped((c + 516 * d) >> 8);
            pOut[1] = Clamped((c - 100 * d - 208 * e) >> 8);
            pOut[2] = Clamped((c + 409 * e) >> 8);
            pOut[3] = pAlpha[static_cast<std::size_t>(y) * kWidth + x];
        }
    }
}

// The cost of a frame of the bare side on the clip's packets, read
// beforehand: libtheora alone, or, given the alpha blocks, with each frame's
// block inflated and the frame converted plainly.
FrameCost BareCost(const std::vector<std::uint8_t>& vClip,
                   const std::vector<std::vector<std::uint8_t>>* pAlphaBlocks = nullptr)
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
    FrameCost cost;
    if (pDecoder) {
        int nDecoded = 0;
        th_ycbcr_buffer picture;
        std::vector<std::uint8_t> vAlpha(static_cast<std::size_t>(kWidth) * kHeight);
        std::vector<std::uint8_t> vPixels(vAlpha.size() * 4);
        const FrameStopwatch stopwatch;
        for (int nRound = 0; nRound < kRounds; ++nRound) {
            for (std::size_t i = nFirstFrame; i < vPackets.size(); ++i) {
                ogg_packet packet;
                std::memset(&packet, 0, sizeof packet);
                packet.packet = vPackets[i].data();
                packet.bytes = static_cast<long>(vPackets[i].size());
                packet.granulepos = -1;
                if (th_decode_packetin(pDecoder, &packet, nullptr) < 0 || th_decode_ycbcr_out(pDecoder, picture) != 0)
                    continue;
                const std::size_t nFrame = i - nFirstFrame;
                if (pAlphaBlocks && nFrame < pAlphaBlocks->size()) {
                    const std::vector<std::uint8_t>& vBlock = (*pAlphaBlocks)[nFrame];
                    uLongf nSize = static_cast<uLongf>(vAlpha.size());
                    uncompress(vAlpha.data(), &nSize, vBlock.data(), static_cast<uLong>(vBlock.size()));
                    PlainConvert(picture, vAlpha.data(), vPixels.data());
                }
                ++nDecoded;
            }
        }
        cost = stopwatch.PerFrame(nDecoded);
        th_decode_free(pDecoder);
    }
    th_comment_clear(&comment);
    th_info_clear(&info);
    return cost;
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
    const std::vector<std::uint8_t> vAlphaFile = zR_VideoWriter::ZAlpha(MakeAlpha());
    WriteFile(folder / "clip.ogg", vClip);
    WriteFile(folder / "clip.zalpha", vAlphaFile);
    const std::vector<std::vector<std::uint8_t>> vAlphaBlocks = AlphaBlocks(vAlphaFile);

    // Each side's cost pass by pass, and its cost over each bare side's
    // within each pass.
    constexpr std::size_t kBareSides = 2;
    struct Side {
        const char* szName;
        std::function<FrameCost()> measure;
        std::vector<double> vWallMs;
        std::vector<double> vCpuMs;
        std::vector<double> vWallRatios[kBareSides];
        std::vector<double> vCpuRatios[kBareSides];
    };
    const auto side = [](const char* szName, std::function<FrameCost()> measure) {
        return Side{szName, std::move(measure), {}, {}, {}, {}};
    };
    std::vector<Side> vSides;
    vSides.push_back(
        side("bare libtheora: decode only (packetin + ycbcr_out), one thread", [&] { return BareCost(vClip); }));
    vSides.push_back(side("bare: decode, alpha inflate, plain conversion, one thread",
                          [&] { return BareCost(vClip, &vAlphaBlocks); }));
    vSides.push_back(side("player: decode with alpha and conversion, with its helper threads",
                          [&] { return PlayerCost(folder, true); }));
    // Without a conversion to overlap, each decode waits for the one ahead.
    vSides.push_back(side("player: decode with alpha, no conversion, with its helper threads",
                          [&] { return PlayerCost(folder, false); }));
    vSides.push_back(side("player: decode with alpha and conversion, on one thread",
                          [&] { return PlayerCost(folder, true, 0); }));
    const Side& bare = vSides[0];
    const Side& bareWork = vSides[1];
    const Side& player = vSides[2];
    const Side& playerNoConversion = vSides[3];
    const Side& playerOneThread = vSides[4];
    double fConvert = 0.0;
    for (int nPass = 0; nPass < kPasses; ++nPass) {
        std::vector<FrameCost> vCosts;
        for (Side& each : vSides)
            vCosts.push_back(each.measure());
        bool bBareTimed = true;
        for (std::size_t b = 0; b < kBareSides; ++b)
            bBareTimed = bBareTimed && vCosts[b].fWallMs > 0.0 && vCosts[b].fCpuMs > 0.0;
        if (!bBareTimed)
            continue;
        for (std::size_t i = 0; i < vSides.size(); ++i) {
            if (vCosts[i].fWallMs <= 0.0)
                continue;
            vSides[i].vWallMs.push_back(vCosts[i].fWallMs);
            vSides[i].vCpuMs.push_back(vCosts[i].fCpuMs);
            for (std::size_t b = 0; b < kBareSides; ++b) {
                vSides[i].vWallRatios[b].push_back(vCosts[i].fWallMs / vCosts[b].fWallMs);
                vSides[i].vCpuRatios[b].push_back(vCosts[i].fCpuMs / vCosts[b].fCpuMs);
            }
        }
        const double fPass = ConvertMilliseconds(folder);
        fConvert = nPass == 0 ? fPass : std::min(fConvert, fPass);
    }
    std::error_code error;
    fs::remove_all(folder, error);
    if (bare.vWallMs.empty()) {
        std::printf("bare libtheora decoded nothing\n");
        return 1;
    }
    std::printf("%d x %d with alpha, per frame, median of %zu passes (CPU: the whole process, helper threads "
                "counted):\n",
                kWidth, kHeight, bare.vWallMs.size());
    std::printf("  %-68s %9s %9s\n", "", "wall ms", "CPU ms");
    for (const Side& each : vSides)
        std::printf("  %-68s %9.3f %9.3f\n", each.szName, Percentile(each.vWallMs, 0.5), Percentile(each.vCpuMs, 0.5));
    std::printf("  %-68s %9.3f\n", "player: conversion alone, best pass", fConvert);
    // Below 1.25 on the wall clock the player keeps up with bare decoding to
    // within a quarter; the processor time says what that costs the machine.
    // Over the bare side doing the same work plainly, the CPU time is the
    // player's overhead.
    const char* const aszBare[kBareSides] = {"bare libtheora (decode only)",
                                             "bare decode + alpha inflate + plain conversion"};
    const auto ratio = [&](const char* szWhat, const Side& each) {
        for (std::size_t b = 0; b < kBareSides; ++b)
            std::printf("ratio %s / %s: wall clock %.2f (passes %.2f to %.2f), CPU time %.2f (passes %.2f to %.2f)\n",
                        szWhat, aszBare[b], Percentile(each.vWallRatios[b], 0.5),
                        Percentile(each.vWallRatios[b], 0.0), Percentile(each.vWallRatios[b], 1.0),
                        Percentile(each.vCpuRatios[b], 0.5), Percentile(each.vCpuRatios[b], 0.0),
                        Percentile(each.vCpuRatios[b], 1.0));
    };
    ratio("player (decode, alpha, conversion; helpers)", player);
    ratio("player (decode, alpha, conversion; one thread)", playerOneThread);
    std::printf("(the wall clock leaves out the work the helpers do beside the player's thread; CPU time counts "
                "every thread)\n");
    // The best pass of each side, as frames per second of wall-clock time.
    const auto best = [](const Side& each) { return 1000.0 / Percentile(each.vWallMs, 0.0); };
    std::printf("best pass, wall clock: bare libtheora %.1f frames/s (with inflate and plain conversion %.1f), "
                "player %.1f frames/s (no conversion %.1f, one thread %.1f); player frames/s over bare frames/s "
                "%.2f\n",
                best(bare), best(bareWork), best(player), best(playerNoConversion), best(playerOneThread),
                best(player) / best(bare));
    return 0;
}
