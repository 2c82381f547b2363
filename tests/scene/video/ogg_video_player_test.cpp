#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/files/file_manager.h"
#include "platform/recording/recording_device.h"
#include "scene/objects/object.h"
#include "scene/video/ogg_video_player.h"
#include "scene/video/video_impl_ogg.h"
#include "support/texture_support.h"
#include "support/video_support.h"
#include "tools/fixtures/video_writer.h"
#include "tools/fixtures/vorbis_writer.h"

namespace {

using namespace video_test;

std::vector<zR_FixtureFrame> Repeated(const zR_FixtureFrame& frame)
{
    return std::vector<zR_FixtureFrame>(10, frame);
}

class OggVideoPlayerTest : public ::testing::Test {
protected:
    zR_InStreamPtr Stream(const std::string& sPath)
    {
        zR_InStreamPtr pStream;
        zR_FileManager::GetInstance()->OpenStream(sPath, pStream);
        return pStream;
    }

    // The decoder of "assets/clip" with its log lines named after the owner "vid".
    std::unique_ptr<zR_VideoImpl_Ogg> OpenClip()
    {
        auto pDecoder = std::make_unique<zR_VideoImpl_Ogg>();
        pDecoder->SetOwner(&m_owner);
        pDecoder->SetCpuClock(m_cpu.Get());
        pDecoder->Open("assets/clip");
        return pDecoder;
    }

    std::vector<std::uint8_t> Copy(zR_VideoImpl& decoder)
    {
        std::vector<std::uint8_t> vPixels(
            static_cast<std::size_t>(decoder.GetWidth()) * static_cast<std::size_t>(decoder.GetHeight()) * 4, 0);
        decoder.CopyFrame(vPixels.data());
        return vPixels;
    }

    // The alpha of the pixel.
    static int AlphaAt(const std::vector<std::uint8_t>& vPixels, int nX, int nY)
    {
        return vPixels[(static_cast<std::size_t>(nY) * kSide + nX) * 4 + 3];
    }

