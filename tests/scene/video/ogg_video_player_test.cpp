#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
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

const std::string kTooDearLine =
    "Error: video vid could not decode \"assets/clip\" ogg file: its frames take longer to decode than they are shown!";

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
        pDecoder->SetClock(m_wall.Get());
        pDecoder->SetCpuClock(m_cpu.Get());
        pDecoder->Open("assets/clip");
        return pDecoder;
    }

    // The whole seek, as the updates that follow one do it.
    static void SeekAll(zR_VideoImpl& decoder, int nFrame, bool bCatchUp = false)
    {
        decoder.SeekToFrame(nFrame, bCatchUp);
        while (!decoder.ContinueSeek(1.0)) {
        }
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
    // Frames take no time, on the wall clock or the processor's, unless a
    // test says so.
    SteppingVideoClock m_wall;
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

TEST_F(OggVideoPlayerTest, AClipIsGivenUpOnlyAfterARunOfStretchesBothLateAndDear)
{
    // Steps of one kind: each takes fWall and fCpu seconds, and szSteps
    // repeats over them, 'd' a frame decoded and shown, 's' one skipped, 'c'
    // one passed over by a catch-up (every frame is a key frame: none of
    // them is decoded).
    struct Phase {
        int nSteps;
        double fWall;
        double fCpu;
        const char* szSteps;
    };
    struct Case {
        const char* szWhat;
        int nFps;
        std::vector<Phase> vPhases;
        // The step, counted from 1, that finds the clip given up; -1 for never.
        int nGivenUpAt;
    };
    // A stretch is a second at 10 frames/s, eight frames at 1 frame/s. Three
    // in a row late (fewer than three quarters of their frames shown) and
    // dear (a thread over 1.5 times a frame's time on each frame it worked
    // on, and all threads over half the stretch) give a clip up.
    const std::vector<Case> vCases = {
        {"late and cheap: a machine busy with other work", 10, {{60, 0.3, 0.01, "ds"}}, -1},
        {"dear with every frame shown: the work shared with other cores", 10, {{60, 0.05, 0.3, "d"}}, -1},
        {"twice its time, half its frames shown", 10, {{60, 0.2, 0.2, "ds"}}, 30},
        {"twice its time, a fifth of its frames unshown", 10, {{60, 0.2, 0.2, "dddds"}}, -1},
        {"1.4 times its time, half its frames shown", 10, {{60, 0.14, 0.14, "ds"}}, -1},
        {"a dense opening of two seconds, then cheap frames", 10, {{20, 0.25, 0.25, "ds"}, {40, 0.05, 0.05, "d"}}, -1},
        {"dense seconds between cheap ones",
         10,
         {{20, 0.25, 0.25, "ds"}, {10, 0.05, 0.05, "d"}, {20, 0.25, 0.25, "ds"}, {10, 0.05, 0.05, "d"}},
         -1},
        {"a dense opening that goes on", 10, {{20, 0.25, 0.25, "ds"}, {10, 0.25, 0.25, "ds"}}, 30},
        {"a stall of the whole game inside a piece of work, the work shared with other cores",
         10,
         {{15, 0.03, 0.3, "d"}, {1, 5.0, 0.0, "d"}, {44, 0.03, 0.3, "d"}},
         -1},
        {"twice its time at 1 frame/s, judged over eight frames", 1, {{40, 2.0, 2.0, "ds"}}, 24},
        // A catch-up is judged with the step that shows its frame. With a
        // fifth of its frames worked on, the clip's work is not most of its
        // time: a machine that gives it a third of a core.
        {"1.6 times its time, two fifths of its frames worked on, three fifths passed over", 10,
         {{60, 0.16, 0.16, "ddccc"}}, 31},
        {"1.6 times its time, a fifth of its frames worked on: a busy machine", 10, {{60, 0.16, 0.16, "dcccc"}}, -1},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.szWhat);
        const zR_FixtureVideoFormat format = Format(0, c.nFps);
        m_sandbox.Put("assets/clip.ogg",
                      zR_VideoWriter::Theora(format, 60, [&](int k) { return NumberedFrame(format, k); }));
        m_sandbox.Log().Clear();
        const auto pDecoder = OpenClip();
        int nSteps = 0;
        bool bFailed = false;
        for (const Phase& phase : c.vPhases) {
            for (int i = 0; i < phase.nSteps && !bFailed; ++i) {
                m_wall.SetStep(phase.fWall);
                m_cpu.SetStep(phase.fCpu);
                const char cStep = phase.szSteps[i % std::strlen(phase.szSteps)];
                if (cStep == 'c') {
                    SeekAll(*pDecoder, pDecoder->GetPlayer()->GetFrameCount() + 1, true);
                    bFailed = pDecoder->GetPlayer() == nullptr;
                } else {
                    bFailed = !(cStep == 'd' ? pDecoder->DecodeFrame() : pDecoder->SkipFrame());
                }
                m_wall.SetStep(0.0);
                m_cpu.SetStep(0.0);
                ++nSteps;
            }
        }
        if (c.nGivenUpAt < 0) {
            EXPECT_FALSE(bFailed) << "after " << nSteps << " steps";
            EXPECT_TRUE(m_sandbox.Log().Lines().empty());
            EXPECT_NE(pDecoder->GetPlayer(), nullptr);
            continue;
        }
        EXPECT_EQ(nSteps, c.nGivenUpAt);
        EXPECT_EQ(m_sandbox.Log().Lines(), std::vector<std::string>{kTooDearLine});
        EXPECT_EQ(pDecoder->GetPlayer(), nullptr);
        EXPECT_EQ(pDecoder->GetFps(), 0.0f);
        EXPECT_FALSE(pDecoder->DecodeFrame());
        EXPECT_FALSE(pDecoder->SkipFrame());
    }
}

