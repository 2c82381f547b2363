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

TEST_F(VideoTest, AClipBehindItsClockCatchesUpFromTheKeyFrameBeforeAndASliceAnUpdate)
{
    struct Case {
        const char* szWhat;
        int nKeyFrameInterval;
        // Each reading of the wall clock takes this long.
        double fWallStep;
    };
    const std::vector<Case> vCases = {
        // Frame 48 is decoded from frame 0 on, in slices of the hold time:
        // a hundred pieces of work, a few of them an update.
        {"one key frame, its frames passed over and decoded a slice an update", 100, 0.02},
        {"key frames every 12", 12, 0.0},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.szWhat);
        const std::vector<std::uint8_t> vClip = NumberedMovingClip(100, c.nKeyFrameInterval);
        const std::vector<int> vKeyFrames = KeyFramesOf(vClip);
        m_sandbox.Put("assets/long.ogg", vClip);
        const auto pVideo = MakeVideo("long");
        pVideo->Play(m_end);
        m_clock.SetStep(c.fWallStep);
        m_cpu.SetStep(0.01);
        const double fCpuBefore = m_cpu.Now();
        // The game held for five seconds: the clip is 49 frames behind.
        int nUpdates = 0;
        for (; nUpdates < 200; ++nUpdates) {
            const double fBefore = m_clock.Now();
            Step(*pVideo, nUpdates == 0 ? 5.05f : 0.0f);
            // The hold time, and the few readings that time the update's work.
            EXPECT_LE(m_clock.Now() - fBefore, kVideoHoldSeconds + 6 * c.fWallStep + 1e-9);
            if (Shown(*pVideo, NumberedFrameShown) != 0)
                break;
            EXPECT_EQ(pVideo->GetCurrentFrame(), 49) << "the frame it catches up to";
        }
        // A decode, and a conversion, reads the processor clock before and after.
        const int nDecodes = static_cast<int>(std::lround((m_cpu.Now() - fCpuBefore) / 0.02));
        m_clock.SetStep(0.0);
        m_cpu.SetStep(0.0);
        EXPECT_EQ(Shown(*pVideo, NumberedFrameShown), 49);
        EXPECT_EQ(pVideo->GetCurrentFrame(), 50);
        EXPECT_EQ(nUpdates > 10, c.fWallStep > 0.0) << nUpdates << " updates";
        // From the last key frame up to frame 48, frame 49 shown, and converted.
        int nKey = 0;
        for (const int nKeyFrame : vKeyFrames)
            nKey = nKeyFrame <= 48 ? nKeyFrame : nKey;
        EXPECT_EQ(nDecodes, 49 - nKey + 2);
        Step(*pVideo, 0.1f);
        EXPECT_EQ(Shown(*pVideo, NumberedFrameShown), 50);
        EXPECT_TRUE(pVideo->IsPlaying());
        EXPECT_TRUE(m_events.Calls().empty());
        EXPECT_TRUE(m_sandbox.Log().Lines().empty());
    }
}

TEST_F(VideoTest, ALoopedClipFarDearerThanItsFramesStopsOnceWithItsLine)
{
    // Every decode takes twice a frame's time, and the game's updates come
    // as slowly as its frames are decoded. A second long, the clip is judged
    // over its loops.
    m_sandbox.Put("assets/short.ogg", NumberedMovingClip(10, 10));
    m_cpu.SetStep(0.2);
    const auto pVideo = MakeVideo("short");
    pVideo->SetLooped(true);
    pVideo->Play(m_end);
    int nEnds = 0;
    for (int nUpdate = 0; nUpdate < 40; ++nUpdate) {
        Step(*pVideo, 0.25f);
        nEnds += static_cast<int>(m_events.Take().size());
    }
    EXPECT_EQ(m_sandbox.Log().Lines(), std::vector<std::string>{"Error: video vid could not decode \"assets/short\" "
                                                                "ogg file: its frames take longer to decode than "
                                                                "they are shown!"});
    EXPECT_FALSE(pVideo->IsPlaying());
    // Its loops, and the end where it was given up.
    EXPECT_GE(nEnds, 3);
    EXPECT_LE(nEnds, 5);
    // Played again, it ends at once, once.
    pVideo->Play(m_end);
    Step(*pVideo, 0.1f);
    Step(*pVideo, 0.1f);
    EXPECT_FALSE(pVideo->IsPlaying());
    EXPECT_EQ(m_events.Take(), std::vector<std::string>{"end@vid"});
}

