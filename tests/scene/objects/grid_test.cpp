/*
 * Checks an animated mesh that reads its frames, triangles and texture name from an XML file,
 * eases its vertices from one frame into the next and hands them to the renderer as a triangle
 * list. The fixture puts the files into a sandbox, LoadGrid loads a grid from them, Play starts
 * the animation, Process advances it and Draw passes the vertices on. Results are read from the
 * grid itself, from a queue that records scripts and from a renderer that records floats. The step
 * sizes are chosen against the frame time of 0.1 that 10 fps gives.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/data/data_script_function.h"
#include "core/data/data_table.h"
#include "core/engine/frame_time.h"
#include "core/res_hub.h"
#include "core/data/script_interface.h"
#include "scene/textures/frame_texture.h"
#include "scene/objects/grid.h"
#include "scene/render/render.h"
#include "scene/objects/script_event_queue.h"
#include "scene/textures/texture_impl.h"
#include "support/object_support.h"
#include "support/texture_support.h"

namespace {

using texture_test::TextureSandbox;

// Four frames of a 2 x 2 mesh. Vertex 0 never moves; vertex 1 goes
// 10 -> 20 -> 40 -> 80 in x; frame 1 eases in (curve 1), frame 2 eases in and
// out (its interp reads "3x": leading digits count). The third triangle names
// vertex 9, which the mesh does not have.
const char* const kWave = R"(<?xml version="1.0"?>
<grid texture="wave_atlas" frame="1" loop="0" fps="10">
  <frames>
    <frame interp="0">
      <vertex id="0" pos_x="0" pos_y="0" tu="0" tv="0"/>
      <vertex id="1" pos_x="10" pos_y="0" tu="1" tv="0"/>
      <vertex id="2" pos_x="0" pos_y="10" tu="0" tv="1"/>
      <vertex id="3" pos_x="10" pos_y="10" tu="1" tv="1"/>
    </frame>
    <frame interp="1">
      <vertex id="0" pos_x="0" pos_y="0" tu="0" tv="0"/>
      <vertex id="1" pos_x="20" pos_y="0" tu="1" tv="0"/>
      <vertex id="2" pos_x="0" pos_y="10" tu="0" tv="1"/>
      <vertex id="3" pos_x="10" pos_y="30" tu="1" tv="1"/>
    </frame>
    <frame interp="3x">
      <vertex id="0" pos_x="0" pos_y="0" tu="0" tv="0"/>
      <vertex id="1" pos_x="40" pos_y="0" tu="1" tv="0"/>
      <vertex id="2" pos_x="0" pos_y="10" tu="0" tv="1"/>
      <vertex id="3" pos_x="10" pos_y="10" tu="1" tv="1"/>
    </frame>
    <frame interp="2">
      <vertex id="0" pos_x="0" pos_y="0" tu="0" tv="0"/>
      <vertex id="1" pos_x="80" pos_y="0" tu="1" tv="0"/>
      <vertex id="2" pos_x="0" pos_y="10" tu="0" tv="1"/>
      <vertex id="3" pos_x="10" pos_y="10" tu="1" tv="1"/>
    </frame>
  </frames>
  <triangles>
    <triangle vertex_0="0" vertex_1="1" vertex_2="2"/>
    <triangle vertex_0="1" vertex_1="3" vertex_2="2"/>
    <triangle vertex_0="0" vertex_1="1" vertex_2="9"/>
  </triangles>
</grid>
)";

// Two frames, looping; easing back into frame 0 uses frame 0's curve 3.
// Frame 1 has one vertex fewer than frame 0.
const char* const kLoop = R"(<grid texture="wave_page" loop="1" fps="10">
  <frames>
    <frame interp="3"><vertex pos_x="0" pos_y="0"/><vertex pos_x="5" pos_y="5"/></frame>
    <frame interp="0"><vertex pos_x="100" pos_y="0"/></frame>
  </frames>
</grid>
)";

// No "fps" and no triangles.
const char* const kNoFps = R"(<grid texture="wave_page">
  <frames>
    <frame interp="1"><vertex pos_x="0"/></frame>
    <frame interp="1"><vertex pos_x="10"/></frame>
  </frames>
</grid>
)";

// Frame 1 of the atlas is the right half of a 16 x 16 page: uv (0.5, 0, 0.5, 1).
const char* const kAtlas = R"(<frametexture>
  <frame texture="wave_page" left="0" top="0" widht="8" height="16"/>
  <frame texture="wave_page" left="8" top="0" widht="8" height="16"/>
</frametexture>
)";

// Records the triangle lists it is given.
class TriangleRecorder : public zR_Render {
public:
    void DrawLine(float, float, float, float, float, float, const float[3], const zR_DrawState&) override {}
    // Left empty on purpose of the recording: a grid drawn through this call would leave m_vLists
    // empty and fail the drawing tests.
    void DrawBatch(const zR_TexturePtr&, const zR_VertexList&, const zR_IndexList&, const zR_BatchState&) override {}
    void AddTriangles(const zR_TexturePtr& pTexture, const zR_VertexList& vertices, const zR_BatchState&) override
    {
        m_vTextures.push_back(pTexture);
        // The floats are copied, so a test can still read them after Draw has returned.
        m_vLists.push_back(vertices.GetValues());
    }

    // Entries at the same index in the two vectors come from the same AddTriangles call.
    std::vector<zR_TexturePtr> m_vTextures;
    std::vector<std::vector<float>> m_vLists;
};

std::vector<std::uint8_t> Bytes(const std::string& sText)
{
    return std::vector<std::uint8_t>(sText.begin(), sText.end());
}

zR_FrameTime Step(float fDt)
{
    return zR_FrameTime(fDt, fDt, 0.0f);
}

class GridTest : public ::testing::Test {
protected:
    // The texture kinds are registered and the files are in place before a test body loads its
    // first grid. wave.xml names the atlas and the atlas names the page, so loading the wave
    // grid's texture needs all three files.
    GridTest()
    {
        zR_Texture_Impl::RegisterKind(m_hub);
        zR_FrameTexture::RegisterKind(m_hub);
        m_sandbox.Put("assets/fx/wave.xml", Bytes(kWave));
        m_sandbox.Put("assets/fx/loop.xml", Bytes(kLoop));
        m_sandbox.Put("assets/fx/nofps.xml", Bytes(kNoFps));
        m_sandbox.Put("assets/fx/wave_atlas.xml", Bytes(kAtlas));
        m_sandbox.Put("assets/fx/wave_page.png", zR_ImageWriter::Png(zR_ImageWriter::MakePattern(16, 16)));
    }

    // A grid of that res with its resource and graphic loaded.
    static void LoadGrid(zR_Grid& grid, const std::string& sRes)
    {
        // Load comes first because it gives the grid the res that names its file.
        zR_DataTable table;
        table.SetString("res", sRes);
        grid.Load(table);
        grid.LoadGraphicTree();
    }

    // The checked at() throws on a missing vertex, so an unexpectedly short mesh fails the test
    // instead of reading past the end.
    static float VertexX(const zR_Grid& grid, size_t nIndex) { return grid.GetCurrentVertices().at(nIndex).m_fPosX; }

    TextureSandbox m_sandbox;
    // No grid is handed the hub or the queue, yet grid resources turn up in the one and end
    // scripts in the other. As fixture members, both live longer than the grids, which are locals
    // of the test bodies.
    zR_ResHub m_hub;
    RecordingEventQueue m_queue;
};

TEST_F(GridTest, ReadsTheGridFile)
{
    zR_Grid grid("wave");
    // The backslashes are deliberate: the texture path checked below comes out with forward
    // slashes, and with the grid file's folder put before the bare name wave_atlas.
    LoadGrid(grid, "assets\\fx\\wave");
    EXPECT_EQ(grid.GetTypeName(), "grid");
    const std::shared_ptr<zR_Grid::zR_GridRes>& pRes = grid.GetResource();
    ASSERT_NE(pRes, nullptr);
    EXPECT_EQ(pRes->GetTexturePath(), "wave_atlas");
    EXPECT_EQ(pRes->GetFps(), 10.0f);
    EXPECT_FALSE(pRes->IsLoop());
    EXPECT_EQ(pRes->GetTextureFrame(), 1);
    ASSERT_EQ(pRes->GetFrames().size(), 4u);
    EXPECT_EQ(pRes->GetFrames()[1].m_nInterp, 1);
    EXPECT_EQ(pRes->GetFrames()[2].m_nInterp, 3);
    ASSERT_EQ(pRes->GetFrames()[3].m_vVertices.size(), 4u);
    const zR_Grid::Vertex& vertex = pRes->GetFrames()[1].m_vVertices[3];
    EXPECT_EQ(vertex.m_fPosY, 30.0f);
    EXPECT_EQ(vertex.m_fTu, 1.0f);
    EXPECT_EQ(vertex.m_nId, 3);
    // The resource keeps the triangle that names vertex 9 as it was read. Leaving it out is the
    // work of Draw.
    EXPECT_EQ(pRes->GetTriangleIndices(), (std::vector<int>{0, 1, 2, 1, 3, 2, 0, 1, 9}));

    EXPECT_EQ(grid.GetTexturePath(), "assets/fx/wave_atlas");
    EXPECT_FLOAT_EQ(grid.GetFrameTime(), 0.1f);
    // The file's frame="1" selects the picture in the atlas and lands in the draw state. It is
    // separate from the animation frame that GetCurrentFrame returns.
    EXPECT_EQ(grid.GetDrawState().m_nFrame, 1);
    EXPECT_NE(std::dynamic_pointer_cast<zR_FrameTexture>(grid.GetTexture()), nullptr);
    EXPECT_EQ(grid.GetCurrentVertices().size(), 4u);
}

TEST_F(GridTest, AMissingFileIsLoggedOnceAndSharedEmpty)
{
    zR_Grid first("first");
    zR_Grid second("second");
    {
        // This capture ends with its block, so the second one below holds only what the second
        // load logs.
        LogCapture log;
        LoadGrid(first, "assets/fx/none");
        EXPECT_TRUE(log.Contains("Error: file not found assets/fx/none.xml."));
    }
    LogCapture log;
    LoadGrid(second, "assets/fx/none");
    // The loop searches for the file name alone, so other messages, for instance about a texture,
    // do not fail the test.
    for (const std::string& sLine : log.Lines())
        EXPECT_EQ(sLine.find("none.xml"), std::string::npos) << "the empty result is cached: " << sLine;
    ASSERT_NE(first.GetResource(), nullptr);
    EXPECT_EQ(first.GetResource(), second.GetResource());
    // The hub stores a grid file under its path plus "_grd", and a file that was not found gets an
    // entry too. That entry is why the second load has nothing left to report.
    EXPECT_EQ(m_hub.FindResource("assets/fx/none_grd"), first.GetResource());
    EXPECT_TRUE(first.GetFrames().empty());

    TriangleRecorder render;
    first.Draw(&render, zR_DrawState());
    EXPECT_TRUE(render.m_vLists.empty());
}

TEST_F(GridTest, AdvancesAtMostOneFramePerUpdate)
{
    zR_Grid grid("steps");
    LoadGrid(grid, "assets/fx/wave");
    grid.Play(zR_DataScriptFunction());
    grid.Process(Step(0.06f));
    EXPECT_EQ(grid.GetCurrentFrame(), 0);
    // The two steps add up to 0.12, which passes the frame time of 0.1 once.
    grid.Process(Step(0.06f));
    EXPECT_EQ(grid.GetCurrentFrame(), 1);
    // A step of 0.35 covers more than three frame times but still moves on by one frame, so a long
    // update slows the animation down instead of skipping frames.
    grid.Process(Step(0.35f));
    EXPECT_EQ(grid.GetCurrentFrame(), 2);
    EXPECT_TRUE(grid.IsPlaying());
}

TEST_F(GridTest, EasesEachStepWithTheCurveOfTheFrameItLeadsInto)
{
    zR_Grid grid("eased");
    LoadGrid(grid, "assets/fx/wave");
    grid.Play(zR_DataScriptFunction());
    grid.Process(Step(0.05f));
    ASSERT_EQ(grid.GetCurrentFrame(), 0);
    // Halfway into frame 1 (ease-in): 10 + 10 x (1 - cos(pi / 4)).
    EXPECT_NEAR(VertexX(grid, 1), 12.928932f, 1e-3f);
    // Vertex 3 goes from 10 to 30 in y with the same ease-in share of 0.2928932, which gives about
    // 15.86.
    EXPECT_NEAR(grid.GetCurrentVertices()[3].m_fPosY, 10.0f + 20.0f * 0.2928932f, 1e-3f);
    EXPECT_EQ(VertexX(grid, 0), 0.0f);
    // Compared exactly, since blending two equal values with rounded weights could miss 10 by a
    // last digit.
    EXPECT_EQ(grid.GetCurrentVertices()[3].m_fPosX, 10.0f) << "an unchanged value stays exact";

    // The first of these steps completes the 0.1 of frame 0; the second is then a quarter of frame
    // 1's time.
    grid.Process(Step(0.05f));
    grid.Process(Step(0.025f));
    ASSERT_EQ(grid.GetCurrentFrame(), 1);
    // A quarter into frame 2 (ease-in-out): 20 + 20 x (1 - cos(pi / 4)) / 2.
    EXPECT_NEAR(VertexX(grid, 1), 20.0f + 20.0f * 0.1464466f, 1e-3f);
}

TEST_F(GridTest, ALoopEasesFromTheLastFrameIntoFrameZero)
{
    zR_Grid grid("looped");
    LoadGrid(grid, "assets/fx/loop");
    // The grid takes its looping from loop="1" in the file; the test does not set it.
    EXPECT_TRUE(grid.IsLooped());
    grid.Play(zR_DataScriptFunction());
    grid.Process(Step(0.1f));
    ASSERT_EQ(grid.GetCurrentFrame(), 1);
    // Frame 1 is the last one, so its successor is frame 0. The result is about 85.36, while a
    // linear blend would give 75.
    grid.Process(Step(0.025f));
    // A quarter of the way from 100 back to 0 with frame 0's ease-in-out.
    EXPECT_NEAR(VertexX(grid, 0), 100.0f - 100.0f * 0.1464466f, 1e-2f);
    // The vertex count follows the frame being shown and not the one it leads into, which has two.
    ASSERT_EQ(grid.GetCurrentVertices().size(), 1u) << "frame 1 has one vertex";

    grid.Process(Step(0.1f));
    EXPECT_EQ(grid.GetCurrentFrame(), 0);
    EXPECT_TRUE(grid.IsPlaying());
    // Frame 0 has a vertex that frame 1 lacks: it is taken unchanged.
    ASSERT_EQ(grid.GetCurrentVertices().size(), 2u);
    EXPECT_EQ(grid.GetCurrentVertices()[1].m_fPosX, 5.0f);
    EXPECT_TRUE(m_queue.Calls().empty());
}

TEST_F(GridTest, TheEndStopsOnTheLastFrameAndQueuesTheTrigger)
{
    zR_Grid grid("ending");
    LoadGrid(grid, "assets/fx/wave");
    grid.Play(MakeScript("ended()"));
    // Three steps go from frame 0 to frame 3. Reaching the last frame is not yet the end: it is
    // held for its own frame time, so the trigger waits for a fourth step.
    for (int i = 0; i < 3; ++i)
        grid.Process(Step(0.1f));
    EXPECT_EQ(grid.GetCurrentFrame(), 3);
    EXPECT_TRUE(m_queue.Calls().empty());

    grid.Process(Step(0.1f));
    EXPECT_EQ(grid.GetCurrentFrame(), 3);
    EXPECT_FALSE(grid.IsPlaying());
    // The queue notes a call as the script text, an @ and the name of the object it runs for.
    EXPECT_EQ(m_queue.Calls(), std::vector<std::string>{"ended()@ending"});
    EXPECT_EQ(VertexX(grid, 1), 80.0f);

    // Once ended, the grid ignores further steps, so the trigger is not queued twice.
    grid.Process(Step(0.1f));
    EXPECT_EQ(m_queue.Calls().size(), 1u);
}

TEST_F(GridTest, GridsShareTheFileButNotTheirVertices)
{
    zR_Grid first("first");
    zR_Grid second("second");
    LoadGrid(first, "assets/fx/wave");
    LoadGrid(second, "assets/fx/wave");
    EXPECT_EQ(first.GetResource(), second.GetResource());

    zR_DataTable moved;
    moved.SetFloat("pos_x", 99.0f);
    // Given as text, this must come out as the number 0.5. Neither pos_y nor the other columns are
    // in the table, so they keep their values.
    moved.SetString("tv", "0.5");
    first.SetVertex(0, 1, moved);
    EXPECT_EQ(first.GetFrames()[0].m_vVertices[1].m_fPosX, 99.0f);
    EXPECT_EQ(first.GetFrames()[0].m_vVertices[1].m_fTv, 0.5f);
    EXPECT_EQ(first.GetFrames()[0].m_vVertices[1].m_fPosY, 0.0f);
    // SetVertex writes to the grid's own copy of the frames. A write into the shared resource
    // would show up here and in the next check.
    EXPECT_EQ(second.GetFrames()[0].m_vVertices[1].m_fPosX, 10.0f);
    EXPECT_EQ(first.GetResource()->GetFrames()[0].m_vVertices[1].m_fPosX, 10.0f);

    TriangleRecorder render;
    first.Draw(&render, zR_DrawState());
    ASSERT_EQ(render.m_vLists.size(), 1u);
    // The second corner of the first triangle is vertex 1, and its x is the first float after one
    // whole vertex. The grid is neither moved nor scaled, so 99 arrives unchanged, and without a
    // Process call in between.
    EXPECT_EQ(render.m_vLists[0][zR_VertexList::kFloatsPerVertex], 99.0f) << "the change is drawn";

    // Indexes outside the frames or the vertices change nothing.
    const std::vector<std::pair<int, int>> vOutside = {{-1, 0}, {4, 0}, {0, -1}, {0, 4}};
    // The mesh has frames 0 to 3 with vertices 0 to 3, so these pairs lie one step outside at
    // either end.
    for (const auto& [nFrame, nVertex] : vOutside)
        first.SetVertex(nFrame, nVertex, moved);
    for (const zR_Grid::Frame& frame : first.GetFrames())
        EXPECT_EQ(frame.m_vVertices.size(), 4u);
}

TEST_F(GridTest, PauseHoldsTheAnimationWhereItIs)
{
    zR_Grid grid("paused");
    LoadGrid(grid, "assets/fx/wave");
    grid.Play(zR_DataScriptFunction());
    grid.Process(Step(0.06f));
    grid.Pause(1);
    const float fEased = VertexX(grid, 1);
    // A step of ten frame times would move a running grid on; here the 0.04 left of frame 0 stays
    // as it is.
    grid.Process(Step(1.0f));
    EXPECT_EQ(grid.GetCurrentFrame(), 0);
    EXPECT_NEAR(grid.GetTimeLeft(), 0.04f, 1e-6f);
    grid.Pause(0);
    // The 0.05 is more than the 0.04 that was left, so the grid continues from the point where it
    // was paused and reaches frame 1.
    grid.Process(Step(0.05f));
    EXPECT_EQ(grid.GetCurrentFrame(), 1);
    EXPECT_NE(VertexX(grid, 1), fEased);
}

TEST_F(GridTest, StopShowsTheCurrentFrameUneased)
{
    zR_Grid grid("stopped");
    LoadGrid(grid, "assets/fx/wave");
    grid.Play(zR_DataScriptFunction());
    grid.Process(Step(0.05f));
    // Proves that easing was under way, at about 12.93, so the 10 after Stop is a real change back
    // to frame 0's own vertex.
    ASSERT_NE(VertexX(grid, 1), 10.0f);
    grid.Stop();
    EXPECT_FALSE(grid.IsPlaying());
    EXPECT_EQ(VertexX(grid, 1), 10.0f);
}

TEST_F(GridTest, LoadLimitsTheFrameAndRestartsOnPlaying)
{
    zR_Grid grid("loaded");
    LoadGrid(grid, "assets/fx/wave");
    // Load limits the frame to 0 to 3 for this file. The last row leaves the grid on frame 0,
    // which the vertex check after the loop relies on.
    const std::vector<std::pair<int, int>> vFrames = {{99, 3}, {2, 2}, {-5, 0}};
    for (const auto& [nGiven, nKept] : vFrames) {
        zR_DataTable table;
        table.SetInt("frame", nGiven);
        grid.Load(table);
        EXPECT_EQ(grid.GetCurrentFrame(), nKept) << nGiven;
    }
    EXPECT_EQ(VertexX(grid, 1), 10.0f);

    zR_DataTable playing;
    playing.SetInt("frame", 2);
    // A true "playing" overrules the "frame" in the same table: the animation starts at frame 0
    // with a full frame time ahead of it.
    playing.SetBool("playing", true);
    grid.Load(playing);
    EXPECT_EQ(grid.GetCurrentFrame(), 0);
    EXPECT_FLOAT_EQ(grid.GetTimeLeft(), 0.1f);
    EXPECT_TRUE(grid.IsPlaying());

    LogCapture log;
    zR_DataTable wrong;
    // A table and an array cannot be converted to a bool and an int. Both are reported, and the
    // grid goes on playing as before.
    wrong.AddTable("playing");
    wrong.AddArray("frame");
    grid.Load(wrong);
    EXPECT_TRUE(log.Contains("Error: Can not convert a value of 'playing' (Data_Table) to Data_Bool"));
    EXPECT_TRUE(log.Contains("Error: Can not convert a value of 'frame' (Data_Array) to Data_Int"));
    EXPECT_TRUE(grid.IsPlaying());
}

TEST_F(GridTest, SaveWritesFramePlayingAndTrigger)
{
    zR_Grid grid("saved");
    LoadGrid(grid, "assets/fx/wave");
    grid.Play(MakeScript("ended()"));
    // One full frame time, so the saved frame is 1 and differs from the value a freshly loaded
    // grid would save.
    grid.Process(Step(0.1f));
    zR_DataTable saved;
    grid.Save(saved, false);
    ASSERT_NE(saved.AtKey("frame"), nullptr);
    EXPECT_EQ(saved.AtKey("frame")->GetType(), Data_Int);
    EXPECT_EQ(saved.AtKey("frame")->GetInt(), 1);
    ASSERT_NE(saved.AtKey("playing"), nullptr);
    EXPECT_TRUE(saved.AtKey("playing")->GetBool());
    ASSERT_NE(saved.AtKey("endtrig"), nullptr);
    // The trigger is saved as its script text.
    EXPECT_EQ(saved.AtKey("endtrig")->GetString(), "ended()");
}

TEST_F(GridTest, WithoutFpsNothingDividesByZero)
{
    zR_Grid grid("nofps");
    LoadGrid(grid, "assets/fx/nofps");
    // Without fps the frame time is 0, so the usual 1 / fps and the share of a frame already
    // passed would both divide by zero.
    EXPECT_EQ(grid.GetFrameTime(), 0.0f);
    grid.Play(zR_DataScriptFunction());
    // Three updates suffice for two frames: with a frame time of 0 the grid moves on at each
    // update until it ends on frame 1, where x is 10.
    for (int i = 0; i < 3; ++i) {
        grid.Process(Step(0.016f));
        ASSERT_EQ(grid.GetCurrentVertices().size(), 1u);
        EXPECT_TRUE(std::isfinite(VertexX(grid, 0))) << "update " << i;
    }
    EXPECT_FALSE(grid.IsPlaying());
    EXPECT_EQ(VertexX(grid, 0), 10.0f);

    TriangleRecorder render;
    grid.Draw(&render, zR_DrawState());
    // A mesh without triangles still makes one call with an empty list, unlike a grid without
    // frames, which makes none.
    ASSERT_EQ(render.m_vLists.size(), 1u);
    EXPECT_TRUE(render.m_vLists[0].empty()) << "no triangles in the file";
}

TEST_F(GridTest, DrawsTransformedTrianglesAndSkipsBrokenOnesWhole)
{
    zR_Grid grid("drawn");
    LoadGrid(grid, "assets/fx/wave");
    // A corner is scaled first and then moved: vertex 3 at (10, 10) becomes (100 + 2 x 10, 50 + 3
    // x 10) = (120, 80). Its tu is mapped into the atlas frame as 0.5 + 0.5 x tu, so 0 gives 0.5
    // and 1 gives 1.
    grid.SetPos(100.0f, 50.0f, 0.0f);
    grid.SetScale(2.0f, 3.0f);
    grid.GetDrawStateRef().m_fColorG = 0.5f;
    grid.GetDrawStateRef().m_fAlpha = 0.25f;

    TriangleRecorder render;
    grid.Draw(&render, zR_DrawState());
    ASSERT_EQ(render.m_vLists.size(), 1u);
    EXPECT_EQ(render.m_vTextures[0], grid.GetTexture());
    const std::vector<float>& v = render.m_vLists[0];
    ASSERT_EQ(v.size(), 6 * zR_VertexList::kFloatsPerVertex) << "the triangle naming vertex 9 is left out";

    // Corners in index order 0 1 2 1 3 2: x, y, u, v.
    const float afExpected[6][4] = {
        {100.0f, 50.0f, 0.5f, 0.0f}, {120.0f, 50.0f, 1.0f, 0.0f}, {100.0f, 80.0f, 0.5f, 1.0f},
        {120.0f, 50.0f, 1.0f, 0.0f}, {120.0f, 80.0f, 1.0f, 1.0f}, {100.0f, 80.0f, 0.5f, 1.0f},
    };
    for (size_t i = 0; i < 6; ++i) {
        const float* p = v.data() + i * zR_VertexList::kFloatsPerVertex;
        EXPECT_FLOAT_EQ(p[0], afExpected[i][0]) << "corner " << i;
        EXPECT_FLOAT_EQ(p[1], afExpected[i][1]) << "corner " << i;
        EXPECT_FLOAT_EQ(p[2], afExpected[i][2]) << "corner " << i;
        EXPECT_FLOAT_EQ(p[3], afExpected[i][3]) << "corner " << i;
        EXPECT_EQ(p[4], 1.0f);
        // Green and alpha come from the grid's own draw state, which is combined with the default
        // state passed to Draw.
        EXPECT_EQ(p[5], 0.5f);
        EXPECT_EQ(p[7], 0.25f);
    }
}

TEST_F(GridTest, SetImageTakesAnyFrameAndReloadsANewTexture)
{
    zR_Grid grid("imaged");
    LoadGrid(grid, "assets/fx/wave");
    // Unlike Load, SetImage keeps a frame beyond the last one. Draw must therefore limit the index
    // itself before it reads the frames.
    grid.SetImage(7, std::nullopt);
    EXPECT_EQ(grid.GetCurrentFrame(), 7);
    TriangleRecorder render;
    grid.Draw(&render, zR_DrawState());
    ASSERT_EQ(render.m_vLists.size(), 1u);
    EXPECT_EQ(render.m_vLists[0][zR_VertexList::kFloatsPerVertex], 80.0f) << "drawn as the last frame";

    // Holding this pointer keeps the atlas alive, so the new texture cannot reuse its address and
    // make the comparison below misleading.
    const zR_TexturePtr pAtlas = grid.GetTexture();
    // A new path loads its texture at once, without another LoadGraphicTree. The page is a plain
    // image, so the cast to a frame texture gives null.
    grid.SetImage(std::nullopt, std::string("assets/fx/wave_page"));
    EXPECT_EQ(grid.GetTexturePath(), "assets/fx/wave_page");
    ASSERT_NE(grid.GetTexture(), nullptr);
    EXPECT_NE(grid.GetTexture(), pAtlas);
    EXPECT_EQ(std::dynamic_pointer_cast<zR_FrameTexture>(grid.GetTexture()), nullptr);
}

TEST_F(GridTest, AFramePastTheEndWhilePlayingEndsOrLoopsWithoutOverflow)
{
    // Adding 1 to the largest int is undefined, so the test for the last frame has to come out
    // right without that sum.
    const int nHuge = std::numeric_limits<int>::max();
    zR_Grid ending("ending");
    LoadGrid(ending, "assets/fx/wave");
    ending.Play(MakeScript("ended()"));
    ending.SetImage(nHuge, std::nullopt);
    // The step is longer than the frame time, so the grid has to leave its frame: without looping
    // it ends on frame 3 and queues the trigger, with looping it goes back to 0.
    ending.Process(Step(0.2f));
    EXPECT_EQ(ending.GetCurrentFrame(), 3);
    EXPECT_FALSE(ending.IsPlaying());
    EXPECT_EQ(m_queue.Calls(), std::vector<std::string>{"ended()@ending"});

    zR_Grid looped("looped");
    LoadGrid(looped, "assets/fx/loop");
    looped.Play(zR_DataScriptFunction());
    looped.SetImage(nHuge, std::nullopt);
    looped.Process(Step(0.2f));
    EXPECT_EQ(looped.GetCurrentFrame(), 0);
    EXPECT_TRUE(looped.IsPlaying());
}

TEST_F(GridTest, UnloadingTheResourceEmptiesTheMesh)
{
    zR_Grid grid("unloaded");
    LoadGrid(grid, "assets/fx/wave");
    grid.UnloadGraphic();
    EXPECT_EQ(grid.GetTexture(), nullptr);
    // The frames, the eased vertices and the index list go with the resource, and a later Draw
    // adds nothing.
    grid.UnloadResource();
    EXPECT_TRUE(grid.GetFrames().empty());
    EXPECT_TRUE(grid.GetCurrentVertices().empty());
    EXPECT_EQ(grid.GetIndexList(), nullptr);
    TriangleRecorder render;
    grid.Draw(&render, zR_DrawState());
    EXPECT_TRUE(render.m_vLists.empty());
}

} // namespace
