#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/data/data_table.h"
#include "core/engine/frame_time.h"
#include "core/messages/mediator.h"
#include "platform/recording/recording_device.h"
#include "scene/video/video.h"
#include "scene/video/video_impl_ogg.h"
#include "support/object_support.h"
#include "support/texture_support.h"
#include "support/video_support.h"
#include "tools/fixtures/video_writer.h"

namespace {

using namespace video_test;

// The clip of the subtitle tests: ten frames of ten seconds each.
constexpr int kSlowFpsDenominator = 10;

class VideoTest : public SceneTest {
protected:
    VideoTest()
    {
        m_sandbox.Put("assets/clip.ogg", StepClip());
    }

    // A video of "assets/<name>" with its graphic loaded.
    std::unique_ptr<zR_Video> MakeVideo(const std::string& sName = "clip", bool bLoad = true)
    {
        auto pVideo = std::make_unique<zR_Video>("vid");
        zR_DataTable table;
        table.SetString("res", "assets/" + sName);
        pVideo->SetClock(m_clock.Get());
        pVideo->SetCpuClock(m_cpu.Get());
        pVideo->Load(table);
        if (bLoad)
            pVideo->LoadGraphic();
        return pVideo;
    }

    // Raw steps differ from the clamped ones: the video must go by the raw step.
    static void Step(zR_Video& video, float fRawDt) { video.Process(zR_FrameTime(0.0f, fRawDt, 0.0f)); }

    // The frame of the video's picture, as a step clip's or as the reader
    // says; -1 for none.
    static int Shown(const zR_Video& video, int (*reader)(const std::uint8_t*, int) = StepFrameShown)
    {
        if (!video.GetFrameTexture())
            return -1;
        const std::vector<std::uint8_t>* pPixels =
            zR_RecordingDevice::GetPixels(video.GetFrameTexture()->GetDeviceTexture(0).get());
        if (!pPixels)
            return -1;
        return reader(pPixels->data(), static_cast<int>(video.GetFrameTexture()->GetTexWidth()));
    }

    int TexturesMade() { return static_cast<int>(m_sandbox.Device().FindCalls("CreateTexture").size()); }
    // Every converted frame is written into a texture once.
    int Uploads() { return static_cast<int>(m_sandbox.Device().FindCalls("Texture.UnlockRect").size()); }