    texture_test::TextureSandbox m_sandbox;
    zR_Object m_owner{"vid"};
    // Frames cost no processor time unless a test says so.
    SteppingVideoClock m_cpu;
};

TEST_F(OggVideoPlayerTest, FramesDecodeInOrderUntilTheEnd)
{
    m_sandbox.Put("assets/clip.ogg", StepClip());
    const auto pDecoder = OpenClip();
    EXPECT_FLOAT_EQ(pDecoder->GetFps(), 10.0f);
    for (int k = 0; k < 10; ++k) {
        ASSERT_TRUE(pDecoder->DecodeFrame()) << "frame " << k;
        EXPECT_EQ(StepFrameShown(Copy(*pDecoder).data()), k);
    }
    EXPECT_FALSE(pDecoder->DecodeFrame());
    EXPECT_TRUE(pDecoder->GetPlayer()->IsEnded());
    EXPECT_FALSE(pDecoder->SkipFrame()) << "the end holds until a seek rewinds";

    pDecoder->SeekToFrame(0);
    EXPECT_FALSE(pDecoder->GetPlayer()->IsEnded());
    ASSERT_TRUE(pDecoder->DecodeFrame());
    EXPECT_EQ(StepFrameShown(Copy(*pDecoder).data()), 0);
    EXPECT_TRUE(m_sandbox.Log().Lines().empty()) << m_sandbox.Log().Lines().front();
}

TEST_F(OggVideoPlayerTest, SeekingBackRewindsAndSeekingOnSkipsFromWhereItIs)
{
    m_sandbox.Put("assets/long.ogg", NumberedClip(40));
    auto pCounted = std::make_shared<CountingStream>(Stream("assets/long.ogg"));
    zR_OggVideoPlayer player;
    player.SetCpuClock(m_cpu.Get());
    ASSERT_TRUE(player.Open(pCounted, nullptr, nullptr));
    std::vector<std::uint8_t> vPixels(static_cast<std::size_t>(kSide) * kSide * 4);

    player.SeekToFrame(25);
    EXPECT_EQ(player.GetFrameCount(), 25);
    const int nOpenSeeks = pCounted->m_nSeeks;

    player.SeekToFrame(30);
    EXPECT_EQ(pCounted->m_nSeeks, nOpenSeeks) << "forward: no rewind";
    ASSERT_TRUE(player.DecodeFrame());
    player.CopyFrame(vPixels.data(), 0);
    EXPECT_EQ(NumberedFrameShown(vPixels.data()), 30);

    player.SeekToFrame(10);
    EXPECT_EQ(pCounted->m_nSeeks, nOpenSeeks + 1) << "backward: one rewind";
    EXPECT_EQ(player.GetFrameCount(), 10);
    ASSERT_TRUE(player.DecodeFrame());
    player.CopyFrame(vPixels.data(), 0);
    EXPECT_EQ(NumberedFrameShown(vPixels.data()), 10);

    player.SeekToFrame(55);
    EXPECT_TRUE(player.IsEnded()) << "a seek past the end stops at the end";
    EXPECT_EQ(player.GetFrameCount(), 40);
}

TEST_F(OggVideoPlayerTest, PixelFormatsAddressTheirChroma)
{
    // Red, green, blue and grey quadrants; a wrong subsampling reads another
    // quadrant's chroma in the right or lower half.
    const zR_FixtureYCbCr quadrants[4] = {{81, 90, 240}, {145, 54, 34}, {41, 240, 110}, {128, 128, 128}};
    const std::uint8_t aExpected[4][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {130, 130, 130}};
    for (const int nFormat : {0, 2, 3}) {
        const zR_FixtureVideoFormat format = Format(nFormat);
        m_sandbox.Put("assets/clip.ogg",
                      zR_VideoWriter::Theora(format, {zR_VideoWriter::MakeQuadrants(format, quadrants)}));
        const auto pDecoder = OpenClip();
        ASSERT_TRUE(pDecoder->DecodeFrame()) << "format " << nFormat;
        const std::vector<std::uint8_t> vPixels = Copy(*pDecoder);
        for (int q = 0; q < 4; ++q) {
            const int nX = q % 2 == 0 ? 8 : 24;
            const int nY = q < 2 ? 8 : 24;
            const std::uint8_t* p = vPixels.data() + (static_cast<std::size_t>(nY) * kSide + nX) * 4;
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(p[c], aExpected[q][c], 16) << "format " << nFormat << ", quadrant " << q << ", byte " << c;
        }
    }
}

TEST_F(OggVideoPlayerTest, TheCodedFrameSizeIsUsedNotThePicture)
{
    zR_FixtureVideoFormat format = Format();
    format.nCodedWidth = 48;
    format.nCodedHeight = 32;
    format.nPicWidth = 40;
    format.nPicHeight = 20;
    format.nPicX = 4;
    format.nPicY = 6;
    m_sandbox.Put("assets/clip.ogg", StepClip(format, 2));
    const auto pDecoder = OpenClip();
    EXPECT_EQ(pDecoder->GetWidth(), 48);
    EXPECT_EQ(pDecoder->GetHeight(), 32);
    ASSERT_TRUE(pDecoder->DecodeFrame());
    const std::vector<std::uint8_t> vPixels = Copy(*pDecoder);
    ASSERT_EQ(vPixels.size(), 48u * 32u * 4u);
    EXPECT_EQ(vPixels.back(), 255) << "the last pixel of the coded frame is written";
    EXPECT_EQ(vPixels[3], 255) << "so is the first, outside the picture";
}

TEST_F(OggVideoPlayerTest, ZAlphaGivesEachFrameItsAlphaAndWinsOverTheAlphaVideo)
{
    m_sandbox.Put("assets/clip.ogg", StepClip());
    m_sandbox.Put("assets/clip.zalpha", zR_VideoWriter::ZAlpha(AlphaPlanes(10)));
    // Opaque everywhere: luma 235 converts to a red of 255.
    m_sandbox.Put("assets/clip.oggalpha",
                  zR_VideoWriter::Theora(Format(), Repeated(zR_VideoWriter::MakeFlat(Format(), {235, 128, 128}))));
    const auto pDecoder = OpenClip();
    ASSERT_TRUE(pDecoder->GetPlayer()->HasAlphaBlocks());
    EXPECT_FALSE(pDecoder->GetPlayer()->HasAlphaVideo());
    for (int k = 0; k < 10; ++k) {
        ASSERT_TRUE(pDecoder->DecodeFrame());
        const std::vector<std::uint8_t> vPixels = Copy(*pDecoder);
        EXPECT_EQ(AlphaAt(vPixels, 3, 3), 0) << "frame " << k;
        EXPECT_EQ(AlphaAt(vPixels, 20, 9), 100 + 10 * k) << "frame " << k;
        EXPECT_EQ(vPixels[(9 * kSide + 3) * 4 + 1], 0) << "a transparent pixel keeps the zero-filled colour";
    }
    // Skipped frames skip their alpha blocks too.
    pDecoder->SeekToFrame(7);
    ASSERT_TRUE(pDecoder->DecodeFrame());
    EXPECT_EQ(AlphaAt(Copy(*pDecoder), 30, 30), 170);
    EXPECT_TRUE(m_sandbox.Log().Lines().empty()) << m_sandbox.Log().Lines().front();
}

TEST_F(OggVideoPlayerTest, TheAlphaVideosRedChannelIsTheAlpha)
{
    m_sandbox.Put("assets/clip.ogg", StepClip());
    const zR_FixtureVideoFormat format = Format();
    // Left half luma 16 (red 0), right half luma 126 (red 128).
    const zR_FixtureYCbCr halves[4] = {{16, 128, 128}, {126, 128, 128}, {16, 128, 128}, {126, 128, 128}};
    m_sandbox.Put("assets/clip.oggalpha",
                  zR_VideoWriter::Theora(format, Repeated(zR_VideoWriter::MakeQuadrants(format, halves))));
    const auto pDecoder = OpenClip();
    ASSERT_TRUE(pDecoder->GetPlayer()->HasAlphaVideo());
    pDecoder->SeekToFrame(4);
    ASSERT_TRUE(pDecoder->DecodeFrame());
    const std::vector<std::uint8_t> vPixels = Copy(*pDecoder);
    EXPECT_LE(AlphaAt(vPixels, 6, 16), 3);
    EXPECT_NEAR(AlphaAt(vPixels, 26, 16), 128, 4);
    EXPECT_EQ(StepFrameShown(vPixels.data()), 4);
}

TEST_F(OggVideoPlayerTest, AnAlphaVideoOfAnotherSizeOrNoTheoraIsLeftOut)
{
    m_sandbox.Put("assets/clip.ogg", StepClip());
    zR_FixtureVideoFormat larger = Format();
    larger.nCodedWidth = 64;
    for (const std::vector<std::uint8_t>& vAlpha :
         {StepClip(larger), std::vector<std::uint8_t>{'n', 'o', 't', ' ', 'o', 'g', 'g'}}) {
        m_sandbox.Put("assets/clip.oggalpha", vAlpha);
        m_sandbox.Log().Clear();
        const auto pDecoder = OpenClip();
        ASSERT_NE(pDecoder->GetPlayer(), nullptr);
        EXPECT_FALSE(pDecoder->GetPlayer()->HasAlphaVideo());
        EXPECT_EQ(m_sandbox.Log().Lines(),
                  std::vector<std::string>{"Warning: video vid could not use \"assets/clip\" oggalpha file!"});
        ASSERT_TRUE(pDecoder->DecodeFrame());
        EXPECT_EQ(AlphaAt(Copy(*pDecoder), 20, 20), 255);
    }
}

TEST_F(OggVideoPlayerTest, ABrokenAlphaBlockEndsThatFrame)
{
    const std::vector<std::uint8_t> vGood = zR_VideoWriter::ZAlpha(AlphaPlanes(10));
    // Frame 3's block is cut short by the end of the file.
    std::vector<std::uint8_t> vTruncated = zR_VideoWriter::ZAlpha(AlphaPlanes(3));
    const std::vector<std::uint8_t> vFourth = zR_VideoWriter::ZAlpha({AlphaPlanes(4)[3]});
    vTruncated.insert(vTruncated.end(), vFourth.begin(), vFourth.end() - 5);
    // Frame 3's block inflates to half a plane.
    std::vector<std::uint8_t> vShort = zR_VideoWriter::ZAlpha(AlphaPlanes(3));
    std::vector<std::uint8_t> vHalf = AlphaPlanes(4)[3];
    vHalf.resize(vHalf.size() / 2);
    const std::vector<std::uint8_t> vShortBlock = zR_VideoWriter::ZAlpha({vHalf});
    vShort.insert(vShort.end(), vShortBlock.begin(), vShortBlock.end());
    // Frame 3's block is no zlib data.
    std::vector<std::uint8_t> vCorrupt = zR_VideoWriter::ZAlpha(AlphaPlanes(3));
    for (const std::uint8_t nByte : LittleEndian32(6))
        vCorrupt.push_back(nByte);
    vCorrupt.insert(vCorrupt.end(), {1, 2, 3, 4, 5, 6});
    // Frame 3's length claims more than any file holds.
    std::vector<std::uint8_t> vHuge = zR_VideoWriter::ZAlpha(AlphaPlanes(3));
    for (const std::uint8_t nByte : LittleEndian32(0x7FFFFFF0u))
        vHuge.push_back(nByte);
    vHuge.insert(vHuge.end(), vGood.begin() + 4, vGood.begin() + 40);

    m_sandbox.Put("assets/clip.ogg", StepClip());
    const std::string sPrefix = "Error: alpha file assets/clip.zalpha: the record of frame 3 (from 0) gives the length ";
    const std::string sNoPlane = ", and its data does not inflate to one frame's alpha.";
    struct Case {
        const char* szWhat;
        std::vector<std::uint8_t> vAlpha;
        std::string sLine;
    };
    const Case kCases[] = {
        {"truncated", vTruncated,
         sPrefix + std::to_string(static_cast<std::int32_t>(vFourth.size()) - 4) + ", longer than what is left of the file."},
        {"short", vShort, sPrefix + std::to_string(static_cast<std::int32_t>(vShortBlock.size()) - 4) + sNoPlane},
        {"corrupt", vCorrupt, sPrefix + "6" + sNoPlane},
        {"huge length", vHuge, sPrefix + std::to_string(0x7FFFFFF0) + ", longer than what is left of the file."},
    };
    for (const Case& c : kCases) {
        const char* szWhat = c.szWhat;
        m_sandbox.Put("assets/clip.zalpha", c.vAlpha);
        const auto pDecoder = OpenClip();
        m_sandbox.Log().Clear();
        for (int k = 0; k < 3; ++k)
            ASSERT_TRUE(pDecoder->DecodeFrame()) << szWhat << ", frame " << k;
        EXPECT_FALSE(pDecoder->DecodeFrame()) << szWhat;
        EXPECT_TRUE(pDecoder->GetPlayer()->IsEnded()) << szWhat;
        // Said once, however often the broken frame is asked for.
        EXPECT_FALSE(pDecoder->DecodeFrame()) << szWhat;
        EXPECT_EQ(m_sandbox.Log().Lines(), std::vector<std::string>{c.sLine}) << szWhat;
    }
}

TEST_F(OggVideoPlayerTest, FilesThatAreNoTheoraVideoFailToOpen)
{
    const std::vector<std::uint8_t> vClip = StepClip();
    std::vector<std::vector<std::uint8_t>> vPackets = zR_VideoWriter::PacketsOf(vClip);
    ASSERT_GE(vPackets.size(), 4u);
    zR_FixtureVideoFormat zeroRate = Format();
    zeroRate.bZeroFpsInHeader = true;
    // Frame sizes no device texture holds, or too large a frame of sides a
    // texture holds; the header alone would have the decoder allocate planes
    // for them (gigabytes for the 16384 square, 19 GB for the 65536 one), and
    // a level showing a frame of 4096 x 4096 holds hundreds of megabytes.
    const auto sized = [](int nWidth, int nHeight) {
        zR_FixtureVideoFormat format = Format();
        format.nHeaderCodedWidth = nWidth;
        format.nHeaderCodedHeight = nHeight;
        return zR_VideoWriter::Theora(format, StepFrames(format, 2));
    };
    const int nPastLimit = static_cast<int>(zR_RecordingDevice::kMaxTextureSize) + 16;
    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> vCases = {
        {"a frame wider than a texture", sized(nPastLimit, 32)},
        {"a frame taller than a texture", sized(32, nPastLimit)},
        {"a 65536 square frame", sized(65536, 65536)},
        {"a 16384 square frame, each side as long as a texture's", sized(16384, 16384)},
        {"a frame one row of blocks past 4096 x 4096", sized(4096, 4112)},
        {"a 4096 square frame", sized(4096, 4096)},
        {"a frame one row of blocks past 2048 x 2048", sized(2048, 2064)},
        {"plain text", {'h', 'e', 'l', 'l', 'o', '\n'}},
        {"another codec's headers", zR_VideoWriter::OggPackets({{1, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0},
                                                                 {3, 'v', 'o', 'r', 'b', 'i', 's'},
                                                                 {5, 'v', 'o', 'r', 'b', 'i', 's'}})},
        {"the headers alone, without setup", zR_VideoWriter::OggPackets({vPackets[0], vPackets[1], vPackets[3]})},
        {"a zero frame rate", zR_VideoWriter::Theora(zeroRate, StepFrames(zeroRate, 2))},
    };
    for (const auto& [szWhat, vBytes] : vCases) {
        m_sandbox.Put("assets/clip.ogg", vBytes);
        m_sandbox.Log().Clear();
        const auto pDecoder = OpenClip();
        EXPECT_EQ(pDecoder->GetPlayer(), nullptr) << szWhat;
        EXPECT_EQ(m_sandbox.Log().Lines(),
                  std::vector<std::string>{"Error: video vid could not decode \"assets/clip\" ogg file!"})
            << szWhat;
        EXPECT_EQ(pDecoder->GetFps(), 0.0f) << szWhat;
        EXPECT_EQ(pDecoder->GetWidth(), 0) << szWhat;
        EXPECT_FALSE(pDecoder->DecodeFrame()) << szWhat;
        EXPECT_FALSE(pDecoder->SkipFrame()) << szWhat;
    }
}

TEST_F(OggVideoPlayerTest, AFileWithMoreThanOneStreamIsRefusedSayingSo)
{
    const std::vector<std::vector<std::uint8_t>> vVideo = zR_VideoWriter::PacketsOf(StepClip());
    zR_FixtureTone tone;
    tone.fSeconds = 0.5f;
    const std::vector<std::vector<std::uint8_t>> vSound = zR_VideoWriter::PacketsOf(zR_VorbisWriter::Tone(tone));
    ASSERT_GE(vVideo.size(), 4u);
    ASSERT_GE(vSound.size(), 4u);
    const std::vector<std::pair<const char*, std::vector<std::vector<std::vector<std::uint8_t>>>>> vCases = {
        {"video, then its sound track", {vVideo, vSound}},
        {"a sound track, then the video", {vSound, vVideo}},
        {"two videos", {vVideo, vVideo}},
    };
    for (const auto& [szWhat, vStreams] : vCases) {
        m_sandbox.Put("assets/clip.ogg", zR_VideoWriter::OggStreams(vStreams));
        m_sandbox.Log().Clear();
        const auto pDecoder = OpenClip();
        EXPECT_EQ(pDecoder->GetPlayer(), nullptr) << szWhat;
        EXPECT_EQ(m_sandbox.Log().Lines(),
                  std::vector<std::string>{"Error: video vid could not decode \"assets/clip\" ogg file: it holds more "
                                           "than one stream, and only a lone Theora stream is played!"})
            << szWhat;
    }
    // The same laying out of a single stream plays.
    m_sandbox.Put("assets/clip.ogg", zR_VideoWriter::OggStreams({vVideo}));
    m_sandbox.Log().Clear();
    const auto pDecoder = OpenClip();
    ASSERT_NE(pDecoder->GetPlayer(), nullptr);
    for (int k = 0; k < 10; ++k) {
        ASSERT_TRUE(pDecoder->DecodeFrame()) << "frame " << k;
        EXPECT_EQ(StepFrameShown(Copy(*pDecoder).data()), k);
    }
    EXPECT_TRUE(m_sandbox.Log().Lines().empty());
}

TEST_F(OggVideoPlayerTest, FramesAtTheSideAndAreaLimitsOpen)
{
    const int nTextureSide = static_cast<int>(zR_RecordingDevice::kMaxTextureSize);
    for (const auto& [nWidth, nHeight] :
         std::vector<std::pair<int, int>>{{nTextureSide, 32}, {2048, 2048}, {1920, 1088}}) {
        zR_FixtureVideoFormat format = Format();
        format.nHeaderCodedWidth = nWidth;
        format.nHeaderCodedHeight = nHeight;
        m_sandbox.Put("assets/clip.ogg", zR_VideoWriter::Theora(format, StepFrames(format, 2)));
        m_sandbox.Log().Clear();
        const auto pDecoder = OpenClip();
        ASSERT_NE(pDecoder->GetPlayer(), nullptr) << nWidth << " x " << nHeight;
        EXPECT_EQ(pDecoder->GetWidth(), nWidth);
        EXPECT_EQ(pDecoder->GetHeight(), nHeight);
        EXPECT_TRUE(m_sandbox.Log().Lines().empty());
    }
}

TEST_F(OggVideoPlayerTest, AFullHdClipPlaysFrameByFrame)
{
    zR_FixtureVideoFormat format = Format();
    format.nCodedWidth = 1920;
    format.nCodedHeight = 1088;
    format.nPicHeight = 1080;
    m_sandbox.Put("assets/clip.ogg", StepClip(format, 3));
    const auto pDecoder = OpenClip();
    ASSERT_NE(pDecoder->GetPlayer(), nullptr);
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(pDecoder->DecodeFrame()) << "frame " << k;
        EXPECT_EQ(StepFrameShown(Copy(*pDecoder).data(), 1920), k);
    }
    EXPECT_FALSE(pDecoder->DecodeFrame());
    EXPECT_TRUE(m_sandbox.Log().Lines().empty());
}

