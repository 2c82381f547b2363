/*
 * Checks which nodes a tree owns after it is cloned, copied, assigned or moved. The fixture builds
 * one tree with every kind of node, nested tables and arrays, and a hole. Describe() turns a tree
 * into text to compare values, while CollectNodes() gathers addresses to show that two trees share
 * no node. Scripts are the exception: their nodes are copied, but the script behind them is
 * shared, and a counter shows when its last holder lets go.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/data/data_tree.h"
#include "support/data_support.h"

using data_test::FakeScript;

namespace {

// A canonical text of a tree: kind, value and children in order, holes as "~".
std::string Describe(const zR_Data* pNode)
{
    // A hole is a missing node. It differs from a node of the null kind, which prints as "0:".
    if (pNode == nullptr)
        return "~";
    // The kind's number comes first, so an int 3 ("2:3") and a string "3" ("7:3") stay apart. An
    // array holding that int reads "8[2:3,]".
    std::string sText = std::to_string(pNode->GetType());
    if (const zR_DataTable* pTable = pNode->AsTable()) {
        sText += "{";
        for (const auto& item : *pTable)
            sText += item.first + "=" + Describe(item.second) + ",";
        return sText + "}";
    }
    if (const zR_DataArray* pArray = pNode->AsArray()) {
        sText += "[";
        for (const zR_Data* pItem : pArray->GetItems())
            sText += Describe(pItem) + ",";
        return sText + "]";
    }
    return sText + ":" + pNode->GetString();
}

// Every node of the tree, for checking that a copy shares none of them.
void CollectNodes(const zR_Data* pNode, std::vector<const zR_Data*>& vOut)
{
    // Holes have no address to compare and are left out.
    if (pNode == nullptr)
        return;
    vOut.push_back(pNode);
    if (const zR_DataTable* pTable = pNode->AsTable())
        for (const auto& item : *pTable)
            CollectNodes(item.second, vOut);
    if (const zR_DataArray* pArray = pNode->AsArray())
        for (const zR_Data* pItem : pArray->GetItems())
            CollectNodes(pItem, vOut);
}

class DataCopy : public ::testing::Test {
protected:
    DataCopy()
    {
        // Two nodes of the tree, "fn" and the last list item, hold this one script.
        m_pScript = std::make_shared<FakeScript>("OnEnter()", &m_nReleases);
        m_original.SetInt("i", 1);
        m_original.Set("l", new zR_DataLong(5000000000LL));
        m_original.Set("d", new zR_DataDouble(0.25));
        m_original.SetString("s", "text");
        m_original.Set("fn", new zR_DataScriptFunction(m_pScript));
        zR_DataTable* pNested = m_original.AddTable("nested");
        pNested->SetBool("b", true);
        zR_DataArray* pList = pNested->AddArray("list");
        pList->AddFloat(1.5f);
        // The hole sits at index 1, which puts the table at 2 and the function at 3. The tests
        // below rely on these positions.
        pList->PushBack(nullptr);
        pList->AddTable()->AddArray("deep")->AddInt(7);
        pList->PushBack(new zR_DataScriptFunction(m_pScript));
        m_original.Set("null", new zR_Data());
    }

    // Equal text shows equal values, and equal counts show that no node is missing. After that, no
    // address in the copy may belong to the original.
    void ExpectIndependent(const zR_Data& copy)
    {
        EXPECT_EQ(Describe(&copy), Describe(&m_original));
        std::vector<const zR_Data*> vOriginal;
        std::vector<const zR_Data*> vCopy;
        CollectNodes(&m_original, vOriginal);
        CollectNodes(&copy, vCopy);
        ASSERT_EQ(vOriginal.size(), vCopy.size());
        for (const zR_Data* pNode : vCopy)
            EXPECT_EQ(std::find(vOriginal.begin(), vOriginal.end(), pNode), vOriginal.end());
    }

    // Declared before the script that is given its address, so it is destroyed after it.
    int m_nReleases = 0;
    std::shared_ptr<FakeScript> m_pScript;
    zR_DataTable m_original;
};

} // namespace

TEST_F(DataCopy, CloneSharesNoNode)
{
    std::unique_ptr<zR_Data> pCopy(m_original.Clone());
    ASSERT_EQ(pCopy->GetType(), Data_Table);
    ExpectIndependent(*pCopy);
}

TEST_F(DataCopy, CopyConstructorsAndAssignmentAreDeep)
{
    zR_DataTable copy(m_original);
    ExpectIndependent(copy);

    zR_DataTable assigned;
    // Assignment replaces the content, so this key must be gone afterwards.
    assigned.SetInt("gone", 1);
    assigned = m_original;
    ExpectIndependent(assigned);

    const zR_DataArray& list = *m_original.AtKey("nested")->AtKey("list")->AsArray();
    zR_DataArray arrayCopy(list);
    EXPECT_EQ(Describe(&arrayCopy), Describe(&list));
    EXPECT_NE(arrayCopy.AtIndex(2), list.AtIndex(2));
    EXPECT_EQ(arrayCopy.AtIndex(1), nullptr);
}

TEST_F(DataCopy, ChangesAndDeletionStayOnTheirSide)
{
    const std::string sBefore = Describe(&m_original);
    auto pCopy = std::make_unique<zR_DataTable>(m_original);

    // Changes the copy at four depths, down to clearing the table inside the list; a node shared
    // at any of them would alter the original's text.
    pCopy->SetInt("i", 2);
    pCopy->AtKey("nested")->AsTable()->SetBool("b", false);
    pCopy->AtKey("nested")->AtKey("list")->AsArray()->AddInt(99);
    pCopy->AtKey("nested")->AtKey("list")->AtIndex(2)->AsTable()->Clear();
    EXPECT_EQ(Describe(&m_original), sBefore);

    // The original is modified, then the copy is read after the original's
    // subtree is gone: sanitizers catch any shared node.
    const std::string sCopy = Describe(pCopy.get());
    m_original.Clear();
    EXPECT_EQ(Describe(pCopy.get()), sCopy);
    pCopy.reset();
}

TEST_F(DataCopy, AssigningADescendantKeepsItsValue)
{
    zR_DataTable table(m_original);
    const std::string sNested = Describe(table.AtKey("nested"));
    // The source is part of the target. Clearing the target before taking the source's content
    // would destroy what is being assigned, so the expected text is stored beforehand.
    table = *table.AtKey("nested")->AsTable();
    EXPECT_EQ(Describe(&table), sNested);

    zR_DataArray array;
    array.AddArray()->AddInt(3);
    array = *array.AtIndex(0)->AsArray();
    EXPECT_EQ(Describe(&array), "8[2:3,]");

    zR_DataTable& self = table;
    // Assigning a table to itself must leave it as it was.
    table = self;
    EXPECT_EQ(Describe(&table), sNested);
}

TEST_F(DataCopy, ScriptFunctionsAreSharedNotCopied)
{
    std::unique_ptr<zR_Data> pCopy(m_original.Clone());
    auto* pFunction = static_cast<zR_DataScriptFunction*>(pCopy->AtKey("fn"));
    // The path mixes keys and an index: the table "nested", its array "list", then item 3.
    auto* pInList = static_cast<zR_DataScriptFunction*>(FindDataByPath(pCopy.get(), "nested.list.3"));
    ASSERT_EQ(pFunction->GetType(), Data_ScriptFunction);
    ASSERT_EQ(pInList->GetType(), Data_ScriptFunction);
    EXPECT_EQ(pFunction->GetScript(), m_pScript);
    EXPECT_EQ(pInList->GetScript(), m_pScript);
    EXPECT_NE(pFunction, m_original.AtKey("fn"));

    // Released once, when the last holder goes.
    m_pScript.reset();
    // With the fixture's pointer and the original's nodes gone, only the copy's two nodes still
    // hold the script, so nothing has been released yet.
    m_original.Clear();
    EXPECT_EQ(m_nReleases, 0);
    pCopy.reset();
    EXPECT_EQ(m_nReleases, 1);
}

TEST_F(DataCopy, MovesTakeTheNodesAndLeaveTheSourceEmpty)
{
    const std::string sBefore = Describe(&m_original);
    // The address is kept because a move must hand over this very node, where a copy would make a
    // new one.
    const zR_Data* pNested = m_original.AtKey("nested");
    zR_DataTable moved(std::move(m_original));
    EXPECT_EQ(Describe(&moved), sBefore);
    EXPECT_EQ(moved.AtKey("nested"), pNested);
    EXPECT_EQ(m_original.GetSize(), 0u);

    // Moving a descendant into its ancestor keeps the descendant's nodes.
    const zR_Data* pList = pNested->AtKey("list");
    // Read before the move below, which takes the content out of this node and replaces the tree
    // that owns it.
    const std::string sNested = Describe(pNested);
    moved = std::move(*moved.AtKey("nested")->AsTable());
    EXPECT_EQ(Describe(&moved), sNested);
    EXPECT_EQ(moved.AtKey("list"), pList);

    zR_DataArray array = std::move(*moved.AtKey("list")->AsArray());
    EXPECT_EQ(array.GetSize(), 4u);
    // The list node stays in its table, but without items.
    EXPECT_EQ(moved.AtKey("list")->AsArray()->GetSize(), 0u);
    // Item 2 is the table whose "deep" array holds the 7, so the outer array ends up as "8[2:7,]".
    array = std::move(*array.AtIndex(2)->AtKey("deep")->AsArray());
    EXPECT_EQ(Describe(&array), "8[2:7,]");
}