    texture_test::TextureSandbox m_sandbox;
    zR_Mediator m_bus;
    SubtitleListener m_subtitles{m_bus};
    NamingHost m_names;
    const zR_DataScriptFunction m_end = MakeScript("end");
    // Frames take no time, on the wall clock or the processor's, unless a
    // test says so.
    SteppingVideoClock m_clock;
    SteppingVideoClock m_cpu;
};

TEST_F(VideoTest, LoadingTheGraphicShowsTheFirstFrame)
{
    const auto pVideo = MakeVideo();
    ASSERT_NE(pVideo->GetDecoder(), nullptr);
    EXPECT_EQ(Shown(*pVideo), 0);
    EXPECT_FLOAT_EQ(pVideo->GetFramePeriod(), 0.1f);
    EXPECT_EQ(pVideo->GetRect(), zR_Rect(-16.0f, -16.0f, 32.0f, 32.0f));
    EXPECT_EQ(pVideo->GetInputRect(), pVideo->GetRect());
    EXPECT_EQ(pVideo->GetTexture(), pVideo->GetFrameTexture());
    EXPECT_EQ(pVideo->GetTypeName(), "video");

    pVideo->UnloadGraphic();
    EXPECT_EQ(pVideo->GetDecoder(), nullptr);
    EXPECT_EQ(pVideo->GetTexture(), nullptr);
    EXPECT_EQ(pVideo->GetRect(), zR_Rect());
}

TEST_F(VideoTest, FramesFollowTheRawTimeOneShownPerUpdate)
{
    const auto pVideo = MakeVideo();
    pVideo->Play(m_end);
    Step(*pVideo, 0.05f);
    EXPECT_EQ(pVideo->GetCurrentFrame(), 0);
    for (int k = 0; k < 10; ++k) {
        Step(*pVideo, 0.1f);
        EXPECT_EQ(pVideo->GetCurrentFrame(), k + 1);
        EXPECT_EQ(Shown(*pVideo), k);
    }
    EXPECT_TRUE(m_events.Calls().empty());
    Step(*pVideo, 0.1f);
    EXPECT_FALSE(pVideo->IsPlaying());
    EXPECT_EQ(m_events.Take(), std::vector<std::string>{"end@vid"});
    EXPECT_EQ(Shown(*pVideo), 9) << "the last frame stays";
    Step(*pVideo, 0.1f);
    EXPECT_TRUE(m_events.Calls().empty());
}

TEST_F(VideoTest, ALongFrameSkipsAndConvertsOnlyTheLast)
{
    const auto pVideo = MakeVideo();
    pVideo->Play(m_end);
    const int nBefore = Uploads();
    Step(*pVideo, 0.55f);
    EXPECT_EQ(Uploads(), nBefore + 1);
    EXPECT_EQ(Shown(*pVideo), 4);
    EXPECT_EQ(pVideo->GetCurrentFrame(), 5);
}

TEST_F(VideoTest, OneTextureServesEveryFrameOfAGraphic)
{
    const auto pVideo = MakeVideo();
    ASSERT_NE(pVideo->GetFrameTexture(), nullptr);
    const zR_DevTexturePtr pFirst = pVideo->GetFrameTexture()->GetDeviceTexture(0);
    EXPECT_EQ(TexturesMade(), 1);
    pVideo->Play(m_end);
    Step(*pVideo, 0.05f);
    for (int nFrame = 0; nFrame < 6; ++nFrame) {
        Step(*pVideo, 0.1f);
        EXPECT_EQ(Shown(*pVideo), nFrame);
    }
    pVideo->SetFrame(2);
    EXPECT_EQ(Shown(*pVideo), 2);
    EXPECT_EQ(TexturesMade(), 1);
    EXPECT_EQ(pVideo->GetFrameTexture()->GetDeviceTexture(0), pFirst);
    // A graphic loaded again makes its own.
    pVideo->UnloadGraphic();
    pVideo->LoadGraphic();
    EXPECT_EQ(TexturesMade(), 2);
}

TEST_F(VideoTest, AnEndMetWhileSkippingQueuesTheTriggerOnce)
{
    const auto pVideo = MakeVideo();
    pVideo->Play(m_end);
    Step(*pVideo, 0.85f);
    ASSERT_EQ(Shown(*pVideo), 7);
    // Two frames to skip, then the end, one frame short of the target.
    Step(*pVideo, 0.4f);
    EXPECT_FALSE(pVideo->IsPlaying());
    EXPECT_EQ(m_events.Take(), std::vector<std::string>{"end@vid"});
}

TEST_F(VideoTest, ALoopQueuesTheTriggerAndShowsFrameZeroInTheSameUpdate)
{
    const auto pVideo = MakeVideo();
    pVideo->SetLooped(true);
    pVideo->Play(m_end);
    // Three rounds: every rewind must leave the decoder as it was.
    for (int nRound = 0; nRound < 3; ++nRound) {
        Step(*pVideo, 0.05f);
        int nLastShown = -1;
        for (int nSteps = 0; m_events.Calls().empty() && nSteps < 12; ++nSteps) {
            nLastShown = Shown(*pVideo);
            Step(*pVideo, 0.1f);
        }
        EXPECT_EQ(nLastShown, 9) << "round " << nRound;
        EXPECT_EQ(m_events.Take(), std::vector<std::string>{"end@vid"}) << "round " << nRound;
        EXPECT_TRUE(pVideo->IsPlaying());
        EXPECT_EQ(Shown(*pVideo), 0) << "round " << nRound;
        EXPECT_EQ(pVideo->GetCurrentFrame(), 0);
    }
}

TEST_F(VideoTest, OneUpdateCatchesUpOnlyForTheHoldTime)
{
    m_sandbox.Put("assets/long.ogg", NumberedClip(60));
    // Each frame keeps its time, but fifty of them do not fit in one update.
    constexpr double kFrameCost = 0.02;
    m_clock.SetStep(kFrameCost);
    const auto pVideo = MakeVideo("long");
    pVideo->Play(m_end);
    const int nMost = static_cast<int>(kVideoHoldSeconds / kFrameCost) + 1;
    Step(*pVideo, 5.05f);
    EXPECT_GE(pVideo->GetCurrentFrame(), 1);
    EXPECT_LE(pVideo->GetCurrentFrame(), nMost);
    // The next updates catch up the rest and show the frame of the time.
    for (int nUpdate = 0; nUpdate < 60 && pVideo->GetCurrentFrame() < 50; ++nUpdate) {
        const int nBefore = pVideo->GetCurrentFrame();
        Step(*pVideo, 0.0f);
        EXPECT_GE(pVideo->GetCurrentFrame() - nBefore, 1);
        EXPECT_LE(pVideo->GetCurrentFrame() - nBefore, nMost);
    }
    EXPECT_EQ(pVideo->GetCurrentFrame(), 50);
    EXPECT_EQ(Shown(*pVideo, NumberedFrameShown), 49);
    EXPECT_TRUE(pVideo->IsPlaying());
    EXPECT_TRUE(m_events.Calls().empty());
    EXPECT_TRUE(m_sandbox.Log().Lines().empty());
}

TEST_F(VideoTest, ALoopedClipLateOrDearButNotBothPlaysOn)
{
    struct Case {
        const char* szWhat;
        // What each reading of the wall and processor clocks moves them on by.
        double fWallStep;
        double fCpuStep;
        float fUpdate;
    };
    const std::vector<Case> vCases = {
        // Each frame's work costs little, but the machine shares its cores
        // with other work: every step comes late by the wall clock, and so
        // do the updates.
        {"a busy machine", 0.2, 0.0, 0.25f},
        // Each frame's work costs more processor time than the frame's own
        // time, shared between cores, so that it is done within that time.
        {"a dear clip that keeps up", 0.0, 0.2, 0.1f},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.szWhat);
        m_clock.SetStep(c.fWallStep);
        m_cpu.SetStep(c.fCpuStep);
        const auto pVideo = MakeVideo();
        pVideo->SetLooped(true);
        pVideo->Play(m_end);
        int nEnds = 0;
        for (int nUpdate = 0; nUpdate < 40; ++nUpdate) {
            Step(*pVideo, c.fUpdate);
            nEnds += static_cast<int>(m_events.Take().size());
        }
        EXPECT_TRUE(m_sandbox.Log().Lines().empty());
        EXPECT_TRUE(pVideo->IsPlaying());
        EXPECT_GE(nEnds, 2);
        EXPECT_NE(pVideo->GetDecoder()->GetFps(), 0.0f);
    }
}