TEST_F(OggVideoPlayerTest, FramesFarDearerThanTheirTimeStopTheClipWithItsLine)
{
    struct Case {
        const char* szWhat;
        int nFps;
        // Processor seconds each frame's step takes; the last goes on.
        std::vector<double> vCosts;
        // Frames decoded before the clip stops; all ten when it plays to its end.
        int nDecoded;
    };
    // A stretch is a second at 10 frames/s, eight frames at 1 frame/s; its
    // budget three quarters of that.
    const std::vector<Case> vCases = {
        {"200 ms a frame at 10 frames/s", 10, {0.2}, 3},
        {"70 ms a frame at 10 frames/s, within the margin", 10, {0.07}, 10},
        {"a dear first frame, the rest cheap", 10, {0.5, 0.01}, 10},
        {"two dear frames in one stretch", 10, {0.5, 0.01, 0.01, 0.3, 0.01}, 3},
        {"1.6 s a frame at 1 frame/s, judged over eight frames", 1, {1.6}, 3},
        {"0.7 s a frame at 1 frame/s, each stretch judged on its own", 1, {0.7}, 10},
    };
    const std::vector<std::string> vLine = {"Error: video vid could not decode \"assets/clip\" ogg file!"};
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.szWhat);
        m_sandbox.Put("assets/clip.ogg", StepClip(Format(0, c.nFps)));
        m_sandbox.Log().Clear();
        const auto pDecoder = OpenClip();
        int nDecoded = 0;
        for (std::size_t k = 0; k < 10; ++k) {
            m_cpu.SetStep(c.vCosts[std::min(k, c.vCosts.size() - 1)]);
            const bool bDecoded = pDecoder->DecodeFrame();
            m_cpu.SetStep(0.0);
            if (!bDecoded)
                break;
            EXPECT_EQ(StepFrameShown(Copy(*pDecoder).data()), static_cast<int>(k));
            ++nDecoded;
        }
        EXPECT_EQ(nDecoded, c.nDecoded);
        if (c.nDecoded == 10) {
            EXPECT_TRUE(m_sandbox.Log().Lines().empty());
            EXPECT_NE(pDecoder->GetPlayer(), nullptr);
            continue;
        }
        EXPECT_EQ(m_sandbox.Log().Lines(), vLine);
        EXPECT_EQ(pDecoder->GetPlayer(), nullptr);
        EXPECT_EQ(pDecoder->GetFps(), 0.0f);
        EXPECT_FALSE(pDecoder->DecodeFrame());
        EXPECT_FALSE(pDecoder->SkipFrame());
    }
}