TEST_F(OggVideoPlayerTest, TheHelpersWorkAndTheConversionAreCharged)
{
    // Processor time passes only off the test's thread, at each reading: the
    // helpers' work.
    struct ThreadTimes {
        std::mutex mutex;
        std::map<std::thread::id, double> times;
    };
    const std::thread::id main = std::this_thread::get_id();
    const auto helpersOnly = [main](double fStep) -> zR_VideoClock {
        auto pTimes = std::make_shared<ThreadTimes>();
        return [main, fStep, pTimes] {
            std::lock_guard<std::mutex> lock(pTimes->mutex);
            double& fNow = pTimes->times[std::this_thread::get_id()];
            if (std::this_thread::get_id() != main)
                fNow += fStep;
            return fNow;
        };
    };
    struct Case {
        const char* szWhat;
        int nHelpers;
        // The alpha: blocks, a video or none.
        const char* szBlocks;
        const char* szVideo;
    };
    const std::vector<Case> vCases = {
        {"the colour decoded ahead on one helper", 1, nullptr, nullptr},
        {"colour and alpha decoded ahead on two helpers", 2, "assets/clip.zalpha", nullptr},
        {"the alpha inflated beside the colour", 1, "assets/clip.zalpha", nullptr},
        {"the alpha video decoded beside the colour", 2, nullptr, "assets/clip.oggalpha"},
    };
    constexpr int kFrames = 40;
    m_sandbox.Put("assets/clip.ogg", NumberedClip(kFrames));
    m_sandbox.Put("assets/clip.zalpha", zR_VideoWriter::ZAlpha(AlphaPlanes(kFrames)));
    m_sandbox.Put("assets/clip.oggalpha", NumberedClip(kFrames));
    std::vector<std::uint8_t> vPixels(static_cast<std::size_t>(kSide) * kSide * 4);
    for (const Case& c : vCases) {
        // Each piece of a helper's work takes twice a frame's time: given up
        // when half the frames go unshown, played on when all of them show.
        for (const bool bLate : {true, false}) {
            SCOPED_TRACE(std::string(c.szWhat) + (bLate ? ", half the frames skipped" : ", every frame shown"));
            zR_OggVideoPlayer player;
            player.SetCpuClock(helpersOnly(0.2));
            player.SetHelperThreads(c.nHelpers);
            ASSERT_TRUE(player.Open(Stream("assets/clip.ogg"), c.szBlocks ? Stream(c.szBlocks) : nullptr,
                                    c.szVideo ? Stream(c.szVideo) : nullptr));
            int nSteps = 0;
            while (nSteps < kFrames && (bLate && nSteps % 2 == 1 ? player.SkipFrame() : player.DecodeFrame()))
                ++nSteps;
            EXPECT_EQ(player.IsTooSlow(), bLate);
            EXPECT_EQ(nSteps < kFrames, bLate);
        }
    }

    // The conversion, on the player's own thread, is its next step's: at four
    // frames' time each, it makes each of the frames dear once half of them
    // are skipped.
    constexpr double kCost = 0.4;
    zR_OggVideoPlayer player;
    player.SetCpuClock(m_cpu.Get());
    ASSERT_TRUE(player.Open(Stream("assets/clip.ogg"), nullptr, nullptr));
    int nSteps = 0;
    while (nSteps < kFrames && (nSteps % 2 == 1 ? player.SkipFrame() : player.DecodeFrame())) {
        if (nSteps % 2 == 0) {
            m_cpu.SetStep(kCost);
            player.CopyFrame(vPixels.data(), 0);
            m_cpu.SetStep(0.0);
        }
        ++nSteps;
    }
    EXPECT_TRUE(player.IsTooSlow());
    // The step that ends the third stretch still gives its frame.
    EXPECT_EQ(nSteps, zR_OggVideoPlayer::kDearStretches * 10);
}