TEST_F(VideoTest, ALoopedClipFarDearerThanItsFramesStopsOnceWithItsLine)
{
    // Late by the wall clock, and through its own work.
    m_clock.SetStep(0.2);
    m_cpu.SetStep(0.2);
    const auto pVideo = MakeVideo();
    pVideo->SetLooped(true);
    pVideo->Play(m_end);
    // Three times the clip's length.
    for (int nUpdate = 0; nUpdate < 30; ++nUpdate)
        Step(*pVideo, 0.1f);
    EXPECT_EQ(m_sandbox.Log().Lines(),
              std::vector<std::string>{"Error: video vid could not decode \"assets/clip\" ogg file!"});
    EXPECT_FALSE(pVideo->IsPlaying());
    EXPECT_EQ(m_events.Take(), std::vector<std::string>{"end@vid"});
    // Played again, it ends at once, once.
    pVideo->Play(m_end);
    Step(*pVideo, 0.1f);
    Step(*pVideo, 0.1f);
    EXPECT_FALSE(pVideo->IsPlaying());
    EXPECT_EQ(m_events.Take(), std::vector<std::string>{"end@vid"});
}

TEST_F(VideoTest, SetFrameStopsAndShowsThatFrame)
{
    const auto pVideo = MakeVideo();
    pVideo->Play(m_end);
    Step(*pVideo, 0.35f);
    ASSERT_EQ(pVideo->GetCurrentFrame(), 3);
    const int nBefore = TexturesMade();
    pVideo->SetFrame(3);
    EXPECT_TRUE(pVideo->IsPlaying()) << "the current frame changes nothing";
    EXPECT_EQ(TexturesMade(), nBefore);

    pVideo->SetFrame(7);
    EXPECT_FALSE(pVideo->IsPlaying());
    EXPECT_EQ(pVideo->GetCurrentFrame(), 7);
    EXPECT_EQ(Shown(*pVideo), 7);
    pVideo->SetFrame(2);
    EXPECT_EQ(Shown(*pVideo), 2);
}

