// The ".prst" form of curve-driven effects, written by the fixture writer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "anim/particles/part_sys_rnd.h"
#include "core/streams/byte_buffer.h"
#include "core/streams/byte_reader.h"
#include "tools/fixtures/prst_writer.h"

namespace {

using namespace prst_writer;

// The player of the written bytes (the first nLength of them), or null when
// they are not a readable effect.
std::unique_ptr<zR_PartSysImpl_Rnd> Read(const PrstWriter& writer, std::size_t nLength = SIZE_MAX)
{
    // A fixture that misuses the writer's tables shows up here as a writer error, so it is not
    // mistaken for a fault of the reader.
    EXPECT_EQ(writer.Errors(), "");
    const std::vector<std::uint8_t>& vBytes = writer.Bytes();
    // The default of SIZE_MAX is cut down to the real size, so the whole effect is read. A smaller
    // nLength, such as 10, gives just the first 10 bytes.
    const int nSize = static_cast<int>(std::min(nLength, vBytes.size()));
    zR_ByteBuffer buffer(vBytes.data(), nSize);
    zR_ByteReader reader(&buffer);
    std::string sType;
    // This also moves the reader past the type, and LoadBinary has to start right behind it. A cut
    // within the type ends here with null.
    if (!reader.ReadHeaderString(&sType) || sType != "rnd")
        return nullptr;
    auto pSystem = std::make_unique<zR_PartSysImpl_Rnd>(true);
    if (!pSystem->LoadBinary(&reader))
        return nullptr;
    return pSystem;
}

// Every field of every class once.
PrstWriter FullEffect()
{
    // Array opens its first element at once, and each element takes one Close, with none for the
    // array itself. A missing or extra Close would put the fields that follow into the wrong
    // record.
    PrstWriter w;
    w.Text(SystemFields(), "name", "embers").Text(SystemFields(), "version", "1.3").Number(SystemFields(), "free", 1);
    // The group has to come before the emitters, because they look up their texture names while
    // they are read. Id 7 is used by the first emitter and id 9 by its mask.
    w.Resources({{7, "fx/ember.png"}, {9, "fx/shape.png"}});
    w.Array(SystemFields(), "emitters", 2);
    // The first emitter.
    const FieldTable& e = EmitterFields();
    w.Number(e, "index", 0).Number(e, "pos_mode", 1).Number(e, "level", 0).Number(e, "res", 7);
    // loop is 2 and not 1 on purpose: the reader has to take any non-zero value as true.
    w.Number(e, "frame_index", 3).Number(e, "lifetime", 2.5).Number(e, "playing", 1).Number(e, "loop", 2);
    w.Number(e, "preprocess_time", 0).Number(e, "blendmode", 4);
    // The names stand in the order of the RndSpread values: entry i is written as i + 1, so the
    // first holds 1 and the last 7, and ReadsEveryFieldBack expects m_afSpreads[i] to match.
    const char* const kSpreads[] = {"spread_pos", "spread_scope", "spread_speed", "spread_acceleration",
                                    "spread_scale", "spread_emitter_speed", "spread_emitter_acceleration"};
    for (int i = 0; i < 7; ++i)
        w.Number(e, kSpreads[i], i + 1);
    // This curve has its own delta of 0.5 and loop set, and two keys without markers. The next one
    // has a single key and leaves delta and loop at the writer's defaults.
    w.Curve("part_count", {{0.0f, 3.0f}, {1.0f, 6.0f}}, 0.5f, true);
    w.Curve("speed_x", {{0.0f, 40.0f}});
    // Markers: a forward one with both fields, a backward one with t only on
    // a point whose v equals the curve's default (1 for alpha).
    w.Open(e, "alpha").Array(CurveFields(), "points", 2);
    w.Number(PointFields(), "t", 0.25).Number(PointFields(), "v", 0.5);
    // The forward handle gets a value and a time that differ from the point's own 0.5 and 0.25. No
    // backward marker follows, so that handle has to read back as the point's value.
    w.Open(PointFields(), "forward").Number(MarkerFields(), "t", 0.4).Number(MarkerFields(), "v", 0.7).Close();
    w.Close();
    // Neither marker of this point has a value written. Since 1.0 is the default of alpha, both
    // handle values read back as 0 and not 1, and the backward handle takes its time from the
    // point, 0.75.
    w.Number(PointFields(), "t", 0.75).Number(PointFields(), "v", 1.0);
    w.Open(PointFields(), "forward").Number(MarkerFields(), "t", 0.9).Close();
    w.Open(PointFields(), "backward").Close();
    w.Close();
    w.Close();
    w.Array(e, "links", 1);
    // Target 1 is the index of the second emitter, which comes later in the bytes, so the link can
    // be resolved only after that emitter has been read.
    w.Number(LinkFields(), "target", 1).Number(LinkFields(), "fraction", 0.5).Number(LinkFields(), "start_time", 0.1);
    w.Number(LinkFields(), "period_time", 0.2).Number(LinkFields(), "startup_mode", 1).Close();
    w.Open(e, "mask").Number(MaskFields(), "res", 9).Number(MaskFields(), "frame_index", 2);
    w.Number(MaskFields(), "angle", 0.5).Number(MaskFields(), "scale_x", 2).Number(MaskFields(), "scale_y", 3);
    w.Number(MaskFields(), "blendmode", 1).Close();
    w.Close();
    // The second emitter: only its index and level.
    w.Number(e, "index", 1).Number(e, "level", 1).Close();
    // The last Close ends the system record itself; the emitters have been closed before it.
    return w.Close();
}

TEST(RndBinary, ReadsEveryFieldBack)
{
    const PrstWriter w = FullEffect();
    auto pSystem = Read(w);
    ASSERT_TRUE(pSystem);
    EXPECT_EQ(pSystem->GetName(), "embers");
    EXPECT_EQ(pSystem->GetVersionText(), "1.3");
    EXPECT_EQ(pSystem->GetVersionMajor(), 1);
    EXPECT_EQ(pSystem->GetVersionMinor(), 3);
    EXPECT_TRUE(pSystem->IsFree());
    ASSERT_TRUE(pSystem->GetResourceGroup());
    // The checks below index both emitters, so a wrong count has to end the test here.
    ASSERT_EQ(pSystem->GetEmitters().size(), 2u);

    const SEmitter& a = pSystem->GetEmitters()[0];
    EXPECT_EQ(a.m_nIndex, 0);
    EXPECT_EQ(a.m_nPosMode, 1);
    EXPECT_EQ(a.m_nLevel, 0);
    EXPECT_EQ(a.m_nResIndex, 7);
    EXPECT_EQ(a.m_sRes, "fx/ember.png");
    EXPECT_EQ(a.m_nFrameIndex, 3);
    EXPECT_FLOAT_EQ(a.m_fLifetime, 2.5f);
    EXPECT_TRUE(a.m_bPlaying);
    EXPECT_TRUE(a.m_bLoop) << "any non-zero byte is true";
    EXPECT_EQ(a.m_nBlendMode, 4);
    for (int i = 0; i < RndSpread_Count; ++i)
        EXPECT_FLOAT_EQ(a.m_afSpreads[i], static_cast<float>(i + 1)) << kRndSpreadNames[i];

    const SParam& count = a.m_aCurves[RndCurve_PartCount];
    EXPECT_FLOAT_EQ(count.m_fDelta, 0.5f);
    EXPECT_TRUE(count.m_bLoop);
    // A curve counts as constant when it has a single key; this one has two, while speed_x below
    // has one and gives 40 at whatever time is asked.
    EXPECT_FALSE(count.m_bConstant);
    ASSERT_EQ(count.m_vPoints.size(), 2u);
    // A point without markers has handles equal to its own value and time.
    EXPECT_FLOAT_EQ(count.m_vPoints[1].m_fMfV, 6.0f);
    EXPECT_FLOAT_EQ(count.m_vPoints[1].m_fMbV, 6.0f);
    EXPECT_FLOAT_EQ(count.m_vPoints[1].m_fMfT, 1.0f);
    EXPECT_TRUE(a.m_aCurves[RndCurve_SpeedX].m_bConstant);
    EXPECT_FLOAT_EQ(a.m_aCurves[RndCurve_SpeedX].Evaluate(0.3f), 40.0f);

    const SParam& alpha = a.m_aCurves[RndCurve_Alpha];
    ASSERT_EQ(alpha.m_vPoints.size(), 2u);
    EXPECT_FLOAT_EQ(alpha.m_vPoints[0].m_fMfV, 0.7f);
    EXPECT_FLOAT_EQ(alpha.m_vPoints[0].m_fMfT, 0.4f);
    EXPECT_FLOAT_EQ(alpha.m_vPoints[0].m_fMbV, 0.5f);
    // v equal to the curve's default is not handed to a marker: it keeps 0.
    EXPECT_FLOAT_EQ(alpha.m_vPoints[1].m_fMfV, 0.0f);
    EXPECT_FLOAT_EQ(alpha.m_vPoints[1].m_fMfT, 0.9f);
    EXPECT_FLOAT_EQ(alpha.m_vPoints[1].m_fMbV, 0.0f);
    EXPECT_FLOAT_EQ(alpha.m_vPoints[1].m_fMbT, 0.75f) << "the marker takes the point's time";

    ASSERT_EQ(a.m_vLinks.size(), 1u);
    const SEmitterLink& link = a.m_vLinks[0];
    EXPECT_EQ(link.m_nTargetIndex, 1);
    EXPECT_FLOAT_EQ(link.m_fFraction, 0.5f);
    EXPECT_FLOAT_EQ(link.m_fStartTime, 0.1f);
    EXPECT_FLOAT_EQ(link.m_fPeriodTime, 0.2f);
    EXPECT_EQ(link.m_nStartupMode, 1);

    const SEmitterMask& mask = a.m_mask;
    EXPECT_TRUE(mask.m_bPresent);
    EXPECT_EQ(mask.m_nResIndex, 9);
    EXPECT_EQ(mask.m_sRes, "fx/shape.png");
    EXPECT_EQ(mask.m_nFrameIndex, 2);
    EXPECT_FLOAT_EQ(mask.m_fAngle, 0.5f);
    EXPECT_FLOAT_EQ(mask.m_fScaleX, 2.0f);
    EXPECT_FLOAT_EQ(mask.m_fScaleY, 3.0f);
    EXPECT_EQ(mask.m_nBlendMode, 1);

    const SEmitter& b = pSystem->GetEmitters()[1];
    EXPECT_EQ(b.m_nIndex, 1);
    EXPECT_EQ(b.m_nLevel, 1);
    EXPECT_EQ(b.m_sRes, "") << "res index 65535 is not in the group";
    EXPECT_FALSE(b.m_mask.m_bPresent);
    // The parent is a plain pointer to an element of the emitter list, so the list must not move
    // its elements once the links are resolved.
    EXPECT_EQ(b.m_pOrigin, &a) << "link parents are resolved by index";
}

// Each curve written under its own field id, with a value of its own, lands
// in its own curve: the writer's id table is independent of the reader's.
TEST(RndBinary, EveryCurveIdReadsBackIntoItsOwnCurve)
{
    PrstWriter w;
    w.Array(SystemFields(), "emitters", 1);
    // Curve i holds 100 + i, so curve 3 has to evaluate to 103. If two ids were swapped, both
    // curve names would turn up in the failures.
    for (int i = 0; i < RndCurve_Count; ++i)
        w.Curve(kRndCurveNames[i], {{0.0f, 100.0f + static_cast<float>(i)}});
    w.Close().Close();
    auto pSystem = Read(w);
    ASSERT_TRUE(pSystem);
    ASSERT_EQ(pSystem->GetEmitters().size(), 1u);
    const SEmitter& e = pSystem->GetEmitters()[0];
    for (int i = 0; i < RndCurve_Count; ++i) {
        const SParam& curve = e.m_aCurves[i];
        ASSERT_EQ(curve.m_vPoints.size(), 1u) << kRndCurveNames[i];
        EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 100.0f + static_cast<float>(i)) << kRndCurveNames[i];
    }
}

