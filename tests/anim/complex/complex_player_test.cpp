// The complex-animation player over time: key picks, curves, loops, the end
// of play, restored state, tag overrides, attached objects, drawing and
// particles.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "anim/animation/animation.h"
#include "anim/complex/anim_impl_complex.h"
#include "anim/particles/part_sys_rnd.h"
#include "core/data/data_array.h"
#include "core/data/data_table.h"
#include "scene/objects/keyframe_track.h"
#include "support/complex_anim_support.h"
#include "support/log_support.h"
#include "support/object_support.h"
#include "support/particle_support.h"

namespace {

using namespace complex_test;

// Expected curve values are worked out in double and compared with a tolerance, so float error
// stays on the player's side only.
const double kPi = 3.14159265358979;

// "box" at x 100 with a pos_x line keyed at 0, 1 and 2 s.
std::string Box(const std::string& sBoxAttributes = "", const std::string& sLineAttributes = "",
                const std::string& sMoreLines = "", bool bLoop = false)
{
    // The two spans rise at different rates, 10 and then 20 a second, so a value also tells which
    // span it came from. Extra lines go into the same track after pos_x, and a longer one among
    // them also lengthens the function.
    return Doc("<obj name=\"box\" pos_x=\"100\" " + sBoxAttributes + "/>",
               Func("move",
                    Track("box", Line("pos_x", Key(0, 0) + Key(1, 10) + Key(2, 30), sLineAttributes) + sMoreLines),
                    bLoop));
}

SAnimObject& Object(zR_AnimImpl_Complex& player, int nId)
{
    SAnimObject* pObject = player.GetInstanceObject(nId);
    EXPECT_TRUE(pObject) << "object " << nId;
    static SAnimObject s_missing;
    return pObject ? *pObject : s_missing;
}

// Reads the playing instance and not the shared definition, so run-time values such as the loop
// offset are visible. Call it only after a Play of a function that exists: the instance pointer is
// used unchecked, and a missing track or line makes at() throw.
SAnimLine& FirstLine(zR_AnimImpl_Complex& player, int nId)
{
    return *player.GetFunctionInstance()->m_mTracks.at(nId)->m_vLines.at(0);
}

// A player at fTime seconds of "move", reached in one step.
std::unique_ptr<zR_AnimImpl_Complex> At(const std::string& sXml, float fTime)
{
    // At time 0 no Update is made, so such tests see what Play alone sets up. Any other time is
    // reached in a single step, which matters for loops: they meet one large step and not many
    // frames.
    auto pPlayer = MakePlayer(sXml);
    pPlayer->Play("move", zR_DataScriptFunction());
    if (fTime > 0.0f)
        pPlayer->Update(Step(fTime));
    return pPlayer;
}

// Samples the line at its keys, halfway through both spans and past its end. Both the animated
// offset and the final matrix are checked, the latter with the definition's x of 100 added.
TEST(ComplexAnimPlayerTest, KeysAtZeroOneAndTwoSeconds)
{
    struct Row {
        float fTime;
        float fValue;
    };
    // Halfway values show linear spans: 5 between 0 and 10, 20 between 10 and 30. At 3 s the
    // function is over and the last key's 30 stays.
    const std::vector<Row> vRows = {{0.0f, 0.0f}, {0.5f, 5.0f}, {1.0f, 10.0f}, {1.5f, 20.0f}, {2.0f, 30.0f},
                                    {3.0f, 30.0f}};
    for (const Row& row : vRows) {
        auto pPlayer = At(Box(), row.fTime);
        SAnimObject& box = Object(*pPlayer, 0);
        EXPECT_TRUE(box.m_bShown) << row.fTime;
        EXPECT_FLOAT_EQ(box.m_vAnimOffset.x, row.fValue) << "time " << row.fTime;
        EXPECT_FLOAT_EQ(box.m_currentState.m_matWorld.m[3][0], 100.0f + row.fValue) << "time " << row.fTime;
    }
    // Exactly at a key the key's own value shows, not a blend towards the next.
    EXPECT_EQ(Object(*At(Box(), 1.0f), 0).m_vAnimOffset.x, 10.0f);
}

// The code on a key selects the curve up to the next key. The second key has code 0 throughout, so
// any curve seen must come from the first.
TEST(ComplexAnimPlayerTest, InterpolationCodesShapeTheSpanFromTheirKey)
{
    struct Row {
        int nCode;
        std::string sHandles;
        double dExpected; // at a quarter of the span from 0 to 10
    };
    // A quarter of the span is used because at the middle the symmetric curves, codes 3 and 4,
    // would both give 5 like a linear span.
    const double u = 0.25;
    // In numbers the rows expect 2.5, 0.761, 3.827, 1.464 and 1.5625. The forward handle of 40
    // lifts the next to 16.875 + 1.40625 + 0.15625 = 18.4375, above both keys, so the result is
    // not clamped. Code 9 falls back to linear.
    const std::vector<Row> vRows = {
        {0, "", 10 * u},
        {1, "", 10 * (1 - std::cos(u * kPi / 2))},
        {2, "", 10 * std::sin(u * kPi / 2)},
        {3, "", 10 * (1 - std::cos(u * kPi)) / 2},
        // Handles on the values: an S-curve.
        {4, "", 10 * (3 * u * u - 2 * u * u * u)},
        // The forward handle of the key, the backward handle of the next.
        {4, "fm_v=\"40\"", 3 * 0.75 * 0.75 * u * 40 + 3 * 0.75 * u * u * 10 + u * u * u * 10},
        {9, "", 10 * u},
    };
    for (const Row& row : vRows) {
        // The second key always has its backward handle at 10, its own value, so only the first
        // key's handle varies. The codes other than 4 ignore both.
        const std::string sXml = Doc("<obj name=\"box\"/>",
                                     Func("move", Track("box", Line("pos_y", Key(0, 0, row.nCode, row.sHandles) +
                                                                                 Key(1, 10, 0, "bm_v=\"10\"")))));
        // The player is a temporary that lives to the end of this full expression, so the
        // reference from Object may be read here but not kept.
        EXPECT_NEAR(Object(*At(sXml, 0.25f), 0).m_vAnimOffset.y, row.dExpected, 1e-4)
            << "code " << row.nCode << " " << row.sHandles;
    }
}

// The same two keys, read as a complex line and as a scene property track:
// a complex span takes the curve of the key it starts from, a scene track
// the curve of the key it leads into.
TEST(ComplexAnimPlayerTest, ComplexSpansUseTheEarlierKeySceneTracksTheLater)
{
    // Curve codes of the two keys, and the value at half the span as each kind of track should
    // give it.
    struct Row {
        int nFirst;
        int nSecond;
        double dComplex;
        double dScene;
    };
    const double dEaseIn = 10 * (1 - std::cos(0.5 * kPi / 2));
    // Ease-in at the middle gives 10 * (1 - cos 45°), about 2.93, against 5 for linear. Swapping
    // the codes swaps the results, which shows that each kind of track looks at one key only, and
    // at a different one.
    const std::vector<Row> vRows = {{1, 0, dEaseIn, 5.0}, {0, 1, 5.0, dEaseIn}};
    for (const Row& row : vRows) {
        const std::string sXml = Doc(
            "<obj name=\"box\"/>",
            Func("move", Track("box", Line("pos_x", Key(0, 0, row.nFirst) + Key(1, 10, row.nSecond)))));
        EXPECT_NEAR(Object(*At(sXml, 0.5f), 0).m_vAnimOffset.x, row.dComplex, 1e-4) << row.nFirst << row.nSecond;

        // The scene track reads a flat list with time, curve code and value for each key, so the
        // codes must be stored as floats.
        const std::vector<float> vList = {0.0f, static_cast<float>(row.nFirst), 0.0f,
                                          1.0f, static_cast<float>(row.nSecond), 10.0f};
        zR_KeyframeTrack track(false, vList.data(), 2, 1);
        // Starts at a value that neither curve can give, so an Evaluate that wrote nothing would
        // fail the check.
        float fScene = -1.0f;
        track.Evaluate(0.5f, &fScene, nullptr, nullptr);
        EXPECT_NEAR(fScene, row.dScene, 1e-4) << row.nFirst << row.nSecond;
    }
}

// The line is 2 s long and repeats the part from 1 s to 2 s. On a wrap the offset grows by the
// length of that part, here 1 s, and it is subtracted from the function's time to get the line's
// own time.
TEST(ComplexAnimPlayerTest, ALoopingLineWrapsToItsLoopFrame)
{
    // An alpha line keyed to 5 s keeps the function itself from ending.
    auto pPlayer = At(Box("", "loop=\"1\" loop_frame=\"1\"", Line("alpha", Key(0, 1) + Key(5, 1))), 2.5f);
    SAnimObject& box = Object(*pPlayer, 0);
    EXPECT_FLOAT_EQ(box.m_vAnimOffset.x, 30.0f) << "the wrapping frame shows the last key";
    EXPECT_FLOAT_EQ(FirstLine(*pPlayer, 0).m_fLoopOffset, 1.0f);

    // The function is now at 2.6 s. Less the offset of 1 the line stands at 1.6 s, six tenths of
    // the way from 10 to 30, which is 22.
    pPlayer->Update(Step(0.1f));
    EXPECT_NEAR(box.m_vAnimOffset.x, 10.0f + 20.0f * 0.6f, 1e-4f) << "G = 1.6, between keys 1 and 2";
}

// Picture frames are whole numbers cut towards zero. 2.9 gives 2 where rounding would give 3, and
// -0.5 gives 0 where flooring would give -1.
TEST(ComplexAnimPlayerTest, FrameValuesAreTruncated)
{
    const std::vector<std::pair<float, int>> vRows = {{2.9f, 2}, {-0.5f, 0}, {3.0f, 3}};
    for (const auto& [fValue, nFrame] : vRows) {
        // The definition's frame 7 is none of the expected values, so a line that failed to
        // replace it would be noticed.
        const std::string sXml =
            Doc("<obj name=\"box\" frame=\"7\"/>", Func("move", Track("box", Line("frame", Key(0, fValue)))));
        EXPECT_EQ(Object(*At(sXml, 0.0f), 0).m_currentState.m_nFrame, nFrame) << fValue;
    }
}

// An object stays hidden until one of its lines has reached a key. The flag is kept per object,
// but drawing goes down the tree, so a shown child still depends on its parent.
TEST(ComplexAnimPlayerTest, NothingIsShownOrDrawnBeforeTheFirstKey)
{
    zR_RecordingDevice device(64, 64);
    // The parent's first key is at 0.5 s and the child's at 0, so at 0.25 s only the child has a
    // value.
    const std::string sXml = Doc("<obj name=\"box\"><obj name=\"kid\"/></obj>",
                                 Func("move", Track("box", Line("pos_x", Key(0.5f, 5) + Key(1, 10))) +
                                                  Track("kid", Line("pos_y", Key(0, 3)))));
    auto pPlayer = At(sXml, 0.25f);
    SAnimObject& box = Object(*pPlayer, 0);
    SAnimObject& kid = Object(*pPlayer, 1);
    // Both objects need a picture: without one they would draw nothing even when shown, and the
    // empty list below would prove nothing.
    auto pTexture = std::make_shared<particle_test::TestTexture>(device, 8.0f, 8.0f);
    box.m_pTexture = pTexture;
    kid.m_pTexture = pTexture;
    EXPECT_FALSE(box.m_bShown);
    EXPECT_TRUE(kid.m_bShown) << "its own line reached a key";

    DrawRecorder render;
    pPlayer->Draw(&render, zR_DrawState());
    EXPECT_TRUE(render.m_vTriangles.empty()) << "a hidden object hides its children too";

    pPlayer->Update(Step(0.25f));
    EXPECT_TRUE(box.m_bShown);
    EXPECT_FLOAT_EQ(box.m_vAnimOffset.x, 5.0f);
    pPlayer->Draw(&render, zR_DrawState());
    // The recorder was still empty, so both entries are from this draw. The parent comes first,
    // the child second.
    ASSERT_EQ(render.m_vTriangles.size(), 2u);
    // The child is placed by its parent: box at x 5, kid 3 below it.
    EXPECT_FLOAT_EQ(render.m_vTriangles[1].vValues[0], 5.0f - 4.0f);
    // The 8 x 8 picture is centred on its object, so its first corner is 4 to the left and 4 up:
    // (5 - 4, 3 - 4) = (1, -1).
    EXPECT_FLOAT_EQ(render.m_vTriangles[1].vValues[1], 3.0f - 4.0f);
}

// Line loops and function loops are separate. A line's offset builds up within one pass of the
// function and must go back to 0 when the function starts over, or the line would begin the new
// pass at the wrong time.
TEST(ComplexAnimPlayerTest, ALoopingFunctionWrapsAndRestartsItsLines)
{
    // The function is 2 s long; the looping line wraps every 0.5 s.
    const std::string sXml = Doc("<obj name=\"box\"/>",
                                 Func("move",
                                      Track("box", Line("pos_x", Key(0, 0) + Key(0.5f, 5), "loop=\"1\"") +
                                                       Line("alpha", Key(0, 1) + Key(2, 1))),
                                      true));
    auto pPlayer = At(sXml, 1.0f);
    // At 1 s one length of 0.5 s has been taken off, which leaves the line at 0.5 s, its last key.
    EXPECT_FLOAT_EQ(FirstLine(*pPlayer, 0).m_fLoopOffset, 0.5f);
    pPlayer->Update(Step(1.0f));
    // Reaching the length of 2 s exactly already counts as a wrap, so the time reads 0 and not 2.
    EXPECT_FLOAT_EQ(pPlayer->GetTime(), 0.0f);
    EXPECT_EQ(FirstLine(*pPlayer, 0).m_fLoopOffset, 0.0f) << "the function's wrap restarts every line";
    pPlayer->Update(Step(0.5f));
    EXPECT_FLOAT_EQ(pPlayer->GetTime(), 0.5f);
    EXPECT_TRUE(pPlayer->IsPlaying());
    // After the restart the line is at its end again for the first time, and shows the last key's
    // 5.
    EXPECT_FLOAT_EQ(Object(*pPlayer, 0).m_vAnimOffset.x, 5.0f);
}

// The end script must be queued exactly once, when time first passes the function's length, and
// must carry the name of the owning animation.
TEST(ComplexAnimPlayerTest, ANonLoopingFunctionEndsOnceAndKeepsItsLastValues)
{
    // In place before the player exists, so that it records any call the player queues.
    RecordingEventQueue events;
    zR_Animation owner("door");
    auto pPlayer = MakePlayer(Box(), &owner);
    pPlayer->Play("move", MakeScript("door.done"));
    pPlayer->Update(Step(1.5f));
    EXPECT_TRUE(events.Calls().empty());
    // The step would lead to 2.5 s, but the time is held at the function's length of 2 s.
    pPlayer->Update(Step(1.0f));
    EXPECT_FALSE(pPlayer->IsPlaying());
    EXPECT_FLOAT_EQ(pPlayer->GetTime(), 2.0f);
    // Take empties the list as it returns it, so the check after the loop sees only calls queued
    // later.
    EXPECT_EQ(events.Take(), std::vector<std::string>{"door.done@door"});
    for (int i = 0; i < 3; ++i)
        pPlayer->Update(Step(0.5f));
    EXPECT_TRUE(events.Calls().empty()) << "queued once";
    EXPECT_FLOAT_EQ(Object(*pPlayer, 0).m_vAnimOffset.x, 30.0f);
}

// The saved frame counts sixtieths of a second: 90 stands for 1.5 s. Loading and saving must agree
// on that unit, hence the round trip back to 90.
TEST(ComplexAnimPlayerTest, RestoredFrameResumesTheFunction)
{
    auto pPlayer = MakePlayer(Box());
    zR_DataTable state;
    state.SetString("animfunc", "move");
    // The flag is given as an integer here and as a bool in the next test, and both forms are
    // accepted.
    state.SetInt("playing", 1);
    state.SetInt("frame", 90);
    pPlayer->LoadState(state);
    EXPECT_TRUE(pPlayer->IsPlaying());
    EXPECT_FLOAT_EQ(pPlayer->GetTime(), 1.5f);
    // Evaluates the lines at the restored time without moving it: halfway from 10 to 30 is 20.
    pPlayer->Update(Step(0.0f));
    EXPECT_FLOAT_EQ(Object(*pPlayer, 0).m_vAnimOffset.x, 20.0f);

    zR_DataTable saved;
    pPlayer->SaveState(saved, false);
    // A brief save has a fixed, small set of keys. The count would catch tag values or function
    // names slipping in.
    EXPECT_EQ(saved.GetSize(), 4u) << "playing, animfunc, endtrig and frame only";
    int32_t nFrame = 0;
    EXPECT_TRUE(saved.ReadInt("frame", nFrame));
    EXPECT_EQ(nFrame, 90);
}

// A stopped function gets no further time, so loading itself must evaluate it. Frame 30 is 0.5 s,
// which gives 5 with no Update in between.
TEST(ComplexAnimPlayerTest, AStoppedStateShowsAtOnce)
{
    auto pPlayer = MakePlayer(Box());
    zR_DataTable state;
    state.SetString("animfunc", "move");
    state.SetBool("playing", false);
    state.SetInt("frame", 30);
    pPlayer->LoadState(state);
    EXPECT_FALSE(pPlayer->IsPlaying());
    EXPECT_FLOAT_EQ(Object(*pPlayer, 0).m_vAnimOffset.x, 5.0f);
}

// One text value can override the picture's path, its frame or both, and the parts it leaves out
// keep the definition's values.
TEST(ComplexAnimPlayerTest, ResTagValuesSetThePathTheFrameOrBoth)
{
    struct Row {
        std::string sValue;
        std::string sRes;
        int nFrame;
        std::string sSaved;
    };
    // An empty path before the bars keeps "pics/a.png" and changes the frame only. A path without
    // a bar keeps the definition's frame 1. Saving must give back the same text, so that a loaded
    // save has the same effect.
    const std::vector<Row> vRows = {
        {"||3", "pics/a.png", 3, "||3"},
        {"pics/b.png|2", "pics/b.png", 2, "pics/b.png|2"},
        {"pics/b.png", "pics/b.png", 1, "pics/b.png"},
    };
    for (const Row& row : vRows) {
        // The only line animates alpha, so the frame comes from the definition or the override and
        // never from a key.
        auto pPlayer = MakePlayer(Doc("<obj name=\"box\" res=\"pics/a.png\" res_tag=\"face\" frame=\"1\"/>",
                                      Func("move", Track("box", Line("alpha", Key(0, 1))))));
        pPlayer->Play("move", zR_DataScriptFunction());
        zR_DataTable state;
        state.SetString("face", row.sValue);
        pPlayer->LoadState(state);
        SAnimObject& box = Object(*pPlayer, 0);
        EXPECT_EQ(box.m_sRes, row.sRes) << row.sValue;
        EXPECT_EQ(box.m_nFrame, row.nFrame) << row.sValue;
        // m_nFrame changes as soon as the state is loaded, but the current state is refilled from
        // it only on an update.
        pPlayer->Update(Step(0.0f));
        EXPECT_EQ(box.m_currentState.m_nFrame, row.nFrame) << "the next reset takes the frame: " << row.sValue;

        zR_DataTable saved;
        pPlayer->SaveState(saved, true);
        std::string sSaved;
        EXPECT_TRUE(saved.ReadString("face", sSaved));
        EXPECT_EQ(sSaved, row.sSaved);

        // The override outlives a change of function.
        pPlayer->Play("", zR_DataScriptFunction());
        pPlayer->Play("move", zR_DataScriptFunction());
        // Play works on a fresh set of objects, so the object is looked up again, and the override
        // must have been applied to it anew.
        EXPECT_EQ(Object(*pPlayer, 0).m_nFrame, row.nFrame) << row.sValue;
        EXPECT_EQ(Object(*pPlayer, 0).m_sRes, row.sRes) << row.sValue;
    }
}

// Tags are of different kinds: one on a key, one on a blur value and one on a grayscale flag.
// Overrides must show in the animation and in the save, and a tag without one is saved with its
// definition value.
TEST(ComplexAnimPlayerTest, FullSaveWritesEveryTagAndTheFunctionNames)
{
    auto pPlayer = MakePlayer(
        Doc("<obj name=\"box\" blur=\"2\" blur_tag=\"haze\" grayscale_tag=\"grey\"/>",
            Func("move", Track("box", Line("pos_x", Key(0, 4, 0, "tag=\"start\"") + Key(1, 8)))) +
                Func("idle", Track("box", Line("alpha", Key(0, 1))))));
    pPlayer->Play("move", zR_DataScriptFunction());
    zR_DataTable state;
    state.SetFloat("start", 6.0f);
    state.SetFloat("haze", 3.0f);
    // A name that no tag uses must be dropped on loading and not carried into the next save.
    state.SetString("unknown", "x");
    pPlayer->LoadState(state);
    pPlayer->Update(Step(0.0f));
    // The override replaces the key's own value, so x is 6 and not 4. The blur radius becomes 3 in
    // place of 2 in the same way.
    EXPECT_FLOAT_EQ(Object(*pPlayer, 0).m_vAnimOffset.x, 6.0f);
    EXPECT_FLOAT_EQ(Object(*pPlayer, 0).m_currentState.m_fBlurRadius, 3.0f);

    zR_DataTable saved;
    pPlayer->SaveState(saved, true);
    float fValue = 0.0f;
    EXPECT_TRUE(saved.ReadFloat("start", fValue));
    EXPECT_EQ(fValue, 6.0f);
    EXPECT_TRUE(saved.ReadFloat("haze", fValue));
    EXPECT_EQ(fValue, 3.0f);
    // Starts as the opposite of the expected value, so the check fails if nothing is read.
    bool bGrey = true;
    EXPECT_TRUE(saved.ReadBool("grey", bGrey));
    EXPECT_FALSE(bGrey);
    EXPECT_FALSE(saved.HasKey("unknown"));
    const zR_Data* pNames = saved.AtKey("anim_funcs");
    ASSERT_TRUE(pNames && pNames->AsArray());
    ASSERT_EQ(pNames->AsArray()->GetSize(), 2u);
    // Names come sorted and not in document order: "move" is defined before "idle" but is listed
    // after it.
    EXPECT_EQ(pNames->AtIndex(0)->GetString(), "idle");
    EXPECT_EQ(pNames->AtIndex(1)->GetString(), "move");
}

// The definition's frame 2 must not turn into an override by being saved: "pics/a.png|2" would fix
// the frame on the next load.
TEST(ComplexAnimPlayerTest, AFullSaveWritesAResTagWithoutOverrideAsItsPath)
{
    auto pPlayer = MakePlayer(Doc("<obj name=\"box\" res=\"pics/a.png\" res_tag=\"face\" frame=\"2\"/>",
                                  Func("move", Track("box", Line("alpha", Key(0, 1))))));
    pPlayer->Play("move", zR_DataScriptFunction());
    zR_DataTable saved;
    pPlayer->SaveState(saved, true);
    std::string sSaved;
    EXPECT_TRUE(saved.ReadString("face", sSaved));
    EXPECT_EQ(sSaved, "pics/a.png") << "the path alone: no frame was overridden";

    zR_DataTable brief;
    // A brief save leaves tag values out altogether.
    pPlayer->SaveState(brief, false);
    EXPECT_FALSE(brief.HasKey("face"));
}

// A grid override is named by the key's tag, the index of the vertex and the field:
// "grid_sheet_1_x" sets x of vertex 1 of the key tagged "grid_sheet".
TEST(ComplexAnimPlayerTest, GridStateKeysMoveTheVerticesOfTheTaggedKey)
{
    const std::string sXml =
        Doc("<obj name=\"sheet\"/>",
            Func("move", Track("sheet", Line("grid",
                                             "<fr t=\"0\" tag=\"grid_sheet\"><vertexs><v x=\"0\" y=\"0\"/>"
                                             "<v x=\"8\" y=\"0\"/><v x=\"0\" y=\"8\"/></vertexs></fr>",
                                             "><triangles><tr v0=\"0\" v1=\"1\" v2=\"2\"/></triangles"))));
    auto pPlayer = At(sXml, 0.0f);
    zR_DataTable state;
    state.SetFloat("grid_sheet_1_x", 12.0f);
    state.SetFloat("grid_sheet_2_v", 0.5f);
    // The field letters reach texture coordinates too: "v" ends up in m_fTv, "x" in m_fX.
    state.SetFloat("grid_other_0_y", 99.0f);
    pPlayer->LoadState(state);
    // The first pass checks the instance that was playing when the state was loaded, the second
    // the one made after the function was left and played again.
    for (int nPass = 0; nPass < 2; ++nPass) {
        pPlayer->Update(Step(0.0f));
        const SAnimObject& sheet = Object(*pPlayer, 0);
        ASSERT_TRUE(sheet.m_pGridVertices) << nPass;
        ASSERT_EQ(sheet.m_pGridVertices->size(), 3u) << nPass;
        // Vertex 1 was keyed at x 8, so 12 can only come from the state.
        EXPECT_FLOAT_EQ((*sheet.m_pGridVertices)[1]->m_fX, 12.0f) << nPass;
        EXPECT_FLOAT_EQ((*sheet.m_pGridVertices)[2]->m_fTv, 0.5f) << nPass;
        EXPECT_FLOAT_EQ((*sheet.m_pGridVertices)[0]->m_fY, 0.0f) << "no value tag starts grid_other: " << nPass;
        // The overrides outlive a change of function.
        pPlayer->Play("", zR_DataScriptFunction());
        pPlayer->Play("move", zR_DataScriptFunction());
    }
}

// The crop rectangle is given in the object's own space and must go through scale, turn, position
// and the parent's matrix. The recorder also checks that each clip pushed is popped again.
TEST(ComplexAnimPlayerTest, CropBoxFollowsTheObject)
{
    const std::string sXml = Doc("<obj name=\"box\" pos_x=\"50\" pos_y=\"40\" croprect_init=\"1\" croprect_x=\"-10\" "
                                 "croprect_y=\"-5\" croprect_w=\"20\" croprect_h=\"10\"/>",
                                 Func("move", Track("box", Line("scale_x", Key(0, 2)) + Line("angle", Key(0, 0.5f)))));
    auto pPlayer = At(sXml, 0.0f);
    DrawRecorder render;
    zR_DrawState parent;
    parent.m_matWorld.Translate(5.0f, 0.0f);
    pPlayer->Draw(&render, parent);
    ASSERT_EQ(render.m_vClips.size(), 1u);
    EXPECT_EQ(render.m_nPops, 1);
    const zR_Rect& clip = render.m_vClips[0];
    // The corner (-10, -5) scaled by 2, turned by 0.5 and moved to (55, 40).
    const float c = std::cos(0.5f), s = std::sin(0.5f);
    EXPECT_NEAR(clip.x, -20 * c + -5 * s + 55, 1e-4f);
    EXPECT_NEAR(clip.y, 20 * s + -5 * c + 40, 1e-4f);
    // Only the corner is turned. The size is scaled, 20 * 2 = 40 by 10, but not widened to the
    // bounds of the turned rectangle, so the corner ends near (35.05, 45.20) with those plain
    // sizes.
    EXPECT_NEAR(clip.w, 40.0f, 1e-4f);
    EXPECT_NEAR(clip.h, 10.0f, 1e-4f);

    // A crop_rect line replaces the rectangle.
    const std::string sAnimated = Doc(
        "<obj name=\"box\" croprect_init=\"1\" croprect_w=\"20\" croprect_h=\"10\"/>",
        Func("move", Track("box", Line("crop_rect", "<fr t=\"0\" i=\"4\" croprect_w=\"10\" croprect_h=\"10\"/>"
                                                    "<fr t=\"1\" croprect_w=\"30\" croprect_h=\"10\"/>"))));
    auto pAnimated = At(sAnimated, 0.25f);
    DrawRecorder second;
    pAnimated->Draw(&second, zR_DrawState());
    ASSERT_EQ(second.m_vClips.size(), 1u);
    // A quarter of the way from 10 to 30 is 15. The S-curve that code 4 gives for plain values
    // would have been 13.125.
    EXPECT_FLOAT_EQ(second.m_vClips[0].w, 15.0f) << "crop keys take the Bezier code as linear";
}

// Players share one loaded definition but animate copies of it. Times, positions and overrides of
// one must not show in the other or be written back to the definition.
TEST(ComplexAnimPlayerTest, TwoPlayersOfOneDefinitionStayApart)
{
    auto pFirst = MakePlayer(Box("", "", Line("pos_y", Key(0, 1, 0, "tag=\"lift\""))));
    auto pSecond = std::make_unique<zR_AnimImpl_Complex>();
    // The second player takes over the first one's resource and does not load the document again,
    // which the pointer comparison confirms.
    pSecond->SetResource(pFirst->GetResource());
    ASSERT_EQ(pSecond->GetResource(), pFirst->GetResource());
    pFirst->Play("move", zR_DataScriptFunction());
    pSecond->Play("move", zR_DataScriptFunction());

    zR_DataTable state;
    state.SetFloat("lift", 9.0f);
    pFirst->LoadState(state);
    pFirst->Update(Step(1.5f));
    pSecond->Update(Step(0.5f));
    EXPECT_FLOAT_EQ(Object(*pFirst, 0).m_vAnimOffset.y, 9.0f);
    // The second player still shows the keyed 1, as the override 9 went to the first player only.
    EXPECT_FLOAT_EQ(Object(*pSecond, 0).m_vAnimOffset.y, 1.0f);
    EXPECT_FLOAT_EQ(Object(*pFirst, 0).m_vAnimOffset.x, 20.0f);
    EXPECT_FLOAT_EQ(Object(*pSecond, 0).m_vAnimOffset.x, 5.0f);
    EXPECT_NE(&Object(*pFirst, 0), &Object(*pSecond, 0));
    // The shared definition is untouched.
    const SFrame& key = *pFirst->GetResource()->m_mFunctions.at("move")->m_mTracks.at(0)->m_vLines.at(1)->m_vFrames.at(0);
    EXPECT_EQ(key.m_fValue, 1.0f);
}

// The player counts as playing although there is no function instance, so Update and Draw have to
// cope with a null instance.
TEST(ComplexAnimPlayerTest, PlayingAnUnknownFunctionPlaysNothing)
{
    auto pPlayer = MakePlayer(Box());
    pPlayer->Play("missing", zR_DataScriptFunction());
    EXPECT_TRUE(pPlayer->IsPlaying());
    EXPECT_FALSE(pPlayer->GetFunctionInstance());
    pPlayer->Update(Step(1.0f));
    DrawRecorder render;
    pPlayer->Draw(&render, zR_DrawState());
    EXPECT_TRUE(render.m_vTriangles.empty());
}

// Pause and Stop differ in what they do with time: a pause keeps it, a stop sets it back to 0 and
// shows that moment without waiting for an Update.
TEST(ComplexAnimPlayerTest, StopShowsTheStartAndPauseResumesWithoutRestarting)
{
    auto pPlayer = At(Box(), 1.5f);
    pPlayer->Pause(true);
    pPlayer->Update(Step(0.25f));
    EXPECT_FLOAT_EQ(pPlayer->GetTime(), 1.5f) << "paused";
    pPlayer->Pause(false);
    pPlayer->Update(Step(0.25f));
    // 1.5 s plus the second step of 0.25 s gives 1.75 s, so 10 + 20 * 0.75 = 25. A restart on
    // resume would have given 2.5.
    EXPECT_FLOAT_EQ(Object(*pPlayer, 0).m_vAnimOffset.x, 25.0f);

    pPlayer->Stop();
    EXPECT_FALSE(pPlayer->IsPlaying());
    EXPECT_EQ(pPlayer->GetTime(), 0.0f);
    EXPECT_EQ(Object(*pPlayer, 0).m_vAnimOffset.x, 0.0f) << "a stop shows time 0";
}

// A value of the wrong type must leave the player as it was, with its time still at 0.5 s.
TEST(ComplexAnimPlayerTest, AFrameOfTheWrongKindIsLoggedAndIgnored)
{
    // Capturing starts before the player is made, so the single expected line also shows that
    // setting up and playing log nothing.
    LogCapture log;
    auto pPlayer = At(Box(), 0.5f);
    zR_DataTable state;
    state.AddTable("frame");
    pPlayer->LoadState(state);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Error: Can not convert a value of 'frame' (Data_Table) to Data_Int"});
    EXPECT_FLOAT_EQ(pPlayer->GetTime(), 0.5f);
}

// With the flag set, the animated position is taken relative to the object's draw offset, and
// children are placed from that offset. Without it the draw offset leaves the object's matrix
// alone.
TEST(ComplexAnimPlayerTest, WithTheCalcFlagPositionsAreRelativeToDrawOffsets)
{
    const std::string sXml = Doc("<obj name=\"box\" pos_x=\"100\" drawoff_x=\"10\"><obj name=\"kid\" pos_x=\"1\"/></obj>",
                                 Func("move", Track("box", Line("pos_x", Key(0, 10))) +
                                                  Track("kid", Line("pos_y", Key(0, 0)))),
                                 "calc_type=\"1\"");
    auto pPlayer = At(sXml, 0.0f);
    SAnimObject& box = Object(*pPlayer, 0);
    // The sum is 100 + 10 - 10 = 100, while the plain player below gets 100 + 10 = 110 from the
    // same numbers.
    EXPECT_FLOAT_EQ(box.m_currentState.m_matWorld.m[3][0], 100.0f) << "the animated 10 less the draw offset 10";
    // The child starts at its parent's draw offset.
    EXPECT_FLOAT_EQ(Object(*pPlayer, 1).m_currentState.m_matWorld.m[3][0], 100.0f + 10.0f + 1.0f);

    auto pPlain = At(Doc("<obj name=\"box\" pos_x=\"100\" drawoff_x=\"10\"/>",
                         Func("move", Track("box", Line("pos_x", Key(0, 10))))),
                     0.0f);
    EXPECT_FLOAT_EQ(Object(*pPlain, 0).m_currentState.m_matWorld.m[3][0], 110.0f);
}

// A grid line on a textured 8 x 8 picture: three vertices keyed at 0 and 1 s.
std::string Grid(const std::string& sSecondVertices, int nInterpolation = 4)
{
    // The second triangle names vertex 7, which no key has, so every grid made here also tests
    // that such a triangle is skipped.
    return Doc("<obj name=\"sheet\"/>",
               Func("move", Track("sheet", Line("grid",
                                                "<fr t=\"0\" i=\"" + std::to_string(nInterpolation) +
                                                    "\"><vertexs><v x=\"0\" y=\"0\" tu=\"0\" tv=\"0\"/>"
                                                    "<v x=\"8\" y=\"0\" tu=\"1\" tv=\"0\"/>"
                                                    "<v x=\"0\" y=\"8\" tu=\"0\" tv=\"1\"/></vertexs></fr>"
                                                    "<fr t=\"1\"><vertexs>" +
                                                    sSecondVertices + "</vertexs></fr>",
                                                "><triangles><tr v0=\"0\" v1=\"1\" v2=\"2\"/>"
                                                "<tr v0=\"0\" v1=\"1\" v2=\"7\"/></triangles"))));
}

// Vertices are blended one by one between two keys, and the result is drawn as triangles in place
// of the plain rectangle.
TEST(ComplexAnimPlayerTest, GridKeysBlendTheirVerticesAndDrawTheirTriangles)
{
    zR_RecordingDevice device(64, 64);
    // The second key moves vertex 1 to x 16 and lacks vertex 2.
    auto pPlayer = At(Grid("<v x=\"0\" y=\"0\" tu=\"0\" tv=\"0\"/><v x=\"16\" y=\"0\" tu=\"1\" tv=\"0\"/>"), 0.25f);
    SAnimObject& sheet = Object(*pPlayer, 0);
    ASSERT_TRUE(sheet.m_pGridVertices);
    ASSERT_EQ(sheet.m_pGridVertices->size(), 3u);
    // A quarter of the way from 8 to 16 is 10. With code 4 read as an S-curve it would be 9.25.
    EXPECT_FLOAT_EQ((*sheet.m_pGridVertices)[1]->m_fX, 10.0f) << "grid keys take the Bezier code as linear";
    EXPECT_FLOAT_EQ((*sheet.m_pGridVertices)[2]->m_fY, 8.0f) << "a vertex the next key lacks keeps its value";

    // Set after the vertices are checked, as only drawing needs the picture. Its size of 8 x 8
    // also sets the shift of 4 from the centre to the top-left corner.
    sheet.m_pTexture = std::make_shared<particle_test::TestTexture>(device, 8.0f, 8.0f);
    DrawRecorder render;
    zR_DrawState parent;
    parent.m_matWorld.Translate(20.0f, 30.0f);
    pPlayer->Draw(&render, parent);
    ASSERT_EQ(render.m_vTriangles.size(), 1u);
    // Each vertex takes eight floats that begin with x, y, tu and tv. Vertex 1 therefore starts at
    // index 8 and vertex 2 at 16.
    const std::vector<float>& v = render.m_vTriangles[0].vValues;
    ASSERT_EQ(v.size(), 3u * 8u) << "the triangle naming vertex 7 is left out";
    // Vertex positions are relative to the picture's top-left corner.
    EXPECT_FLOAT_EQ(v[0], 20.0f - 4.0f);
    EXPECT_FLOAT_EQ(v[1], 30.0f - 4.0f);
    // The parent's 20, the blended 10 and the shift of -4 to the picture's corner give 26.
    EXPECT_FLOAT_EQ(v[8], 20.0f + 10.0f - 4.0f);
    EXPECT_FLOAT_EQ(v[8 + 2], 1.0f);
    EXPECT_FLOAT_EQ(v[16 + 3], 1.0f);
}

// The particles of a free system are drawn without the object's full matrix. The names in
// depend_params choose which parts of the transform they follow, and the first corner of one
// particle shows the result.
TEST(ComplexAnimPlayerTest, FreeParticleSystemsTakeWhatTheirDependentParametersName)
{
    particle_test::FixedRandom random;
    zR_RecordingDevice device(64, 64);
    struct Row {
        std::string sDepends;
        float fX; // the first corner of the 4 x 4 particle
        float fY;
    };
    // The object stands at (30, 20), scaled by 2 and turned a quarter; the
    // animation object adds (5, 0).
    const std::vector<Row> vRows = {
        {"", 33.0f, 18.0f},
        {"<depend_params pos_x=\"1\"/>", 33.0f, 18.0f},
        {"<depend_params pos_x=\"1\" pos_y=\"1\" scale_x=\"1\" scale_y=\"1\" angle=\"1\" offset_x=\"1\" "
         "offset_y=\"1\"/>",
         // The system emits at the object's scale 2 and the full matrix
         // scales by 2 again and turns: the corner (-2, -2) lands at (-8, 8).
         27.0f, 28.0f},
    };
    for (const Row& row : vRows) {
        // One particle that lives for 100 s, with scale and alpha constant at 1, leaves its size
        // and place to the transform alone.
        const std::string sEmitter = "<ps type=\"rnd\" ver=\"1.3\"><emit playing=\"1\" lifetime=\"10\">" +
                                     particle_test::Constant("part_count", 1.0f) +
                                     particle_test::Constant("part_lifetime", 100.0f) + "<particles>" +
                                     particle_test::Constant("scale_x", 1.0f) +
                                     particle_test::Constant("scale_y", 1.0f) +
                                     particle_test::Constant("alpha", 1.0f) + "</particles></emit></ps>";
        const std::string sXml =
            Doc("<obj name=\"spark\" pos_x=\"30\" pos_y=\"20\">" + row.sDepends + "<ps is_particle_free=\"1\"/></obj>",
                Func("move", "<obj name=\"spark\">" + sEmitter + Line("scale_x", Key(0, 2)) +
                                 Line("scale_y", Key(0, 2)) + Line("angle", Key(0, 1.5707963f)) + "</obj>"));
        auto pPlayer = MakePlayer(sXml);
        pPlayer->Play("move", zR_DataScriptFunction());
        SAnimObject& spark = Object(*pPlayer, 0);
        ASSERT_TRUE(spark.m_pParticleSystem);
        // One frame at 60 a second is enough for the emitter to create its particle.
        pPlayer->Update(Step(1.0f / 60.0f));
        ASSERT_GE(spark.m_pParticleSystem->GetParticleCount(), 1) << row.sDepends;
        // The parent's 5 is not part of the emitter's position. It is added only while drawing.
        EXPECT_FLOAT_EQ(spark.m_pParticleSystem->GetPositionX(), 30.0f) << "the emitter follows the object";
        EXPECT_FLOAT_EQ(spark.m_pParticleSystem->GetPositionY(), 20.0f);
        for (auto& emitter : spark.m_pParticleSystem->GetEmitters())
            emitter.m_pTexture = std::make_shared<particle_test::TestTexture>(device, 4.0f, 4.0f);
        // The active emitters are set as well as the system's own list, so the particle is 4 x 4
        // whichever emitter it is drawn from, and its corners lie 2 from its centre.
        for (SEmitter* pEmitter : spark.m_pParticleSystem->GetActive())
            pEmitter->m_pTexture = std::make_shared<particle_test::TestTexture>(device, 4.0f, 4.0f);

        DrawRecorder render;
        zR_DrawState parent;
        parent.m_matWorld.Translate(5.0f, 0.0f);
        pPlayer->Draw(&render, parent);
        ASSERT_EQ(render.m_vTriangles.size(), 1u) << row.sDepends;
        // A tolerance is needed because the quarter turn is given as a rounded float, so its
        // cosine is not exactly 0.
        EXPECT_NEAR(render.m_vTriangles[0].vValues[0], row.fX, 1e-4f) << row.sDepends;
        EXPECT_NEAR(render.m_vTriangles[0].vValues[1], row.fY, 1e-4f) << row.sDepends;
    }
}

} // namespace
