/*
 * Tests how an input event finds its object in the tree, without a hub: events go straight into a
 * local root, which returns the object hit or null. The walk prefers what lies on top, respects
 * crop rectangles and input flags, and skips a dragged object. Being hit and running a script are
 * separate results, so many tests check both the returned object and the event list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/object_support.h"

namespace {

// Remembers whether the event it was offered came clipped.
class ClipWitness : public zR_Object {
public:
    explicit ClipWitness(const std::string& sName) : zR_Object(sName) {}
    bool OnInput(const zR_InputEvent& event, zR_Object* pCurrentHit, const zR_DrawState& state) override
    {
        // Recorded before the base class decides about the hit, so events that end up hitting
        // nothing are seen too.
        m_vSeenClipped.push_back(event.clipped);
        return zR_Object::OnInput(event, pCurrentHit, state);
    }
    std::vector<bool> m_vSeenClipped;
};

// The input rectangle is relative to the position: a box at (50, 50) with size 100 covers 50 to
// 150. The caller must attach the result, which is a bare pointer.
zR_Object* MakeBox(const std::string& sName, float fX, float fY, float fW, float fH)
{
    auto* pBox = new zR_Object(sName);
    pBox->SetPos(fX, fY, 0.0f);
    pBox->SetInputRect(zR_Rect(0.0f, 0.0f, fW, fH));
    GiveEventScripts(*pBox);
    return pBox;
}

zR_InputEvent Pointer(int nType, float fX, float fY)
{
    return zR_InputEvent(nType, zR_PointerKey, 0, fX, fY);
}

class ObjectInputTest : public SceneTest {
protected:
    // Each call begins with no earlier hit and a fresh draw state, so one query cannot influence
    // the next.
    zR_Object* HitAt(int nType, float fX, float fY)
    {
        return m_root.HandleInput(Pointer(nType, fX, fY), nullptr, zR_DrawState());
    }

    zR_Object m_root{"root"};
};

TEST_F(ObjectInputTest, TopmostOfOverlappingSiblingsIsHit)
{
    zR_Object* pUnder = MakeBox("under", 0.0f, 0.0f, 100.0f, 100.0f);
    zR_Object* pOver = MakeBox("over", 50.0f, 50.0f, 100.0f, 100.0f);
    m_root.Attach(pUnder);
    m_root.Attach(pOver);

    // The point (75, 75) lies in both boxes and the one attached later wins; (25, 25) below lies
    // only in the first.
    EXPECT_EQ(HitAt(zR_Input_PointerDown, 75.0f, 75.0f), pOver);
    EXPECT_EQ(m_events.Take(), std::vector<std::string>{"over.mdown@over"});
    EXPECT_EQ(HitAt(zR_Input_PointerUp, 25.0f, 25.0f), pUnder);
    EXPECT_EQ(m_events.Take(), std::vector<std::string>{"under.mup@under"});
    EXPECT_EQ(HitAt(zR_Input_PointerDown, 500.0f, 500.0f), nullptr);
    EXPECT_TRUE(m_events.Take().empty());

    // Depth decides over attachment order.
    pUnder->SetPosZ(1.0f);
    // Update runs between the change of depth and the next hit test; the box with z 1 then lies
    // above the one with z 0.
    m_root.Update(zR_FrameTime());
    EXPECT_EQ(HitAt(zR_Input_PointerMove, 75.0f, 75.0f), pUnder);
}

TEST_F(ObjectInputTest, CropRectangleClipsTheSubtree)
{
    auto* pFrame = new ClipWitness("frame");
    pFrame->SetPos(100.0f, 100.0f, 0.0f);
    pFrame->SetInputRect(zR_Rect(0.0f, 0.0f, 50.0f, 50.0f));
    pFrame->SetCropRect(zR_Rect(0.0f, 0.0f, 50.0f, 50.0f));
    pFrame->SetCropRectInit(true);
    auto* pWide = new ClipWitness("wide");
    // The child spans x 100 to 300 in root space, but its parent's crop ends at 150. At (200, 110)
    // the point is inside the child and outside the crop.
    pWide->SetInputRect(zR_Rect(0.0f, 0.0f, 200.0f, 20.0f));
    pFrame->Attach(pWide);
    m_root.Attach(pFrame);

    // Inside the crop rectangle the child is found first.
    EXPECT_EQ(HitAt(zR_Input_PointerMove, 110.0f, 110.0f), pWide);
    // The part of the child that sticks out cannot be hit, nor the frame there.
    EXPECT_EQ(HitAt(zR_Input_PointerMove, 200.0f, 110.0f), nullptr);
    // Both objects are still offered the second event, but it comes marked as clipped, which is
    // what prevents the hit.
    EXPECT_EQ(pWide->m_vSeenClipped, (std::vector<bool>{false, true}));
    EXPECT_EQ(pFrame->m_vSeenClipped, (std::vector<bool>{false, true}));

    // The crop rectangle turns with the object in the hit test.
    pFrame->SetAngle(3.14159265f);
    // Half a turn about (100, 100) moves the frame from 100..150 to 50..100 on both axes, so (90,
    // 70) is now inside and (110, 110) outside. The turned child covers only y 80 to 100, so the
    // frame itself is hit.
    EXPECT_EQ(HitAt(zR_Input_PointerMove, 90.0f, 70.0f), pFrame);
    EXPECT_EQ(HitAt(zR_Input_PointerMove, 110.0f, 110.0f), nullptr);
}

TEST_F(ObjectInputTest, InputFlagsHideSubtreesOrChildren)
{
    zR_Object* pParent = MakeBox("parent", 0.0f, 0.0f, 100.0f, 100.0f);
    zR_Object* pChild = MakeBox("child", 0.0f, 0.0f, 50.0f, 50.0f);
    pParent->Attach(pChild);
    m_root.Attach(pParent);

    EXPECT_EQ(HitAt(zR_Input_PointerMove, 10.0f, 10.0f), pChild);
    // This flag hides only the children, so the parent takes the hit. Disabling input below
    // removes the parent and its whole subtree, even with the children's flag on again.
    pParent->SetInputChildren(false);
    EXPECT_EQ(HitAt(zR_Input_PointerMove, 10.0f, 10.0f), pParent);
    pParent->SetInputChildren(true);
    pParent->SetInputEnabled(false);
    EXPECT_EQ(HitAt(zR_Input_PointerDown, 10.0f, 10.0f), nullptr);
    EXPECT_TRUE(m_events.Take().empty());
}

TEST_F(ObjectInputTest, OnlyPressAndReleaseQueueScripts)
{
    zR_Object* pBox = MakeBox("box", 0.0f, 0.0f, 100.0f, 100.0f);
    m_root.Attach(pBox);

    // These types still find the box under the pointer, whereas the key events below find nothing.
    // The box has scripts, so the empty list at the end comes from the event types.
    const std::vector<int> walking = {zR_Input_Char, zR_Input_PointerMove, zR_Input_PointerLeave, zR_Input_Wheel};
    for (int nType : walking) {
        EXPECT_EQ(HitAt(nType, 10.0f, 10.0f), pBox) << nType;
    }
    EXPECT_EQ(HitAt(zR_Input_KeyDown, 10.0f, 10.0f), nullptr);
    EXPECT_EQ(HitAt(zR_Input_KeyUp, 10.0f, 10.0f), nullptr);
    EXPECT_TRUE(m_events.Take().empty());
}

TEST_F(ObjectInputTest, WhileSomethingIsDraggedNothingQueuesPressOrRelease)
{
    zR_Object* pTarget = MakeBox("target", 0.0f, 0.0f, 100.0f, 100.0f);
    zR_Object* pCarried = MakeBox("carried", 0.0f, 0.0f, 100.0f, 100.0f);
    m_root.Attach(pTarget);
    // Attached last, so it would be the topmost hit if it were not dragged.
    m_root.Attach(pCarried);
    pCarried->SetDragged(true);

    // The dragged object never counts: the one beneath it is found.
    EXPECT_EQ(HitAt(zR_Input_PointerDown, 10.0f, 10.0f), pTarget);
    EXPECT_EQ(HitAt(zR_Input_PointerUp, 10.0f, 10.0f), pTarget);
    // The target was found both times, yet its press and release scripts stay silent for as long
    // as another object is dragged.
    EXPECT_TRUE(m_events.Take().empty());
}

} // namespace