TEST_F(OggVideoPlayerTest, ASeekDecodesOnlyFromTheLastKeyFrameBeforeItsTarget)
{
    constexpr int kFrames = 120;
    const std::vector<std::uint8_t> vEvery12 = MovingClip(kFrames, 12);
    const std::vector<std::uint8_t> vOneOnly = MovingClip(kFrames, kFrames);
    const std::vector<int> vKeyFrames = KeyFramesOf(vEvery12);
    ASSERT_EQ(KeyFramesOf(vOneOnly), std::vector<int>{0});
    ASSERT_GE(vKeyFrames.size(), 2u);
    for (std::size_t i = 1; i < vKeyFrames.size(); ++i)
        ASSERT_LE(vKeyFrames[i] - vKeyFrames[i - 1], 12);
    const int nLastKey = vKeyFrames.back();
    const int nKeyBefore = vKeyFrames[vKeyFrames.size() - 2];
    ASSERT_GT(nKeyBefore, 60);
    struct Case {
        const char* szWhat;
        bool bOneOnly;
        int nTarget;
        // From frame 2, and back after the clip's last frame.
        int nDecodesOn;
        int nDecodesBack;
    };
    const std::vector<Case> vCases = {
        {"the farthest from a key frame", false, nLastKey - 1, nLastKey - 1 - nKeyBefore,
         nLastKey - 1 - nKeyBefore},
        {"a key frame itself", false, nLastKey, 0, 0},
        {"a long way from the one key frame", true, 100, 98, 100},
    };
    // Each decode takes half a frame's time at 10 frames/s, as real ones do.
    constexpr double kCost = 0.05;
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.szWhat);
        m_sandbox.Put("assets/clip.ogg", c.bOneOnly ? vOneOnly : vEvery12);
        zR_OggVideoPlayer reference;
        reference.SetCpuClock(m_cpu.Get());
        ASSERT_TRUE(reference.Open(Stream("assets/clip.ogg"), nullptr, nullptr));
        for (int k = 0; k < c.nTarget; ++k)
            ASSERT_TRUE(reference.SkipFrame());
        ASSERT_TRUE(reference.DecodeFrame());
        std::vector<std::uint8_t> vExpected(static_cast<std::size_t>(kSide) * kSide * 4);
        reference.CopyFrame(vExpected.data(), 0);

        const auto pDecoder = OpenClip();
        ASSERT_TRUE(pDecoder->DecodeFrame());
        ASSERT_TRUE(pDecoder->DecodeFrame());
        for (const int nFrom : {2, kFrames}) {
            SCOPED_TRACE("from frame " + std::to_string(nFrom));
            if (nFrom == kFrames)
                SeekAll(*pDecoder, kFrames);
            m_cpu.SetStep(kCost);
            const double fBefore = m_cpu.Now();
            SeekAll(*pDecoder, c.nTarget);
            // A decode reads the clock before and after.
            const int nDecodes = static_cast<int>(std::lround((m_cpu.Now() - fBefore) / (2 * kCost)));
            m_cpu.SetStep(0.0);
            EXPECT_EQ(nDecodes, nFrom == 2 ? c.nDecodesOn : c.nDecodesBack);
            ASSERT_NE(pDecoder->GetPlayer(), nullptr);
            EXPECT_EQ(pDecoder->GetPlayer()->GetFrameCount(), c.nTarget);
            ASSERT_TRUE(pDecoder->DecodeFrame());
            EXPECT_TRUE(Copy(*pDecoder) == vExpected);
        }
    }
    EXPECT_TRUE(m_sandbox.Log().Lines().empty());

    // Frames far dearer than real ones, twice their time each: the seek is
    // given up after a run of stretches of them, as playing them would be.
    m_sandbox.Put("assets/clip.ogg", vOneOnly);
    const auto pDecoder = OpenClip();
    m_cpu.SetStep(0.2);
    const double fBefore = m_cpu.Now();
    SeekAll(*pDecoder, 100);
    EXPECT_EQ(std::lround((m_cpu.Now() - fBefore) / 0.4), zR_OggVideoPlayer::kDearStretches * 10);
    m_cpu.SetStep(0.0);
    EXPECT_EQ(m_sandbox.Log().Lines(), std::vector<std::string>{kTooDearLine});
    EXPECT_EQ(pDecoder->GetPlayer(), nullptr);
    EXPECT_FALSE(pDecoder->DecodeFrame());
}

