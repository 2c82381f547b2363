/*
 * Runs animators on scene objects frame by frame and checks what they leave behind. A flat list of
 * floats becomes a track of keys, Process advances it, and the value lands either in the object's
 * own state (absolute) or in a separate set of effects that lasts until the next Process
 * (relative). ComputeDrawState then combines both with the parent's state, so tests of the drawn
 * result call it after Process. A recording queue catches the scripts that tracks fire when they
 * end or restart.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "core/data/data_float.h"
#include "core/data/data_table.h"
#include "core/engine/frame_time.h"
#include "core/data/script_interface.h"
#include "scene/objects/object.h"
#include "scene/objects/object_animator.h"
#include "scene/objects/script_event_queue.h"
#include "scene/objects/sprite.h"

#include "support/object_support.h"

namespace {

// Only the frame's duration matters to these tests; the total time stays at 0.
zR_FrameTime Step(float fDt)
{
    return zR_FrameTime(fDt, fDt, 0.0f);
}

class AnimatorObjectTest : public ::testing::Test {
protected:
    // Each key in vKeys is its time, an interpolation number and then as many values as the code
    // takes. A one-value key is therefore three floats and {0, 0, 10, 2, 1, 20} holds two keys.
    void Animate(int nCode, bool bRelative, const std::vector<float>& vKeys, bool bLoop = false,
                 const zR_DataScriptFunction& finish = zR_DataScriptFunction())
    {
        m_object.AddAnimator(nCode, bLoop, bRelative, finish, vKeys.data(), static_cast<int>(vKeys.size()));
    }
    void Process(float fDt) { m_object.Process(Step(fDt)); }

    // Never handed to the object, yet it receives the scripts its animators queue. It is declared
    // first so that it exists for the object's whole life.
    RecordingEventQueue m_queue;
    zR_Object m_object{"animated"};
};

// Names are matched by case: "POS_X" gets 13, just as "text" does, and not the 0 of "pos_x". Code
// 2 has no name in these rows but still takes one value, while codes outside 0 to 13 take none.
TEST(ObjectAnimatorCodesTest, NamesAndValueCountsFollowTheTable)
{
    struct Row {
        const char* szName;
        int nCode;
        int nValues;
    };
    const std::vector<Row> vRows = {
        {"pos_x", 0, 1},   {"pos_y", 1, 1},   {"pos_xy", 3, 2},   {"scale_x", 4, 1},    {"scale_y", 5, 1},
        {"scale_xy", 6, 2}, {"ang", 7, 1},     {"alp", 8, 1},      {"color_r", 9, 1},    {"color_g", 10, 1},
        {"color_b", 11, 1}, {"color_rgb", 12, 3}, {"text", 13, 1}, {"POS_X", 13, 1},
    };
    for (const Row& row : vRows) {
        EXPECT_EQ(zR_ObjectAnimator::CodeFromName(row.szName), row.nCode) << row.szName;
        EXPECT_EQ(zR_ObjectAnimator::GetValueCount(row.nCode), row.nValues) << row.szName;
    }
    EXPECT_EQ(zR_ObjectAnimator::GetValueCount(2), 1);
    EXPECT_EQ(zR_ObjectAnimator::GetValueCount(14), 0);
    EXPECT_EQ(zR_ObjectAnimator::GetValueCount(-1), 0);
}

// Each row runs one single-key animator (values 0.5, 0.25, 2) for one frame
// on an object at (7, 9), scale (3, 4), angle 1, alpha 0.8, colour 0.6.
struct EffectCase {
    // Also becomes the suffix of the generated test's name, so it has to be unique and made of
    // letters, digits or underscores.
    std::string sName;
    int nCode;
    bool bRelative;
    std::function<void(zR_Object&)> fnCheck;
};

// GoogleTest finds this by argument lookup and prints the name in failure messages instead of the
// raw bytes of the struct.
void PrintTo(const EffectCase& c, std::ostream* pOut)
{
    *pOut << c.sName;
}

class AnimatorEffectTest : public ::testing::TestWithParam<EffectCase> {};

TEST_P(AnimatorEffectTest, AppliesItsCodesEffect)
{
    const EffectCase& c = GetParam();
    zR_Object object("effects");
    object.SetPos(7.0f, 9.0f, 0.0f);
    object.SetScale(3.0f, 4.0f);
    object.SetAngle(1.0f);
    // Alpha and colour are set to values other than 1, so a write to the wrong channel shows up
    // against them.
    zR_DrawState& state = object.GetDrawStateRef();
    state.m_fAlpha = 0.8f;
    state.m_fColorR = state.m_fColorG = state.m_fColorB = 0.6f;

    const int nValues = zR_ObjectAnimator::GetValueCount(c.nCode);
    std::vector<float> vKey = {0.0f, 0.0f, 0.5f, 0.25f, 2.0f};
    // Cuts the key to two leading floats plus the code's values. Code 0 keeps {0, 0, 0.5}, code 3
    // also keeps 0.25, and only code 12 gets the 2.0.
    vKey.resize(static_cast<size_t>(nValues) + 2);
    object.AddAnimator(c.nCode, false, c.bRelative, zR_DataScriptFunction(), vKey.data(),
                       static_cast<int>(vKey.size()));
    object.Process(Step(0.1f));
    c.fnCheck(object);
    EXPECT_EQ(object.GetAnimatorCount(), 0u) << "a single key ends in its first frame";
}

// Checks that every group not named in szExcept kept its start value and a neutral effect, 0 for
// offsets and 1 for factors. The letters are x and y for position, s for scale, a for angle, p for
// alpha and c for colour; an empty string checks them all. A named group is skipped whole, so a
// row must check the rest of that group itself.
void ExpectUntouched(const zR_Object& o, const char* szExcept)
{
    const std::string sExcept = szExcept;
    const zR_AnimatorEffects& e = o.GetAnimatorEffects();
    if (sExcept.find('x') == std::string::npos) {
        EXPECT_EQ(o.GetPosX(), 7.0f);
        EXPECT_EQ(e.fOffsetX, 0.0f);
    }
    if (sExcept.find('y') == std::string::npos) {
        EXPECT_EQ(o.GetPosY(), 9.0f);
        EXPECT_EQ(e.fOffsetY, 0.0f);
    }
    if (sExcept.find('s') == std::string::npos) {
        EXPECT_EQ(o.GetScaleX(), 3.0f);
        EXPECT_EQ(o.GetScaleY(), 4.0f);
        EXPECT_EQ(e.fScaleX, 1.0f);
        EXPECT_EQ(e.fScaleY, 1.0f);
    }
    if (sExcept.find('a') == std::string::npos) {
        EXPECT_EQ(o.GetAngle(), 1.0f);
        EXPECT_EQ(e.fOffsetAngle, 0.0f);
    }
    if (sExcept.find('p') == std::string::npos) {
        EXPECT_EQ(o.GetDrawState().m_fAlpha, 0.8f);
        EXPECT_EQ(e.drawState.m_fAlpha, 1.0f);
    }
    if (sExcept.find('c') == std::string::npos) {
        // Blue stands for all three channels here.
        EXPECT_EQ(o.GetDrawState().m_fColorB, 0.6f);
        EXPECT_EQ(e.drawState.m_fColorB, 1.0f);
    }
}

// Absolute rows expect the value in the object itself; relative rows expect it in the animator
// effects. The rows with code 2 expect no change in either.
const std::vector<EffectCase> kEffectCases = {
    {"PosXAbsolute", 0, false, [](zR_Object& o) { EXPECT_EQ(o.GetPosX(), 0.5f); ExpectUntouched(o, "x"); }},
    {"PosXRelative", 0, true, [](zR_Object& o) {
         EXPECT_EQ(o.GetAnimatorEffects().fOffsetX, 0.5f);
         ExpectUntouched(o, "x");
     }},
    {"PosYAbsolute", 1, false, [](zR_Object& o) { EXPECT_EQ(o.GetPosY(), 0.5f); ExpectUntouched(o, "y"); }},
    {"PosYRelative", 1, true, [](zR_Object& o) {
         EXPECT_EQ(o.GetAnimatorEffects().fOffsetY, 0.5f);
         ExpectUntouched(o, "y");
     }},
    {"UnusedCodeChangesNothing", 2, false, [](zR_Object& o) { ExpectUntouched(o, ""); }},
    {"UnusedCodeRelative", 2, true, [](zR_Object& o) { ExpectUntouched(o, ""); }},
    {"PosXYAbsolute", 3, false, [](zR_Object& o) {
         EXPECT_EQ(o.GetPosX(), 0.5f);
         EXPECT_EQ(o.GetPosY(), 0.25f);
         ExpectUntouched(o, "xy");
     }},
    {"PosXYRelative", 3, true, [](zR_Object& o) {
         EXPECT_EQ(o.GetAnimatorEffects().fOffsetX, 0.5f);
         EXPECT_EQ(o.GetAnimatorEffects().fOffsetY, 0.25f);
         ExpectUntouched(o, "xy");
     }},
    {"ScaleXAbsolute", 4, false, [](zR_Object& o) {
         EXPECT_EQ(o.GetScaleX(), 0.5f);
         // The "s" below skips both axes, so the axis that must not move is checked by hand.
         EXPECT_EQ(o.GetScaleY(), 4.0f);
         ExpectUntouched(o, "s");
     }},
    {"ScaleXRelative", 4, true, [](zR_Object& o) {
         EXPECT_EQ(o.GetAnimatorEffects().fScaleX, 0.5f);
         EXPECT_EQ(o.GetAnimatorEffects().fScaleY, 1.0f);
         // A relative scale goes to the effects alone; the object's own scale must still be 3.
         EXPECT_EQ(o.GetScaleX(), 3.0f);
         ExpectUntouched(o, "s");
     }},
    {"ScaleYAbsolute", 5, false, [](zR_Object& o) {
         EXPECT_EQ(o.GetScaleX(), 3.0f);
         EXPECT_EQ(o.GetScaleY(), 0.5f);
         ExpectUntouched(o, "s");
     }},
    {"ScaleYRelative", 5, true, [](zR_Object& o) {
         EXPECT_EQ(o.GetAnimatorEffects().fScaleY, 0.5f);
         EXPECT_EQ(o.GetScaleY(), 4.0f);
         ExpectUntouched(o, "s");
     }},
    {"ScaleXYAbsolute", 6, false, [](zR_Object& o) {
         EXPECT_EQ(o.GetScaleX(), 0.5f);
         EXPECT_EQ(o.GetScaleY(), 0.25f);
         ExpectUntouched(o, "s");
     }},
    {"ScaleXYRelative", 6, true, [](zR_Object& o) {
         EXPECT_EQ(o.GetAnimatorEffects().fScaleX, 0.5f);
         EXPECT_EQ(o.GetAnimatorEffects().fScaleY, 0.25f);
         ExpectUntouched(o, "s");
     }},
    {"AngleAbsolute", 7, false, [](zR_Object& o) { EXPECT_EQ(o.GetAngle(), 0.5f); ExpectUntouched(o, "a"); }},
    {"AngleRelative", 7, true, [](zR_Object& o) {
         EXPECT_EQ(o.GetAnimatorEffects().fOffsetAngle, 0.5f);
         EXPECT_EQ(o.GetAngle(), 1.0f);
         ExpectUntouched(o, "a");
     }},
    {"AlphaAbsolute", 8, false, [](zR_Object& o) {
         EXPECT_EQ(o.GetDrawState().m_fAlpha, 0.5f);
         ExpectUntouched(o, "p");
     }},
    {"AlphaRelative", 8, true, [](zR_Object& o) {
         EXPECT_EQ(o.GetAnimatorEffects().drawState.m_fAlpha, 0.5f);
         EXPECT_EQ(o.GetDrawState().m_fAlpha, 0.8f);
         ExpectUntouched(o, "p");
     }},
    {"RedAbsolute", 9, false, [](zR_Object& o) {
         EXPECT_EQ(o.GetDrawState().m_fColorR, 0.5f);
         // Green keeps its 0.6, which shows that code 9 writes a single channel.
         EXPECT_EQ(o.GetDrawState().m_fColorG, 0.6f);
         ExpectUntouched(o, "c");
     }},
    {"GreenRelative", 10, true, [](zR_Object& o) {
         EXPECT_EQ(o.GetAnimatorEffects().drawState.m_fColorG, 0.5f);
         EXPECT_EQ(o.GetAnimatorEffects().drawState.m_fColorR, 1.0f);
         ExpectUntouched(o, "c");
     }},
    {"BlueAbsolute", 11, false, [](zR_Object& o) {
         EXPECT_EQ(o.GetDrawState().m_fColorB, 0.5f);
         EXPECT_EQ(o.GetDrawState().m_fColorR, 0.6f);
         ExpectUntouched(o, "c");
     }},
    {"RgbAbsoluteClampsEachChannel", 12, false, [](zR_Object& o) {
         EXPECT_EQ(o.GetDrawState().m_fColorR, 0.5f);
         EXPECT_EQ(o.GetDrawState().m_fColorG, 0.25f);
         // The key's 2.0 is cut to 1 when written to the object's own colour.
         EXPECT_EQ(o.GetDrawState().m_fColorB, 1.0f);
         ExpectUntouched(o, "c");
     }},
    {"RgbRelativeIsNotClamped", 12, true, [](zR_Object& o) {
         EXPECT_EQ(o.GetAnimatorEffects().drawState.m_fColorR, 0.5f);
         EXPECT_EQ(o.GetAnimatorEffects().drawState.m_fColorG, 0.25f);
         // The same 2.0 stays whole as a relative factor.
         EXPECT_EQ(o.GetAnimatorEffects().drawState.m_fColorB, 2.0f);
         ExpectUntouched(o, "c");
     }},
};

INSTANTIATE_TEST_SUITE_P(Codes, AnimatorEffectTest, ::testing::ValuesIn(kEffectCases),
                         [](const ::testing::TestParamInfo<EffectCase>& info) { return info.param.sName; });

TEST_F(AnimatorObjectTest, AbsoluteAlphaFollowsTheTrackAndIsClamped)
{
    Animate(8, false, {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 2.0f});
    Process(0.25f);
    EXPECT_FLOAT_EQ(m_object.GetDrawState().m_fAlpha, 0.5f);
    Process(0.5f);
    EXPECT_EQ(m_object.GetDrawState().m_fAlpha, 1.0f);
}

// The 1 in the second key selects the easing of the stretch that leads to it. Halfway from 10 to
// 20 a straight line would give 15; the eased value is 10 + 10 * (1 - cos(45 degrees)), about
// 12.93.
TEST_F(AnimatorObjectTest, EasedPositionMovesTheDrawnObject)
{
    Animate(0, false, {0.0f, 0.0f, 10.0f, 2.0f, 1.0f, 20.0f});
    zR_DrawState drawn;
    // Drawing once beforehand builds the local matrix, so the later check proves that an absolute
    // move makes it build again.
    m_object.ComputeDrawState(drawn, zR_DrawState(), 0);
    Process(1.0f);
    EXPECT_NEAR(m_object.GetPosX(), 12.928932f, 1e-4f);
    m_object.ComputeDrawState(drawn, zR_DrawState(), 0);
    EXPECT_NEAR(drawn.m_matWorld.m[3][0], 12.928932f, 1e-4f);
}

// At half time code 0 gives x 5 and code 3 gives x 10 and y 20. The offsets add up to (15, 20),
// and the drawn x is 100 + 15 = 115 while the object's own position stays 100.
TEST_F(AnimatorObjectTest, RelativeOffsetsOfDifferentCodesAddUpInTheMatrix)
{
    m_object.SetPosX(100.0f);
    zR_DrawState drawn;
    m_object.ComputeDrawState(drawn, zR_DrawState(), 0);
    // The object must be clean at this point, or the dirty check after Process would prove
    // nothing.
    ASSERT_FALSE(m_object.IsDirty());

    Animate(0, true, {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 10.0f});
    Animate(3, true, {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 20.0f, 40.0f});
    Process(0.5f);
    EXPECT_FLOAT_EQ(m_object.GetAnimatorEffects().fOffsetX, 15.0f);
    EXPECT_FLOAT_EQ(m_object.GetAnimatorEffects().fOffsetY, 20.0f);
    EXPECT_TRUE(m_object.IsDirty()) << "relative transform animators must rebuild the local matrix";
    m_object.ComputeDrawState(drawn, zR_DrawState(), 0);
    EXPECT_FLOAT_EQ(drawn.m_matWorld.m[3][0], 115.0f);
    EXPECT_FLOAT_EQ(drawn.m_matWorld.m[3][1], 20.0f);
    EXPECT_EQ(m_object.GetPosX(), 100.0f);
}

// Both keys of each track hold the same value, so the factors are constant and the animators are
// still running after 0.1 s. Scale x is 2 * 3 = 6, and y gets 0.5 from code 6 alone.
TEST_F(AnimatorObjectTest, RelativeFactorsMultiplyWithinAFrame)
{
    Animate(4, true, {0.0f, 0.0f, 2.0f, 10.0f, 0.0f, 2.0f});
    Animate(6, true, {0.0f, 0.0f, 3.0f, 0.5f, 10.0f, 0.0f, 3.0f, 0.5f});
    Animate(8, true, {0.0f, 0.0f, 0.5f, 10.0f, 0.0f, 0.5f});
    Process(0.1f);
    EXPECT_FLOAT_EQ(m_object.GetAnimatorEffects().fScaleX, 6.0f);
    EXPECT_FLOAT_EQ(m_object.GetAnimatorEffects().fScaleY, 0.5f);
    zR_DrawState parent;
    parent.m_fAlpha = 0.5f;
    // The drawn alpha is the product of the parent's, the object's own and the animator's: 0.5 *
    // 0.5 * 0.5 = 0.125.
    m_object.GetDrawStateRef().m_fAlpha = 0.5f;
    zR_DrawState drawn;
    m_object.ComputeDrawState(drawn, parent, 0);
    EXPECT_FLOAT_EQ(drawn.m_fAlpha, 0.125f);
}

// If both animators ran, their offsets would add up to 6; 1 shows that only the second is left.
TEST_F(AnimatorObjectTest, ASecondAnimatorOfTheSameCodeReplacesTheFirst)
{
    Animate(0, true, {0.0f, 0.0f, 5.0f, 10.0f, 0.0f, 5.0f});
    Animate(0, true, {0.0f, 0.0f, 1.0f, 10.0f, 0.0f, 1.0f});
    EXPECT_EQ(m_object.GetAnimatorCount(), 1u);
    Process(0.1f);
    EXPECT_FLOAT_EQ(m_object.GetAnimatorEffects().fOffsetX, 1.0f);
}

// The last value is still applied in the frame that removes the animator, so the offset reads 10
// with no animator left. The next Process starts from neutral effects.
TEST_F(AnimatorObjectTest, RelativeEffectsVanishAtTheNextProcess)
{
    Animate(0, true, {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 10.0f});
    Process(1.0f);
    EXPECT_EQ(m_object.GetAnimatorEffects().fOffsetX, 10.0f);
    EXPECT_EQ(m_object.GetAnimatorCount(), 0u);
    Process(0.1f);
    EXPECT_EQ(m_object.GetAnimatorEffects().fOffsetX, 0.0f);
}

// The object itself stays at its defaults, so once the three effects are gone the drawn matrix has
// to be the identity.
TEST_F(AnimatorObjectTest, AnEndedRelativeTransformLeavesTheDrawnMatrix)
{
    Animate(0, true, {0.0f, 0.0f, 10.0f});
    Animate(6, true, {0.0f, 0.0f, 3.0f, 2.0f});
    Animate(7, true, {0.0f, 0.0f, 1.0f});
    zR_DrawState drawn;
    Process(0.1f);
    m_object.ComputeDrawState(drawn, zR_DrawState(), 0);
    ASSERT_EQ(m_object.GetAnimatorCount(), 0u);
    ASSERT_NE(drawn.m_matWorld, zR_Matrix4());

    // No animator is left to mark the object dirty in this frame, so dropping the old effects has
    // to cause the rebuild by itself.
    Process(0.1f);
    m_object.ComputeDrawState(drawn, zR_DrawState(), 0);
    EXPECT_EQ(drawn.m_matWorld, zR_Matrix4()) << "the cached local matrix kept the ended offsets";
}

// The second step passes the end, 1.2 s on a 1 s track, and the position stops at the last key's
// value of 10.
TEST_F(AnimatorObjectTest, AFiniteTrackQueuesItsScriptOnceAndIsRemovedInThatFrame)
{
    Animate(1, false, {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 10.0f}, false, MakeScript("done()"));
    Process(0.6f);
    EXPECT_TRUE(m_queue.Calls().empty());
    EXPECT_EQ(m_object.GetAnimatorCount(), 1u);

    Process(0.6f);
    EXPECT_EQ(m_object.GetPosY(), 10.0f);
    // The recorder writes a call as the script, an @ and the name of the object it was queued for.
    EXPECT_EQ(m_queue.Calls(), std::vector<std::string>{"done()@animated"});
    EXPECT_EQ(m_object.GetAnimatorCount(), 0u);

    // Moving the object by hand shows whether the ended track still writes: it would pull y back
    // to 10.
    m_object.SetPosY(3.0f);
    Process(0.6f);
    EXPECT_EQ(m_queue.Calls().size(), 1u);
    EXPECT_EQ(m_object.GetPosY(), 3.0f) << "absolute values stay, nothing more is applied";
}

// Six steps of 0.5 s make 3 s on a 1 s track, so it restarts three times and is never removed.
TEST_F(AnimatorObjectTest, ALoopingTrackQueuesItsScriptAtEveryRestart)
{
    Animate(7, false, {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f}, true, MakeScript("again()"));
    for (int i = 0; i < 6; ++i)
        Process(0.5f);
    EXPECT_EQ(m_queue.Calls().size(), 3u);
    EXPECT_EQ(m_object.GetAnimatorCount(), 1u);
}

// A one-value code needs three floats for a key and gets two. The animator is still added and
// counted; the first Process removes it without queuing its script or writing a position.
TEST_F(AnimatorObjectTest, AListTooShortForOneKeyIsDroppedWithoutFiringOrMoving)
{
    m_object.SetPosX(42.0f);
    Animate(0, false, {1.0f, 0.0f}, false, MakeScript("never()"));
    EXPECT_EQ(m_object.GetAnimatorCount(), 1u);
    Process(0.1f);
    EXPECT_EQ(m_object.GetAnimatorCount(), 0u);
    EXPECT_TRUE(m_queue.Calls().empty());
    EXPECT_EQ(m_object.GetPosX(), 42.0f);
}

TEST_F(AnimatorObjectTest, LeftoverFloatsAfterTheLastWholeKeyAreIgnored)
{
    // 5 floats for a one-value code: one key (time 0, value 4), then 2 left over.
    Animate(0, false, {0.0f, 0.0f, 4.0f, 1.0f, 0.0f});
    Process(0.1f);
    EXPECT_EQ(m_object.GetPosX(), 4.0f);
    // Ending in the first frame shows that the leftover time of 1 did not become a second key.
    EXPECT_EQ(m_object.GetAnimatorCount(), 0u);
}

// Code 2 writes to nothing, but its track runs and ends like any other.
TEST_F(AnimatorObjectTest, TheUnusedCodeStillFiresItsScript)
{
    Animate(2, false, {0.0f, 0.0f, 4.0f}, false, MakeScript("two()"));
    Process(0.1f);
    EXPECT_EQ(m_queue.Calls().size(), 1u);
}

// Code 14 has a value count of 0, so no key can be formed. The animator is gone after one Process
// and its script is not queued.
TEST_F(AnimatorObjectTest, AnUnknownCodeGivesARefusedAnimator)
{
    Animate(14, false, {0.0f, 0.0f, 4.0f}, false, MakeScript("never()"));
    Process(0.1f);
    EXPECT_EQ(m_object.GetAnimatorCount(), 0u);
    EXPECT_TRUE(m_queue.Calls().empty());
}

// The value goes to the sprite as the property "frame" and ends up as a whole number. The track
// runs from 0 to 10 in one second, so 0.55 s gives 5.5 and frame 5, and 0.85 s gives 8.5 and frame
// 8.
TEST(KeyAnimatorTest, AppliesItsValueThroughLoadAsAFloat)
{
    RecordingEventQueue queue;
    zR_Sprite sprite("keyed");
    const std::vector<float> vKeys = {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 10.0f};
    // The relative flag is passed as true on purpose; the check below shows that it is not kept.
    sprite.AddKeyAnimator("frame", false, true, zR_DataScriptFunction(), vKeys.data(),
                          static_cast<int>(vKeys.size()));
    // The cast yields null for any other kind of animator, and the assertion then stops the test
    // before the pointer is used.
    const zR_ObjectAnimator* pAnimator = dynamic_cast<const zR_ObjectAnimator*>(sprite.GetAnimator(0));
    ASSERT_NE(pAnimator, nullptr);
    EXPECT_FALSE(pAnimator->IsRelative()) << "key animators are never relative";
    EXPECT_EQ(pAnimator->GetKey(), "frame");

    sprite.Process(Step(0.55f));
    EXPECT_EQ(sprite.GetFrame(), 5);
    sprite.Process(Step(0.3f));
    EXPECT_EQ(sprite.GetFrame(), 8);
}

// Adding "alp" again removes the old animator and appends the new one at the end, so "pos_x" moves
// up from index 1 to 0.
TEST(KeyAnimatorTest, KeysAreReplacedPerKeyOnly)
{
    zR_Object object("keys");
    const std::vector<float> vKeys = {0.0f, 0.0f, 1.0f};
    object.AddKeyAnimator("alp", false, false, zR_DataScriptFunction(), vKeys.data(), 3);
    object.AddKeyAnimator("pos_x", false, false, zR_DataScriptFunction(), vKeys.data(), 3);
    object.AddKeyAnimator("alp", false, false, zR_DataScriptFunction(), vKeys.data(), 3);
    ASSERT_EQ(object.GetAnimatorCount(), 2u);
    EXPECT_EQ(object.GetAnimator(0)->GetKey(), "pos_x");
    EXPECT_EQ(object.GetAnimator(1)->GetKey(), "alp");
}

} // namespace
