// An animated cursor: the engine cursor makes an animation object for a name
// with an animation definition, plays its "DoAnim" function and draws its
// frames at the pointer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "anim/animation/anim_impl_frame.h"
#include "scene/cursor/cursor.h"
#include "support/animation_support.h"

namespace {

using namespace anim_test;

// Keeps the vertices of every batch the renderer flushes.
class BatchRecorder : public zR_Render {
public:
    // Lines are ignored, since the tests look only at batches.
    void DrawLine(float, float, float, float, float, float, const float[3], const zR_DrawState&) override {}
    void DrawBatch(const zR_TexturePtr&, const zR_VertexList& vertices, const zR_IndexList&,
                   const zR_BatchState& state) override
    {
        // Stores a copy of the vertex values, so a recorded batch stays readable after the call,
        // whatever happens to the list.
        m_vBatches.push_back({vertices.GetValues(), state});
    }

    struct Batch {
        std::vector<float> vValues;
        zR_BatchState state;
    };
    std::vector<Batch> m_vBatches;
};

class AnimatedCursorTest : public ::testing::Test {
protected:
    AnimatedCursorTest()
    {
        RegisterAnimationObjectKinds();
        m_sandbox.PutAtlas("assets/cursors/hand_atlas", 4);
        // "Idle" comes first on purpose: a cursor that merely played the first function would show
        // frame 0. Frames 2 and 3 differ in width, 30 against 40, so the drawn quad alone tells
        // which one is showing.
        m_sandbox.Put("assets/cursors/hand.xml", R"(<animation type="frame" frame_texture="hand_atlas">
            <function name="Idle" frametime="100"><frame idx="0"/></function>
            <function name="DoAnim" frametime="100" loop="1"><frame idx="2"/><frame idx="3"/></function>
          </animation>)");
        m_render.Init(1024.0f, 768.0f);
    }
    // The maker is static and would outlast this fixture, so it is taken out again before other
    // tests use cursors.
    ~AnimatedCursorTest() override { zR_Cursor::SetAnimationMaker(nullptr); }

    // The quad's left, top, right and bottom of the single batch drawn.
    std::vector<float> DrawnQuad()
    {
        // Forgets earlier batches so that the count below covers this one draw.
        m_render.m_vBatches.clear();
        m_cursor.Draw(m_render);
        // Any number of batches other than one yields an empty result, which the tests read as no
        // quad.
        if (m_render.m_vBatches.size() != 1)
            return {};
        const std::vector<float>& v = m_render.m_vBatches[0].vValues;
        // A quad is two triangles of three vertices each, hence six. The check also keeps the
        // indexing below within the vector.
        if (v.size() != 6 * zR_VertexList::kFloatsPerVertex)
            return {};
        // Vertices 0 and 5 are the top-left and top-right corners, 2 the bottom-left.
        return {v[0], v[1], v[5 * zR_VertexList::kFloatsPerVertex], v[2 * zR_VertexList::kFloatsPerVertex + 1]};
    }

    AnimationSandbox m_sandbox;
    zR_Cursor m_cursor;
    BatchRecorder m_render;
};

TEST_F(AnimatedCursorTest, TheAnimationPlaysDoAnimAndIsDrawnAtThePointer)
{
    m_cursor.Load("assets/cursors/hand", 2);
    ASSERT_TRUE(m_cursor.IsAnimated(0));
    auto* pAnimation = dynamic_cast<zR_Animation*>(m_cursor.GetObject(0));
    ASSERT_TRUE(pAnimation);
    auto* pPlayer = dynamic_cast<zR_AnimImpl_Frame*>(pAnimation->GetPlayer());
    ASSERT_TRUE(pPlayer);
    EXPECT_TRUE(pPlayer->IsPlaying());
    EXPECT_EQ(pPlayer->GetFunctionName(), "DoAnim");
    EXPECT_TRUE(pAnimation->IsGraphicLoaded());

    m_cursor.Select(0);
    EXPECT_TRUE(DrawnQuad().empty()) << "nothing is drawn before the pointer is in the window";
    m_cursor.SetPosition(300, 200);
    // Frame 2 is 30 x 8 with its pivot at the top-left corner.
    EXPECT_EQ(DrawnQuad(), (std::vector<float>{300, 200, 330, 208}));

    // A step of 0.1 equals one frametime of 100, so each update moves on by exactly one frame: 2
    // to 3 here, and the next one wraps round to 2.
    m_cursor.Update(Step(0.1f));
    m_cursor.SetPosition(10, 20);
    // With the pointer at 10, 20, the right edge is 10 + 40 = 50 and the bottom is 20 + 8 = 28.
    EXPECT_EQ(DrawnQuad(), (std::vector<float>{10, 20, 50, 28})) << "frame 3, 40 wide, at the new position";
    m_cursor.Update(Step(0.1f));
    EXPECT_EQ(DrawnQuad(), (std::vector<float>{10, 20, 40, 28})) << "looped back to frame 2";
}

TEST_F(AnimatedCursorTest, ACursorWithoutAPlayableDefinitionIsStillAnEntry)
{
    // The start tag is never closed, so the XML does not parse and no player can be made.
    m_sandbox.Put("assets/cursors/broken.xml", "<animation type=\"frame\"");
    // The broken definition still takes index 0, so "hand" lands at index 1. Skipping it would
    // shift the number of every cursor loaded later.
    m_cursor.Load("assets/cursors/broken", 2);
    m_cursor.Load("assets/cursors/hand", 2);
    ASSERT_EQ(m_cursor.GetCount(), 2u);
    EXPECT_TRUE(m_cursor.IsAnimated(0));
    auto* pBroken = dynamic_cast<zR_Animation*>(m_cursor.GetObject(0));
    ASSERT_TRUE(pBroken);
    EXPECT_FALSE(pBroken->GetPlayer());
    m_cursor.Select(0);
    m_cursor.SetPosition(5, 5);
    // An animation without a player must accept an update and then draw nothing, as the next check
    // shows.
    m_cursor.Update(Step(0.1f));
    EXPECT_TRUE(DrawnQuad().empty());
    m_cursor.Select(1);
    EXPECT_FALSE(DrawnQuad().empty());
}

} // namespace