TEST_F(OggVideoPlayerTest, ASeekGoesOnASliceAtATime)
{
    constexpr int kFrames = 100;
    constexpr int kTarget = 90;
    m_sandbox.Put("assets/clip.ogg", MovingClip(kFrames, kFrames));
    m_sandbox.Put("assets/clip.oggalpha", MovingClip(kFrames, 30, 7));
    const auto open = [this](zR_OggVideoPlayer& player) {
        player.SetClock(m_wall.Get());
        player.SetCpuClock(m_cpu.Get());
        return player.Open(Stream("assets/clip.ogg"), nullptr, Stream("assets/clip.oggalpha"));
    };
    const auto picture = [](zR_OggVideoPlayer& player) {
        std::vector<std::uint8_t> vPixels(static_cast<std::size_t>(kSide) * kSide * 4, 0x5a);
        player.CopyFrame(vPixels.data(), 0);
        return vPixels;
    };
    zR_OggVideoPlayer reference;
    ASSERT_TRUE(open(reference));
    reference.SeekToFrame(kTarget);
    ASSERT_TRUE(reference.DecodeFrame());
    const std::vector<std::uint8_t> vExpected = picture(reference);

    // Every reading of the wall clock takes 10 ms: a slice of 50 ms does a
    // few pieces of the seek's work, a frame passed over or a packet decoded.
    m_wall.SetStep(0.01);
    zR_OggVideoPlayer player;
    ASSERT_TRUE(open(player));
    ASSERT_TRUE(player.DecodeFrame());
    const std::vector<std::uint8_t> vUntouched(static_cast<std::size_t>(kSide) * kSide * 4, 0x5a);
    player.BeginSeek(kTarget);
    int nSlices = 0;
    for (; nSlices < 1000; ++nSlices) {
        const double fStart = m_wall.Now();
        const bool bDone = player.ContinueSeek(0.05);
        // The slice, and the reading that ends it.
        EXPECT_LE(m_wall.Now() - fStart, 0.05 + 0.02);
        if (bDone)
            break;
        EXPECT_TRUE(player.IsSeeking());
        EXPECT_TRUE(picture(player) == vUntouched) << "a picture between frames is no frame's";
        // A new target short of the frames passed goes back; past them, it reads on.
        if (nSlices == 5)
            player.BeginSeek(2);
        if (nSlices == 6)
            player.BeginSeek(kTarget);
    }
    EXPECT_GT(nSlices, 20);
    EXPECT_LT(nSlices, 1000);
    EXPECT_FALSE(player.IsSeeking());
    EXPECT_EQ(player.GetFrameCount(), kTarget);
    ASSERT_TRUE(player.DecodeFrame());
    EXPECT_TRUE(picture(player) == vExpected);

    // A step finishes the seek under way before it.
    player.BeginSeek(3);
    EXPECT_TRUE(player.IsSeeking());
    ASSERT_TRUE(player.DecodeFrame());
    EXPECT_FALSE(player.IsSeeking());
    reference.SeekToFrame(3);
    ASSERT_TRUE(reference.DecodeFrame());
    EXPECT_TRUE(picture(player) == picture(reference));
    EXPECT_FALSE(player.IsTooSlow());

    // With helpers, what the first slice leaves goes on on one of them; the
    // slices after it only ask. Closing the player, or seeking elsewhere,
    // while it works stops it.
    m_wall.SetStep(0.0);
    zR_OggVideoPlayer helped;
    helped.SetHelperThreads(2);
    ASSERT_TRUE(open(helped));
    helped.BeginSeek(kTarget);
    EXPECT_FALSE(helped.ContinueSeek(0.0));
    EXPECT_TRUE(picture(helped) == vUntouched);
    while (!helped.ContinueSeek(0.0))
        std::this_thread::yield();
    EXPECT_EQ(helped.GetFrameCount(), kTarget);
    ASSERT_TRUE(helped.DecodeFrame());
    EXPECT_TRUE(picture(helped) == vExpected);
    helped.BeginSeek(40);
    helped.ContinueSeek(0.0);
    helped.BeginSeek(kTarget - 1);
    helped.ContinueSeek(0.0);
    helped.Close();
    EXPECT_FALSE(helped.IsSeeking());
    ASSERT_TRUE(open(helped));
    helped.BeginSeek(kTarget);
    helped.ContinueSeek(0.0);
}

