/*
 * Checks the object tree: attaching, detaching, sorting by depth, and the walks that update, load
 * graphics, trace and delete. A heap object handed to a parent is deleted along with that parent,
 * while detaching returns the pointer and leaves the caller to delete it. Tests of the walks use
 * TracedObject, which writes what happens to it into a journal, so the order of the entries is the
 * result under test. Such a journal is cleared after the set-up when only the next step should
 * count.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/data/data_float.h"
#include "support/object_support.h"
#include "support/log_support.h"

namespace {

using ObjectTreeTest = SceneTest;

// Gives the names in child order, so a single comparison checks both which children there are and
// how they are sorted.
std::vector<std::string> ChildNames(const zR_Object& parent)
{
    std::vector<std::string> names;
    for (const zR_Object* pChild : parent.GetChildren())
        names.push_back(pChild->GetName());
    return names;
}

// Attaching middle or root below leaf would close a loop in the tree, and a recursive walk would
// not end. The refusal has to come before the child leaves its old parent, since middle must still
// hang below root afterwards.
TEST_F(ObjectTreeTest, AttachRefusesTheObjectItselfAndItsAncestors)
{
    zR_Object root("root");
    auto* pMiddle = new zR_Object("middle");
    auto* pLeaf = new zR_Object("leaf");
    root.Attach(pMiddle);
    pMiddle->Attach(pLeaf);

    pLeaf->Attach(pLeaf);
    pLeaf->Attach(pMiddle);
    pLeaf->Attach(&root);
    pLeaf->Attach(nullptr);

    EXPECT_EQ(root.GetParent(), nullptr);
    EXPECT_EQ(pMiddle->GetParent(), &root);
    EXPECT_EQ(pLeaf->GetParent(), pMiddle);
    EXPECT_EQ(pLeaf->GetChildCount(false), 0u);
    EXPECT_EQ(root.GetChildCount(true), 2u);
}

TEST_F(ObjectTreeTest, AttachMovesAChildBetweenParents)
{
    zR_Object first("first");
    zR_Object second("second");
    auto* pChild = new zR_Object("child");
    first.Attach(pChild);
    // Attach itself takes the child out of the first parent, so the caller need not detach it. In
    // both lists it would be deleted twice.
    second.Attach(pChild);

    EXPECT_EQ(first.GetChildCount(false), 0u);
    EXPECT_EQ(second.GetChild(0), pChild);
    EXPECT_EQ(pChild->GetParent(), &second);
}

TEST_F(ObjectTreeTest, ChildrenStaySortedByDepthWithEqualsInAttachOrder)
{
    zR_Object root("root");
    auto* pA = new zR_Object("a");
    auto* pB = new zR_Object("b");
    auto* pC = new zR_Object("c");
    pA->SetPosZ(1.0f);
    pB->SetPosZ(0.0f);
    pC->SetPosZ(1.0f);
    root.Attach(pA);
    root.Attach(pB);
    root.Attach(pC);
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"b", "a", "c"}));

    // A re-attached child goes last among its equals.
    root.Attach(pA);
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"b", "c", "a"}));

    // A new depth counts from the parent's next Update.
    pB->SetPosZ(5.0f);
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"b", "c", "a"}));
    root.Update(zR_FrameTime());
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"c", "a", "b"}));

    // So does a depth loaded from properties, and a later attach sorts too.
    zR_DataTable properties;
    properties.Set("pos_z", new zR_DataFloat(-1.0f));
    pA->Load(properties);
    root.Update(zR_FrameTime());
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"a", "c", "b"}));
    pC->SetPosZ(9.0f);
    auto* pD = new zR_Object("d");
    pD->SetPosZ(2.0f);
    // One Attach settles both the waiting depth of c and the new child: depths -1, 2, 5 and 9 read
    // a, d, b, c.
    root.Attach(pD);
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"a", "d", "b", "c"}));
}

// Builds each row twice, once with single Attach calls and once with AttachChildren, and takes the
// first tree as the expected order. No order is written down by hand, so a new row needs only its
// depths.
TEST_F(ObjectTreeTest, AttachChildrenGivesTheOrderOfAttachingEachInTurn)
{
    // Depths of the children already there, then of the ones attached at once.
    struct Row {
        std::vector<float> vHave;
        std::vector<float> vAdd;
    };
    // In the second row the added depths 1, 1, 0, 3, 2 meet 0, 1, 2 and give have0, add2, have1,
    // add0, add1, have2, add4, add3. Children already there stay ahead of new ones of equal depth.
    const std::vector<Row> rows = {
        {{}, {2, 0, 1, 0, 2, 1}},
        {{0, 1, 2}, {1, 1, 0, 3, 2}},
        {{5, 5}, {5, 4, 6, 5}},
        {{3}, {}},
    };
    for (size_t r = 0; r < rows.size(); ++r) {
        // The same names in both trees, so their orders compare.
        auto make = [](const std::string& sName, float fZ) {
            auto* pObject = new zR_Object(sName);
            pObject->SetPosZ(fZ);
            return pObject;
        };
        zR_Object one("one");
        zR_Object many("many");
        for (size_t i = 0; i < rows[r].vHave.size(); ++i) {
            one.Attach(make("have" + std::to_string(i), rows[r].vHave[i]));
            many.Attach(make("have" + std::to_string(i), rows[r].vHave[i]));
        }
        std::vector<zR_Object*> vAdd;
        for (size_t i = 0; i < rows[r].vAdd.size(); ++i) {
            one.Attach(make("add" + std::to_string(i), rows[r].vAdd[i]));
            vAdd.push_back(make("add" + std::to_string(i), rows[r].vAdd[i]));
        }
        many.AttachChildren(vAdd);
        EXPECT_EQ(ChildNames(many), ChildNames(one)) << "row " << r;
        for (const zR_Object* pChild : many.GetChildren())
            EXPECT_EQ(pChild->GetParent(), &many);
    }
}

TEST_F(ObjectTreeTest, AttachChildrenTakesObjectsWithParentsAndRefusesAncestorsAsAttachDoes)
{
    zR_Object root("root");
    auto* pParent = new zR_Object("parent");
    root.Attach(pParent);
    zR_Object other("other");
    auto* pMoved = new zR_Object("moved");
    other.Attach(pMoved);
    auto* pFree = new zR_Object("free");
    auto* pLate = new zR_Object("late");
    // The null, the ancestor root and the parent itself are passed over without stopping the rest,
    // and moved leaves its old parent.
    pParent->AttachChildren({pFree, nullptr, &root, pMoved, pParent, pLate});
    EXPECT_EQ(ChildNames(*pParent), (std::vector<std::string>{"free", "moved", "late"}));
    EXPECT_EQ(other.GetChildCount(false), 0u);
    EXPECT_EQ(root.GetParent(), nullptr);
    EXPECT_EQ(zR_NameRegistry::Find("late"), pLate);

    std::vector<zR_Object*> vGone = pParent->DetachChildren();
    EXPECT_EQ(vGone, (std::vector<zR_Object*>{pFree, pMoved, pLate}));
    EXPECT_EQ(pParent->GetChildCount(false), 0u);
    // The detached objects have no parent left to delete them, so the test has to do it.
    for (zR_Object* pChild : vGone) {
        EXPECT_EQ(pChild->GetParent(), nullptr);
        delete pChild;
    }
}

TEST_F(ObjectTreeTest, DetachAndFind)
{
    zR_Object root("root");
    auto* pA = new zR_Object("a");
    auto* pB = new zR_Object("b");
    auto* pDeep = new zR_Object("x");
    auto* pShallow = new zR_Object("x");
    root.Attach(pA);
    root.Attach(pB);
    pA->Attach(pDeep);
    pB->Attach(pShallow);

    EXPECT_EQ(root.FindChild("x", false), nullptr);
    // Both objects named x are at the same level; the one below a is found first because a is the
    // earlier child.
    EXPECT_EQ(root.FindChild("x", true), pDeep);
    EXPECT_EQ(root.FindChild("b", true), pB);
    EXPECT_EQ(root.GetChild(2), nullptr);
    // Two children make index 2 the first one out of range, and the answer is null with the tree
    // unchanged.
    EXPECT_EQ(root.DetachAt(2), nullptr);
    EXPECT_EQ(root.GetChildCount(true), 4u);

    // Without the recursive flag only direct children are searched, and pShallow is a grandchild.
    EXPECT_EQ(root.Detach(pShallow, false), nullptr);
    std::unique_ptr<zR_Object> pGone(root.Detach(pShallow, true));
    EXPECT_EQ(pGone.get(), pShallow);
    EXPECT_EQ(pShallow->GetParent(), nullptr);
    EXPECT_EQ(pB->GetChildCount(false), 0u);

    std::unique_ptr<zR_Object> pByName(root.DetachByName("x", true));
    EXPECT_EQ(pByName.get(), pDeep);
    EXPECT_EQ(root.DetachByName("nothing", true), nullptr);

    std::unique_ptr<zR_Object> pFirst(root.DetachAt(0));
    EXPECT_EQ(pFirst.get(), pA);
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"b"}));

    // Detaching leaves the registry alone.
    EXPECT_EQ(zR_NameRegistry::Find("a"), pA);
}

TEST_F(ObjectTreeTest, DeleteChildrenDeletesWholeSubtrees)
{
    // Declared before the objects that write to it. Locals are destroyed in reverse order, so the
    // journal outlives them.
    std::vector<std::string> journal;
    zR_Object root("root");
    auto* pA = new TracedObject("a", &journal);
    pA->Attach(new TracedObject("a1", &journal));
    root.Attach(pA);
    root.Attach(new TracedObject("b", &journal));

    root.DeleteChildren();
    EXPECT_EQ(root.GetChildCount(true), 0u);
    // A parent's entry precedes its child's because the body of a derived destructor runs before
    // the base class part, which deletes the children.
    EXPECT_EQ(journal, (std::vector<std::string>{"a deleted", "a1 deleted", "b deleted"}));
    for (const char* szName : {"a", "a1", "b"})
        EXPECT_EQ(zR_NameRegistry::Find(szName), nullptr) << szName;
    EXPECT_EQ(zR_NameRegistry::Find("root"), &root);
}

TEST_F(ObjectTreeTest, UpdateSkipsInactiveObjectsAndHonoursTheChildrenFlag)
{
    std::vector<std::string> journal;
    TracedObject root("root", &journal);
    auto* pA = new TracedObject("a", &journal);
    pA->Attach(new TracedObject("a1", &journal));
    root.Attach(pA);
    root.Attach(new TracedObject("b", &journal));

    root.Update(zR_FrameTime());
    EXPECT_EQ(journal, (std::vector<std::string>{"root process", "a process", "a1 process", "b process"}));

    journal.clear();
    pA->SetActive(false);
    root.Update(zR_FrameTime());
    // An inactive object takes its whole subtree out of the update, so a1 is missing although it
    // is still active itself.
    EXPECT_EQ(journal, (std::vector<std::string>{"root process", "b process"}));

    journal.clear();
    pA->SetActive(true);
    pA->SetUpdateChildren(false);
    root.Update(zR_FrameTime());
    // Here a is processed and only its children are left out.
    EXPECT_EQ(journal, (std::vector<std::string>{"root process", "a process", "b process"}));
}

TEST_F(ObjectTreeTest, GraphicsFollowTheParentOnAttach)
{
    std::vector<std::string> journal;
    zR_Object live("live");
    live.LoadGraphicTree();
    zR_Object parked("parked");

    auto* pBranch = new TracedObject("branch", &journal);
    auto* pLeaf = new TracedObject("leaf", &journal);
    pBranch->Attach(pLeaf);
    journal.clear();

    live.Attach(pBranch);
    // Loading runs from the leaf up, and the unloading below runs from the branch down.
    EXPECT_EQ(journal, (std::vector<std::string>{"leaf LoadGraphic", "branch LoadGraphic"}));
    EXPECT_TRUE(pLeaf->IsGraphicLoaded());

    journal.clear();
    parked.Attach(pBranch);
    EXPECT_EQ(journal, (std::vector<std::string>{"branch UnloadGraphic", "leaf UnloadGraphic"}));

    // A locked object stops the walk, its subtree included.
    journal.clear();
    pBranch->SetGraphicLock(true);
    live.Attach(pBranch);
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(pLeaf->IsGraphicLoaded());
}

TEST_F(ObjectTreeTest, TraceShowsChildrenAtOneDepth)
{
    zR_Object root("root");
    auto* pA = new zR_Object("a");
    auto* pB = new zR_Object("b");
    auto* pA1 = new zR_Object("a1");
    root.Attach(pA);
    root.Attach(pB);
    pA->Attach(pA1);
    pA1->SetRes("pics/a1");
    pA1->SetVisible(false);
    pA1->GetDrawStateRef().m_fAlpha = 0.5f;

    LogCapture log;
    root.TraceObjsInfo(0, true, 0);
    // Each object is followed by its subtree before its next sibling, so a1 stands between a and
    // b. A hidden object is listed too, with v=0.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "root; type=obj; act=1; v=1; a=1.000000; res=",
                               "a; type=obj; act=1; v=1; a=1.000000; res=",
                               "    a1; type=obj; act=1; v=0; a=0.500000; res=pics/a1",
                               "b; type=obj; act=1; v=1; a=1.000000; res=",
                           }));

    log.Clear();
    pA->SetPos(3.0f, 4.0f, 0.0f);
    pA->SetScale(2.0f, 2.0f);
    // Brings the local matrix up to the new position before the trace prints it as lmat.
    pA->GetWorldMatrix();
    pA->TraceObjsInfo(1, false, 3);
    pA->TraceObjsInfo(2, false, 0);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "      a; type=obj; act=1; v=1; a=1.000000; res=; pos={3.000000; 4.000000}; "
                               "scale={2.000000; 2.000000}; lmat={3.000000; 4.000000}",
                           }));
}

// Deleting an object must not leave the hub's hovered or dragged pointer aimed at freed memory.
// Only the hovered object queues an event on its way out.
TEST_F(ObjectTreeTest, DestructionClearsThePointerStateAndQueuesTheLeave)
{
    auto* pHovered = new zR_Object("hovered");
    GiveEventScripts(*pHovered);
    auto* pDragged = new zR_Object("dragged");
    GiveEventScripts(*pDragged);
    zR_ObjectHub::SetHoveredObject(pHovered);
    pDragged->SetDragged(true);

    delete pDragged;
    EXPECT_EQ(zR_ObjectHub::GetDraggedObject(), nullptr);
    // Also shows that neither setting the hovered object nor starting the drag queued an event.
    EXPECT_TRUE(m_events.Take().empty());

    delete pHovered;
    EXPECT_EQ(zR_ObjectHub::GetHoveredObject(), nullptr);
    // The queued event still names the object after its deletion.
    EXPECT_EQ(m_events.Take(), std::vector<std::string>{"hovered.mleave@hovered"});
}

TEST_F(ObjectTreeTest, GetEventScriptOutsideTheNineIsEmpty)
{
    zR_Object object("o");
    GiveEventScripts(object);
    // Valid indices run from 0 to 8, so this is the last one; the values on either side of the
    // range give an empty script.
    EXPECT_EQ(object.GetEventScript(8).GetString(), "o.drag");
    EXPECT_TRUE(object.GetEventScript(9).IsEmpty());
    EXPECT_TRUE(object.GetEventScript(-1).IsEmpty());
}

} // namespace
