// The sound hub on the null output, pumped by hand: fades, pausing,
// categories, names, the stream watch, the device watch and its restart.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/null/null_audio_output.h"
#include "scene/sound/sound_hub_impl.h"
#include "scene/sound/sound_impl.h"
#include "support/file_support.h"
#include "support/sound_support.h"

namespace {

using namespace sound_test;

// Each test drives one hub by hand, so the hub's clock moves with Step alone. The hub owns the
// output; m_pOutput is a borrowed pointer that stays good while the hub keeps it. The sandbox is
// declared before the hub and is therefore destroyed after it.
class SoundHubTest : public ::testing::Test {
protected:
    SoundHubTest()
    {
        auto pOutput = std::make_unique<zR_NullAudioOutput>();
        m_pOutput = pOutput.get();
        m_hub.StartOutput(std::move(pOutput));
        m_sLoop = m_sandbox.PutTone("loop", Tone(0.1f, 440.0f));
        m_sClip = m_sandbox.PutTone("clip", Tone(0.2f));
        m_sandbox.Log().Clear();
    }

    // One frame: the output mixes the frame's audio, then the hub updates.
    void Step(float fDt = 0.1f)
    {
        // A step of 0.1 s is 4410 frames at 44100 Hz. Mixing first lets the update that follows
        // see a stream that ran out within this very frame.
        m_pOutput->Pump(static_cast<int>(fDt * 44100.0f));
        m_fTime += fDt;
        m_hub.Update(zR_FrameTime(fDt, fDt, m_fTime));
    }
    void Steps(int nCount, float fDt = 0.1f)
    {
        for (int i = 0; i < nCount; ++i)
            Step(fDt);
    }

    // The index is a place in the hub's current list, so it shifts when an earlier sound is
    // removed. A bad index throws from at() rather than reading past the end.
    zR_Sound_Impl& Sound(size_t nIndex) { return static_cast<zR_Sound_Impl&>(*m_hub.GetSounds().at(nIndex)); }
    std::uint32_t Active(size_t nIndex) { return m_pOutput->ChannelIsActive(Sound(nIndex).GetStream()); }

