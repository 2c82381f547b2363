// The scroll container in the live scene: the layout of its cells, drags
// that snap to whole cells, the drag threshold, the wheel and the triggers.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "game/kinds/scroll_container.h"
#include "support/game_kinds_support.h"

namespace {

using namespace kinds_test;

// The view runs from x = 100 to 400, so a child's position is this start plus its place in the
// row.
constexpr float kViewX = 100.0f;
// Half the view's height, so that pointer events with x from 100 to 400 fall inside it.
constexpr float kRowY = 50.0f;

// Tests drive the row through the world's input and frames, then read its state and the queued
// triggers. m_vChildren holds plain pointers and MakeRow appends to it, so a test that builds
// several rows must clear it after deleting one, or index 0 would still mean a cell of the old
// row.
class ScrollTest : public ::testing::Test {
protected:
    // A row 300 units wide from x = 100 with cells of 64 and that many children.
    zA_ScrollContainer* MakeRow(int nChildren, zR_DataTable table = zR_DataTable())
    {
        table.SetString("begindragtrig", "begin");
        table.SetString("enddragtrig", "end");
        auto* pRow = m_world.Make<zA_ScrollContainer>("scrollcontainer", "row", table);
        const zR_Rect view(kViewX, 0.0f, 300.0f, 100.0f);
        pRow->SetCropRect(view);
        pRow->SetCropRectInit(true);
        // Crop and input rectangle are the same, so what is visible is also what answers the
        // pointer.
        pRow->SetInputRect(view);
        for (int i = 0; i < nChildren; ++i)
            m_vChildren.push_back(m_world.Make<zR_Object>("obj", "cell" + std::to_string(i), {}, pRow));
        // One frame lays out the children, so their positions can be read as soon as this returns.
        m_world.Frame();
        return pRow;
    }
    void Press(float fX) { m_world.Input(zR_InputEvent(zR_Input_PointerDown, 0, 0, fX, kRowY)); }
    void Move(float fX) { m_world.Input(zR_InputEvent(zR_Input_PointerMove, 0, 0, fX, kRowY)); }
    void Release(float fX) { m_world.Input(zR_InputEvent(zR_Input_PointerUp, 0, 0, fX, kRowY)); }
    void Wheel(int nValue) { m_world.Input(zR_InputEvent(zR_Input_Wheel, 0, nValue, 200.0f, kRowY)); }
    // Sets the position the way a script does, by loading a table that holds this single key.
    void ScrollTo(zA_ScrollContainer* pRow, int nPos)
    {
        zR_DataTable table;
        table.WriteInt("scrollpos", nPos);
        pRow->Load(table);
    }

    KindsWorld m_world;
    std::vector<zR_Object*> m_vChildren;
};

TEST_F(ScrollTest, ChildrenThatFitAreCentredAndLandAtOnce)
{
    MakeRow(3);
    // (300 - 192) / 2 + 32 = 86 from the view start.
    EXPECT_FLOAT_EQ(m_vChildren[0]->GetPosX(), kViewX + 86.0f);
    // The next cells follow at 64 units: 86 + 64 = 150, then 214.
    EXPECT_FLOAT_EQ(m_vChildren[1]->GetPosX(), kViewX + 150.0f);
    EXPECT_FLOAT_EQ(m_vChildren[2]->GetPosX(), kViewX + 214.0f);
}

TEST_F(ScrollTest, ChildrenMoveHalfTheWayEachFrameAfterAScroll)
{
    zA_ScrollContainer* pRow = MakeRow(10);
    // A row longer than its view is not centred: the first cell starts at the view's edge and its
    // middle is half a cell, 32, further on.
    EXPECT_FLOAT_EQ(m_vChildren[0]->GetPosX(), kViewX + 32.0f);
    // 300 / 64 is 4.69, so four whole cells are visible and 10 - 4 = 6 positions remain to scroll.
    EXPECT_EQ(pRow->GetMaxPos(), 6);
    ScrollTo(pRow, 1);
    m_world.Frame();
    // Position 1 moves the target from 32 to -32. Half of the 64 units gives 0, half of the
    // remaining 32 gives -16.
    EXPECT_FLOAT_EQ(m_vChildren[0]->GetPosX(), kViewX);
    m_world.Frame();
    EXPECT_FLOAT_EQ(m_vChildren[0]->GetPosX(), kViewX - 16.0f);
}

TEST_F(ScrollTest, ReleasedDragsSnapToWholeCells)
{
    struct Case {
        const char* szWhat;
        int nStart;
        float fDrag;
        int nPos;
        float fOffset; // right after the release
    };
    // A drag to the left goes on in the row. From 0, -40 is nearer to one cell than to none:
    // position 1, with -40 + 64 = 24 left to glide. From 3, +40 gives position 2 and 40 - 64 =
    // -24. At either end the position cannot move, so the whole drag stays as offset.
    const std::vector<Case> vCases = {
        {"40 toward the start", 0, -40.0f, 1, 24.0f},
        {"40 back at the first cell", 0, 40.0f, 0, 40.0f},
        {"40 on at the last cell", 6, -40.0f, 6, -40.0f},
        {"a cell and a half on", 2, -100.0f, 4, 0.0f},
        {"40 back", 3, 40.0f, 2, -24.0f},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.szWhat);
        zA_ScrollContainer* pRow = MakeRow(10);
        ScrollTo(pRow, c.nStart);
        Press(250.0f);
        Move(250.0f + c.fDrag);
        EXPECT_TRUE(pRow->IsDragging());
        m_world.Frame();
        Release(250.0f + c.fDrag);
        // Position and offset are settled by the release itself, before another frame runs.
        EXPECT_EQ(pRow->GetScrollPos(), c.nPos);
        EXPECT_FLOAT_EQ(pRow->GetOffset(), c.fOffset);
        EXPECT_FALSE(pRow->IsDragging());
        // The cells get input again once the drag is over.
        EXPECT_TRUE(pRow->IsInputChildren());
        // The glide halves the rest every frame.
        m_world.Frame();
        EXPECT_FLOAT_EQ(pRow->GetOffset(), c.fOffset / 2.0f);
        // Both triggers were queued once for the whole drag, however many frames it took.
        EXPECT_EQ(m_world.Events().Take(), (std::vector<std::string>{"begin@row", "end@row"}));
        delete pRow;
        m_vChildren.clear();
    }
}

