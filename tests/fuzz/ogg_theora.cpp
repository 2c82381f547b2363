// Any bytes as an Ogg Theora clip through the video player, frame sizes
// capped as a device's texture limit caps them: decodes, skips, seeks and
// conversions of every frame until the clip ends. The first byte picks the
// alpha: none, ".zalpha" blocks or a second Theora video, whose bytes follow
// the clip's after a split given by the next two bytes. An empty corpus
// folder is seeded with small clips of our own writer.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "scene/video/ogg_video_player.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/memory_stream.h"
#include "tools/fixtures/video_writer.h"

namespace {

// Small, so that a header cannot make each run slow: the check is the same
// one a device's limit makes.
constexpr std::uint32_t kMaxSide = 256;
constexpr int kMaxFrames = 48;

zR_FixtureVideoFormat SeedFormat(int nPixelFormat, int nWidth, int nHeight)
{
    zR_FixtureVideoFormat format;
    format.nCodedWidth = nWidth;
    format.nCodedHeight = nHeight;
    format.nPixelFormat = nPixelFormat;
    return format;
}

std::vector<zR_FixtureFrame> SeedFrames(const zR_FixtureVideoFormat& format, int nFrames)
{
    std::vector<zR_FixtureFrame> vFrames;
    for (int k = 0; k < nFrames; ++k) {
        const zR_FixtureYCbCr colours[4] = {{static_cast<std::uint8_t>(16 + 20 * k), 128, 128},
                                            {235, static_cast<std::uint8_t>(40 + 10 * k), 200},
                                            {81, 90, 240},
                                            {145, 54, static_cast<std::uint8_t>(34 + 5 * k)}};
        vFrames.push_back(zR_VideoWriter::MakeQuadrants(format, colours));
    }
    return vFrames;
}

// The seed's first three bytes: the alpha kind and the clip's length.
std::vector<std::uint8_t> Seed(std::uint8_t nAlpha, const std::vector<std::uint8_t>& vClip,
                               const std::vector<std::uint8_t>& vAlpha)
{
    std::vector<std::uint8_t> vSeed = {nAlpha, static_cast<std::uint8_t>(vClip.size() >> 8),
                                       static_cast<std::uint8_t>(vClip.size())};
    vSeed.insert(vSeed.end(), vClip.begin(), vClip.end());
    vSeed.insert(vSeed.end(), vAlpha.begin(), vAlpha.end());
    return vSeed;
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> MakeSeeds()
{
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> vSeeds;
    const int aFormats[] = {0, 2, 3};
    for (const int nFormat : aFormats) {
        const zR_FixtureVideoFormat format = SeedFormat(nFormat, 32, 16);
        vSeeds.emplace_back("plain_" + std::to_string(nFormat),
                            Seed(0, zR_VideoWriter::Theora(format, SeedFrames(format, 3)), {}));
    }
    const zR_FixtureVideoFormat format = SeedFormat(0, 16, 16);
    const std::vector<std::uint8_t> vClip = zR_VideoWriter::Theora(format, SeedFrames(format, 3));
    std::vector<std::vector<std::uint8_t>> vPlanes(3, std::vector<std::uint8_t>(16 * 16));
    for (std::size_t i = 0; i < vPlanes[1].size(); ++i) {
        vPlanes[1][i] = static_cast<std::uint8_t>(i);
        vPlanes[2][i] = static_cast<std::uint8_t>(i % 2 ? 0 : 255);
    }
    vSeeds.emplace_back("zalpha", Seed(1, vClip, zR_VideoWriter::ZAlpha(vPlanes)));
    vSeeds.emplace_back("oggalpha", Seed(2, vClip, zR_VideoWriter::Theora(format, SeedFrames(format, 3))));
    return vSeeds;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* pArgc, char*** pArgv)
{
    SeedEmptyCorpus(*pArgc, *pArgv, MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    FuzzBytes bytes(pData, nSize);
    const std::uint8_t nAlpha = bytes.Byte() % 3;
    const std::size_t nSplit = static_cast<std::size_t>(bytes.Byte()) << 8 | bytes.Byte();
    const std::size_t nClip = std::min(nSplit, bytes.RestSize());
    const std::uint8_t* pClip = bytes.Rest();
    const zR_InStreamPtr pColour = std::make_shared<FuzzMemoryStream>(pClip, nClip);
    zR_InStreamPtr pAlpha = std::make_shared<FuzzMemoryStream>(pClip + nClip, bytes.RestSize() - nClip);

    zR_OggVideoPlayer player;
    // Time is no content: an input plays the same however busy the machine.
    player.SetClock([] { return 0.0; });
    player.SetCpuClock([] { return 0.0; });
    if (!player.Open(pColour, nAlpha == 1 ? pAlpha : nullptr, nAlpha == 2 ? pAlpha : nullptr, kMaxSide))
        return 0;
    const th_info* pInfo = player.GetInfo();
    if (!pInfo || pInfo->frame_width > kMaxSide || pInfo->frame_height > kMaxSide)
        __builtin_trap();
    std::vector<std::uint8_t> vPixels(static_cast<std::size_t>(pInfo->frame_width) * pInfo->frame_height * 4);
    for (int nFrame = 0; nFrame < kMaxFrames; ++nFrame) {
        const bool bOk = nFrame % 4 == 3 ? player.SkipFrame() : player.DecodeFrame();
        if (!bOk)
            break;
        if (nFrame % 4 != 3)
            player.CopyFrame(vPixels.data(), 0);
    }
    // Back and forth as a restored game seeks.
    player.SeekToFrame(2);
    if (player.DecodeFrame())
        player.CopyFrame(vPixels.data(), 0);
    player.SeekToFrame(0);
    if (player.DecodeFrame())
        player.CopyFrame(vPixels.data(), 0);
    // On to the last frame, passing the packets before it.
    player.SeekToFrame(kMaxFrames - 1);
    if (player.DecodeFrame())
        player.CopyFrame(vPixels.data(), 0);
    // A seek cut short after a few pieces of its work by another, as a
    // script's "frame" set again while the first still works.
    double fNow = 0.0;
    player.SetClock([&fNow] { return fNow += 1.0; });
    player.BeginSeek(kMaxFrames / 2);
    player.ContinueSeek(3.0);
    player.BeginSeek(kMaxFrames / 4);
    player.ContinueSeek(3.0);
    if (player.DecodeFrame())
        player.CopyFrame(vPixels.data(), 0);
    return 0;
}