// The binary form fills in a key for each curve that is not written. The XML form does not: there
// a missing curve has no points at all.
TEST(RndBinary, AnEmptyEmitterGetsOneDefaultKeyPerCurve)
{
    PrstWriter w;
    w.Array(SystemFields(), "emitters", 1).Close().Close();
    auto pSystem = Read(w);
    ASSERT_TRUE(pSystem);
    EXPECT_EQ(pSystem->GetVersionMajor(), 0) << "no version text";
    ASSERT_EQ(pSystem->GetEmitters().size(), 1u);
    const SEmitter& e = pSystem->GetEmitters()[0];
    // An index that is not written reads as 65535 here, while emitters from XML carry -1.
    EXPECT_EQ(e.m_nIndex, 65535);
    for (int i = 0; i < RndCurve_Count; ++i) {
        const SParam& curve = e.m_aCurves[i];
        ASSERT_EQ(curve.m_vPoints.size(), 1u) << kRndCurveNames[i];
        EXPECT_TRUE(curve.m_bConstant) << kRndCurveNames[i];
        // Both scales and every curve from RndCurve_Alpha on start at 1, the others at 0. The
        // comparison depends on the enum's order, so a curve added behind RndCurve_Alpha is
        // expected to default to 1 as well.
        const bool bOne = i == RndCurve_ScaleX || i == RndCurve_ScaleY || i >= RndCurve_Alpha;
        EXPECT_EQ(curve.Evaluate(0.5f), bOne ? 1.0f : 0.0f) << kRndCurveNames[i];
    }
}