TEST_F(VideoTest, AClipNotFarDearerThanItsFramesPlaysOnToItsEnd)
{
    struct Case {
        const char* szWhat;
        // What each reading of the wall clock moves it on by, and of the
        // processor clock, for the frames below nDenseFrames and the rest.
        double fWallStep;
        int nDenseFrames;
        double fDenseCpu;
        double fCpu;
        // The updates' time step, for the dense frames and the rest.
        float fDenseUpdate;
        float fUpdate;
        // Every eighth update follows a stall of the whole game this long,
        // the wall clock jumping as much inside the work of that update.
        float fStall;
        // Frames shown at the least, and the last of them.
        int nShown;
        int nLastShown;
    };
    const std::vector<Case> vCases = {
        // Each frame's work costs little, but the machine shares its cores
        // with other work: every piece of it takes long by the wall clock,
        // and the updates come late.
        {"a busy machine", 0.02, 0, 0.0, 0.0, 0.0f, 0.15f, 0.0f, 30, 80},
        // Each frame's work costs twice its time, shared between cores, so
        // that it is done within that time.
        {"a dear clip that keeps up", 0.0, 0, 0.0, 0.2, 0.0f, 0.1f, 0.0f, 95, 99},
        {"a dense opening of 1.5 s, frames of 2.5 times their time, the updates as slow", 0.0, 15, 0.25, 0.02, 0.25f,
         0.1f, 0.0f, 80, 99},
        // The frames of each stall are passed over: about a third are shown,
        // and the last may go by in one.
        {"stalls of 2 s of a dear clip that keeps up", 0.0, 0, 0.0, 0.2, 0.0f, 0.1f, 2.0f, 20, 80},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.szWhat);
        m_sandbox.Put("assets/long.ogg", NumberedMovingClip(100, 100));
        const auto pVideo = MakeVideo("long");
        pVideo->Play(m_end);
        int nShown = 0;
        int nLastShown = -1;
        for (int nUpdate = 0; nUpdate < 300 && pVideo->IsPlaying(); ++nUpdate) {
            const bool bDense = pVideo->GetCurrentFrame() < c.nDenseFrames;
            const bool bStall = c.fStall > 0.0f && nUpdate % 8 == 7;
            m_cpu.SetStep(bDense ? c.fDenseCpu : c.fCpu);
            m_clock.SetStep(bStall ? c.fStall : c.fWallStep);
            Step(*pVideo, bStall ? c.fStall : bDense ? c.fDenseUpdate : c.fUpdate);
            const int nFrame = Shown(*pVideo, NumberedFrameShown);
            nShown += nFrame != nLastShown ? 1 : 0;
            nLastShown = nFrame;
        }
        m_cpu.SetStep(0.0);
        m_clock.SetStep(0.0);
        EXPECT_TRUE(m_sandbox.Log().Lines().empty()) << m_sandbox.Log().Lines().front();
        EXPECT_EQ(m_events.Take(), std::vector<std::string>{"end@vid"}) << "played to its end";
        EXPECT_GE(nShown, c.nShown);
        EXPECT_GE(nLastShown, c.nLastShown);
    }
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

TEST_F(VideoTest, AClipSetToAFramePlaysOnFromItAFramePeriodLater)
{
    const auto pVideo = MakeVideo();
    pVideo->Play(m_end);
    pVideo->SetFrame(7);
    EXPECT_FALSE(pVideo->IsPlaying());
    pVideo->Pause(false);
    Step(*pVideo, 0.11f);
    EXPECT_EQ(Shown(*pVideo), 8);
    EXPECT_EQ(pVideo->GetCurrentFrame(), 8);

    // As a game restores it, its frame and its playing flag in one table.
    zR_DataTable table;
    table.SetInt("frame", 3);
    table.SetBool("playing", true);
    pVideo->Load(table);
    EXPECT_EQ(Shown(*pVideo), 3);
    Step(*pVideo, 0.11f);
    EXPECT_EQ(Shown(*pVideo), 4);

    // Past the end, it ends when its next frame is due.
    pVideo->SetFrame(15);
    pVideo->Pause(false);
    Step(*pVideo, 0.11f);
    EXPECT_FALSE(pVideo->IsPlaying());
    EXPECT_EQ(m_events.Take(), std::vector<std::string>{"end@vid"});
}

