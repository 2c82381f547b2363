/*
 * Tests the renderer's stack of clip rectangles and its effect on batches. A push narrows the
 * current clip to the intersection with the new rectangle, and a pop goes back to what the
 * remaining stack gives. The table-driven cases follow the clip and the stack depth step by step.
 * The flush cases draw sprites between pushes and pops to show which clip a batch is drawn under
 * and when a new batch begins.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/render_support.h"

namespace {

using render_test::kScreenHeight;
using render_test::kScreenWidth;
using render_test::RenderFixture;

// One push or pop with the state expected after it. The steps of a case build on each other, so
// their order matters.
struct ClipStep {
    bool bPush;       // else pop
    zR_Rect rect;     // pushed
    bool bAccepted;   // what the push answers
    zR_Rect expected; // the clip afterwards
    size_t nDepth;    // the stack afterwards
};

struct ClipCase {
    std::string sName;
    std::vector<ClipStep> vSteps;
};

// gtest would otherwise print the row's raw bytes, padding included.
void PrintTo(const ClipCase& row, std::ostream* pOut)
{
    *pOut << row.sName;
}

// The clip in force while the stack is empty.
const zR_Rect kScreen(0, 0, kScreenWidth, kScreenHeight);

// The accepted flag comes last so that the usual case can leave it out. nDepth counts the stack
// after the push, so a refused one repeats the old depth.
ClipStep Push(zR_Rect rect, zR_Rect expected, size_t nDepth, bool bAccepted = true)
{
    return ClipStep{true, rect, bAccepted, expected, nDepth};
}

// The rectangle and the answer are fillers here, since the test does not look at them for a pop.
ClipStep Pop(zR_Rect expected, size_t nDepth)
{
    return ClipStep{false, zR_Rect(), true, expected, nDepth};
}

class RenderClipStackTest : public RenderFixture, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(RenderClipStackTest, IntersectsWhatIsStacked)
{
    for (const ClipStep& step : GetParam().vSteps) {
        // A refused push stacks nothing, so it must not be paired with a pop; that pop would
        // remove an older rectangle.
        if (step.bPush)
            EXPECT_EQ(m_pRender->PushClipRect(step.rect), step.bAccepted);
        else
            m_pRender->PopClipRect();
        const zR_Rect clip = m_pRender->GetClipRect();
        EXPECT_EQ(clip, step.expected) << clip.x << " " << clip.y << " " << clip.w << " " << clip.h;
        EXPECT_EQ(m_pRender->GetClipStack().size(), step.nDepth);
    }
}

// In NestedAndBack the clip spans 100 to 300 both ways. The second rectangle spans 150 to 550 in x
// and 50 to 150 in y, which leaves (150, 100, 150, 50). Rectangles that do not meet are accepted
// with sizes of zero, and a pop of the empty stack does nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderClipStackTest,
    ::testing::Values(
        ClipCase{"NestedAndBack",
                 {Push({100, 100, 200, 200}, {100, 100, 200, 200}, 1),
                  Push({150, 50, 400, 100}, {150, 100, 150, 50}, 2), Pop({100, 100, 200, 200}, 1),
                  Pop(kScreen, 0)}},
        ClipCase{"ZeroSizesRefused",
                 {Push({10, 10, 0, 50}, kScreen, 0, false), Push({10, 10, 50, 0}, kScreen, 0, false)}},
        ClipCase{"PopOfEmptyStack", {Pop(kScreen, 0), Push({0, 0, 10, 10}, {0, 0, 10, 10}, 1)}},
        ClipCase{"OutsideGivesEmptyClip",
                 {Push({100, 100, 50, 50}, {100, 100, 50, 50}, 1), Push({400, 400, 10, 10}, {400, 400, 0, 0}, 2),
                  Pop({100, 100, 50, 50}, 1)}},
        // Negative sizes are not refused; they clip to nothing.
        ClipCase{"NegativeSizeAccepted", {Push({100, 100, -20, 30}, {100, 100, 0, 30}, 1)}},
        ClipCase{"StackKeepsTheRectangleAsPushed",
                 {Push({-50, -50, 200, 200}, {0, 0, 150, 150}, 1), Push({100, 100, 30, 30}, {100, 100, 30, 30}, 2),
                  Pop({0, 0, 150, 150}, 1)}}),
    [](const ::testing::TestParamInfo<ClipCase>& info) { return info.param.sName; });

class RenderClipTest : public RenderFixture {};

TEST_F(RenderClipTest, StackedRectanglesAreKeptAsPushed)
{
    m_pRender->PushClipRect(zR_Rect(-50, -50, 200, 200));
    ASSERT_EQ(m_pRender->GetClipStack().size(), 1u);
    // The screen cuts the effective clip to (0, 0, 150, 150), but the stack holds the uncut
    // rectangle.
    EXPECT_EQ(m_pRender->GetClipStack()[0], zR_Rect(-50, -50, 200, 200));
}

class RenderClipFlushTest : public RenderFixture {
protected:
    RenderClipFlushTest()
    {
        m_pTexture = MakeTexture();
        m_pRender->BeginFrame();
        m_pRender->BeginDraw();
        m_device.ClearCalls();
    }

    // Texture and state are the same for every sprite, so a split batch can come from the clip
    // alone.
    void Sprite() { m_pRender->DrawSprite(m_pTexture, zR_DrawState()); }

    static zR_DevViewport Viewport(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h)
    {
        zR_DevViewport viewport;
        viewport.x = x;
        viewport.y = y;
        viewport.width = w;
        viewport.height = h;
        return viewport;
    }

    static void ExpectViewport(const zR_RecordedCall& draw, const zR_DevViewport& expected)
    {
        EXPECT_EQ(draw.viewport.x, expected.x);
        EXPECT_EQ(draw.viewport.y, expected.y);
        EXPECT_EQ(draw.viewport.width, expected.width);
        EXPECT_EQ(draw.viewport.height, expected.height);
    }

    zR_TexturePtr m_pTexture;
};

TEST_F(RenderClipFlushTest, GeometryIsDrawnUnderTheClipItWasAddedUnder)
{
    Sprite();
    // The fractions show the rounding: 10.5 becomes 10 and 100.9 becomes 100. Position and size
    // are cut separately, so the right edge is 110 and not 111.
    m_pRender->PushClipRect(zR_Rect(10.5f, 20.0f, 100.9f, 50.0f));
    Sprite();
    m_pRender->PopClipRect();
    Sprite();
    m_pRender->EndDraw();

    const auto vDraws = Draws();
    ASSERT_EQ(vDraws.size(), 3u);
    ExpectViewport(*vDraws[0], Viewport(0, 0, kScreenWidth, kScreenHeight));
    // The viewport takes the floor of each value.
    ExpectViewport(*vDraws[1], Viewport(10, 20, 100, 50));
    ExpectViewport(*vDraws[2], Viewport(0, 0, kScreenWidth, kScreenHeight));

    // The projection maps the clip rectangle onto the whole viewport.
    const zR_DevMatrix& projection = vDraws[1]->aTransforms[static_cast<int>(zR_DevTransform::Projection)];
    // The edges are 10 and 110 in x, 20 and 70 in y. For x = 10 the result is 10 x 0.02 - 1.2 =
    // -1, and for x = 110 it is +1. The y scale is negative because screen y grows downwards.
    EXPECT_FLOAT_EQ(projection.m[0][0], 2.0f / 100.0f);
    EXPECT_FLOAT_EQ(projection.m[1][1], -2.0f / 50.0f);
    EXPECT_FLOAT_EQ(projection.m[3][0], -(10.0f + 110.0f) / 100.0f);
    EXPECT_FLOAT_EQ(projection.m[3][1], (20.0f + 70.0f) / 50.0f);
    EXPECT_FLOAT_EQ(projection.m[2][2], 1.0f);
    EXPECT_FLOAT_EQ(projection.m[3][3], 1.0f);
}

TEST_F(RenderClipFlushTest, UnchangedClipDoesNotSplitTheBatch)
{
    m_pRender->PushClipRect(zR_Rect(100, 100, 200, 200));
    Sprite();
    // Inside the current clip on every side: the intersection equals it.
    m_pRender->PushClipRect(zR_Rect(0, 0, 500, 500));
    Sprite();
    // Going back leaves the clip at the same rectangle, so the pop does not close the batch
    // either.
    m_pRender->PopClipRect();
    Sprite();
    m_pRender->EndDraw();

    EXPECT_EQ(Draws().size(), 1u);
    // Three sprites, two pushes and a pop end in one draw: the clip value decides, not the calls
    // that set it.
    EXPECT_EQ(zR_Render::GetNumDrawCalls(), 1);
}

TEST_F(RenderClipFlushTest, EndFrameEmptiesTheStackButKeepsTheClip)
{
    m_pRender->PushClipRect(zR_Rect(100, 100, 200, 200));
    m_pRender->PushClipRect(zR_Rect(150, 150, 20, 20));
    // Both rectangles are left on the stack on purpose. EndFrame drops them, while the clip stays
    // that of the last push.
    m_pRender->EndDraw();
    m_pRender->EndFrame();
    EXPECT_TRUE(m_pRender->GetClipStack().empty());
    EXPECT_EQ(m_pRender->GetClipRect(), zR_Rect(150, 150, 20, 20));
}

} // namespace