// The order of the fields matters, but a wrong order is no read error: the effect loads, and the
// emitter's id 7 stays without a name although the group after it has that id.
TEST(RndBinary, AResourceGroupAfterTheEmittersLeavesThemWithoutTextures)
{
    PrstWriter w;
    w.Array(SystemFields(), "emitters", 1).Number(EmitterFields(), "res", 7).Close();
    w.Resources({{7, "fx/ember.png"}}).Close();
    auto pSystem = Read(w);
    ASSERT_TRUE(pSystem);
    EXPECT_EQ(pSystem->GetEmitters()[0].m_sRes, "");
}

TEST(RndBinary, EveryCutInsideAFieldFails)
{
    const PrstWriter w = FullEffect();
    const std::size_t nFull = w.Bytes().size();
    int nChecked = 0;
    // Each proper prefix is tried, from no bytes at all to one byte short of the whole effect.
    for (std::size_t n = 0; n < nFull; ++n) {
        auto pSystem = Read(w, n);
        // Only cuts that the writer marks as falling inside a field must give null. At other
        // lengths the result is left open, and the read just has to return.
        if (w.CutMustFail(n)) {
            EXPECT_FALSE(pSystem) << "cut at " << n;
            ++nChecked;
        }
    }
    // Guards the loop itself: if CutMustFail stopped reporting such cuts, the test would otherwise
    // pass without checking anything.
    EXPECT_GT(nChecked, 100);
}