TEST_F(OggVideoPlayerTest, WhatASeekKeepsCountsEachPacketsRecord)
{
    // A key frame, then frames that repeat it: empty packets, nothing to keep
    // of their bytes.
    std::vector<std::vector<std::uint8_t>> vPackets = zR_VideoWriter::PacketsOf(StepClip(Format(), 1));
    ASSERT_EQ(vPackets.size(), 4u);
    vPackets.insert(vPackets.end(), 1000, std::vector<std::uint8_t>());
    m_sandbox.Put("assets/clip.ogg", zR_VideoWriter::OggPackets(vPackets));
    const std::unique_ptr<zR_TheoraStream> pStream = zR_TheoraStream::Open(Stream("assets/clip.ogg"));
    ASSERT_NE(pStream, nullptr);
    EXPECT_TRUE(pStream->NextIsKeyFrame());
    EXPECT_TRUE(pStream->NextIsKeyFrame()) << "reading ahead takes nothing";
    for (int k = 0; k < 1001; ++k)
        ASSERT_TRUE(pStream->PassNext()) << "frame " << k;
    EXPECT_FALSE(pStream->NextIsKeyFrame());
    EXPECT_GE(pStream->GetPassedBytes(), vPackets[3].size() + 1001 * 48);
    while (pStream->HasPassed())
        pStream->DecodeNextPassed();
    EXPECT_EQ(pStream->GetPassedBytes(), 0u);
    EXPECT_FALSE(pStream->PassNext());
}