TEST_F(VideoTest, StopGoesBackToFrameZeroAndPauseHoldsWhereItIs)
{
    const auto pVideo = MakeVideo();
    pVideo->Play(m_end);
    Step(*pVideo, 0.55f);
    pVideo->Pause(true);
    Step(*pVideo, 0.3f);
    EXPECT_EQ(Shown(*pVideo), 4) << "paused";
    pVideo->Pause(false);
    Step(*pVideo, 0.1f);
    EXPECT_EQ(Shown(*pVideo), 5);

    pVideo->Stop();
    EXPECT_FALSE(pVideo->IsPlaying());
    EXPECT_EQ(pVideo->GetCurrentFrame(), 0);
    EXPECT_EQ(Shown(*pVideo), 0);
    pVideo->Pause(false);
    EXPECT_TRUE(pVideo->IsPlaying()) << "un-pausing also starts a stopped video";
}

TEST_F(VideoTest, ARestoredFrameFiveShowsTheFifthFrameAndPlaysOn)
{
    zR_DataTable saved;
    {
        const auto pVideo = MakeVideo();
        pVideo->Play(m_end);
        Step(*pVideo, 0.55f);
        pVideo->Save(saved, false);
    }
    EXPECT_EQ(saved.AtKey("frame")->GetInt(), 5);
    EXPECT_TRUE(saved.AtKey("playing")->GetBool());
    EXPECT_FALSE(saved.AtKey("looped")->GetBool());
    EXPECT_EQ(saved.AtKey("endtrig")->GetString(), "end");

    zR_Video restored("vid");
    restored.SetClock(m_clock.Get());
    restored.SetCpuClock(m_cpu.Get());
    restored.Load(saved);
    EXPECT_TRUE(restored.IsPlaying());
    restored.LoadGraphic();
    EXPECT_EQ(Shown(restored), 4);
    EXPECT_EQ(restored.GetCurrentFrame(), 5);
    EXPECT_TRUE(restored.IsPlaying());
    Step(restored, 0.1f);
    EXPECT_EQ(Shown(restored), 5);
    EXPECT_EQ(restored.GetEndTrigger().GetString(), "end");
}

