/*
 * Checks lookup of nodes in a data tree by dotted path: splitting the text, walking tables and
 * arrays, reading typed values with defaults, and a string lookup that throws. The fixture builds
 * one tree in its constructor and keeps the addresses of some nodes, so a successful walk must end
 * on that very node and not on an equal one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data/data_tree.h"
#include "core/exception.h"
#include "support/log_support.h"

TEST(DataPath, SplitAtEveryDot)
{
    // Only a last empty piece is dropped: "a." gives just "a" and "." gives one empty segment,
    // while "a..b" and ".a" keep theirs.
    const std::vector<std::pair<std::string, std::vector<std::string>>> rows = {
        {"", {}},
        {"a", {"a"}},
        {"a.b.0.c", {"a", "b", "0", "c"}},
        {"a..b", {"a", "", "b"}},
        {"a.", {"a"}},
        {"a.b.", {"a", "b"}},
        {".a", {"", "a"}},
        {".", {""}},
        {"..", {"", ""}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(SplitDataPath(row.first), row.second) << '"' << row.first << '"';
}

class DataPathTree : public ::testing::Test {
protected:
    DataPathTree()
    {
        zR_DataTable* pA = m_root.AddTable("a");
        zR_DataArray* pB = pA->AddArray("b");
        // SetInt returns the stored value node, so m_pC is the int itself and not the table around
        // it.
        m_pC = pB->AddTable()->SetInt("c", 5);
        pB->AddString("x");
        // The empty string is a usable key; "a..b" reaches this entry through its empty middle
        // segment.
        m_pEmptyKeyB = pA->AddTable("")->SetInt("b", 7);
        zR_DataArray* pItems = m_root.AddArray("items");
        m_pItem0 = pItems->AddInt(10);
        m_pItem1 = pItems->AddInt(20);
        m_root.SetString("n", "12abc");
        m_root.SetInt("i", 3);
        m_root.SetFloat("f", 2.5f);
        m_root.Set("l", new zR_DataLong(7));
        m_root.Set("d", new zR_DataDouble(1.5));
        m_root.SetBool("bo", false);
        m_root.SetString("s", "hi");
        m_root.AddTable("tbl");
    }

    zR_DataTable m_root;
    // Borrowed from m_root, which owns the nodes; they stay valid because no test replaces
    // entries.
    zR_Data* m_pC = nullptr;
    zR_Data* m_pEmptyKeyB = nullptr;
    zR_Data* m_pItem0 = nullptr;
    zR_Data* m_pItem1 = nullptr;
};

TEST_F(DataPathTree, FindWalksTablesAndArrays)
{
    // An empty path is the root itself. "a.b.1.c" fails since element 1 is a string, which has no
    // children, and the twenty-digit index must fail rather than wrap round to a small one.
    const std::vector<std::pair<std::string, const zR_Data*>> rows = {
        {"", &m_root},
        {"a.b.0.c", m_pC},
        {"a..b", m_pEmptyKeyB},
        {"items.1", m_pItem1},
        // A segment that is no number reads element 0.
        {"items.x", m_pItem0},
        {"items.-1", nullptr},
        {"items.2", nullptr},
        {"items.99999999999999999999", nullptr},
        {"i.x", nullptr},
        {"s.0", nullptr},
        {"missing.x", nullptr},
        {"a.b.1.c", nullptr},
        {"A", nullptr},
    };
    for (const auto& row : rows)
        EXPECT_EQ(FindDataByPath(&m_root, row.first), row.second) << '"' << row.first << '"';

    const zR_Data& constRoot = m_root;
    EXPECT_EQ(FindDataByPath(&constRoot, "a.b.0.c"), m_pC);
    EXPECT_EQ(FindDataByPath(static_cast<zR_Data*>(nullptr), ""), nullptr);
    EXPECT_EQ(FindDataByPath(static_cast<zR_Data*>(nullptr), "a"), nullptr);
}

TEST_F(DataPathTree, GettersAcceptOnlyTheirKinds)
{
    struct Row {
        const char* szPath;
        int32_t nInt;
        float fFloat;
        bool bBool;
        std::string sString;
    };
    // Defaults: 5, 5.5, true, "def".
    const std::vector<Row> rows = {
        {"i", 3, 3.0f, true, "3"},
        {"f", 2, 2.5f, true, "2.5"},
        {"l", 5, 5.5f, true, "7"},
        {"d", 5, 5.5f, true, "def"},
        {"bo", 5, 5.5f, false, "0"},
        {"n", 5, 5.5f, true, "12abc"},
        {"s", 5, 5.5f, true, "hi"},
        {"tbl", 5, 5.5f, true, "def"},
        {"items.1", 20, 20.0f, true, "20"},
        {"nope", 5, 5.5f, true, "def"},
        {"", 5, 5.5f, true, "def"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szPath);
        EXPECT_EQ(GetIntByPath(&m_root, row.szPath, 5), row.nInt);
        EXPECT_EQ(GetFloatByPath(&m_root, row.szPath, 5.5f), row.fFloat);
        EXPECT_EQ(GetBoolByPath(&m_root, row.szPath, true), row.bBool);
        EXPECT_EQ(GetStringByPath(&m_root, row.szPath, "def"), row.sString);
    }
}

TEST_F(DataPathTree, RequiredStringThrowsAndLogsTwice)
{
    LogCapture log;
    EXPECT_EQ(GetRequiredStringByPath(&m_root, "s", "Error: no s"), "hi");
    EXPECT_TRUE(log.Lines().empty());

    // Three ways to fail: a value of the wrong kind, an absent key and a table.
    for (const char* szPath : {"i", "missing", "a.b.0"}) {
        SCOPED_TRACE(szPath);
        log.Clear();
        try {
            // The percent sign shows that the message is passed on as plain text and not used as a
            // format.
            GetRequiredStringByPath(&m_root, szPath, "Error: key 100% missing");
            ADD_FAILURE() << "no exception";
        } catch (const zR_Exception& e) {
            EXPECT_STREQ(e.what(), "Error: key 100% missing");
        }
        EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Error: key 100% missing", "Error: key 100% missing"}));
    }

    EXPECT_THROW(RequireDataString(nullptr, "m"), zR_Exception);
    EXPECT_NO_THROW(RequireDataString(m_root.AtKey("n"), "m"));
}