TEST_F(OggVideoPlayerTest, AfterAnySeekFramesAreThoseOfDecodingInOrder)
{
    constexpr int kFrames = 100;
    // The colour's key frames and the alpha video's, which need not fall together.
    struct Clip {
        const char* szWhat;
        int nColourInterval;
        int nAlphaInterval;
    };
    const std::vector<Clip> vClips = {
        {"key frames every 12", 12, 64},
        {"key frames every 64", 64, kFrames},
        {"one key frame only", kFrames, 12},
    };
    std::vector<std::vector<std::uint8_t>> vPlanes(kFrames);
    for (int k = 0; k < kFrames; ++k) {
        vPlanes[static_cast<std::size_t>(k)].resize(static_cast<std::size_t>(kSide) * kSide);
        for (std::size_t i = 0; i < vPlanes[static_cast<std::size_t>(k)].size(); ++i)
            vPlanes[static_cast<std::size_t>(k)][i] = static_cast<std::uint8_t>((i * 37 + static_cast<std::size_t>(k) * 11) % 256);
    }
    m_sandbox.Put("assets/clip.zalpha", zR_VideoWriter::ZAlpha(vPlanes));
    enum class Alpha { kNone, kBlocks, kVideo };

    // The same operations on two players: one seeking as it does, one that
    // seeks in order, going back to the start and skipping every frame.
    // nMostPassed bounds the packets the first keeps since a key frame.
    const auto compare = [this](Alpha alpha, int nHelpers, std::uint32_t nSeed,
                                std::size_t nMostPassed = zR_OggVideoPlayer::kMostPassedBytes,
                                bool bCutShort = true) {
        const auto open = [&](zR_OggVideoPlayer& player) {
            player.SetCpuClock(m_cpu.Get());
            return player.Open(Stream("assets/clip.ogg"), alpha == Alpha::kBlocks ? Stream("assets/clip.zalpha") : nullptr,
                               alpha == Alpha::kVideo ? Stream("assets/clip.oggalpha") : nullptr);
        };
        zR_OggVideoPlayer seeking;
        zR_OggVideoPlayer inOrder;
        seeking.SetHelperThreads(nHelpers);
        seeking.SetMostPassedBytes(nMostPassed);
        inOrder.SetHelperThreads(0);
        ASSERT_TRUE(open(seeking));
        ASSERT_TRUE(open(inOrder));
        ASSERT_EQ(seeking.HasAlphaVideo(), alpha == Alpha::kVideo);
        const auto picture = [](zR_OggVideoPlayer& player) {
            std::vector<std::uint8_t> vPixels(static_cast<std::size_t>(kSide) * kSide * 4, 0x5a);
            player.CopyFrame(vPixels.data(), 0);
            return vPixels;
        };
        std::uint32_t nRandom = nSeed;
        const auto next = [&nRandom](int nBelow) {
            nRandom = nRandom * 1103515245u + 12345u;
            return static_cast<int>((nRandom >> 8) % static_cast<std::uint32_t>(nBelow));
        };
        for (int nOp = 0; nOp < 40; ++nOp) {
            // Anywhere, a little past the end included, back or on; every
            // other seek replaces one cut short after a piece of its work
            // (and, with helpers, while they do the rest of it). The seek
            // goes on a piece a slice, its rest on the helpers, until done.
            // Where a frame fails and the ones after it do not, how far the
            // seek cut short went decides where the next stops: none is cut
            // short there.
            if (bCutShort && nOp % 2 == 1) {
                seeking.BeginSeek(next(kFrames + 4));
                seeking.ContinueSeek(0.0);
            }
            const int nTarget = next(kFrames + 4);
            seeking.BeginSeek(nTarget);
            while (!seeking.ContinueSeek(0.0))
                std::this_thread::yield();
            if (nTarget < inOrder.GetFrameCount())
                inOrder.SeekToFrame(0);
            while (inOrder.GetFrameCount() < nTarget && inOrder.SkipFrame()) {
            }
            SCOPED_TRACE("seek " + std::to_string(nOp) + " to " + std::to_string(nTarget));
            ASSERT_EQ(seeking.GetFrameCount(), inOrder.GetFrameCount());
            ASSERT_EQ(seeking.IsEnded(), inOrder.IsEnded());
            for (int nDecode = next(3); nDecode >= 0; --nDecode) {
                const bool bDecoded = inOrder.DecodeFrame();
                ASSERT_EQ(seeking.DecodeFrame(), bDecoded);
                ASSERT_EQ(seeking.GetFrameCount(), inOrder.GetFrameCount());
                if (bDecoded) {
                    ASSERT_TRUE(picture(seeking) == picture(inOrder)) << "frame " << seeking.GetFrameCount() - 1;
                }
            }
        }
        EXPECT_FALSE(seeking.IsTooSlow());
    };
    for (const Clip& clip : vClips) {
        m_sandbox.Put("assets/clip.ogg", MovingClip(kFrames, clip.nColourInterval));
        m_sandbox.Put("assets/clip.oggalpha", MovingClip(kFrames, clip.nAlphaInterval, 7));
        for (const Alpha alpha : {Alpha::kNone, Alpha::kBlocks, Alpha::kVideo}) {
            for (const int nHelpers : {0, 2}) {
                SCOPED_TRACE(std::string(clip.szWhat) + ", alpha kind " + std::to_string(static_cast<int>(alpha)) +
                             ", " + std::to_string(nHelpers) + " helpers");
                compare(alpha, nHelpers, static_cast<std::uint32_t>(clip.nColourInterval + nHelpers));
            }
        }
    }

    // Packets kept past their bound, decoded part of the way: a few frames'
    // worth, and every frame as it is read.
    for (const std::size_t nMostPassed : {std::size_t{5000}, std::size_t{1}}) {
        SCOPED_TRACE("at most " + std::to_string(nMostPassed) + " bytes kept");
        m_sandbox.Put("assets/clip.ogg", MovingClip(kFrames, kFrames));
        m_sandbox.Put("assets/clip.oggalpha", MovingClip(kFrames, 64, 7));
        compare(Alpha::kVideo, 2, 3, nMostPassed);
    }

    // Empty packets, frames that repeat the one before, which a seek keeps
    // by their records alone.
    std::vector<std::vector<std::uint8_t>> vRepeating = zR_VideoWriter::PacketsOf(MovingClip(kFrames / 2, kFrames));
    for (std::size_t i = vRepeating.size(); i > 3; --i)
        vRepeating.insert(vRepeating.begin() + static_cast<std::ptrdiff_t>(i), std::vector<std::uint8_t>());
    m_sandbox.Put("assets/clip.ogg", zR_VideoWriter::OggPackets(vRepeating));
    for (const std::size_t nMostPassed : {std::size_t{300}, zR_OggVideoPlayer::kMostPassedBytes}) {
        SCOPED_TRACE("repeated frames, at most " + std::to_string(nMostPassed) + " bytes kept");
        compare(Alpha::kNone, 2, 8, nMostPassed);
    }

    // Frames that fail on the way: a packet the decoder refuses before a key
    // frame, and alpha that ends early.
    std::vector<std::vector<std::uint8_t>> vPackets = zR_VideoWriter::PacketsOf(MovingClip(kFrames, 12));
    vPackets[3 + 30] = {0x80, 1, 2, 3};
    m_sandbox.Put("assets/clip.ogg", zR_VideoWriter::OggPackets(vPackets));
    compare(Alpha::kNone, 2, 5, zR_OggVideoPlayer::kMostPassedBytes, false);
    m_sandbox.Put("assets/clip.ogg", MovingClip(kFrames, 12));
    m_sandbox.Put("assets/clip.zalpha", zR_VideoWriter::ZAlpha({vPlanes.begin(), vPlanes.begin() + 70}));
    m_sandbox.Put("assets/clip.oggalpha", MovingClip(70, 64, 7));
    compare(Alpha::kBlocks, 2, 6);
    compare(Alpha::kVideo, 2, 7);
}