TEST_F(OggVideoPlayerTest, TheHelpersWorkAndTheConversionAreCharged)
{
    // Processor time only off the test's thread: the helpers' decoding.
    const std::thread::id main = std::this_thread::get_id();
    const zR_VideoClock helpersOnly = [main] {
        thread_local double fNow = 0.0;
        if (std::this_thread::get_id() != main)
            fNow += 0.2;
        return fNow;
    };
    struct Case {
        const char* szWhat;
        int nHelpers;
        bool bAlpha;
    };
    const std::vector<Case> vCases = {
        {"the colour decoded ahead on one helper", 1, false},
        {"colour and alpha decoded ahead on two helpers", 2, true},
        {"the alpha inflated beside the colour", 1, true},
    };
    m_sandbox.Put("assets/clip.ogg", StepClip());
    m_sandbox.Put("assets/clip.zalpha", zR_VideoWriter::ZAlpha(AlphaPlanes(10)));
    std::vector<std::uint8_t> vPixels(static_cast<std::size_t>(kSide) * kSide * 4);
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.szWhat);
        zR_OggVideoPlayer player;
        player.SetCpuClock(helpersOnly);
        player.SetHelperThreads(c.nHelpers);
        ASSERT_TRUE(player.Open(Stream("assets/clip.ogg"), c.bAlpha ? Stream("assets/clip.zalpha") : nullptr, nullptr));
        int nDecoded = 0;
        while (nDecoded < 10 && player.DecodeFrame())
            ++nDecoded;
        EXPECT_TRUE(player.IsTooSlow());
        EXPECT_LT(nDecoded, 10);
    }

    // The conversion, on the player's own thread, is its next step's.
    zR_OggVideoPlayer player;
    player.SetCpuClock(m_cpu.Get());
    ASSERT_TRUE(player.Open(Stream("assets/clip.ogg"), nullptr, nullptr));
    int nDecoded = 0;
    while (nDecoded < 10 && player.DecodeFrame()) {
        ++nDecoded;
        m_cpu.SetStep(0.2);
        player.CopyFrame(vPixels.data(), 0);
        m_cpu.SetStep(0.0);
    }
    EXPECT_TRUE(player.IsTooSlow());
    // The first decode follows no conversion, and the step that takes the
    // stretch past its budget still gives its frame.
    EXPECT_EQ(nDecoded, static_cast<int>(zR_OggVideoPlayer::kCpuMargin * zR_OggVideoPlayer::kStretchSeconds / 0.2) + 2);
}

