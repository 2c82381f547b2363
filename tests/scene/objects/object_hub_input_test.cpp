/*
 * Checks the hub's two root objects, its hover and press tracking, the scripts that wait for a
 * mouse release, and deletion from inside a walk over the object tree. The helpers send pointer
 * events or a Tick into the hub, and the resulting script events are read back as "script@object"
 * in the order they ran. Traced objects write their own calls to a journal, which shows the order
 * of draws, updates and deletions. Deleting through the hub during a walk is deferred until that
 * walk ends, while a plain delete acts at once and must clear the hub's pointers to the object.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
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
    // A box under the origin has its graphics loaded; moving it to the storage unloads them
    // without destroying it.
    EXPECT_TRUE(pBox->IsGraphicLoaded());
    m_hub.GetStorage()->Attach(pBox);
    EXPECT_FALSE(pBox->IsGraphicLoaded());
}

TEST_F(ObjectHubRootsTest, RootsCannotBeMovedOrDeleted)
{
    zR_Object* pBox = AddBox("box", 0.0f, 0.0f, 10.0f, 10.0f);
    LogCapture log;
    // Tries both directions, one root under the other and a root under an ordinary object. Each
    // attempt is refused with one error line and leaves the tree as it was.
    m_hub.GetStorage()->Attach(m_hub.GetOrigin());
    pBox->Attach(m_hub.GetStorage());
    EXPECT_EQ(log.Lines(), (Events{"Error: Can not attach the root object 'zr_origin'",
                                   "Error: Can not attach the root object 'zr_storage'"}));
    EXPECT_EQ(m_hub.GetOrigin()->GetParent(), nullptr);
    EXPECT_EQ(m_hub.GetStorage()->GetParent(), nullptr);
    EXPECT_EQ(m_hub.GetStorage()->GetChildCount(false), 0u);

    log.Clear();
    // The check logs only when it refuses, and puts the given verb into the message. An ordinary
    // object and null both pass silently.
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
    // The calls go through the base interface, as the engine would make them, and not through the
    // hub's own type.
    zR_SceneHubSeam& seam = m_hub;
    // Drops whatever attaching wrote, so the journal holds only the draw and the update that
    // follow.
    journal.clear();

    ClipRecordingRender render;
    seam.DrawScene(&render);
    seam.UpdateScene(zR_FrameTime());
    EXPECT_EQ(journal, (Events{"traced draw", "traced process"}));

    pTraced->SetInputRect(zR_Rect(0.0f, 0.0f, 10.0f, 10.0f));
    pTraced->SetEventScript(zR_Event_MouseEnter, MakeScript("enter"));
    // The point (5, 5) lies inside the 10 by 10 input rectangle set above.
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
    // Still over the same object, so nothing is sent; hover events mark changes, not movement.
    Move(60.0f, 50.0f);
    EXPECT_TRUE(m_events.Take().empty());
    Move(250.0f, 50.0f);
    // The old object is left before the new one is entered, so two objects are not hovered at
    // once.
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
    // Starting the drag queues an event of its own, which is taken away here so the lists below
    // hold only what each move causes.
    m_hub.StartDrag(pCarried);
    m_events.Take();

    Move(50.0f, 50.0f);
    // The drag event comes before the hover events of the same move. Carried also covers this area
    // at first, but the dragged object is passed over and a is found.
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
    // The leave script still runs for an object that is being destroyed, so an enter is matched by
    // a leave.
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
    // Moves 40 units on both axes, far more than a real drag needs to start. Silence shows that
    // the press was forgotten along with the object.
    Move(290.0f, 90.0f);
    EXPECT_TRUE(m_events.Take().empty());
    EXPECT_EQ(zR_ObjectHub::GetDraggedObject(), nullptr);
}

TEST_F(ObjectHubWaitTest, WaitingScriptsRunAtAReleaseNotOverTheirObject)
{
    AddBox("d", 0.0f, 0.0f, 100.0f, 100.0f);
    // Waiting scripts are stored by object name, and the object need not exist: only d is created
    // here, yet a and b can wait too.
    m_hub.SetWaitForMouseUp("d", MakeScript("wait_d"));
    m_hub.SetWaitForMouseUp("b", MakeScript("wait_b_old"));
    // A second script for the same name replaces the first, so wait_b_old must not run.
    m_hub.SetWaitForMouseUp("b", MakeScript("wait_b"));
    m_hub.SetWaitForMouseUp("a", MakeScript("wait_a"));

    Release(50.0f, 50.0f);
    // The release is over d, so d gets its mup and its waiting script is discarded unrun. The
    // others run in name order, a before b, although b was set first.
    EXPECT_EQ(m_events.Take(), (Events{"d.mup@d", "wait_a@a", "wait_b@b"}));
    EXPECT_TRUE(m_hub.GetWaitForMouseUp().empty());

    m_hub.SetWaitForMouseUp("d", MakeScript("wait_d"));
    // A press does not trigger waiting scripts; the release that follows, away from d, does, and
    // only once.
    Press(500.0f, 500.0f);
    EXPECT_TRUE(m_events.Take().empty());
    Release(500.0f, 500.0f);
    EXPECT_EQ(m_events.Take(), Events{"wait_d@d"});
    Release(500.0f, 500.0f);
    EXPECT_TRUE(m_events.Take().empty());
}

// Deletes an object (its own group) from inside one of the tree's walks, as a
// script subscribed to a message sent from inside the walk would.
enum class Walk { Update, KeyInput, PointerTest, Draw, Textures };

// Each override first offers its own walk to DeleteIn and then carries on as the base class does.
// Only the walk chosen in the constructor triggers the deletion, so one class serves all five
// cases.
class DeletingObject : public TracedObject {
public:
    DeletingObject(Walk walk, std::vector<std::string>* pJournal)
        : TracedObject("deleter", pJournal), m_walk(walk), m_pJournalOut(pJournal)
    {
        SetInputRect(zR_Rect(0.0f, 0.0f, 100.0f, 100.0f));
    }
    // Not owned. It stays null until the tree is built, so calls made during the setup delete
    // nothing.
    zR_Object* m_pTarget = nullptr;

    void Process(const zR_FrameTime& frameTime) override
    {
        DeleteIn(Walk::Update);
        TracedObject::Process(frameTime);
    }
    bool OnInput(const zR_InputEvent& event, zR_Object* pCurrentHit, const zR_DrawState& state) override
    {
        // Pointer events pass through here as well, but only a key press belongs to the KeyInput
        // walk.
        if (event.type == zR_Input_KeyDown)
            DeleteIn(Walk::KeyInput);
        return TracedObject::OnInput(event, pCurrentHit, state);
    }
    bool ContainsPoint(float fX, float fY, const zR_DrawState& state) override
    {
        DeleteIn(Walk::PointerTest);
        return TracedObject::ContainsPoint(fX, fY, state);
    }
    void DrawSelf(zR_Render* pRender, const zR_DrawState& state) override
    {
        DeleteIn(Walk::Draw);
        TracedObject::DrawSelf(pRender, state);
    }
    void UpdateTextures(bool bRecursive) override
    {
        DeleteIn(Walk::Textures);
        TracedObject::UpdateTextures(bRecursive);
    }

private:
    void DeleteIn(Walk walk)
    {
        if (walk != m_walk || !m_pTarget)
            return;
        // Cleared before the request, so a walk that comes by again does not ask twice.
        zR_Object* pTarget = std::exchange(m_pTarget, nullptr);
        zR_ObjectHub::GetInstance()->DeleteObject(pTarget);
        // Still alive (and this object with it) until the walk ends.
        m_pJournalOut->push_back(GetName() + " asked");
    }

    Walk m_walk;
    std::vector<std::string>* m_pJournalOut;
};

struct DeleteDuringWalkCase {
    const char* szName;
    Walk walk;
};

class ObjectHubDeleteDuringWalkTest : public HubTest, public ::testing::WithParamInterface<DeleteDuringWalkCase> {
};

TEST_P(ObjectHubDeleteDuringWalkTest, TheDeleteWaitsForTheWalkToEnd)
{
    // The traced objects write here as they die. They all die with the group inside this test, so
    // a local journal lives long enough.
    Events journal;
    // Under the group: the input walk reaches it after the group's subtree.
    AddBox("stays", 0.0f, 0.0f, 100.0f, 100.0f);
    auto* pGroup = new TracedObject("group", &journal);
    pGroup->SetInputRect(zR_Rect(0.0f, 0.0f, 100.0f, 100.0f));
    auto* pBefore = new TracedObject("before", &journal);
    auto* pDeleter = new DeletingObject(GetParam().walk, &journal);
    auto* pAfter = new TracedObject("after", &journal);
    pGroup->Attach(pBefore);
    pGroup->Attach(pDeleter);
    pGroup->Attach(pAfter);
    m_hub.AttachToOrigin(pGroup);
    // The deleter asks for its own parent to go, the hardest case: the object whose method is
    // running and the sibling still to be visited both belong to the doomed subtree.
    pDeleter->m_pTarget = pGroup;
    journal.clear();

    ClipRecordingRender render;
    // Each case starts exactly one walk, the one in which the deleter acts.
    switch (GetParam().walk) {
    case Walk::Update:
        Tick();
        break;
    case Walk::KeyInput:
        m_hub.OnInput(zR_InputEvent(zR_Input_KeyDown, 65, 0, 0.0f, 0.0f));
        break;
    case Walk::PointerTest:
        Move(50.0f, 50.0f);
        break;
    case Walk::Draw:
        m_hub.DrawScene(&render);
        break;
    case Walk::Textures:
        m_hub.UpdateSceneTextures();
        break;
    }

    // Keeps only the request and the deletions, since updates and draws write to the same journal.
    Events deaths;
    for (const std::string& sLine : journal) {
        if (sLine.find("deleted") != std::string::npos || sLine.find("asked") != std::string::npos)
            deaths.push_back(sLine);
    }
    ASSERT_FALSE(deaths.empty());
    // The request must come first: had the group died inside DeleteObject, a "deleted" line would
    // stand before it.
    EXPECT_EQ(deaths.front(), "deleter asked");
    EXPECT_EQ(std::count(deaths.begin(), deaths.end(), "group deleted"), 1);
    // One request plus four deletions: the group and its three children.
    EXPECT_EQ(deaths.size(), 5u);
    EXPECT_EQ(m_hub.FindObject("group"), nullptr);
    EXPECT_EQ(m_hub.FindObject("after"), nullptr);
    ASSERT_EQ(m_hub.GetOrigin()->GetChildCount(false), 1u);
    EXPECT_EQ(m_hub.GetOrigin()->GetChild(0)->GetName(), "stays");
    // The deleted group is never the hovered object, and the next walk runs on.
    EXPECT_NE(zR_ObjectHub::GetHoveredObject(), pGroup);
    // Runs three kinds of walk again, so a leftover reference to the deleted subtree would be used
    // here.
    Move(60.0f, 60.0f);
    Tick();
    m_hub.DrawScene(&render);
}

INSTANTIATE_TEST_SUITE_P(EveryWalk, ObjectHubDeleteDuringWalkTest,
                         ::testing::Values(DeleteDuringWalkCase{"Update", Walk::Update},
                                           DeleteDuringWalkCase{"KeyInput", Walk::KeyInput},
                                           DeleteDuringWalkCase{"PointerTest", Walk::PointerTest},
                                           DeleteDuringWalkCase{"Draw", Walk::Draw},
                                           DeleteDuringWalkCase{"Textures", Walk::Textures}),
                         [](const ::testing::TestParamInfo<DeleteDuringWalkCase>& info) {
                             // Names each generated test after its walk in place of an index;
                             // gtest accepts only letters, digits and underscores here.
                             return std::string(info.param.szName);
                         });

} // namespace
