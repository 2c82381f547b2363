#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "scene/cursor/cursor.h"
#include "scene/objects/grid.h"
#include "platform/audio.h"
#include "scene/sound/sound_hub.h"
#include "core/res_hub.h"
#include "support/script_api_support.h"

namespace {

using Texts = std::vector<std::string>;

class RecordingSounds : public zR_SoundHub {
public:
    void Play(const std::string& sName, const std::string& sCategory, bool bLoop, bool bFlag, float fFade) override
    {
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
    Run("SndPlay('door', 'sfx', false, true) zr.snd.Play('rain', 'env', 1, 0, 2.5) SndStop('door', 0.5) "
        "SndStop('rain') SndPauseAll(true) zr.snd.PauseAll(0)");
    EXPECT_EQ(sounds.m_vCalls, (Texts{"play door sfx 0 1 0.000000", "play rain env 1 0 2.500000",
                                      "stop door 0.500000", "stop rain 0.000000", "pause all 1", "pause all 0"}));
}

TEST_F(ScriptApiTest, GridSetTakesPairsAndIgnoresAnUnpairedLastElement)
{
    zR_ResHub cache;
    file_test::WriteHostFile(m_sandbox.Assets() / "mesh.xml",
                             "<grid fps=\"10\"><frames>"
                             "<frame><vertex id=\"0\"/><vertex id=\"1\"/><vertex id=\"2\"/><vertex id=\"3\"/>"
                             "<vertex id=\"4\"/></frame>"
                             "<frame><vertex id=\"0\"/></frame></frames></grid>");
    Run("ObjCreate('g', 'grid') ObjSet('g', {res = 'assets/mesh'})");
    auto* pGrid = static_cast<zR_Grid*>(Find("g"));
    ASSERT_EQ(pGrid->GetFrames().size(), 2u);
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

TEST_F(ScriptApiTest, VideoAndGridFunctionsIgnoreOtherKinds)
{
    Run("ObjCreate('s', 'spr') VidPlay('s', 'Capture(1)') VidPause('s', 1) VidStop('s') GridPlay('s', 'Capture(2)') "
        "GridPause('s', 1) GridStop('s') GridSet('s', 0, {0, {pos_x = 1}}) GridSetImage('s', 3, 'x') "
        "VidPlay('absent') GridPlay('absent')");
    EXPECT_EQ(Find("s")->GetTypeName(), "spr");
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
    Run("GridPause('g', -1)");
    EXPECT_TRUE(pGrid->IsPlaying());
    Run("GridStop('g')");
    EXPECT_FALSE(pGrid->IsPlaying());
}

TEST_F(ScriptApiTest, CursorFunctions)
{
    EXPECT_EQ(Eval("Capture(CursorPosX(), CursorPosY(), CursorGetSystem())"), Texts{"[int:0,int:0,bool:false]"});
    zR_Cursor cursor;
    cursor.SetPosition(12.7f, -3.9f);
    Run("CursorSetSystem(true)");
    EXPECT_TRUE(cursor.GetSystem());
    EXPECT_EQ(Eval("Capture(zr.cursor.PosX(), zr.cursor.PosY(), zr.cursor.GetSystem())"),
              Texts{"[int:12,int:-3,bool:true]"});
    Run("CursorLoad('assets/none', 1) CursorLoad('assets/none2', 2)");
    EXPECT_EQ(cursor.GetCount(), 2u);
    Run("SetCursor(1)");
    EXPECT_EQ(cursor.GetCurrent(), 1);
    Run("SetCursor(5)");
    EXPECT_EQ(cursor.GetCurrent(), 1);
}

} // namespace