TEST_F(OggVideoPlayerTest, PacketsTheDecoderRefusesAreKnownBeforeDecoding)
{
    const std::vector<std::vector<std::uint8_t>> vPackets = zR_VideoWriter::PacketsOf(StepClip());
    ASSERT_GE(vPackets.size(), 4u);
    const auto packetOf = [](const std::vector<std::uint8_t>& vBytes) {
        ogg_packet packet{};
        packet.packet = const_cast<unsigned char*>(vBytes.data());
        packet.bytes = static_cast<long>(vBytes.size());
        packet.granulepos = -1;
        return packet;
    };
    th_info info;
    th_comment comment;
    th_info_init(&info);
    th_comment_init(&comment);
    th_setup_info* pSetup = nullptr;
    for (std::size_t i = 0; i < 3; ++i) {
        ogg_packet packet = packetOf(vPackets[i]);
        packet.b_o_s = i == 0 ? 1 : 0;
        ASSERT_GT(th_decode_headerin(&info, &comment, &pSetup, &packet), 0);
    }
    th_dec_ctx* pDecoder = th_decode_alloc(&info, pSetup);
    th_setup_free(pSetup);
    ASSERT_NE(pDecoder, nullptr);

    // Frame headers in all their kinds: a header packet's first bit, the
    // frame type, one to three quantizer indices and a key frame's three
    // reserved bits after them, each followed by the rest of a real frame;
    // and packets that end inside the header.
    std::vector<std::vector<std::uint8_t>> vCases;
    for (const int nFirst : {0x00, 0x15, 0x40, 0x80, 0xC0}) {
        for (int nSecond = 0; nSecond < 256; ++nSecond) {
            for (const int nThird : {0x00, 0x20, 0x80, 0x01, 0x02, 0xFC}) {
                for (const int nFourth : {0x00, 0x80}) {
                    std::vector<std::uint8_t> vBytes = {
                        static_cast<std::uint8_t>(nFirst), static_cast<std::uint8_t>(nSecond),
                        static_cast<std::uint8_t>(nThird), static_cast<std::uint8_t>(nFourth)};
                    vBytes.insert(vBytes.end(), vPackets[3].begin() + 4, vPackets[3].end());
                    vCases.push_back(std::move(vBytes));
                }
            }
        }
    }
    for (int nFirst = 0; nFirst < 256; ++nFirst) {
        vCases.push_back({static_cast<std::uint8_t>(nFirst)});
        for (const int nSecond : {0x00, 0x70, 0x80, 0xFF}) {
            vCases.push_back({static_cast<std::uint8_t>(nFirst), static_cast<std::uint8_t>(nSecond)});
            vCases.push_back({static_cast<std::uint8_t>(nFirst), static_cast<std::uint8_t>(nSecond), 0xFF});
        }
    }
    int nRefused = 0;
    for (const std::vector<std::uint8_t>& vBytes : vCases) {
        ogg_packet packet = packetOf(vBytes);
        const bool bRefused = th_decode_packetin(pDecoder, &packet, nullptr) < 0;
        nRefused += bRefused ? 1 : 0;
        ASSERT_EQ(zR_TheoraStream::IsRefused(packet), bRefused)
            << vBytes.size() << " bytes beginning " << int{vBytes[0]} << " " << (vBytes.size() > 1 ? int{vBytes[1]} : -1)
            << " " << (vBytes.size() > 2 ? int{vBytes[2]} : -1) << " " << (vBytes.size() > 3 ? int{vBytes[3]} : -1);
    }
    EXPECT_GT(nRefused, 0);
    EXPECT_LT(nRefused, static_cast<int>(vCases.size()));
    th_decode_free(pDecoder);
    th_comment_clear(&comment);
    th_info_clear(&info);
}

