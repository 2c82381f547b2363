/*
 * Checks a timed list of keys that Evaluate steps through, writing up to three interpolated floats
 * through pointers. A track reads a flat float array in which a key is its time, its curve code
 * and then its values, so a key takes nValues + 2 floats. The tests advance a track by time steps
 * and compare the written floats, the elapsed time and the fired and finished flags. Where a test
 * goes on after a fire, it calls ClearFire first, so a later IsFired can come only from a new
 * step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "scene/objects/keyframe_track.h"

namespace {

// The -1 marks an output as not written: no list here holds or interpolates to -1.
struct Outputs {
    float a = -1.0f;
    float b = -1.0f;
    float c = -1.0f;
    void Evaluate(zR_KeyframeTrack& track, float fDt) { track.Evaluate(fDt, &a, &b, &c); }
};

// A track needs at least one key and one to three values per key. A refused track counts as
// finished from the start, even though it is built here as a looping one.
TEST(KeyframeTrackTest, RefusedTracksWriteNothingAndNeverFire)
{
    const std::vector<float> vList = {0.0f, 0.0f, 1.0f, 2.0f, 3.0f, 4.0f};
    struct Row {
        std::string sName;
        const float* pList;
        int nKeys;
        int nValues;
    };
    const std::vector<Row> vRows = {
        {"no keys", vList.data(), 0, 1},
        {"negative key count", vList.data(), -1, 1},
        {"no values", vList.data(), 1, 0},
        {"four values", vList.data(), 1, 4},
        {"no list", nullptr, 1, 1},
    };
    for (const Row& row : vRows) {
        zR_KeyframeTrack track(true, row.pList, row.nKeys, row.nValues);
        Outputs out;
        out.Evaluate(track, 1.0f);
        EXPECT_TRUE(track.IsFinished()) << row.sName;
        EXPECT_FALSE(track.IsFired()) << row.sName;
        EXPECT_TRUE(track.GetKeys().empty()) << row.sName;
        EXPECT_EQ(out.a, -1.0f) << row.sName;
    }
}

// The accepted distance lies between 0.00009 and 0.0002. A float near none of the codes 0 to 3,
// such as 1.5 or 4, gives 0 and not the nearest code.
TEST(KeyframeTrackTest, CurveFloatsMatchWithinATolerance)
{
    const std::vector<std::pair<float, int>> vRows = {
        {0.0f, 0}, {1.0f, 1}, {1.00005f, 1}, {0.99995f, 1}, {1.0002f, 0}, {1.5f, 0},
        {2.00009f, 2}, {3.0f, 3}, {4.0f, 0}, {-1.0f, 0},
    };
    for (const auto& [fCurve, nCode] : vRows)
        EXPECT_EQ(zR_KeyframeTrack::CurveFromFloat(fCurve), nCode) << "curve " << fCurve;
}

TEST(KeyframeTrackTest, ReadsKeysFromTheListAndIgnoresALeftoverTail)
{
    // Two keys of two values each, then floats that make no whole key.
    const std::vector<float> vList = {0.0f, 0.0f, 1.0f, 2.0f, 1.0f, 3.0f, 5.0f, 6.0f, 9.0f};
    // The constructor gets no list length, so the two counts decide how much is read: 2 x (2 + 2)
    // = 8 of the 9 floats.
    zR_KeyframeTrack track(false, vList.data(), 2, 2);
    ASSERT_EQ(track.GetKeys().size(), 2u);
    const zR_KeyframeTrack::Key& second = track.GetKeys()[1];
    EXPECT_EQ(second.m_fTime, 1.0f);
    EXPECT_EQ(second.m_nCurve, 3);
    EXPECT_EQ(second.m_afValues[0], 5.0f);
    EXPECT_EQ(second.m_afValues[1], 6.0f);
    EXPECT_EQ(second.m_afValues[2], 0.0f);
    EXPECT_FALSE(track.IsFinished());
}

TEST(KeyframeTrackTest, TheLaterKeysCurveShapesTheSegment)
{
    const std::vector<float> vList = {0.0f, 0.0f, 10.0f, 2.0f, 1.0f, 20.0f};
    zR_KeyframeTrack track(false, vList.data(), 2, 1);
    Outputs out;
    // Time 1 is halfway to the second key, whose curve 1 gives 10 + 10 x (1 - cos(pi / 4)). The
    // first key's curve 0 would give 15.
    out.Evaluate(track, 1.0f);
    EXPECT_NEAR(out.a, 12.928932f, 1e-4f);
    EXPECT_EQ(out.b, -1.0f) << "values beyond the track's count are not written";
    EXPECT_FALSE(track.IsFired());
}

TEST(KeyframeTrackTest, InterpolatesEveryValueOfAKey)
{
    const std::vector<float> vList = {0.0f, 0.0f, 0.0f, 10.0f, 100.0f, 1.0f, 0.0f, 1.0f, 20.0f, 300.0f};
    zR_KeyframeTrack track(false, vList.data(), 2, 3);
    Outputs out;
    out.Evaluate(track, 0.5f);
    EXPECT_FLOAT_EQ(out.a, 0.5f);
    EXPECT_FLOAT_EQ(out.b, 15.0f);
    EXPECT_FLOAT_EQ(out.c, 200.0f);
}

TEST(KeyframeTrackTest, AFiniteTrackFiresOnceAtItsEndAndStops)
{
    const std::vector<float> vList = {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 2.0f};
    zR_KeyframeTrack track(false, vList.data(), 2, 1);
    Outputs out;
    out.Evaluate(track, 0.25f);
    EXPECT_FLOAT_EQ(out.a, 0.5f);
    EXPECT_FALSE(track.IsFired());

    // The elapsed time becomes 1.05, past the last key at 1; following the segment further would
    // give 2.1.
    out.Evaluate(track, 0.8f);
    EXPECT_EQ(out.a, 2.0f) << "the last key is written exactly, not extrapolated";
    EXPECT_TRUE(track.IsFired());
    EXPECT_TRUE(track.IsFinished());

    track.ClearFire();
    out.a = -1.0f;
    out.Evaluate(track, 0.1f);
    EXPECT_EQ(out.a, -1.0f);
    EXPECT_FALSE(track.IsFired());
}

TEST(KeyframeTrackTest, ASingleKeyWritesFiresAndEndsAtOnce)
{
    // The key's time is 5, yet a step of 0.01 is enough: with a single key there is no segment to
    // wait through.
    const std::vector<float> vList = {5.0f, 0.0f, 7.0f};
    for (const bool bLoop : {false, true}) {
        zR_KeyframeTrack track(bLoop, vList.data(), 1, 1);
        Outputs out;
        out.Evaluate(track, 0.01f);
        EXPECT_EQ(out.a, 7.0f) << "loop " << bLoop;
        EXPECT_TRUE(track.IsFired()) << "loop " << bLoop;
        EXPECT_EQ(track.IsFinished(), !bLoop);
        EXPECT_EQ(track.GetElapsed(), bLoop ? 0.0f : 0.01f);
    }
}

TEST(KeyframeTrackTest, ALoopRestartsAtZeroDroppingTheOvershoot)
{
    const std::vector<float> vList = {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 10.0f};
    zR_KeyframeTrack track(true, vList.data(), 2, 1);
    Outputs out;
    out.Evaluate(track, 0.7f);
    EXPECT_FLOAT_EQ(out.a, 7.0f);
    // The time reaches 1.4 and goes back to 0, so the next step of 0.2 gives 2; keeping the extra
    // 0.4 would give 6.
    out.Evaluate(track, 0.7f);
    EXPECT_EQ(out.a, 10.0f);
    EXPECT_TRUE(track.IsFired());
    EXPECT_FALSE(track.IsFinished());
    EXPECT_EQ(track.GetElapsed(), 0.0f);

    track.ClearFire();
    out.Evaluate(track, 0.2f);
    EXPECT_FLOAT_EQ(out.a, 2.0f) << "restarted at 0, not at 0.4";
    EXPECT_FALSE(track.IsFired());
}

TEST(KeyframeTrackTest, TimeBeforeTheFirstKeyExtrapolatesItsSegment)
{
    const std::vector<float> vList = {1.0f, 0.0f, 10.0f, 2.0f, 0.0f, 20.0f};
    zR_KeyframeTrack track(false, vList.data(), 2, 1);
    Outputs out;
    // The fraction along the segment from 1 to 2 is -0.5, hence 10 - 0.5 x 10 = 5.
    out.Evaluate(track, 0.5f);
    EXPECT_FLOAT_EQ(out.a, 5.0f);
}

TEST(KeyframeTrackTest, KeysSharingATimeGiveTheLaterValueNotNaN)
{
    const std::vector<float> vList = {1.0f, 0.0f, 10.0f, 1.0f, 0.0f, 20.0f, 2.0f, 0.0f, 30.0f};
    zR_KeyframeTrack track(false, vList.data(), 3, 1);
    Outputs out;
    // The segment between the first two keys has length 0, which must not become a divisor.
    out.Evaluate(track, 0.5f);
    EXPECT_FALSE(std::isnan(out.a));
    EXPECT_EQ(out.a, 20.0f);
}

TEST(KeyframeTrackTest, MissingOutputsStopTheEvaluationWithoutAdvancing)
{
    const std::vector<float> vList = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 10.0f, 10.0f, 10.0f};
    zR_KeyframeTrack track(false, vList.data(), 2, 3);
    float a = -1.0f;
    float b = -1.0f;
    // The pointers are checked before anything is written: a and b keep -1 although just the third
    // output is null.
    track.Evaluate(0.5f, &a, &b, nullptr);
    track.Evaluate(0.5f, nullptr, &b, &b);
    EXPECT_EQ(a, -1.0f);
    EXPECT_EQ(b, -1.0f);
    EXPECT_EQ(track.GetElapsed(), 0.0f);
}

} // namespace
