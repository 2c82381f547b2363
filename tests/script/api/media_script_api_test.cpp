/*
 * Runs script snippets against the sound, grid, video and cursor functions and checks the state or
 * the calls they leave in native objects. A recording hub notes the sound calls, while the videos
 * and a look-alike grid are made through the object factory, so a script creates them by kind
 * name. Both the flat names, such as SndPlay, and the dotted ones, such as zr.snd.Play, are used.
 * The scene tests create their objects by script first, then look them up with Find and read them
 * directly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "scene/cursor/cursor.h"
#include "scene/objects/grid.h"
#include "scene/objects/object_factory.h"
#include "scene/video/video.h"
#include "platform/audio.h"
#include "scene/sound/sound_hub.h"
#include "core/res_hub.h"
#include "support/script_api_support.h"

namespace {

using Texts = std::vector<std::string>;

// Turns the play, stop and pause calls into lines of text. Constructing one is enough for the
// script functions to reach it; the test hands it to nobody.
class RecordingSounds : public zR_SoundHub {
public:
    void Play(const std::string& sName, const std::string& sCategory, bool bLoop, bool bFlag, float fFade) override
    {
        // std::to_string writes a bool as 0 or 1 and a float with six decimals, so a fade of 2.5
        // is recorded as 2.500000.
        m_vCalls.push_back("play " + sName + " " + sCategory + " " + std::to_string(bLoop) + " " +
                           std::to_string(bFlag) + " " + std::to_string(fFade));
    }
    void Stop(const std::string& sName, float fFade) override
    {
        m_vCalls.push_back("stop " + sName + " " + std::to_string(fFade));
    }
    void PauseAll(bool bPause) override { m_vCalls.push_back("pause all " + std::to_string(bPause)); }
    void StartOutput(std::unique_ptr<zR_AudioOutput>) override {}
    Texts m_vCalls;
};

TEST_F(ScriptApiTest, SoundsPlayStopAndPauseWithTheirArguments)
{
    RecordingSounds sounds;
    // A fade left out arrives as 0, and the flags may be booleans or the numbers 1 and 0.
    Run("SndPlay('door', 'sfx', false, true) zr.snd.Play('rain', 'env', 1, 0, 2.5) SndStop('door', 0.5) "
        "SndStop('rain') SndPauseAll(true) zr.snd.PauseAll(0)");
    EXPECT_EQ(sounds.m_vCalls, (Texts{"play door sfx 0 1 0.000000", "play rain env 1 0 2.500000",
                                      "stop door 0.500000", "stop rain 0.000000", "pause all 1", "pause all 0"}));
}

TEST_F(ScriptApiTest, GridSetTakesPairsAndIgnoresAnUnpairedLastElement)
{
    zR_ResHub cache;
    // Frame 0 gets five vertices so that indexes 3 and 4 exist, and frame 1 brings the count to
    // two for the clamping checks below.
    file_test::WriteHostFile(m_sandbox.Assets() / "mesh.xml",
                             "<grid fps=\"10\"><frames>"
                             "<frame><vertex id=\"0\"/><vertex id=\"1\"/><vertex id=\"2\"/><vertex id=\"3\"/>"
                             "<vertex id=\"4\"/></frame>"
                             "<frame><vertex id=\"0\"/></frame></frames></grid>");
    Run("ObjCreate('g', 'grid') ObjSet('g', {res = 'assets/mesh'})");
    auto* pGrid = static_cast<zR_Grid*>(Find("g"));
    ASSERT_EQ(pGrid->GetFrames().size(), 2u);
    // In {2, {pos_y = 7}, 1} vertex 2 takes its table and the trailing 1 has none, so vertex 1
    // keeps pos_x 0. The lone {3} leaves the 10 set just before.
    Run("GridSet('g', 0, {3, {pos_x = 10}, 4, {tu = 0.5}}) GridSet('g', 0, {3}) GridSet('g', 0, {2, {pos_y = 7}, 1})");
    const std::vector<zR_Grid::Vertex>& vertices = pGrid->GetFrames()[0].m_vVertices;
    EXPECT_FLOAT_EQ(vertices[3].m_fPosX, 10.0f);
    EXPECT_FLOAT_EQ(vertices[4].m_fTu, 0.5f);
    EXPECT_FLOAT_EQ(vertices[2].m_fPosY, 7.0f);
    EXPECT_FLOAT_EQ(vertices[1].m_fPosX, 0.0f);
    Run("GridSetImage('g', 7)");
    EXPECT_EQ(pGrid->GetCurrentFrame(), 1) << "clamped to the last frame the grid has";
    Run("GridSetImage('g', -2)");
    EXPECT_EQ(pGrid->GetCurrentFrame(), 0);
}

// A video that notes what it is asked, under a kind name the test chooses:
// "video" for the kind the functions act on, any other for one they must pass by.
class NotingVideo : public zR_Video {
public:
    explicit NotingVideo(std::string sType) : m_sType(std::move(sType)) {}
    std::string GetTypeName() const override { return m_sType; }
    void Play(const zR_DataScriptFunction&) override { s_vCalls.push_back(GetName() + " play"); }
    void Stop() override { s_vCalls.push_back(GetName() + " stop"); }
    void Pause(bool bPause) override { s_vCalls.push_back(GetName() + " pause " + std::to_string(bPause)); }
    // Shared by all instances, since the script creates them through the factory; a test has to
    // clear it before its own calls.
    static Texts s_vCalls;

private:
    std::string m_sType;
};
Texts NotingVideo::s_vCalls;

// A grid in everything but its kind name.
class OtherGrid : public zR_Grid {
public:
    std::string GetTypeName() const override { return "gridx"; }
};

TEST_F(ScriptApiTest, VideoAndGridFunctionsIgnoreOtherKinds)
{
    // The name given to ObjCreate and the one GetTypeName returns differ here: noting_video makes
    // an object that calls itself "video".
    zR_ObjectFactory::Register("noting_video", [] { return static_cast<zR_Object*>(new NotingVideo("video")); });
    zR_ObjectFactory::Register("other_video", [] { return static_cast<zR_Object*>(new NotingVideo("videox")); });
    zR_ObjectFactory::Register("other_grid", MakerOf<OtherGrid>());
    NotingVideo::s_vCalls.clear();
    Run("ObjCreate('v', 'noting_video') ObjCreate('xv', 'other_video') ObjCreate('xg', 'other_grid') "
        "ObjCreate('g', 'grid') ObjCreate('s', 'spr')");
    const std::string sVideoCalls = "VidPlay(o, 'Capture(1)') VidPause(o, 1) VidStop(o) ";
    const std::string sGridCalls = "GridPlay(o, 'Capture(2)') GridPause(o, 0) GridSetImage(o, 3) ";
    for (const char* target : {"v", "xv", "xg", "g", "s", "absent"}) {
        Run(std::string("local o = '") + target + "' " + sVideoCalls);
        Run(std::string("local o = '") + target + "' " + sGridCalls);
    }
    EXPECT_EQ(NotingVideo::s_vCalls, (Texts{"v play", "v pause 1", "v stop"}))
        << "only the object of the kind \"video\" hears the video functions";

    auto* pGrid = static_cast<zR_Grid*>(Find("g"));
    auto* pOther = static_cast<zR_Grid*>(Find("xg"));
    EXPECT_TRUE(pGrid->IsPlaying());
    EXPECT_FALSE(pGrid->GetEndTrigger().IsEmpty());
    EXPECT_FALSE(pOther->IsPlaying()) << "a grid of another kind name is passed by";
    EXPECT_TRUE(pOther->GetEndTrigger().IsEmpty());
    // The end trigger of g is stored, not run: nothing has played the animation to its end, so
    // Capture(2) leaves no text.
    EXPECT_TRUE(Captured().empty());
}

TEST_F(ScriptApiTest, GridPlayPauseAndStopDriveTheFrameAnimation)
{
    Run("ObjCreate('g', 'grid')");
    auto* pGrid = static_cast<zR_Grid*>(Find("g"));
    Run("GridPlay('g', 'Capture(1)')");
    EXPECT_TRUE(pGrid->IsPlaying());
    EXPECT_FALSE(pGrid->GetEndTrigger().IsEmpty());
    Run("GridPause('g', 1)");
    EXPECT_FALSE(pGrid->IsPlaying());
    Run("GridPause('g', 0)");
    EXPECT_TRUE(pGrid->IsPlaying());
    // -1 does not pause: the grid goes on playing, as with 0.
    Run("GridPause('g', -1)");
    EXPECT_TRUE(pGrid->IsPlaying());
    Run("GridStop('g')");
    EXPECT_FALSE(pGrid->IsPlaying());
}

TEST_F(ScriptApiTest, CursorFunctions)
{
    // Asked before the test makes a cursor, the functions answer 0, 0 and false.
    EXPECT_EQ(Eval("Capture(CursorPosX(), CursorPosY(), CursorGetSystem())"), Texts{"[int:0,int:0,bool:false]"});
    zR_Cursor cursor;
    // The position reaches the script cut toward zero: 12.7 gives 12 and -3.9 gives -3, where
    // rounding down would give -4.
    cursor.SetPosition(12.7f, -3.9f);
    Run("CursorSetSystem(true)");
    EXPECT_TRUE(cursor.GetSystem());
    EXPECT_EQ(Eval("Capture(zr.cursor.PosX(), zr.cursor.PosY(), zr.cursor.GetSystem())"),
              Texts{"[int:12,int:-3,bool:true]"});
    Run("CursorLoad('assets/none', 1) CursorLoad('assets/none2', 2)");
    EXPECT_EQ(cursor.GetCount(), 2u);
    Run("SetCursor(1)");
    EXPECT_EQ(cursor.GetCurrent(), 1);
    // No cursor was loaded under 5, so the current one stays 1.
    Run("SetCursor(5)");
    EXPECT_EQ(cursor.GetCurrent(), 1);
}

} // namespace