TEST_F(ScrollTest, DragStartsOnlyPastFiveUnits)
{
    zA_ScrollContainer* pRow = MakeRow(10);
    Press(200.0f);
    // Exactly 5 units is still a press; the distance has to be greater.
    Move(205.0f);
    EXPECT_TRUE(pRow->IsPressed());
    EXPECT_FALSE(pRow->IsDragging());
    EXPECT_TRUE(m_world.Events().Take().empty());
    // The distance counts from the press at 200, so 5.1 starts the drag although this step is just
    // 0.1.
    Move(205.1f);
    EXPECT_TRUE(pRow->IsDragging());
    // While the row is dragged its cells get no input, so the release does not click one of them.
    EXPECT_FALSE(pRow->IsInputChildren());
    EXPECT_EQ(m_world.Events().Take(), (std::vector<std::string>{"begin@row"}));

    // A press and release without a drag is a click: only the end trigger.
    Release(205.1f);
    // Drops the end trigger of the first drag, so the check below sees the click alone.
    m_world.Events().Take();
    Press(300.0f);
    Release(300.0f);
    EXPECT_EQ(pRow->GetScrollPos(), 0);
    EXPECT_EQ(m_world.Events().Take(), (std::vector<std::string>{"end@row"}));
}

TEST_F(ScrollTest, WheelStepsOneCellWithinTheEnds)
{
    zA_ScrollContainer* pRow = MakeRow(10);
    // The wheel value carries its delta in the upper 16 bits, 120 for one notch. The minus stands
    // outside the shift because shifting a negative number left is undefined before C++20.
    const int nTowardUser = -(120 << 16);
    const int nAway = 120 << 16;
    Wheel(nTowardUser);
    EXPECT_EQ(pRow->GetScrollPos(), 1);
    Wheel(nAway);
    // The second step away meets the first cell and changes nothing.
    Wheel(nAway);
    EXPECT_EQ(pRow->GetScrollPos(), 0);
    ScrollTo(pRow, 6);
    m_world.Events().Take();
    Wheel(nTowardUser);
    EXPECT_EQ(pRow->GetScrollPos(), 6);
    // The wheel queues both triggers even when the row is at its end and does not move.
    EXPECT_EQ(m_world.Events().Take(), (std::vector<std::string>{"begin@row", "end@row"}));
}

TEST_F(ScrollTest, LoadingScrollPosCancelsADragWithoutTheEndTrigger)
{
    zA_ScrollContainer* pRow = MakeRow(10);
    Press(200.0f);
    Move(150.0f);
    m_world.Events().Take();
    ScrollTo(pRow, 3);
    EXPECT_FALSE(pRow->IsDragging());
    EXPECT_FLOAT_EQ(pRow->GetOffset(), 0.0f);
    // A frame passes so that an end trigger queued late would show up as well.
    m_world.Frame();
    EXPECT_TRUE(m_world.Events().Take().empty());
    // The abandoned drag of 50 units adds nothing to the loaded position.
    EXPECT_EQ(pRow->GetScrollPos(), 3);
}