TEST_F(OggVideoPlayerTest, ASeekThroughDearFramesStopsWhereTheStretchsBudgetRunsOut)
{
    m_sandbox.Put("assets/clip.ogg", StepClip());
    constexpr double kCost = 0.2;
    // The first skip whose cost takes the stretch past its budget is the last.
    const int nLast = static_cast<int>(zR_OggVideoPlayer::kCpuMargin * zR_OggVideoPlayer::kStretchSeconds / kCost) + 1;
    m_cpu.SetStep(kCost);
    zR_OggVideoPlayer player;
    player.SetCpuClock(m_cpu.Get());
    ASSERT_TRUE(player.Open(Stream("assets/clip.ogg"), nullptr, nullptr));
    player.SeekToFrame(9);
    EXPECT_EQ(player.GetFrameCount(), nLast);
    EXPECT_TRUE(player.IsTooSlow());
    EXPECT_TRUE(player.IsEnded());
    EXPECT_FALSE(player.DecodeFrame());
    EXPECT_FALSE(player.SkipFrame());

    m_sandbox.Log().Clear();
    const auto pDecoder = OpenClip();
    pDecoder->SeekToFrame(9);
    EXPECT_EQ(pDecoder->GetPlayer(), nullptr);
    EXPECT_EQ(m_sandbox.Log().Lines(),
              std::vector<std::string>{"Error: video vid could not decode \"assets/clip\" ogg file!"});

    // Opened again, the clip is charged afresh.
    m_cpu.SetStep(0.0);
    ASSERT_TRUE(player.Open(Stream("assets/clip.ogg"), nullptr, nullptr));
    EXPECT_FALSE(player.IsTooSlow());
    player.SeekToFrame(9);
    EXPECT_EQ(player.GetFrameCount(), 9);
    EXPECT_TRUE(player.DecodeFrame());
}