TEST_F(VideoTest, ASeekLongerThanAnUpdateGoesOnInTheUpdatesThatFollow)
{
    // One key frame: frame 90 is decoded from frame 0 on. Every reading of
    // the wall clock takes 10 ms, so that a seek takes many updates' hold.
    m_sandbox.Put("assets/long.ogg", NumberedMovingClip(100, 100));
    struct Case {
        const char* szWhat;
        // Done at the third update, while the seek is under way.
        void (*during)(zR_Video& video, const zR_DataScriptFunction& end);
        // The frame shown in the end, whether it took many updates, and
        // whether the clip then plays.
        int nShown;
        bool bLong;
        bool bPlaying;
    };
    const std::vector<Case> vCases = {
        {"left alone", [](zR_Video&, const zR_DataScriptFunction&) {}, 90, true, false},
        {"set to another frame", [](zR_Video& video, const zR_DataScriptFunction&) { video.SetFrame(60); }, 60, true,
         false},
        // Frame 0 is the next to show: frame 1 follows it.
        {"played", [](zR_Video& video, const zR_DataScriptFunction& end) { video.Play(end); }, 1, true, true},
        {"stopped", [](zR_Video& video, const zR_DataScriptFunction&) { video.Stop(); }, 0, false, false},
        {"un-paused", [](zR_Video& video, const zR_DataScriptFunction&) { video.Pause(false); }, 90, true, true},
        {"its textures updated", [](zR_Video& video, const zR_DataScriptFunction&) { video.UpdateTextures(false); },
         90, true, false},
        {"unloaded and loaded again",
         [](zR_Video& video, const zR_DataScriptFunction&) {
             video.UnloadGraphic();
             video.LoadGraphic();
         },
         89, true, false},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.szWhat);
        const auto pVideo = MakeVideo("long");
        ASSERT_EQ(Shown(*pVideo, NumberedFrameShown), 0);
        m_clock.SetStep(0.01);
        // Set from a script, then the update's own work: one hold for both.
        const double fSetAt = m_clock.Now();
        pVideo->SetFrame(90);
        EXPECT_EQ(Shown(*pVideo, NumberedFrameShown), 0) << "the last picture stays";
        zR_DataTable saved;
        pVideo->Save(saved, false);
        EXPECT_EQ(saved.AtKey("frame")->GetInt(), 90) << "a save stores the frame sought";
        Step(*pVideo, 0.02f);
        // The hold, and the readings that time the work: a second hold would
        // take five readings more.
        EXPECT_LE(m_clock.Now() - fSetAt, kVideoHoldSeconds + 0.08 + 1e-9);
        int nUpdates = 0;
        for (; nUpdates < 500 && (nUpdates <= 2 || Shown(*pVideo, NumberedFrameShown) != c.nShown); ++nUpdates) {
            if (nUpdates == 2)
                c.during(*pVideo, m_end);
            const double fBefore = m_clock.Now();
            Step(*pVideo, 0.02f);
            // The hold time, and the few readings that time the update's work.
            EXPECT_LE(m_clock.Now() - fBefore, kVideoHoldSeconds + 0.06 + 1e-9);
        }
        m_clock.SetStep(0.0);
        EXPECT_EQ(nUpdates > 5, c.bLong) << nUpdates << " updates";
        EXPECT_EQ(Shown(*pVideo, NumberedFrameShown), c.nShown);
        EXPECT_EQ(pVideo->IsPlaying(), c.bPlaying);
        EXPECT_TRUE(m_sandbox.Log().Lines().empty());
        if (c.bPlaying && c.nShown == 90) {
            // It plays on from its frame, its time having waited for it.
            Step(*pVideo, 0.1f);
            EXPECT_EQ(Shown(*pVideo, NumberedFrameShown), 91);
        }
    }
    // Deleted while it seeks.
    m_clock.SetStep(0.01);
    auto pVideo = MakeVideo("long");
    pVideo->SetFrame(90);
    Step(*pVideo, 0.02f);
    pVideo.reset();
    m_clock.SetStep(0.0);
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
    struct Case {
        const char* szWhat;
        int nKeyFrameInterval;
        // Processor seconds a decode takes, at 10 frames/s.
        double fCost;
        bool bGivenUp;
    };
    const std::vector<Case> vCases = {
        {"key frames every 12, frames twice their time", 12, 0.2, false},
        {"one key frame, frames of half their time", 100, 0.05, false},
        {"one key frame, frames twice their time", 100, 0.2, true},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.szWhat);
        m_sandbox.Put("assets/long.ogg", NumberedMovingClip(100, c.nKeyFrameInterval));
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
        // The seek goes on in the updates after the graphic's load.
        m_clock.SetStep(0.01);
        m_cpu.SetStep(c.fCost);
        restored.LoadGraphic();
        for (int nUpdate = 0; nUpdate < 500 && !restored.GetFrameTexture() && m_sandbox.Log().Lines().empty();
             ++nUpdate)
            Step(restored, 0.02f);
        m_clock.SetStep(0.0);
        m_cpu.SetStep(0.0);
        if (!c.bGivenUp) {
            EXPECT_TRUE(m_sandbox.Log().Lines().empty());
            EXPECT_EQ(Shown(restored, NumberedFrameShown), 94);
            EXPECT_EQ(restored.GetInputRect(), zR_Rect(-16.0f, -16.0f, 32.0f, 32.0f));
            Step(restored, 0.1f);
            EXPECT_EQ(Shown(restored, NumberedFrameShown), 95);
            EXPECT_TRUE(m_events.Calls().empty());
            continue;
        }
        // Given up once a run of stretches of them proves the frames far
        // dearer than real ones; the level goes on, told once that it ended.
        EXPECT_EQ(m_sandbox.Log().Lines(), std::vector<std::string>{"Error: video vid could not decode \"assets/long\" "
                                                                    "ogg file: its frames take longer to decode than "
                                                                    "they are shown!"});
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
