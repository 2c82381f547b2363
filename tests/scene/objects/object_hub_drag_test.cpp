/*
 * Drives pointer drags through the hub and compares the script events that come out, in order. A
 * draggable item lies on a large floor, so the floor shows what the pointer finds beneath a
 * dragged item. A drag begins at the press, or with SetRealDrag only once the pointer has moved
 * far enough. A press, a release or StopDrag merely asks for the drop, and the next Tick completes
 * it, so the tests tick before they check the final state. Take also empties the event list, so
 * each expectation covers just the events since the previous one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/object_hub_support.h"

namespace {

using Events = std::vector<std::string>;

// The item covers 40 to 60 on both axes, so (50, 50) is its centre and also lies on the floor. It
// is added after the floor and is the one hit there.
class ObjectHubDragTest : public HubTest {
protected:
    ObjectHubDragTest()
    {
        m_pFloor = AddBox("floor", 0.0f, 0.0f, 1000.0f, 1000.0f);
        m_pItem = AddBox("item", 40.0f, 40.0f, 20.0f, 20.0f);
        m_pItem->SetDragEnabled(true);
    }

    zR_Object* m_pFloor;
    zR_Object* m_pItem;
};

struct ThresholdRow {
    float fDx, fDy;
    bool bStarts;
};

TEST_F(ObjectHubDragTest, RealDragStartsOnlyPastTwoUnits)
{
    m_pItem->SetRealDrag(true);
    // The limit applies to each axis, not to the distance: (2, 2) is about 2.83 units away and
    // starts nothing, while (2.5, 0) does. Exactly 2 is still too little, and the sign does not
    // matter.
    const std::vector<ThresholdRow> rows = {
        {2.0f, 0.0f, false}, {0.0f, -2.0f, false}, {2.0f, 2.0f, false},
        {2.5f, 0.0f, true},  {0.0f, -2.5f, true},  {-3.0f, 1.0f, true},
    };
    for (const ThresholdRow& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.fDx << ", " << row.fDy);
        Press(50.0f, 50.0f);
        EXPECT_EQ(m_events.Take(), Events{"item.mdown@item"});
        EXPECT_EQ(m_hub.GetPressedObject(), m_pItem);

        Move(50.0f + row.fDx, 50.0f + row.fDy);
        Release(50.0f + row.fDx, 50.0f + row.fDy);
        if (row.bStarts) {
            // The move that starts the drag hit the item before it was
            // dragged, so no hover changes then; the release drops it.
            EXPECT_EQ(m_events.Take(), (Events{"item.startdrag@item", "item.drag@item", "item.dragdrop@item"}));
            Tick();
            EXPECT_TRUE(m_events.Take().empty());
        } else {
            // Without a drag the move is an ordinary hover, and the release gives the item its
            // normal mup.
            EXPECT_EQ(m_events.Take(), (Events{"item.menter@item", "item.mup@item"}));
            Tick();
        }
        EXPECT_EQ(zR_ObjectHub::GetDraggedObject(), nullptr);
        EXPECT_EQ(m_hub.GetPressedObject(), nullptr);

        // Back to a clean hover state for the next row.
        Move(5000.0f, 5000.0f);
        // Throws away whatever leaving the item produced, so the next row's first check sees only
        // its own press.
        m_events.Take();
    }
}

TEST_F(ObjectHubDragTest, ClickToPickUpDropsAtTheNextPress)
{
    Move(50.0f, 50.0f);
    EXPECT_EQ(m_events.Take(), Events{"item.menter@item"});

    Press(50.0f, 50.0f);
    // Without SetRealDrag the press itself picks the item up, and the hover ends before the drag
    // starts.
    EXPECT_EQ(m_events.Take(), (Events{"item.mdown@item", "item.mleave@item", "item.startdrag@item"}));
    EXPECT_EQ(zR_ObjectHub::GetDraggedObject(), m_pItem);
    EXPECT_EQ(m_pItem->GetDragPosX(), 50.0f);

    // Releasing the button does not drop an item picked up by a click, and neither does a Tick.
    Release(50.0f, 50.0f);
    Tick();
    EXPECT_TRUE(m_events.Take().empty());
    EXPECT_EQ(zR_ObjectHub::GetDraggedObject(), m_pItem);

    Move(300.0f, 300.0f);
    EXPECT_EQ(m_events.Take(), (Events{"item.drag@item", "floor.menter_drag@floor"}));
    // The item is drawn at the pointer, not where it lies.
    m_hub.DrawScene(nullptr);
    EXPECT_EQ(m_pItem->GetWorldMatrixCache().m[3][0], 300.0f);

    // The second press, anywhere, drops it; no press script while dragging.
    Press(300.0f, 300.0f);
    EXPECT_EQ(m_events.Take(), Events{"item.dragdrop@item"});
    EXPECT_TRUE(m_hub.IsDropPending());
    // No drag events while the drop is pending.
    Move(310.0f, 300.0f);
    EXPECT_TRUE(m_events.Take().empty());
    Tick();
    // With the drag over, the floor gets the plain menter in place of the drag variant.
    EXPECT_EQ(m_events.Take(), Events{"floor.menter@floor"});
    EXPECT_EQ(zR_ObjectHub::GetDraggedObject(), nullptr);
}

TEST_F(ObjectHubDragTest, DoNotDropKeepsTheObjectOnThePointer)
{
    // The first press picks the item up; the second asks for the drop.
    Press(50.0f, 50.0f);
    Press(60.0f, 60.0f);
    m_events.Take();
    ASSERT_TRUE(m_hub.IsDropPending());

    // As the event_dragdrop script would.
    m_hub.SetDoNotDrop();
    Tick();
    EXPECT_EQ(zR_ObjectHub::GetDraggedObject(), m_pItem);
    // The Tick uses up the request, so it holds back one drop only; the next press and Tick below
    // do end the drag.
    EXPECT_FALSE(m_hub.IsDoNotDrop());
    EXPECT_TRUE(m_events.Take().empty());
    Move(70.0f, 70.0f);
    EXPECT_EQ(m_events.Take(), (Events{"item.drag@item", "floor.menter_drag@floor"}));

    Press(70.0f, 70.0f);
    Tick();
    EXPECT_EQ(m_events.Take(), (Events{"item.dragdrop@item", "floor.menter@floor"}));
    EXPECT_EQ(zR_ObjectHub::GetDraggedObject(), nullptr);
}

TEST_F(ObjectHubDragTest, StopDragWithoutADraggedObjectDoesNothing)
{
    m_hub.StopDrag();
    EXPECT_FALSE(m_hub.IsDropPending());
    EXPECT_TRUE(m_events.Take().empty());
}

TEST_F(ObjectHubDragTest, ScriptStartedDragBeginsAtThePointer)
{
    Move(120.0f, 130.0f);
    m_events.Take();
    m_hub.StartDrag(m_pItem);
    EXPECT_EQ(m_events.Take(), Events{"item.startdrag@item"});
    // A drag started by a call has no press to take its position from, so it uses the last pointer
    // position.
    EXPECT_EQ(m_pItem->GetDragPosX(), 120.0f);
    EXPECT_EQ(m_pItem->GetDragPosY(), 130.0f);
}

// A drag started while a drop is pending is not cut short by that drop.
TEST_F(ObjectHubDragTest, StartDragDuringAPendingDropGoesOnDragging)
{
    zR_Object* pOther = AddBox("other", 500.0f, 500.0f, 10.0f, 10.0f);
    m_hub.StartDrag(m_pItem);
    m_hub.StopDrag();
    m_hub.StartDrag(pOther);
    // This Tick would have finished the item's drop; it must leave the newer drag alone and still
    // clear the pending state.
    Tick();
    EXPECT_EQ(zR_ObjectHub::GetDraggedObject(), pOther);
    EXPECT_FALSE(m_hub.IsDropPending());
}

TEST_F(ObjectHubDragTest, DeletingTheDraggedObjectEndsTheDragQuietly)
{
    Press(50.0f, 50.0f);
    m_events.Take();
    delete m_pItem;
    // The fixture's pointer would dangle after the delete.
    m_pItem = nullptr;
    EXPECT_EQ(zR_ObjectHub::GetDraggedObject(), nullptr);
    Move(70.0f, 70.0f);
    Press(70.0f, 70.0f);
    Tick();
    // No drag or dragdrop event appears, and the floor gets plain hover and press events, so the
    // hub is back in its normal state.
    EXPECT_EQ(m_events.Take(), (Events{"floor.menter@floor", "floor.mdown@floor"}));
}

} // namespace