TEST_F(OggVideoPlayerTest, APacketTheDecoderRefusesIsNoFrame)
{
    std::vector<std::vector<std::uint8_t>> vPackets = zR_VideoWriter::PacketsOf(StepClip());
    ASSERT_GE(vPackets.size(), 6u);
    // A header-type packet where frame 1 belongs.
    vPackets[4] = {0x80, 1, 2, 3};
    m_sandbox.Put("assets/clip.ogg", zR_VideoWriter::OggPackets(vPackets));
    const auto pDecoder = OpenClip();
    ASSERT_TRUE(pDecoder->DecodeFrame());
    EXPECT_FALSE(pDecoder->DecodeFrame());
    EXPECT_TRUE(pDecoder->GetPlayer()->IsEnded());
}

TEST_F(OggVideoPlayerTest, HelperThreadsGiveWhatTheOneThreadGives)
{
    std::vector<std::vector<std::uint8_t>> vRefused = zR_VideoWriter::PacketsOf(StepClip());
    ASSERT_GE(vRefused.size(), 6u);
    vRefused[4] = {0x80, 1, 2, 3};
    const zR_FixtureVideoFormat wide = Format(2);
    struct Case {
        const char* szName;
        std::vector<std::uint8_t> vClip;
        std::vector<std::uint8_t> vAlpha;
    };
    std::vector<std::uint8_t> vShortAlpha = zR_VideoWriter::ZAlpha(AlphaPlanes(6));
    vShortAlpha.resize(vShortAlpha.size() - 3);
    // Frame 6's block is no zlib data; the frames after it have their own.
    std::vector<std::uint8_t> vBadBlock = zR_VideoWriter::ZAlpha(AlphaPlanes(6));
    for (const std::uint8_t nByte : LittleEndian32(6))
        vBadBlock.push_back(nByte);
    vBadBlock.insert(vBadBlock.end(), {1, 2, 3, 4, 5, 6});
    const std::vector<std::vector<std::uint8_t>> vPlanes = AlphaPlanes(10);
    const std::vector<std::uint8_t> vAfter = zR_VideoWriter::ZAlpha({vPlanes.begin() + 7, vPlanes.end()});
    vBadBlock.insert(vBadBlock.end(), vAfter.begin(), vAfter.end());
    const std::vector<Case> vCases = {
        {"alpha blocks", StepClip(), zR_VideoWriter::ZAlpha(AlphaPlanes(10))},
        {"alpha blocks that end early", StepClip(), vShortAlpha},
        {"a broken alpha block between good ones", StepClip(), vBadBlock},
        {"a colour packet refused beside its alpha", zR_VideoWriter::OggPackets(vRefused),
         zR_VideoWriter::ZAlpha(AlphaPlanes(10))},
        {"opaque 4:2:2", StepClip(wide), {}},
    };
    // What a player shows and reports through a run of decodes, skips and seeks.
    // Held, every frame decoded ahead is still decoding when its step comes,
    // so that each decode step has the frame after it follow on at once.
    const auto run = [this](int nHelpers, bool bAlpha, bool bHold) {
        zR_OggVideoPlayer player;
        player.SetCpuClock(m_cpu.Get());
        player.SetHelperThreads(nHelpers);
        player.SetHoldAhead(bHold);
        EXPECT_TRUE(player.Open(Stream("assets/clip.ogg"), bAlpha ? Stream("assets/clip.zalpha") : nullptr, nullptr));
        std::vector<std::string> vSteps;
        const auto note = [&](const char* szStep, bool bOk) {
            std::vector<std::uint8_t> vPixels(static_cast<std::size_t>(kSide) * kSide * 4, 0x5a);
            player.CopyFrame(vPixels.data(), 0);
            vSteps.push_back(std::string(szStep) + (bOk ? " ok " : " failed ") +
                             std::to_string(player.GetFrameCount()) + (player.IsEnded() ? " ended " : " ") +
                             std::string(vPixels.begin(), vPixels.end()));
        };
        for (int i = 0; i < 3; ++i)
            note("decode", player.DecodeFrame());
        player.SeekToFrame(player.GetFrameCount());
        note("decode after a seek to where it is", player.DecodeFrame());
        note("skip", player.SkipFrame());
        for (int i = 0; i < 12; ++i)
            note("decode", player.DecodeFrame());
        player.SeekToFrame(1);
        note("decode after seek", player.DecodeFrame());
        player.SeekToFrame(0);
        note("decode after rewind", player.DecodeFrame());
        return vSteps;
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.szName);
        m_sandbox.Put("assets/clip.ogg", c.vClip);
        if (!c.vAlpha.empty())
            m_sandbox.Put("assets/clip.zalpha", c.vAlpha);
        const std::vector<std::string> vAlone = run(0, !c.vAlpha.empty(), false);
        ASSERT_EQ(vAlone.size(), 19u);
        for (const int nHelpers : {1, 2}) {
            for (const bool bHold : {false, true}) {
                const std::vector<std::string> vHelped = run(nHelpers, !c.vAlpha.empty(), bHold);
                ASSERT_EQ(vHelped.size(), vAlone.size());
                for (std::size_t i = 0; i < vAlone.size(); ++i)
                    EXPECT_TRUE(vHelped[i] == vAlone[i])
                        << nHelpers << " helpers" << (bHold ? ", held" : "") << ", step " << i << ": "
                        << vHelped[i].substr(0, 24) << " / " << vAlone[i].substr(0, 24);
            }
        }
    }
}

TEST_F(OggVideoPlayerTest, AMissingColourVideoIsLoggedAndLeavesNoPlayer)
{
    m_sandbox.Put("assets/clip.zalpha", zR_VideoWriter::ZAlpha(AlphaPlanes(1)));
    const auto pDecoder = OpenClip();
    EXPECT_EQ(pDecoder->GetPlayer(), nullptr);
    EXPECT_EQ(m_sandbox.Log().Lines(),
              std::vector<std::string>{"Error: video vid could not find \"assets/clip\" ogg file!"});
    pDecoder->SeekToFrame(3);
    std::vector<std::uint8_t> vPixels(16, 9);
    pDecoder->CopyFrame(vPixels.data());
    EXPECT_EQ(vPixels, std::vector<std::uint8_t>(16, 9));
}

} // namespace
