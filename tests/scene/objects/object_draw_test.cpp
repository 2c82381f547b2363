/*
 * Checks how a tree of scene objects is drawn: which part of its parent's transform a child takes,
 * how colour and blur are handed down, in which order objects are drawn and how clips, dragging
 * and animators act. Draw walks down from the object it is called on, and a TracedObject keeps the
 * state it was last drawn with, which the tests compare with hand-computed positions. Update comes
 * before Draw where animators are involved, since it fills the effects that Draw uses. World
 * matrices are kept between draws, so several tests draw the same tree again after a change.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/object_support.h"

namespace {

constexpr float kQuarterTurn = 1.5707963f;

// Mapping (0, 0) gives an object's position in the world. Mapping (1, 0) and subtracting that
// position gives its x axis with turn and scale.
zR_Vector3 Apply(const zR_Matrix4& matrix, float fX, float fY)
{
    return matrix.TransformPoint(zR_Vector3(fX, fY, 0.0f));
}

// Multiplies the animator alpha, as a relative "alp" animator does.
class AlphaFactor : public zR_ObjectAnimatorBase {
public:
    explicit AlphaFactor(float fFactor) : m_fFactor(fFactor) {}
    int GetCode() const override { return 8; }
    std::string GetKey() const override { return std::string(); }
    void Apply(zR_Object& object, const zR_FrameTime&) override
    {
        // Works on the effects and not on the object's own alpha, so the factor does not pile up
        // from frame to frame as long as the effects start afresh.
        object.GetAnimatorEffects().drawState.m_fAlpha *= m_fFactor;
    }
    bool TakeFire() override { return false; }
    bool IsFinished() const override { return false; }
    zR_DataScriptFunction GetFinishScript() const override { return zR_DataScriptFunction(); }

private:
    float m_fFactor;
};

// Fires on its second frame and ends on its third.
class ScriptedAnimator : public zR_ObjectAnimatorBase {
public:
    // The code and the key together identify an animator on its object. pApplied points to a
    // counter that several animators share, and it must outlive them.
    ScriptedAnimator(int nCode, std::string sKey, std::string sScript, int* pApplied)
        : m_nCode(nCode), m_sKey(std::move(sKey)), m_sScript(std::move(sScript)), m_pApplied(pApplied)
    {
    }
    int GetCode() const override { return m_nCode; }
    std::string GetKey() const override { return m_sKey; }
    void Apply(zR_Object& object, const zR_FrameTime&) override
    {
        ++m_nFrames;
        ++*m_pApplied;
        // Every animator adds 1, so after an update the offset equals the number of animators that
        // ran in that frame.
        object.GetAnimatorEffects().fOffsetX += 1.0f;
    }
    // Depends on the frame count alone and clears nothing, so the script is queued on the second
    // frame and again on the third, when the animator also ends.
    bool TakeFire() override { return m_nFrames == 2 || m_nFrames == 3; }
    bool IsFinished() const override { return m_nFrames >= 3; }
    zR_DataScriptFunction GetFinishScript() const override { return MakeScript(m_sScript); }

private:
    int m_nCode;
    std::string m_sKey;
    std::string m_sScript;
    int* m_pApplied;
    int m_nFrames = 0;
};

class ObjectDrawTest : public SceneTest {
protected:
    ObjectDrawTest()
    {
        // Three different poses tell the levels apart: the grandparent only moves, the parent
        // moves, turns and scales, and the child only moves. A missing or doubled part gives a
        // different position.
        m_grand.SetPos(1000.0f, 0.0f, 0.0f);
        m_pParent = new zR_Object("parent");
        m_pParent->SetPos(100.0f, 50.0f, 0.0f);
        m_pParent->SetAngle(kQuarterTurn);
        m_pParent->SetScale(2.0f, 2.0f);
        m_grand.Attach(m_pParent);
        m_pChild = new TracedObject("child", &m_journal);
        m_pChild->SetPos(10.0f, 0.0f, 0.0f);
        m_pParent->Attach(m_pChild);
    }

    // Declared before m_grand and so destroyed after it, because the traced child in that tree
    // holds a pointer to it.
    std::vector<std::string> m_journal;
    zR_Object m_grand{"grand"};
    // Set in the constructor and attached below m_grand; the tests use these pointers but do not
    // delete the objects.
    zR_Object* m_pParent;
    TracedObject* m_pChild;
    ClipRecordingRender m_render;
};

struct AttachRow {
    int nType;
    float fX, fY;         // where the child's origin lands
    float fDirX, fDirY;   // where its local x axis points (length included)
};

TEST_F(ObjectDrawTest, AttachTypesTakeTheirShareOfTheParentTransform)
{
    // Grandparent at (1000, 0); parent at (100, 50), a quarter turn, scale 2;
    // child at (10, 0).
    const std::vector<AttachRow> rows = {
        {0, 1100.0f, 30.0f, 0.0f, -2.0f}, // all of it
        {1, 1120.0f, 50.0f, 2.0f, 0.0f},  // scale and position, no rotation
        {2, 1110.0f, 50.0f, 1.0f, 0.0f},  // position only
        {3, 1010.0f, 0.0f, 1.0f, 0.0f},   // only the grandparent
        {7, 10.0f, 0.0f, 1.0f, 0.0f},     // nothing
        {-1, 10.0f, 0.0f, 1.0f, 0.0f},
    };
    // Row 0 traced: the child's (10, 0) is scaled to (20, 0), turned to (0, -20), moved by the
    // parent to (100, 30) and by the grandparent to (1100, 30). A positive quarter turn thus takes
    // the x axis to negative y. Row 1 leaves out the turn and gives 1000 + 100 + 20 = 1120.
    for (const AttachRow& row : rows) {
        SCOPED_TRACE(row.nType);
        // The tree is not rebuilt between rows, so a change of the attach type alone must make the
        // child's stored matrix out of date.
        m_pChild->SetAttachType(row.nType);
        m_grand.Draw(&m_render, zR_DrawState());

        const zR_Matrix4& world = m_pChild->m_lastDrawn.m_matWorld;
        const zR_Vector3 origin = Apply(world, 0.0f, 0.0f);
        const zR_Vector3 axis = Apply(world, 1.0f, 0.0f);
        EXPECT_NEAR(origin.x, row.fX, 1e-3f);
        EXPECT_NEAR(origin.y, row.fY, 1e-3f);
        EXPECT_NEAR(axis.x - origin.x, row.fDirX, 1e-4f);
        EXPECT_NEAR(axis.y - origin.y, row.fDirY, 1e-4f);
        // Both getters must agree with the matrix that was used for drawing.
        EXPECT_EQ(m_pChild->GetWorldMatrix(), world);
        EXPECT_EQ(m_pChild->GetWorldMatrixCache(), world);
    }
}

// A chain of attach type 1 under attach type 1 keeps every transform above it
// exactly once.
TEST_F(ObjectDrawTest, NestedAttachTypesKeepTheWholeChain)
{
    // The attach type leaves out a part of the direct parent's own transform and nothing higher
    // up: c does not lose the turn of top. In b's space c lies at 5, so it lands at 10 + 2 x 5 =
    // 20 along the turned axis, which is y = -20.
    zR_Object top("top");
    top.SetPos(1000.0f, 0.0f, 0.0f);
    top.SetAngle(kQuarterTurn);
    auto* pB = new zR_Object("b");
    pB->SetPos(10.0f, 0.0f, 0.0f);
    pB->SetScale(2.0f, 2.0f);
    top.Attach(pB);
    auto* pC = new TracedObject("c", nullptr);
    pC->SetPos(5.0f, 0.0f, 0.0f);
    pC->SetAttachType(1);
    pB->Attach(pC);
    auto* pD = new TracedObject("d", nullptr);
    pD->SetPos(1.0f, 0.0f, 0.0f);
    pD->SetAttachType(1);
    pC->Attach(pD);

    // The second pass draws an unchanged tree, where a reused matrix that had a parent's part
    // added once more would show.
    for (int nPass = 0; nPass < 2; ++nPass) {
        top.Draw(&m_render, zR_DrawState());
        const zR_Vector3 c = Apply(pC->m_lastDrawn.m_matWorld, 0.0f, 0.0f);
        EXPECT_NEAR(c.x, 1000.0f, 1e-3f);
        EXPECT_NEAR(c.y, -20.0f, 1e-3f);
        // (1 + 5) scaled by b, moved by b, then turned and moved by top.
        const zR_Vector3 d = Apply(pD->m_lastDrawn.m_matWorld, 0.0f, 0.0f);
        EXPECT_NEAR(d.x, 1000.0f, 1e-3f);
        EXPECT_NEAR(d.y, -22.0f, 1e-3f);
        EXPECT_EQ(pD->GetWorldMatrix(), pD->m_lastDrawn.m_matWorld);
    }
}

TEST_F(ObjectDrawTest, ColourAlphaGrayscaleAndBlurAreHandedDown)
{
    m_pParent->GetDrawStateRef().m_fAlpha = 0.5f;
    m_pParent->GetDrawStateRef().m_fColorR = 0.5f;
    m_pParent->GetDrawStateRef().m_nBlendMode = 3;
    m_pParent->GetDrawStateRef().m_fOffsetX = 7.0f;
    m_pParent->SetBlurRadius(2.0f);
    m_pChild->GetDrawStateRef().m_fAlpha = 0.5f;
    m_pChild->GetDrawStateRef().m_fColorR = 0.5f;
    m_pChild->GetDrawStateRef().m_fColorG = 0.25f;
    m_pChild->GetDrawStateRef().m_nFrame = 4;
    m_pChild->SetBlurRadius(1.5f);

    // Alpha and colour are multiplied down the tree, as in 0.5 x 0.5 = 0.25, whereas the blur
    // radii add up to 2 + 1.5 = 3.5. The parent's green is 1, so the child's 0.25 remains.
    m_grand.Draw(&m_render, zR_DrawState());
    zR_DrawState drawn = m_pChild->m_lastDrawn;
    EXPECT_FLOAT_EQ(drawn.m_fAlpha, 0.25f);
    EXPECT_FLOAT_EQ(drawn.m_fColorR, 0.25f);
    EXPECT_FLOAT_EQ(drawn.m_fColorG, 0.25f);
    EXPECT_FLOAT_EQ(drawn.m_fColorB, 1.0f);
    EXPECT_FLOAT_EQ(drawn.m_fBlurRadius, 3.5f);
    EXPECT_EQ(drawn.m_fGrayscale, 0.0f);
    // Frame, blend mode and offset are the object's own.
    EXPECT_EQ(drawn.m_nFrame, 4);
    EXPECT_EQ(drawn.m_nBlendMode, 0);
    EXPECT_EQ(drawn.m_fOffsetX, 0.0f);

    m_pParent->SetGrayscale(true);
    m_pChild->InsertAnimator(std::make_unique<AlphaFactor>(0.5f));
    // Update has to run before the draw, as it is what applies the animator. The alpha is then
    // 0.25 x 0.5 = 0.125.
    m_grand.Update(zR_FrameTime(0.016f, 0.016f, 0.0f));
    m_grand.Draw(&m_render, zR_DrawState());
    // drawn is a copy of the earlier state, so it has to be fetched again after the new draw.
    drawn = m_pChild->m_lastDrawn;
    EXPECT_FLOAT_EQ(drawn.m_fAlpha, 0.125f);
    EXPECT_EQ(drawn.m_fGrayscale, 1.0f);
}

TEST_F(ObjectDrawTest, DrawOrderFollowsDepthAndSkipsHiddenSubtrees)
{
    zR_Object root("root");
    auto* pBack = new TracedObject("back", &m_journal);
    auto* pFront = new TracedObject("front", &m_journal);
    auto* pHidden = new TracedObject("hidden", &m_journal);
    pFront->SetPosZ(2.0f);
    pHidden->SetPosZ(1.0f);
    pHidden->SetVisible(false);
    pHidden->Attach(new TracedObject("under_hidden", &m_journal));
    pBack->Attach(new TracedObject("back_child", &m_journal));
    // Attached in the reverse of the depth order, so drawing by order of attachment would fail.
    root.Attach(pFront);
    root.Attach(pHidden);
    root.Attach(pBack);

    // Drops what was noted before this point, so the journal holds the entries of one draw.
    m_journal.clear();
    root.Draw(&m_render, zR_DrawState());
    // The child of back comes before front: a subtree is finished before the next sibling begins.
    // hidden takes under_hidden with it, although that one is itself visible.
    EXPECT_EQ(m_journal, (std::vector<std::string>{"back draw", "back_child draw", "front draw"}));

    m_journal.clear();
    // The object itself is still drawn; only its children are left out.
    pBack->SetDrawChildren(false);
    root.Draw(&m_render, zR_DrawState());
    EXPECT_EQ(m_journal, (std::vector<std::string>{"back draw", "front draw"}));
}

TEST_F(ObjectDrawTest, CropRectangleBecomesAScreenClip)
{
    zR_Object root("root");
    auto* pCrop = new TracedObject("crop", &m_journal);
    pCrop->SetPos(10.0f, 20.0f, 0.0f);
    pCrop->SetScale(2.0f, 2.0f);
    pCrop->SetCropRect(zR_Rect(0.0f, 0.0f, 100.0f, 50.0f));
    // The crop rectangle is set and switched on by two separate calls.
    pCrop->SetCropRectInit(true);
    root.Attach(pCrop);

    root.Draw(&m_render, zR_DrawState());
    ASSERT_EQ(m_render.m_vPushed.size(), 1u);
    // The corner is moved to (10, 20) and the size is scaled to 200 x 100. The last two numbers
    // are a width and a height, since a right edge would be 210.
    EXPECT_EQ(m_render.m_vPushed[0], zR_Rect(10.0f, 20.0f, 200.0f, 100.0f));
    EXPECT_EQ(m_render.m_nPops, 1);
    EXPECT_TRUE(m_render.GetClipStack().empty());

    // A refused rectangle is not popped.
    pCrop->SetCropRect(zR_Rect(0.0f, 0.0f, 0.0f, 50.0f));
    // The counts run on over both draws, so 1 and 1 mean that the empty rectangle added neither a
    // push nor a pop. A pop without its push would take away a clip set further up.
    root.Draw(&m_render, zR_DrawState());
    EXPECT_EQ(m_render.m_vPushed.size(), 1u);
    EXPECT_EQ(m_render.m_nPops, 1);
}

TEST_F(ObjectDrawTest, DraggedObjectIsDrawnAtTheDragPositionKeepingItsTurn)
{
    m_pChild->SetDragged(true);
    m_pChild->SetDragPos(300.0f, 400.0f, 0.0f);
    m_grand.Draw(&m_render, zR_DrawState());

    const zR_Matrix4& world = m_pChild->m_lastDrawn.m_matWorld;
    // The fourth row of the matrix holds the translation. It is exactly the drag position, with
    // nothing of the parent or grandparent added.
    EXPECT_EQ(world.m[3][0], 300.0f);
    EXPECT_EQ(world.m[3][1], 400.0f);
    const zR_Vector3 axis = Apply(world, 1.0f, 0.0f);
    EXPECT_NEAR(axis.x - 300.0f, 0.0f, 1e-4f);
    // The parent's quarter turn and scale of 2 still act on the child; dragging replaces the
    // position alone.
    EXPECT_NEAR(axis.y - 400.0f, -2.0f, 1e-4f);

    // The drag position is kept only while the object is dragged.
    m_pChild->SetDragged(false);
    m_pChild->SetDragPos(1.0f, 1.0f, 0.0f);
    EXPECT_EQ(m_pChild->GetDragPosX(), 300.0f);
}

// The drag position is where the dragged object is drawn in the world. A
// child that takes only part of its transform (attach types 1 and 2) stays
// with it there; the grandparent's transform is not added on top, which
// would draw the child a grandparent's offset away from its parent.
TEST_F(ObjectDrawTest, PartlyAttachedChildrenOfADraggedParentStayWithIt)
{
    m_pParent->SetDragged(true);
    m_pParent->SetDragPos(500.0f, 300.0f, 0.0f);
    const std::vector<AttachRow> rows = {
        {0, 500.0f, 280.0f, 0.0f, -2.0f},
        {1, 520.0f, 300.0f, 2.0f, 0.0f},
        {2, 510.0f, 300.0f, 1.0f, 0.0f},
        {3, 1010.0f, 0.0f, 1.0f, 0.0f},
    };
    // The parent's place is (500, 300) in the world. Type 1 adds the scaled 2 x 10 and gives 520;
    // type 2 adds the plain 10 and gives 510. Type 3 skips the parent, dragged or not, and gives
    // 1000 + 10.
    for (const AttachRow& row : rows) {
        SCOPED_TRACE(row.nType);
        m_pChild->SetAttachType(row.nType);
        m_grand.Draw(&m_render, zR_DrawState());
        const zR_Matrix4& world = m_pChild->m_lastDrawn.m_matWorld;
        const zR_Vector3 origin = Apply(world, 0.0f, 0.0f);
        const zR_Vector3 axis = Apply(world, 1.0f, 0.0f);
        EXPECT_NEAR(origin.x, row.fX, 1e-3f);
        EXPECT_NEAR(origin.y, row.fY, 1e-3f);
        EXPECT_NEAR(axis.x - origin.x, row.fDirX, 1e-4f);
        EXPECT_NEAR(axis.y - origin.y, row.fDirY, 1e-4f);
    }
    m_pParent->SetDragged(false);
}

// The world matrix of a clean object is reused from its last computation
// when its parent's part is unchanged. After each change, drawn twice, the
// tree must give bit for bit what a tree built fresh in that pose gives.
TEST_F(ObjectDrawTest, ReusedWorldMatricesFollowEveryChangeAboveAndBelow)
{
    struct Change {
        const char* szWhat;
        std::function<void(zR_Object& grand, zR_Object& parent, zR_Object& child)> apply;
    };
    // The changes pile up, so their order matters: the parent is scaled while the child is
    // attached by position only, and the grandparent moves while the child is dragged. A new entry
    // alters the pose for those after it.
    const std::vector<Change> changes = {
        {"nothing", [](zR_Object&, zR_Object&, zR_Object&) {}},
        {"parent moved", [](zR_Object&, zR_Object& parent, zR_Object&) { parent.SetPos(7.0f, 9.0f, 0.0f); }},
        {"grandparent turned", [](zR_Object& grand, zR_Object&, zR_Object&) { grand.SetAngle(0.5f); }},
        {"child attached by position", [](zR_Object&, zR_Object&, zR_Object& child) { child.SetAttachType(2); }},
        {"parent scaled under a partial attach",
         [](zR_Object&, zR_Object& parent, zR_Object&) { parent.SetScale(3.0f, 0.5f); }},
        {"child dragged", [](zR_Object&, zR_Object&, zR_Object& child) {
             // This has to come first, as a drag position given to an object that is not dragged
             // is ignored.
             child.SetDragged(true);
             child.SetDragPos(40.0f, 60.0f, 0.0f);
         }},
        {"grandparent moved under the drag", [](zR_Object& grand, zR_Object&, zR_Object&) { grand.SetPosX(5.0f); }},
        {"child dropped", [](zR_Object&, zR_Object&, zR_Object& child) { child.SetDragged(false); }},
        {"child fully attached again", [](zR_Object&, zR_Object&, zR_Object& child) { child.SetAttachType(0); }},
    };

    // The deduced return type is a plain matrix, so each result is a copy and the next draw cannot
    // change it.
    const auto drawnWorld = [this](zR_Object& grand, TracedObject& child) {
        grand.Draw(&m_render, zR_DrawState());
        return child.m_lastDrawn.m_matWorld;
    };
    for (size_t nUpTo = 0; nUpTo < changes.size(); ++nUpTo) {
        SCOPED_TRACE(changes[nUpTo].szWhat);
        changes[nUpTo].apply(m_grand, *m_pParent, *m_pChild);
        // The first draw has to notice the change; the second finds nothing changed and may reuse
        // what is stored.
        const zR_Matrix4 first = drawnWorld(m_grand, *m_pChild);
        const zR_Matrix4 second = drawnWorld(m_grand, *m_pChild);

        // Repeats the pose built by the fixture's constructor, so a change to those numbers has to
        // be made here as well. This tree is drawn once, after its changes, and has no older
        // matrices to reuse.
        zR_Object grand("fresh_grand");
        grand.SetPos(1000.0f, 0.0f, 0.0f);
        auto* pParent = new zR_Object("fresh_parent");
        pParent->SetPos(100.0f, 50.0f, 0.0f);
        pParent->SetAngle(kQuarterTurn);
        pParent->SetScale(2.0f, 2.0f);
        grand.Attach(pParent);
        auto* pChild = new TracedObject("fresh_child", nullptr);
        pChild->SetPos(10.0f, 0.0f, 0.0f);
        pParent->Attach(pChild);
        // At most one object is dragged at a time: the fixture's child is released while the fresh
        // one goes through the same changes, and gets its state back afterwards. Its drag position
        // survives this, as releasing does not reset it.
        const bool bDragged = m_pChild->IsDragged();
        m_pChild->SetDragged(false);
        for (size_t i = 0; i <= nUpTo; ++i)
            changes[i].apply(grand, *pParent, *pChild);
        const zR_Matrix4 expected = drawnWorld(grand, *pChild);
        pChild->SetDragged(false);
        m_pChild->SetDragged(bDragged);

        // Compared without a tolerance, so a reused matrix has to equal a newly computed one.
        EXPECT_EQ(first, expected);
        EXPECT_EQ(second, expected);
    }
    m_pChild->SetDragged(false);
}

TEST_F(ObjectDrawTest, WorldMatrixAndIntersection)
{
    zR_Object root("root");
    root.SetPos(100.0f, 0.0f, 0.0f);
    root.SetScale(2.0f, 2.0f);
    auto* pA = new zR_Object("a");
    pA->SetPos(10.0f, 0.0f, 0.0f);
    pA->SetInputRect(zR_Rect(0.0f, 0.0f, 10.0f, 10.0f));
    root.Attach(pA);
    // Nothing has been drawn yet, so the matrix is computed on request: 100 + 2 x 10 = 120.
    const zR_Vector3 origin = Apply(pA->GetWorldMatrix(), 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(origin.x, 120.0f);
    EXPECT_FLOAT_EQ(origin.y, 0.0f);

    auto* pB = new zR_Object("b");
    pB->SetPos(15.0f, 5.0f, 0.0f);
    pB->SetInputRect(zR_Rect(0.0f, 0.0f, 10.0f, 10.0f));
    root.Attach(pB);
    // In the world, a covers x from 120 to 140 and b from 130 to 150, and in y they share 10 to
    // 20. After the move b starts at 160, and the answer changes without a draw in between.
    EXPECT_TRUE(pA->Intersects(pB));
    pB->SetPos(30.0f, 0.0f, 0.0f);
    EXPECT_FALSE(pA->Intersects(pB));
    EXPECT_FALSE(pA->Intersects(nullptr));
}

TEST_F(ObjectDrawTest, AnimatorsFireTheirScriptAndAreDroppedWhenEnded)
{
    int nApplied = 0;
    zR_Object object("mover");
    object.InsertAnimator(std::make_unique<ScriptedAnimator>(0, "", "first", &nApplied));
    // Has the same code and key as the one before and replaces it, so "first" is never applied or
    // queued. The two with code 13 differ in their key and stay side by side.
    object.InsertAnimator(std::make_unique<ScriptedAnimator>(0, "", "second", &nApplied));
    object.InsertAnimator(std::make_unique<ScriptedAnimator>(13, "frame", "frame", &nApplied));
    object.InsertAnimator(std::make_unique<ScriptedAnimator>(13, "alp", "alp", &nApplied));
    ASSERT_EQ(object.GetAnimatorCount(), 3u);

    const zR_FrameTime frame(0.016f, 0.016f, 0.0f);
    object.Update(frame);
    EXPECT_FLOAT_EQ(object.GetAnimatorEffects().fOffsetX, 3.0f);
    EXPECT_TRUE(m_events.Take().empty());
    object.Update(frame);
    // Take also empties the record, so each check sees the scripts of its own update, in the order
    // in which the animators were inserted.
    EXPECT_EQ(m_events.Take(), (std::vector<std::string>{"second@mover", "frame@mover", "alp@mover"}));

    // Computing the matrix clears the dirty mark, so the checks below show what a removal does.
    // One that matches no animator must leave the object clean.
    object.GetWorldMatrix();
    object.RemoveAnimator(13, "nothing");
    EXPECT_FALSE(object.IsDirty());
    object.RemoveAnimator(13, "frame");
    ASSERT_EQ(object.GetAnimatorCount(), 2u);
    // Its offsets are gone from the next frame on, so the matrix is rebuilt.
    EXPECT_TRUE(object.IsDirty());
    object.GetWorldMatrix();
    // Third frame for the remaining two: their scripts are queued before they are dropped, or the
    // last fire would be lost.
    object.Update(frame);
    EXPECT_EQ(m_events.Take(), (std::vector<std::string>{"second@mover", "alp@mover"}));
    EXPECT_EQ(object.GetAnimatorCount(), 0u);
    EXPECT_TRUE(object.IsDirty());

    // The effects vanish at the next frame once the animators are gone.
    object.Update(frame);
    EXPECT_FLOAT_EQ(object.GetAnimatorEffects().fOffsetX, 0.0f);
    // Three animators ran in each of the first two updates and two in the third: 3 + 3 + 2 = 8.
    // The fourth update had none left.
    EXPECT_EQ(nApplied, 8);
}

} // namespace