TEST_F(VideoTest, AFrameRestoredFarIntoAClipIsReachedFromTheKeyFrameBeforeIt)
{
    // Each frame decoded takes 0.2 s of processor time: the 94 frames before
    // frame 95 would take 19 s, the ten since the key frame before it 2 s.
    const std::vector<std::uint8_t> vEvery12 = NumberedMovingClip(100, 12);
    const std::vector<std::uint8_t> vOneOnly = NumberedMovingClip(100, 100);
    ASSERT_EQ(KeyFramesOf(vOneOnly), std::vector<int>{0});
    for (const bool bOneOnly : {false, true}) {
        SCOPED_TRACE(bOneOnly ? "one key frame only" : "key frames every 12");
        m_sandbox.Put("assets/long.ogg", bOneOnly ? vOneOnly : vEvery12);
        m_sandbox.Log().Clear();
        zR_DataTable saved;
        saved.SetString("res", "assets/long");
        saved.SetBool("playing", true);
        saved.SetInt("frame", 95);
        saved.WriteScriptFunction("endtrig", m_end);
        zR_Video restored("vid");
        restored.SetClock(m_clock.Get());
        restored.SetCpuClock(m_cpu.Get());
        restored.Load(saved);
        m_cpu.SetStep(0.2);
        restored.LoadGraphic();
        m_cpu.SetStep(0.0);
        if (!bOneOnly) {
            EXPECT_TRUE(m_sandbox.Log().Lines().empty());
            EXPECT_EQ(Shown(restored, NumberedFrameShown), 94);
            Step(restored, 0.1f);
            EXPECT_EQ(Shown(restored, NumberedFrameShown), 95);
            EXPECT_TRUE(m_events.Calls().empty());
            continue;
        }
        // The seek stops once its budget is spent and gives the clip up; the
        // level goes on, told once that the clip ended.
        EXPECT_EQ(m_sandbox.Log().Lines(),
                  std::vector<std::string>{"Error: video vid could not decode \"assets/long\" ogg file!"});
        EXPECT_EQ(restored.GetFrameTexture(), nullptr);
        Step(restored, 0.1f);
        Step(restored, 0.1f);
        EXPECT_FALSE(restored.IsPlaying());
        EXPECT_EQ(m_events.Take(), std::vector<std::string>{"end@vid"});
    }
}

TEST_F(VideoTest, PropertiesThatDoNotConvertAreLoggedAndSkipped)
{
    zR_Video video("vid");
    zR_DataTable table;
    table.SetString("looped", "1");
    table.AddTable("playing");
    table.AddArray("frame");
    m_sandbox.Log().Clear();
    video.Load(table);
    EXPECT_TRUE(video.IsLooped());
    EXPECT_FALSE(video.IsPlaying());
    EXPECT_EQ(video.GetCurrentFrame(), 0);
    EXPECT_TRUE(m_sandbox.Log().Contains("Error: Can not convert a value of 'playing' (Data_Table) to Data_Bool"));
    EXPECT_TRUE(m_sandbox.Log().Contains("Error: Can not convert a value of 'frame' (Data_Array) to Data_Int"));
}

TEST_F(VideoTest, ADeviceResetRebuildsThePictureOfTheCurrentFrame)
{
    const auto pVideo = MakeVideo();
    pVideo->Play(m_end);
    Step(*pVideo, 0.35f);
    ASSERT_EQ(Shown(*pVideo), 2);
    pVideo->UpdateTextures(false);
    EXPECT_EQ(Shown(*pVideo), 3);
    EXPECT_EQ(pVideo->GetCurrentFrame(), 4);
    EXPECT_FLOAT_EQ(pVideo->GetElapsed(), 0.4f);
}

TEST_F(VideoTest, WithoutAPlayableClipNothingIsShownAndPlayOnlySetsTheFlag)
{
    zR_FixtureVideoFormat zeroRate = Format();
    zeroRate.bZeroFpsInHeader = true;
    m_sandbox.Put("assets/zero.ogg", zR_VideoWriter::Theora(zeroRate, StepFrames(zeroRate, 2)));
    for (const char* szName : {"missing", "zero"}) {
        m_sandbox.Log().Clear();
        const auto pVideo = MakeVideo(szName);
        EXPECT_EQ(pVideo->GetTexture(), nullptr) << szName;
        EXPECT_EQ(pVideo->GetFramePeriod(), 0.0f) << szName;
        pVideo->Play(m_end);
        EXPECT_TRUE(pVideo->IsPlaying());
        Step(*pVideo, 0.5f);
        EXPECT_TRUE(pVideo->IsPlaying()) << szName;
        EXPECT_TRUE(m_events.Calls().empty()) << szName;
        EXPECT_FALSE(std::isnan(pVideo->GetElapsed())) << szName;
    }
    EXPECT_EQ(m_sandbox.Log().Lines(),
              std::vector<std::string>{"Error: video vid could not decode \"assets/zero\" ogg file!"});
}

