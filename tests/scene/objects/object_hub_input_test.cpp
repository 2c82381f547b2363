#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/object_hub_support.h"
#include "support/log_support.h"

namespace {

using Events = std::vector<std::string>;

using ObjectHubRootsTest = HubTest;
using ObjectHubHoverTest = HubTest;
using ObjectHubWaitTest = HubTest;

TEST_F(ObjectHubRootsTest, OriginIsLiveAndStorageParks)
{
    EXPECT_EQ(zR_ObjectHub::GetInstance(), &m_hub);
    EXPECT_TRUE(m_hub.GetOrigin()->IsGraphicLoaded());
    EXPECT_FALSE(m_hub.GetStorage()->IsGraphicLoaded());

    zR_Object* pBox = AddBox("box", 0.0f, 0.0f, 10.0f, 10.0f);
    EXPECT_TRUE(pBox->IsGraphicLoaded());
    m_hub.GetStorage()->Attach(pBox);
    EXPECT_FALSE(pBox->IsGraphicLoaded());
}

TEST_F(ObjectHubRootsTest, RootsCannotBeMovedOrDeleted)
{
    zR_Object* pBox = AddBox("box", 0.0f, 0.0f, 10.0f, 10.0f);
    LogCapture log;
    m_hub.GetStorage()->Attach(m_hub.GetOrigin());
    pBox->Attach(m_hub.GetStorage());
    EXPECT_EQ(log.Lines(), (Events{"Error: Can not attach the root object 'zr_origin'",
                                   "Error: Can not attach the root object 'zr_storage'"}));
    EXPECT_EQ(m_hub.GetOrigin()->GetParent(), nullptr);
    EXPECT_EQ(m_hub.GetStorage()->GetParent(), nullptr);
    EXPECT_EQ(m_hub.GetStorage()->GetChildCount(false), 0u);

    log.Clear();
    EXPECT_FALSE(zR_ObjectHub::CheckNotRoot(m_hub.GetStorage(), "delete"));
    EXPECT_TRUE(zR_ObjectHub::CheckNotRoot(pBox, "delete"));
    EXPECT_TRUE(zR_ObjectHub::CheckNotRoot(nullptr, "delete"));
    EXPECT_EQ(log.Lines(), Events{"Error: Can not delete the root object 'zr_storage'"});
}

TEST_F(ObjectHubRootsTest, HubServesTheEngineSeam)
{
    std::vector<std::string> journal;
    auto* pTraced = new TracedObject("traced", &journal);
    m_hub.AttachToOrigin(pTraced);
    zR_SceneHubSeam& seam = m_hub;
    journal.clear();

    ClipRecordingRender render;
    seam.DrawScene(&render);
    seam.UpdateScene(zR_FrameTime());
    EXPECT_EQ(journal, (Events{"traced draw", "traced process"}));

    pTraced->SetInputRect(zR_Rect(0.0f, 0.0f, 10.0f, 10.0f));
    pTraced->SetEventScript(zR_Event_MouseEnter, MakeScript("enter"));
    zR_InputEvent move(zR_Input_PointerMove, zR_PointerKey, 0, 5.0f, 5.0f);
    seam.HandleInput(move);
    EXPECT_EQ(m_events.Take(), Events{"enter@traced"});
    // It writes to the journal while it dies, so it goes before the journal.
    delete pTraced;
}

TEST_F(ObjectHubHoverTest, MovingBetweenObjectsLeavesThenEnters)
{
    AddBox("a", 0.0f, 0.0f, 100.0f, 100.0f);
    AddBox("b", 200.0f, 0.0f, 100.0f, 100.0f);

    Move(50.0f, 50.0f);
    EXPECT_EQ(m_events.Take(), Events{"a.menter@a"});
    Move(60.0f, 50.0f);
    EXPECT_TRUE(m_events.Take().empty());
    Move(250.0f, 50.0f);
    EXPECT_EQ(m_events.Take(), (Events{"a.mleave@a", "b.menter@b"}));
    Move(500.0f, 500.0f);
    EXPECT_EQ(m_events.Take(), Events{"b.mleave@b"});
    EXPECT_EQ(zR_ObjectHub::GetHoveredObject(), nullptr);
}

TEST_F(ObjectHubHoverTest, WhileDraggingObjectsGetTheDragVariants)
{
    zR_Object* pCarried = AddBox("carried", 0.0f, 0.0f, 10.0f, 10.0f);
    AddBox("a", 0.0f, 0.0f, 100.0f, 100.0f);
    AddBox("b", 200.0f, 0.0f, 100.0f, 100.0f);
    m_hub.StartDrag(pCarried);
    m_events.Take();

    Move(50.0f, 50.0f);
    EXPECT_EQ(m_events.Take(), (Events{"carried.drag@carried", "a.menter_drag@a"}));
    Move(250.0f, 50.0f);
    EXPECT_EQ(m_events.Take(), (Events{"carried.drag@carried", "a.mleave_drag@a", "b.menter_drag@b"}));
    EXPECT_EQ(pCarried->GetDragPosX(), 250.0f);
    EXPECT_EQ(pCarried->GetDragPosY(), 50.0f);
}

TEST_F(ObjectHubHoverTest, DestroyingTheHoveredOrPressedObjectEndsItsPointerState)
{
    zR_Object* pHovered = AddBox("hovered", 0.0f, 0.0f, 100.0f, 100.0f);
    Move(50.0f, 50.0f);
    m_events.Take();
    delete pHovered;
    EXPECT_EQ(m_events.Take(), Events{"hovered.mleave@hovered"});
    EXPECT_EQ(zR_ObjectHub::GetHoveredObject(), nullptr);
    Move(60.0f, 50.0f);
    EXPECT_TRUE(m_events.Take().empty());

    zR_Object* pPressed = AddBox("pressed", 200.0f, 0.0f, 100.0f, 100.0f);
    pPressed->SetDragEnabled(true);
    pPressed->SetRealDrag(true);
    Press(250.0f, 50.0f);
    ASSERT_EQ(m_hub.GetPressedObject(), pPressed);
    delete pPressed;
    EXPECT_EQ(m_hub.GetPressedObject(), nullptr);
    m_events.Take();
    Move(290.0f, 90.0f);
    EXPECT_TRUE(m_events.Take().empty());
    EXPECT_EQ(zR_ObjectHub::GetDraggedObject(), nullptr);
}

TEST_F(ObjectHubWaitTest, WaitingScriptsRunAtAReleaseNotOverTheirObject)
{
    AddBox("d", 0.0f, 0.0f, 100.0f, 100.0f);
    m_hub.SetWaitForMouseUp("d", MakeScript("wait_d"));
    m_hub.SetWaitForMouseUp("b", MakeScript("wait_b_old"));
    m_hub.SetWaitForMouseUp("b", MakeScript("wait_b"));
    m_hub.SetWaitForMouseUp("a", MakeScript("wait_a"));

    Release(50.0f, 50.0f);
    EXPECT_EQ(m_events.Take(), (Events{"d.mup@d", "wait_a@a", "wait_b@b"}));
    EXPECT_TRUE(m_hub.GetWaitForMouseUp().empty());

    m_hub.SetWaitForMouseUp("d", MakeScript("wait_d"));
    Press(500.0f, 500.0f);
    EXPECT_TRUE(m_events.Take().empty());
    Release(500.0f, 500.0f);
    EXPECT_EQ(m_events.Take(), Events{"wait_d@d"});
    Release(500.0f, 500.0f);
    EXPECT_TRUE(m_events.Take().empty());
}

} // namespace