TEST_F(ScrollTest, PointerLeavingTheViewEndsTheDrag)
{
    zA_ScrollContainer* pRow = MakeRow(10);
    Press(200.0f);
    Move(160.0f);
    m_world.Frame();
    m_world.Events().Take();
    // Outside the crop rectangle: the event is clipped.
    Move(450.0f);
    EXPECT_FALSE(pRow->IsDragging());
    // The snap uses the last point inside, 160: 40 units on, so one cell. Had 450 counted, it
    // would be a drag back and the position would stay 0.
    EXPECT_EQ(pRow->GetScrollPos(), 1);
    EXPECT_EQ(m_world.Events().Take(), (std::vector<std::string>{"end@row"}));
}

TEST_F(ScrollTest, RowsThatFitNeverScrollAndDisabledRowsAreNotLaidOut)
{
    zA_ScrollContainer* pRow = MakeRow(3);
    EXPECT_EQ(pRow->GetMaxPos(), 0);
    Wheel(-(120 << 16));
    EXPECT_EQ(pRow->GetScrollPos(), 0);
    delete pRow;
    m_vChildren.clear();

    zR_DataTable table;
    table.WriteBool("dragenabled", false);
    MakeRow(3, table);
    // Laid out, this child would stand at 186; with dragging disabled it keeps x = 0.
    EXPECT_EQ(m_vChildren[0]->GetPosX(), 0.0f);
}

TEST_F(ScrollTest, AbsurdCellAndViewSizesNeverOverflowTheLastPosition)
{
    const float kInf = std::numeric_limits<float>::infinity();
    const float kNan = std::numeric_limits<float>::quiet_NaN();
    // Cell sizes that are refused keep 64: three cells of 64 fit in 300.
    for (const float fCell : {kInf, kNan, -kInf}) {
        SCOPED_TRACE(fCell);
        zR_DataTable table;
        table.WriteFloat("cellsize", fCell);
        zA_ScrollContainer* pRow = MakeRow(5, table);
        // The refused size leaves 64, so four whole cells are visible and 5 - 4 = 1.
        EXPECT_EQ(pRow->GetMaxPos(), 1);
        delete pRow;
        m_vChildren.clear();
    }
    // A tiny cell or a huge view fits every child: nowhere to scroll. A view
    // that is no number, or of negative length, fits none.
    struct Case {
        const char* szName;
        float fCell;
        float fViewWidth;
        int nMaxPos;
    };
    // 300 / 1e-30 and 1e30 / 64 are far beyond an int, and converting such a float is undefined,
    // so the count has to be limited first. Where no cell fits, the last position is the number of
    // children, 5.
    for (const Case& c : {Case{"tiny cell", 1e-30f, 300.0f, 0}, Case{"huge view", 64.0f, 1e30f, 0},
                          Case{"infinite view", 64.0f, kInf, 0}, Case{"view of no number", 64.0f, kNan, 5},
                          Case{"negative view", 64.0f, -1e30f, 5}}) {
        SCOPED_TRACE(c.szName);
        zR_DataTable table;
        table.WriteFloat("cellsize", c.fCell);
        zA_ScrollContainer* pRow = MakeRow(5, table);
        pRow->SetCropRect(zR_Rect(kViewX, 0.0f, c.fViewWidth, 100.0f));
        // Asked before the next frame, so the last position must follow the current view and not
        // one remembered from MakeRow.
        EXPECT_EQ(pRow->GetMaxPos(), c.nMaxPos);
        // The layout has to get through these sizes too, not just the query above.
        m_world.Frame();
        delete pRow;
        m_vChildren.clear();
    }
}

TEST_F(ScrollTest, ZeroCellSizeIsRefused)
{
    zR_DataTable table;
    table.WriteFloat("cellsize", 0.0f);
    // Cleared before the row is made, since the refusal is logged while its table loads.
    m_world.Log().Clear();
    zA_ScrollContainer* pRow = MakeRow(3, table);
    EXPECT_EQ(m_world.Log().Lines(), (std::vector<std::string>{"Error: scrollcontainer 'row' refuses cellsize 0"}));
    zR_DataTable saved;
    pRow->Save(saved, true);
    // Starts at the refused value, so a read that leaves it alone cannot pass for 64.
    float fCell = 0.0f;
    EXPECT_TRUE(saved.ReadFloat("cellsize", fCell));
    EXPECT_EQ(fCell, 64.0f);
}

} // namespace