    SoundSandbox m_sandbox;
    zR_SoundHub_Impl m_hub;
    zR_NullAudioOutput* m_pOutput = nullptr;
    std::string m_sLoop;
    std::string m_sClip;
    float m_fTime = 100.0f;
};

TEST_F(SoundHubTest, AFadeRateDoesNotDependOnTheTarget)
{
    m_hub.SetCategoryVolume("music", 0.5f);
    m_hub.Play(m_sLoop, "music", true, false, 2.0f);
    ASSERT_EQ(m_hub.GetSounds().size(), 1u);
    EXPECT_EQ(Sound(0).GetState(), zR_Sound::State_FadingIn);
    EXPECT_EQ(Sound(0).GetVolume(), 0.0f);
    Steps(9);
    EXPECT_EQ(Sound(0).GetState(), zR_Sound::State_FadingIn);
    // Nine steps of 0.1 s at 0.5 a second give 0.45. Until the target is reached the sound counts
    // as fading in and IsPlaying answers false.
    EXPECT_NEAR(Sound(0).GetVolume(), 0.45f, 1e-4f);
    EXPECT_FALSE(m_hub.IsPlaying(m_sLoop));
    Steps(2);
    EXPECT_EQ(Sound(0).GetState(), zR_Sound::State_Playing);
    EXPECT_EQ(Sound(0).GetVolume(), 0.5f);
    EXPECT_TRUE(m_hub.IsPlaying(m_sLoop));

    // The output follows the fade: a fade-out of 1 s from 0.5 is silent after half a second.
    const double dFull = RmsOf(m_pOutput->Pump(4410));
    m_hub.Stop(m_sLoop, 1.0f);
    Step();
    EXPECT_FALSE(m_hub.IsPlaying(m_sLoop));
    EXPECT_EQ(Sound(0).GetState(), zR_Sound::State_FadingOut);
    // The stop fades 1.0 a second, so one step takes the volume from 0.5 to 0.4 and the loudness
    // to 80 percent of dFull.
    EXPECT_NEAR(RmsOf(m_pOutput->Pump(4410)), dFull * 0.4 / 0.5, dFull * 0.05);
    // Float steps of 0.05 may leave a trace of volume for one more frame.
    Steps(5);
    EXPECT_TRUE(m_hub.GetSounds().empty());
    EXPECT_EQ(RmsOf(m_pOutput->Pump(4410)), 0.0);
}

TEST_F(SoundHubTest, PausingFreezesAFadeUntilResumed)
{
    m_hub.Play(m_sLoop, "sfx", true, false, 0.0f);
    m_hub.Stop(m_sLoop, 1.0f);
    // Three of the ten steps bring the volume to about 0.7. The twenty paused steps below last
    // twice the whole fade, so a fade that kept running would have removed the sound.
    Steps(3);
    m_hub.Pause(m_sLoop, true);
    EXPECT_EQ(Active(0), ZR_AUDIO_ACTIVE_PAUSED);
    const float fVolume = Sound(0).GetVolume();
    Steps(20);
    ASSERT_EQ(m_hub.GetSounds().size(), 1u);
    EXPECT_EQ(Sound(0).GetVolume(), fVolume);
    m_hub.Pause(m_sLoop, false);
    EXPECT_EQ(Active(0), ZR_AUDIO_ACTIVE_PLAYING);
    Steps(8);
    EXPECT_TRUE(m_hub.GetSounds().empty());
}

TEST_F(SoundHubTest, AFadeThatIsNoLengthOfTimeMeansNoFadeWithOneWarning)
{
    // NaN fails every ordered comparison, so a test for zero or less does not catch it, and a rate
    // of one over infinity is zero, which would never finish a fade.
    const float fNan = std::nanf("");
    const float fInf = std::numeric_limits<float>::infinity();
    for (const float fFade : {-2.0f, fNan, fInf}) {
        SCOPED_TRACE(fFade);
        m_sandbox.Log().Clear();
        m_hub.Play(m_sLoop, "sfx", true, false, fFade);
        ASSERT_EQ(m_hub.GetSounds().size(), 1u);
        EXPECT_EQ(Sound(0).GetState(), zR_Sound::State_Playing);
        EXPECT_EQ(Sound(0).GetVolume(), 1.0f);
        // Stopped with such a fade, a sound ends at once instead of never.
        m_hub.Stop(m_sLoop, fFade);
        Steps(3);
        EXPECT_TRUE(m_hub.GetSounds().empty());
        m_hub.Play(m_sLoop, "sfx", true, false, 0.0f);
        m_hub.StopAll(fFade);
        Steps(3);
        EXPECT_TRUE(m_hub.GetSounds().empty());
        // One line for each call that gave it, none for each frame.
        const std::vector<std::string> vLines = m_sandbox.Log().Lines();
        // Three per value: from Play, Stop and StopAll. A warning repeated in the updates would
        // raise the count, as three steps follow each stop.
        ASSERT_EQ(vLines.size(), 3u);
        for (const std::string& sLine : vLines)
            EXPECT_EQ(sLine.rfind("Warning: sound \"", 0), 0u) << sLine;
    }
}

TEST_F(SoundHubTest, TheFirstPositionPollComesHalfASecondAfterPlay)
{
    struct Case {
        const char* szName;
        bool bFrameBefore;
    };
    // The case without a frame must come first, since any Step gives the hub a time. The fixture's
    // clock starts at 100, so a play time left at zero would look 100 s old at the first update
    // and the poll would come at once.
    for (const Case& c : {Case{"played before any frame", false}, Case{"played between frames", true}}) {
        SCOPED_TRACE(c.szName);
        m_hub.Clear();
        if (c.bFrameBefore)
            Step();
        m_hub.Play(m_sLoop, "sfx", true, false, 0.0f);
        Step();
        EXPECT_EQ(Sound(0).GetPosition(), 0u);
        Steps(2);
        // At 0.3 s after Play the poll is still due, although the output has been mixing all
        // along; at 0.7 s it has happened.
        EXPECT_EQ(Sound(0).GetPosition(), 0u);
        Steps(4);
        EXPECT_GT(Sound(0).GetPosition(), 0u);
    }
}

TEST_F(SoundHubTest, CategoriesKeepTheirVolumes)
{
    EXPECT_EQ(m_hub.GetCategoryVolume("new"), 1.0f);
    m_hub.SetCategoryVolume("voice", 0.3f);
    m_hub.Play(m_sLoop, "voice", true, false, 4.0f);
    m_hub.Play(m_sLoop, "sfx", true, false, 0.0f);
    EXPECT_EQ(Sound(0).GetTargetVolume(), 0.3f);
    Step();
    // A new volume interrupts the fade-in at once.
    m_hub.SetCategoryVolume("voice", 0.6f);
    // After one step of a 4 s fade the volume is only about 0.025. The change jumps to 0.6 instead
    // of fading on, and leaves the other category alone.
    EXPECT_EQ(Sound(0).GetVolume(), 0.6f);
    EXPECT_EQ(Sound(1).GetVolume(), 1.0f);
    Step();
    EXPECT_EQ(Sound(0).GetState(), zR_Sound::State_Playing);

    m_hub.PauseAll(true);
    // Volumes set by hand during the pause show that resuming puts each sound back to its
    // category's volume.
    Sound(0).SetVolume(0.1f);
    Sound(1).SetVolume(0.2f);
    // PauseAll also holds for sounds played later: this one starts paused until PauseAll(false).
    m_hub.Play(m_sLoop, "sfx", true, false, 0.0f);
    EXPECT_TRUE(Sound(2).IsPaused());
    EXPECT_EQ(Active(2), ZR_AUDIO_ACTIVE_PAUSED);
    m_hub.PauseAll(false);
    EXPECT_EQ(Sound(0).GetVolume(), 0.6f);
    EXPECT_EQ(Sound(1).GetVolume(), 1.0f);
    EXPECT_EQ(Active(2), ZR_AUDIO_ACTIVE_PLAYING);

    m_hub.StopCategory("sfx");
    Step();
    ASSERT_EQ(m_hub.GetSounds().size(), 1u);
    EXPECT_EQ(Sound(0).GetCategory(), "voice");
}

TEST_F(SoundHubTest, SoundsOfOneNameStopTogetherButPauseOneByOne)
{
    m_hub.Play(m_sLoop, "sfx", false, true, 0.0f);
    m_hub.Play(m_sLoop, "sfx", false, true, 0.0f);
    ASSERT_EQ(m_hub.GetSounds().size(), 2u);
    EXPECT_TRUE(Sound(0).GetFlag());
    // Pause by name reaches the first match alone, so IsPlaying stays true through the second
    // sound.
    m_hub.Pause(m_sLoop, true);
    EXPECT_TRUE(Sound(0).IsPaused());
    EXPECT_FALSE(Sound(1).IsPaused());
    EXPECT_TRUE(m_hub.IsPlaying(m_sLoop));
    m_hub.Stop(m_sLoop, 0.0f);
    // IsPlaying turns false at once, before the update that takes the sounds off the list.
    EXPECT_FALSE(m_hub.IsPlaying(m_sLoop));
    Step();
    EXPECT_TRUE(m_hub.GetSounds().empty());
}

TEST_F(SoundHubTest, NothingIsMadeInTestModeForAnEmptyNameOrAMissingFile)
{
    file_test::NamingEngine engine(zR_EngineSeams{});
    // Play must make nothing while test mode is on. It is switched off again so that the next two
    // calls are refused for their own reasons.
    engine.SetTestMode(true, 5.0f);
    m_hub.Play(m_sLoop, "sfx", false, false, 0.0f);
    engine.SetTestMode(false, 5.0f);
    m_hub.Play("", "sfx", false, false, 0.0f);
    m_hub.Play("assets/none", "sfx", false, false, 0.0f);
    EXPECT_TRUE(m_hub.GetSounds().empty());
    EXPECT_EQ(m_sandbox.Log().Lines(), std::vector<std::string>{"Error:: sound could not find \"assets/none\" file!"});
}

TEST_F(SoundHubTest, AFailedStreamIsRemovedAtTheNextUpdate)
{
    const std::string sBad = m_sandbox.PutBytes("bad", "this is not a Vorbis stream");
    m_hub.Play(sBad, "sfx", false, false, 0.0f);
    // The failed sound is listed in State_Created until Update drops it, so such a sound can be
    // met between Play and the next frame.
    ASSERT_EQ(m_hub.GetSounds().size(), 1u);
    EXPECT_EQ(Sound(0).GetState(), zR_Sound::State_Created);
    EXPECT_EQ(m_sandbox.Log().Lines(),
              (std::vector<std::string>{"zR_Sound_Impl::Load (m_stream == 0) m_sFilename = \"" + sBad +
                                            "\" error code = 41",
                                        "Error: sound \"" + sBad +
                                            ".ogg\" is not played: it is not a Vorbis file, or it is damaged or cut"}));
    Step();
    EXPECT_TRUE(m_hub.GetSounds().empty());
}

TEST_F(SoundHubTest, RefusedFilesSayWhatWasWrong)
{
    // One row per way to spoil a file. szName also becomes the file's name, and nHeaderRate is -1
    // where the fault lies elsewhere.
    struct Case {
        const char* szName;
        long nHeaderRate;
        bool bHeadersOnly;
        // When not 0, the file is cut after this many bytes.
        size_t nCutAt;
        int nError;
        const char* szWhy;
    };
    const char* const szNoVorbis = "it is not a Vorbis file, or it is damaged or cut";
    const Case cases[] = {
        {"rate1", 1, false, 0, 25, "its sample rate lies outside 1000 to 192000 Hz"},
        {"rate0", 0, false, 0, 25, "its sample rate lies outside 1000 to 192000 Hz"},
        {"headers", -1, true, 0, 31, "it holds its headers but no audio"},
        // Inside the setup header, which follows the 58 bytes of the first page.
        {"cut", -1, false, 400, 41, szNoVorbis},
        {"first page only", -1, false, 58, 41, szNoVorbis},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        zR_FixtureTone tone = Tone(0.2f);
        tone.nHeaderRate = c.nHeaderRate;
        tone.bHeadersOnly = c.bHeadersOnly;
        std::vector<std::uint8_t> vBytes = zR_VorbisWriter::Tone(tone);
        // resize would pad the file with zeros if the cut lay past its end, so the tone must be
        // longer than the cut.
        ASSERT_GT(vBytes.size(), c.nCutAt);
        if (c.nCutAt > 0)
            vBytes.resize(c.nCutAt);
        const std::string sName = m_sandbox.PutBytes(c.szName, std::string(vBytes.begin(), vBytes.end()));
        m_sandbox.Log().Clear();
        m_hub.Play(sName, "sfx", false, false, 0.0f);
        EXPECT_EQ(m_sandbox.Log().Lines(),
                  (std::vector<std::string>{"zR_Sound_Impl::Load (m_stream == 0) m_sFilename = \"" + sName +
                                                "\" error code = " + std::to_string(c.nError),
                                            "Error: sound \"" + sName + ".ogg\" is not played: " + c.szWhy}));
        Step();
        EXPECT_TRUE(m_hub.GetSounds().empty());
    }
}

TEST_F(SoundHubTest, ASoundEndsWithItsStreamWhileALoopGoesOn)
{
    m_hub.Play(m_sClip, "sfx", false, false, 0.0f);
    m_hub.Play(m_sLoop, "music", true, false, 0.0f);
    // The clip lasts 0.2 s: after 0.1 s both sounds are there, after 0.3 s the clip is gone and
    // the loop has moved to index 0.
    Step();
    EXPECT_EQ(m_hub.GetSounds().size(), 2u);
    Steps(2);
    ASSERT_EQ(m_hub.GetSounds().size(), 1u);
    EXPECT_EQ(Sound(0).GetName(), m_sLoop);
    Steps(30);
    EXPECT_TRUE(m_hub.IsPlaying(m_sLoop));
    m_hub.Clear();
    EXPECT_TRUE(m_hub.GetSounds().empty());
}

TEST_F(SoundHubTest, ALostDeviceWithNoneLeftPlaysOnSilentlyThenRestoresEverySound)
{
    // Long enough to outlast the silent stretch and both restarts.
    const std::string sLong = m_sandbox.PutTone("long", Tone(30.0f));
    const std::string sOther = m_sandbox.PutTone("other", Tone(30.0f));
    m_hub.Play(sLong, "music", false, false, 0.0f);   // playing
    m_hub.Play(m_sLoop, "music", true, false, 0.0f);  // a looping soundtrack
    m_hub.Play(sOther, "sfx", false, false, 0.0f);    // paused by name
    m_hub.Play(m_sLoop, "voice", true, false, 30.0f); // still fading in
    // One second runs first so that the sound about to be paused already has a polled position to
    // return to.
    Steps(10);
    m_hub.Pause(sOther, true);
    Steps(10);
    // This is the last polled value, in bytes, and so may lag behind the stream. Both restarts are
    // measured against it.
    const std::uint64_t nPlayed = Sound(0).GetPosition();
    EXPECT_GT(nPlayed, 44100u * 2);
    EXPECT_GT(Sound(2).GetPosition(), 0u);

    m_pOutput->LoseDevice();
    m_pOutput->SetDevicePresent(false);
    m_sandbox.Log().Clear();
    int nUpdates = 0;
    while (m_hub.IsDeviceHealthy() && nUpdates < 200) {
        Step();
        ++nUpdates;
    }
    // The loss itself restarts the output, silent on the clock as no device is left.
    EXPECT_EQ(nUpdates, 1);
    // With no device listed the restart still goes through, on the silent output. The error line
    // comes once, not once per sound.
    EXPECT_EQ(m_sandbox.Log().Lines(),
              (std::vector<std::string>{"Device have DirectSound support: soundDevCount = 0",
                                        "DirectSound restart m_sounds.size() = 4",
                                        "zR_Sound_Impl::Init error code = 23"}));
    ASSERT_EQ(m_hub.GetSounds().size(), 4u);
    EXPECT_TRUE(m_pOutput->IsSilent());
    EXPECT_EQ(Active(0), ZR_AUDIO_ACTIVE_PLAYING);
    EXPECT_EQ(Active(2), ZR_AUDIO_ACTIVE_PAUSED);
    // The next frame seeks to where the sounds were.
    Step();
    EXPECT_GE(m_pOutput->ChannelGetPosition(Sound(0).GetStream(), ZR_AUDIO_POS_BYTE), nPlayed);

    m_pOutput->SetDevicePresent(true);
    m_sandbox.Log().Clear();
    nUpdates = 0;
    while (!m_hub.IsDeviceHealthy() && nUpdates < 200) {
        Step();
        ++nUpdates;
    }
    // The return of a device is found by a periodic check, here within 100 updates or 10 s.
    EXPECT_LE(nUpdates, 100);
    EXPECT_EQ(m_sandbox.Log().Lines(), std::vector<std::string>{"DirectSound restart m_sounds.size() = 4"});
    EXPECT_FALSE(m_pOutput->IsSilent());
    Step();
    ASSERT_EQ(m_hub.GetSounds().size(), 4u);
    EXPECT_EQ(Active(0), ZR_AUDIO_ACTIVE_PLAYING);
    EXPECT_EQ(Active(1), ZR_AUDIO_ACTIVE_PLAYING);
    EXPECT_EQ(Active(2), ZR_AUDIO_ACTIVE_PAUSED);
    // Its own 30 s fade cannot be over, as at most about 12.3 s have passed. The restart ended the
    // fade-in and set the target volume.
    EXPECT_EQ(Sound(3).GetState(), zR_Sound::State_Playing);
    EXPECT_EQ(Sound(3).GetVolume(), 1.0f);
    // Played on from the last polled position, not from the start.
    EXPECT_GE(m_pOutput->ChannelGetPosition(Sound(0).GetStream(), ZR_AUDIO_POS_BYTE), nPlayed);
    m_hub.Pause(sOther, false);
    EXPECT_EQ(Active(2), ZR_AUDIO_ACTIVE_PLAYING);
    Steps(10);
    EXPECT_EQ(m_hub.GetSounds().size(), 4u);
    EXPECT_TRUE(m_hub.IsPlaying(m_sLoop));
}

TEST_F(SoundHubTest, ALostDeviceRestartsAtOnceOnTheDeviceStillListed)
{
    // A headset (the synthetic device, the default) beside a built-in card.
    m_pOutput->SetSecondDevicePresent(true);
    const std::string sLong = m_sandbox.PutTone("long", Tone(10.0f));
    m_hub.Play(sLong, "music", false, false, 0.0f);
    m_hub.Play(m_sLoop, "music", true, false, 0.0f);
    Steps(10);
    // Device 1 is the headset and device 2 the card, so the same check after the loss shows which
    // one was opened.
    ASSERT_EQ(m_pOutput->GetOpenDevice(), 1);
    const std::uint64_t nPlayed = Sound(0).GetPosition();
    EXPECT_GT(nPlayed, 0u);

    // The headset is unplugged: the card stays listed and takes the default.
    m_pOutput->LoseDevice();
    m_pOutput->SetDevicePresent(false);
    m_sandbox.Log().Clear();
    // One update is enough: with another device listed, the restart does not wait for the periodic
    // check.
    Step();
    EXPECT_EQ(m_sandbox.Log().Lines(),
              (std::vector<std::string>{"Device have DirectSound support: soundDevCount = 1",
                                        "DirectSound restart m_sounds.size() = 2"}));
    EXPECT_TRUE(m_hub.IsDeviceHealthy());
    EXPECT_EQ(m_pOutput->GetOpenDevice(), 2);
    EXPECT_FALSE(m_pOutput->IsSilent());
    Step();
    ASSERT_EQ(m_hub.GetSounds().size(), 2u);
    EXPECT_EQ(Active(0), ZR_AUDIO_ACTIVE_PLAYING);
    EXPECT_GE(m_pOutput->ChannelGetPosition(Sound(0).GetStream(), ZR_AUDIO_POS_BYTE), nPlayed);
    EXPECT_GT(RmsOf(m_pOutput->Pump(4410)), 0.3);

    // Effects played afterwards are heard and leave the hub with their files.
    for (int i = 0; i < 50; ++i)
        m_hub.Play(m_sClip, "sfx", false, false, 0.0f);
    Steps(5);
    EXPECT_EQ(m_hub.GetSounds().size(), 2u);
    // Lost again at once: no restart every frame, the periodic check takes it.
    m_pOutput->LoseDevice();
    m_sandbox.Log().Clear();
    // Both updates fall within about 0.8 s of the first restart, so a second one here would have
    // to come from the loss itself.
    Steps(2);
    EXPECT_TRUE(m_sandbox.Log().Lines().empty());
}

TEST_F(SoundHubTest, SoundsPlayedWhileNoDeviceIsLeftEndAndLeaveTheHub)
{
    m_hub.Play(m_sLoop, "music", true, false, 0.0f);
    Step();
    m_pOutput->LoseDevice();
    m_pOutput->SetDevicePresent(false);
    for (int i = 0; i < 20; ++i)
        m_hub.Play(m_sClip, "sfx", false, false, 0.0f);
    EXPECT_EQ(m_hub.GetSounds().size(), 21u);
    // The clips run out after 0.2 s even on the silent clock, so 0.5 s ends them all. Without that
    // clock they would pile up in the hub.
    Steps(5);
    ASSERT_EQ(m_hub.GetSounds().size(), 1u);
    EXPECT_EQ(Sound(0).GetName(), m_sLoop);
    EXPECT_EQ(Active(0), ZR_AUDIO_ACTIVE_PLAYING);
}

TEST_F(SoundHubTest, ARestartWhileAllArePausedKeepsThemPausedAndResumable)
{
    m_hub.Play(m_sLoop, "music", true, false, 0.0f);
    Steps(2);
    m_hub.PauseAll(true);
    m_pOutput->LoseDevice();
    m_pOutput->SetDevicePresent(false);
    // 101 steps are 10.1 s, just over the 10 s the periodic check may take. The same wait follows
    // the device's return.
    Steps(101);
    m_pOutput->SetDevicePresent(true);
    Steps(101);
    EXPECT_TRUE(m_hub.IsDeviceHealthy());
    ASSERT_EQ(m_hub.GetSounds().size(), 1u);
    EXPECT_EQ(Active(0), ZR_AUDIO_ACTIVE_PAUSED);
    m_hub.PauseAll(false);
    Steps(3);
    ASSERT_EQ(m_hub.GetSounds().size(), 1u);
    EXPECT_EQ(Active(0), ZR_AUDIO_ACTIVE_PLAYING);
    EXPECT_GT(RmsOf(m_pOutput->Pump(4410)), 0.3);
}

} // namespace
