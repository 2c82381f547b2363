// Curve evaluation and the XML form of curve-driven effects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim/particles/rnd_records.h"
#include "support/particle_support.h"

namespace {

using particle_test::LoadRnd;

// One key of a test curve: its time, its value, and the values of its forward (mf) and backward
// (mb) handles.
struct Key {
    float t, v, mf, mb;
};

// Builds the curve by hand, without the XML or binary reader. The handle times keep the defaults
// of SPoint, so the cases vary only handle values.
SParam MakeCurve(const std::vector<Key>& vKeys, bool bLoop)
{
    SParam curve;
    for (const Key& key : vKeys) {
        SPoint point;
        point.m_fT = key.t;
        point.m_fV = key.v;
        point.m_fMfV = key.mf;
        point.m_fMbV = key.mb;
        curve.m_vPoints.push_back(point);
    }
    curve.m_bLoop = bLoop;
    // Nothing else sets this flag for a curve built here. It is true for exactly one key, so an
    // empty curve is not constant.
    curve.m_bConstant = vKeys.size() == 1;
    return curve;
}

struct EvaluateCase {
    const char* szName;
    std::vector<Key> vKeys;
    bool bLoop;
    float t;
    float fExpected;
};

TEST(RndCurve, EvaluateFollowsTheKeys)
{
    // Time before the first key gives 0 and does not hold the first value, so -0.1 gives 0 and not
    // 2. Past the last key the value is held: 1.5 gives 5.
    const std::vector<Key> ramp = {{0.0f, 2.0f, 2.0f, 2.0f}, {1.0f, 5.0f, 5.0f, 5.0f}};
    // Handles equal to their keys give the curve 3t² - 2t³: 0.5 at t = 0.5, and 0.1875 - 0.03125 =
    // 0.15625 at t = 0.25.
    const std::vector<Key> step = {{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};
    // Both keys are 1, but halfway each end point weighs only 1/8 and the handles add nothing, so
    // the result is 0.25 and not 1.
    const std::vector<Key> zeroHandles = {{0.0f, 1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}};
    const std::vector<Key> late = {{0.5f, 3.0f, 3.0f, 3.0f}, {1.0f, 4.0f, 4.0f, 4.0f}};
    // The looped rows wrap the time into the curve's length of 1: 1.5 becomes 0.5, and 3.25
    // becomes 0.25 and so gives the same value as the last row. A single key ignores time, even a
    // negative one.
    const std::vector<EvaluateCase> vCases = {
        {"no points", {}, false, 0.5f, 0.0f},
        {"one point, any time", {{0.3f, 7.0f, 0.0f, 0.0f}}, false, 12.0f, 7.0f},
        {"one point, negative time", {{0.3f, 7.0f, 0.0f, 0.0f}}, false, -4.0f, 7.0f},
        {"before the first point", ramp, false, -0.1f, 0.0f},
        {"before a late first point", late, false, 0.2f, 0.0f},
        {"at the first point", ramp, false, 0.0f, 2.0f},
        {"at the last point", ramp, false, 1.0f, 5.0f},
        {"past the last point", ramp, false, 1.5f, 5.0f},
        {"looped past the end", step, true, 1.5f, 0.5f},
        {"looped several times", step, true, 3.25f, 0.15625f},
        {"smooth step halfway", step, false, 0.5f, 0.5f},
        {"handles 0 pull towards 0", zeroHandles, false, 0.5f, 0.25f},
        {"Bezier at a quarter", step, false, 0.25f, 0.15625f},
    };
    for (const EvaluateCase& c : vCases) {
        const SParam curve = MakeCurve(c.vKeys, c.bLoop);
        EXPECT_FLOAT_EQ(curve.Evaluate(c.t), c.fExpected) << c.szName;
    }
}

// Covers the fields of a version 1.3 text, and also what is left out of it: handles, the mask's
// scale_y, most of the second link, and the alpha curve.
TEST(RndXml, ReadsTheCurrentFormat)
{
    auto pSystem = LoadRnd(R"(<ps type="rnd" name="sparks" ver="1.3" free="1">
        <emit name="a" playing="1" loop="1" pos_mode="1" level="0" frame_index="2" res="spark.png"
              lifetime="2.5" preprocess_time="0" blendmode="3">
          <delta pos="1" scope="2" speed="3" acceleration="4" scale="5" emitter_speed="6" emitter_acceleration="7"/>
          <mask res="shape.png" angle="0.5" scale_x="2" frame_index="1" blendmode="2"/>
          <part_count delta="0.5" loop="1"><p t="0" v="4" mf_v="4" mb_v="4"/><p t="1" v="8"/></part_count>
          <particles>
            <emit_link name="b" startup_mode="1" fraction="0.5" start_time="0.1" period_time="0.2"/>
            <emit_link name="c"/>
            <speed_x><p t="0" v="10"/></speed_x>
            <speed_y><p t="0" v="20"/></speed_y>
          </particles>
        </emit>
        <emit name="b" level="1"/>
      </ps>)");
    EXPECT_EQ(pSystem->GetName(), "sparks");
    EXPECT_EQ(pSystem->GetVersionMajor(), 1);
    EXPECT_EQ(pSystem->GetVersionMinor(), 3);
    EXPECT_TRUE(pSystem->IsFree());
    ASSERT_EQ(pSystem->GetEmitters().size(), 2u);
    const SEmitter& a = pSystem->GetEmitters()[0];
    // This text writes no index. Its links name their target instead, so the link's own target
    // index stays -1 too.
    EXPECT_EQ(a.m_nIndex, -1);
    EXPECT_TRUE(a.m_bPlaying);
    EXPECT_TRUE(a.m_bLoop);
    EXPECT_EQ(a.m_nPosMode, 1);
    EXPECT_EQ(a.m_nFrameIndex, 2);
    EXPECT_EQ(a.m_sRes, "spark.png");
    EXPECT_FLOAT_EQ(a.m_fLifetime, 2.5f);
    EXPECT_EQ(a.m_nBlendMode, 3);
    for (int i = 0; i < RndSpread_Count; ++i)
        EXPECT_FLOAT_EQ(a.m_afSpreads[i], static_cast<float>(i + 1)) << kRndSpreadNames[i];
    EXPECT_TRUE(a.m_mask.m_bPresent);
    EXPECT_EQ(a.m_mask.m_sRes, "shape.png");
    EXPECT_FLOAT_EQ(a.m_mask.m_fAngle, 0.5f);
    EXPECT_FLOAT_EQ(a.m_mask.m_fScaleX, 2.0f);
    // scale_y is not in the text, so it falls back to 1, which leaves that axis unscaled.
    EXPECT_FLOAT_EQ(a.m_mask.m_fScaleY, 1.0f);
    EXPECT_EQ(a.m_mask.m_nFrameIndex, 1);
    EXPECT_EQ(a.m_mask.m_nBlendMode, 2);
    const SParam& count = a.m_aCurves[RndCurve_PartCount];
    EXPECT_FLOAT_EQ(count.m_fDelta, 0.5f);
    EXPECT_TRUE(count.m_bLoop);
    EXPECT_FALSE(count.m_bConstant);
    ASSERT_EQ(count.m_vPoints.size(), 2u);
    // The second key has no handles in the text. Here they become 0, whereas the binary form gives
    // a point without markers handles equal to its own value.
    EXPECT_FLOAT_EQ(count.m_vPoints[0].m_fV, 4.0f);
    // No automatic handles: a missing mf_v or mb_v is 0.
    EXPECT_FLOAT_EQ(count.m_vPoints[1].m_fMbV, 0.0f);
    // The second link names "c", which no emitter here has. It is kept in the list with its
    // defaults, and the effect still loads.
    ASSERT_EQ(a.m_vLinks.size(), 2u);
    EXPECT_EQ(a.m_vLinks[0].m_sTargetName, "b");
    EXPECT_EQ(a.m_vLinks[0].m_nTargetIndex, -1);
    EXPECT_EQ(a.m_vLinks[0].m_nStartupMode, 1);
    EXPECT_FLOAT_EQ(a.m_vLinks[0].m_fFraction, 0.5f);
    EXPECT_FLOAT_EQ(a.m_vLinks[0].m_fPeriodTime, 0.2f);
    EXPECT_EQ(a.m_vLinks[1].m_nStartupMode, 0);
    EXPECT_FLOAT_EQ(a.m_aCurves[RndCurve_SpeedX].Evaluate(0.5f), 10.0f);
    EXPECT_FLOAT_EQ(a.m_aCurves[RndCurve_SpeedY].Evaluate(0.5f), 20.0f);
    // A curve that is not there has no keys and gives 0.
    EXPECT_TRUE(a.m_aCurves[RndCurve_Alpha].m_vPoints.empty());
    // The link's target learns its parent.
    EXPECT_EQ(pSystem->GetEmitters()[1].m_pOrigin, &a);
}

TEST(RndXml, OldFormatCountsPerSecondAndSharesTheSpeed)
{
    auto pSystem = LoadRnd(R"(<ps type="rnd">
        <emit lifetime="4">
          <part_count><p t="0" v="2" mf_v="1" mb_v="3"/></part_count>
          <particles><speed delta="2" loop="1"><p t="0" v="5"/><p t="1" v="6"/></speed></particles>
        </emit></ps>)");
    // A text without ver counts as 1.0, and that selects the old rules tested here. The binary
    // form gives major version 0 when it has no version text.
    EXPECT_EQ(pSystem->GetVersionMajor(), 1);
    EXPECT_EQ(pSystem->GetVersionMinor(), 0);
    const SEmitter& e = pSystem->GetEmitters()[0];
    const SPoint& key = e.m_aCurves[RndCurve_PartCount].m_vPoints[0];
    // The old count is per second, so it is multiplied by the lifetime of 4: the value 2 becomes
    // 8. The handles 1 and 3 become 4 and 12; left unscaled, they would change the shape of the
    // curve.
    EXPECT_FLOAT_EQ(key.m_fV, 8.0f);
    EXPECT_FLOAT_EQ(key.m_fMfV, 4.0f);
    EXPECT_FLOAT_EQ(key.m_fMbV, 12.0f);
    // The old format has one speed element for both axes. Keys, delta and the loop flag all have
    // to reach the y curve, so the two give the same value at the same time.
    const SParam& x = e.m_aCurves[RndCurve_SpeedX];
    const SParam& y = e.m_aCurves[RndCurve_SpeedY];
    ASSERT_EQ(y.m_vPoints.size(), 2u);
    EXPECT_FLOAT_EQ(y.m_fDelta, 2.0f);
    EXPECT_TRUE(y.m_bLoop);
    EXPECT_EQ(y.m_bConstant, x.m_bConstant);
    EXPECT_FLOAT_EQ(y.Evaluate(0.5f), x.Evaluate(0.5f));
    // An emitter without "playing" never starts.
    EXPECT_TRUE(pSystem->GetActive().empty());
}

TEST(RndXml, VersionTexts)
{
    struct Case {
        const char* szVer;
        int nMajor, nMinor;
    };
    // A version without a dot and one that ends in a dot both get minor version 0.
    for (const Case& c : std::vector<Case>{{"1.3", 1, 3}, {"2", 2, 0}, {"1.", 1, 0}}) {
        auto pSystem = LoadRnd(std::string("<ps type=\"rnd\" ver=\"") + c.szVer + "\"/>");
        EXPECT_EQ(pSystem->GetVersionMajor(), c.nMajor) << c.szVer;
        EXPECT_EQ(pSystem->GetVersionMinor(), c.nMinor) << c.szVer;
    }
}

// Order matters among the children of an emitter: when there is a delta, only a mask behind it is
// found. Without a delta the mask is found as it stands.
TEST(RndXml, AMaskBeforeTheDeltaIsNotFound)
{
    // The three emitters hold a mask before the delta, a mask alone, and a mask after the delta.
    // The different file names show that each emitter gets its own mask.
    auto pSystem = LoadRnd(R"(<ps type="rnd" ver="1.3">
        <emit><mask res="before.png"/><delta pos="1"/></emit>
        <emit><mask res="only.png"/></emit>
        <emit><delta/><mask res="after.png"/></emit></ps>)");
    const auto& emitters = pSystem->GetEmitters();
    EXPECT_FALSE(emitters[0].m_mask.m_bPresent);
    EXPECT_EQ(emitters[1].m_mask.m_sRes, "only.png");
    EXPECT_EQ(emitters[2].m_mask.m_sRes, "after.png");
}

} // namespace