TEST_F(VideoTest, TraceAddsThePlayingFlag)
{
    const auto pVideo = MakeVideo();
    pVideo->Play(m_end);
    m_sandbox.Log().Clear();
    pVideo->TraceInfo(0, "  ");
    ASSERT_EQ(m_sandbox.Log().Lines().size(), 2u);
    EXPECT_EQ(m_sandbox.Log().Lines()[0].rfind("  vid; type=video;", 0), 0u) << m_sandbox.Log().Lines()[0];
    EXPECT_EQ(m_sandbox.Log().Lines()[1], "    - ; playing=1");
}

class VideoSubtitleTest : public VideoTest {
protected:
    VideoSubtitleTest()
    {
        const zR_FixtureVideoFormat slow = Format(0, 1, kSlowFpsDenominator);
        m_sandbox.Put("assets/slow.ogg", StepClip(slow));
        const std::string sSrt = "1\r\n00:01:02,500 --> 00:01:04,000\r\nSUB_ONE\r\n\r\n";
        m_sandbox.Put("assets/slow.srt", std::vector<std::uint8_t>(sSrt.begin(), sSrt.end()));
    }
};

TEST_F(VideoSubtitleTest, CuesAreAnnouncedAtTheirTimes)
{
    const auto pVideo = MakeVideo("slow");
    ASSERT_NE(pVideo->GetSubtitles(), nullptr);
    pVideo->Play(m_end);
    Step(*pVideo, 62.25f);
    EXPECT_TRUE(m_subtitles.Take().empty());
    Step(*pVideo, 0.25f);
    EXPECT_EQ(m_subtitles.Take(), std::vector<std::string>{"show 1 SUB_ONE"});
    Step(*pVideo, 1.25f);
    EXPECT_TRUE(m_subtitles.Take().empty());
    Step(*pVideo, 0.25f);
    EXPECT_EQ(m_subtitles.Take(), std::vector<std::string>{"show 0"});
}

TEST_F(VideoSubtitleTest, StoppingOrUnloadingClearsAShowingCue)
{
    struct Case {
        const char* szName;
        void (*end)(zR_Video&);
        int nShownAfter;
    };
    const Case cases[] = {
        {"stop", [](zR_Video& video) { video.Stop(); }, 0},
        {"unload", [](zR_Video& video) { video.UnloadGraphic(); }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        const auto pVideo = MakeVideo("slow");
        pVideo->Play(m_end);
        Step(*pVideo, 63.0f);
        EXPECT_EQ(m_subtitles.Take(), std::vector<std::string>{"show 1 SUB_ONE"});
        c.end(*pVideo);
        EXPECT_EQ(m_subtitles.Take(), std::vector<std::string>{"show 0"});
        EXPECT_EQ(Shown(*pVideo), c.nShownAfter);
    }
    // Unloading with no cue on screen says nothing.
    const auto pVideo = MakeVideo("slow");
    pVideo->UnloadGraphic();
    EXPECT_TRUE(m_subtitles.Take().empty());
}

TEST_F(VideoSubtitleTest, AReplayedVideoShowsItsSubtitlesAgain)
{
    const auto pVideo = MakeVideo("slow");
    pVideo->Play(m_end);
    Step(*pVideo, 63.0f);
    Step(*pVideo, 2.0f);
    EXPECT_EQ(m_subtitles.Take(), (std::vector<std::string>{"show 1 SUB_ONE", "show 0"}));
    pVideo->Pause(true);
    pVideo->Play(m_end);
    Step(*pVideo, 63.0f);
    EXPECT_EQ(m_subtitles.Take(), std::vector<std::string>{"show 1 SUB_ONE"});
}

} // namespace