TEST_F(OggVideoPlayerTest, ASeekOntoALostPageSeesWhatStepsInOrderSee)
{
    // The page before the last is lost: the frames behind the gap come after
    // a step that fails there, as the end of the input meets it.
    const std::vector<std::uint8_t> vClip = MovingClip(100, 100);
    std::vector<std::vector<std::uint8_t>> vPages;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* pBuffer = ogg_sync_buffer(&sync, static_cast<long>(vClip.size()));
    std::copy(vClip.begin(), vClip.end(), pBuffer);
    ogg_sync_wrote(&sync, static_cast<long>(vClip.size()));
    ogg_page page;
    while (ogg_sync_pageout(&sync, &page) == 1) {
        std::vector<std::uint8_t> vPage(page.header, page.header + page.header_len);
        vPage.insert(vPage.end(), page.body, page.body + page.body_len);
        vPages.push_back(std::move(vPage));
    }
    ogg_sync_clear(&sync);
    ASSERT_GE(vPages.size(), 4u);
    vPages.erase(vPages.end() - 2);
    std::vector<std::uint8_t> vLost;
    for (const std::vector<std::uint8_t>& vPage : vPages)
        vLost.insert(vLost.end(), vPage.begin(), vPage.end());
    m_sandbox.Put("assets/clip.ogg", vLost);

    const auto open = [this](zR_OggVideoPlayer& player) {
        player.SetCpuClock(m_cpu.Get());
        return player.Open(Stream("assets/clip.ogg"), nullptr, nullptr);
    };
    zR_OggVideoPlayer counting;
    ASSERT_TRUE(open(counting));
    int nBefore = 0;
    while (counting.SkipFrame())
        ++nBefore;
    ASSERT_GT(nBefore, 1);
    zR_OggVideoPlayer inOrder;
    ASSERT_TRUE(open(inOrder));
    for (int k = 0; k < nBefore; ++k)
        ASSERT_TRUE(inOrder.SkipFrame());
    // Sought to the frame before the gap, the player reads ahead there.
    zR_OggVideoPlayer seeking;
    ASSERT_TRUE(open(seeking));
    seeking.SeekToFrame(nBefore);
    ASSERT_EQ(seeking.GetFrameCount(), nBefore);
    std::vector<bool> vDecoded;
    for (int nStep = 0; nStep < 4; ++nStep) {
        vDecoded.push_back(inOrder.DecodeFrame());
        EXPECT_EQ(seeking.DecodeFrame(), vDecoded.back()) << "step " << nStep;
        EXPECT_EQ(seeking.GetFrameCount(), inOrder.GetFrameCount()) << "step " << nStep;
    }
    // The step at the gap fails, the frames behind it decode.
    EXPECT_EQ(vDecoded, (std::vector<bool>{false, true, true, true}));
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
    // A seek on from there reads on past it, as skipping in order does.
    SeekAll(*pDecoder, 4);
    EXPECT_EQ(pDecoder->GetPlayer()->GetFrameCount(), 4);
    EXPECT_FALSE(pDecoder->GetPlayer()->IsEnded());
    EXPECT_TRUE(pDecoder->DecodeFrame());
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
        // The alpha is a video, not blocks.
        bool bAlphaVideo = false;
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
        {"an alpha video", StepClip(), StepClip(Format(), 10), true},
        {"an alpha video that ends early", StepClip(), StepClip(Format(), 6), true},
        {"a colour packet refused beside its alpha video", zR_VideoWriter::OggPackets(vRefused), StepClip(), true},
    };
    // What a player shows and reports through a run of decodes, skips and seeks.
    // Held, every frame decoded ahead is still decoding when its step comes,
    // so that each decode step has the frame after it follow on at once.
    const auto run = [this](int nHelpers, const Case& c, bool bHold) {
        zR_OggVideoPlayer player;
        player.SetCpuClock(m_cpu.Get());
        player.SetHelperThreads(nHelpers);
        player.SetHoldAhead(bHold);
        const bool bBlocks = !c.vAlpha.empty() && !c.bAlphaVideo;
        EXPECT_TRUE(player.Open(Stream("assets/clip.ogg"), bBlocks ? Stream("assets/clip.zalpha") : nullptr,
                                c.bAlphaVideo ? Stream("assets/clip.oggalpha") : nullptr));
        EXPECT_EQ(player.HasAlphaVideo(), c.bAlphaVideo);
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
            m_sandbox.Put(c.bAlphaVideo ? "assets/clip.oggalpha" : "assets/clip.zalpha", c.vAlpha);
        const std::vector<std::string> vAlone = run(0, c, false);
        ASSERT_EQ(vAlone.size(), 19u);
        for (const int nHelpers : {1, 2}) {
            for (const bool bHold : {false, true}) {
                const std::vector<std::string> vHelped = run(nHelpers, c, bHold);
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