TEST(RndBinary, AnUnknownFieldFailsTheRead)
{
    struct Case {
        const char* szWhere;
        PrstWriter writer;
    };
    std::vector<Case> vCases;
    vCases.push_back({"system id 2", PrstWriter()});
    // Raw writes a byte without looking it up in the field tables, so the writer reports no error
    // and it is left to the reader to refuse the id.
    vCases.back().writer.Raw(2).Raw(0);
    vCases.push_back({"emitter id 11", PrstWriter()});
    vCases.back().writer.Array(SystemFields(), "emitters", 1).Raw(11).Raw(0).Close();
    vCases.push_back({"emitter id 64", PrstWriter()});
    // A known field comes first, so this case covers an unknown id that is not at the start of its
    // record.
    vCases.back().writer.Array(SystemFields(), "emitters", 1).Number(EmitterFields(), "index", 3).Raw(64).Raw(0);
    vCases.push_back({"curve id 4", PrstWriter()});
    // Curves, links and masks have field tables of their own, so each kind of nested record needs
    // a case, and the failure has to travel up through the emitter to the whole read.
    vCases.back().writer.Array(SystemFields(), "emitters", 1).Open(EmitterFields(), "alpha").Raw(4).Raw(0);
    vCases.push_back({"link id 6", PrstWriter()});
    vCases.back().writer.Array(SystemFields(), "emitters", 1).Array(EmitterFields(), "links", 1).Raw(6).Raw(0);
    vCases.push_back({"mask id 7", PrstWriter()});
    vCases.back().writer.Array(SystemFields(), "emitters", 1).Open(EmitterFields(), "mask").Raw(7).Raw(0);
    for (const Case& c : vCases)
        EXPECT_FALSE(Read(c.writer)) << c.szWhere;
}

// The writer's own check, which every Read above relies on.
TEST(RndBinary, TheWriterNamesFieldsUsedAgainstItsTables)
{
    // Four calls use a real field with the wrong kind of call and the last one a name that does
    // not exist. The refused Open and Array open nothing, so the later calls still address the
    // system and no Close is due.
    PrstWriter w;
    w.Number(SystemFields(), "name", 1).Text(SystemFields(), "free", "x").Open(SystemFields(), "version");
    w.Array(SystemFields(), "resources", 1).Number(SystemFields(), "colour", 2);
    EXPECT_EQ(w.Errors(), "name is not a field of that kind\nfree is not a field of that kind\n"
                          "version is not a field of that kind\nresources is not a field of that kind\n"
                          "no field colour\n");
    // An unused writer already holds its header, so its size is what has to be left, not zero.
    EXPECT_EQ(w.Bytes().size(), PrstWriter().Bytes().size()) << "nothing of the refused calls is written";
}

} // namespace
