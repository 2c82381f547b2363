/*
 * Tests the table and array nodes of the data tree: converting readers, writers, ownership, key
 * order and bulk adoption. A container owns the nodes put into it, so most ownership tests insert
 * nodes that count their own deletion and compare the count after each step. Readers report
 * success by their return value and leave the output alone on failure, which the tests prove by
 * presetting the outputs. Log lines are captured to tell a quiet miss from a reported bad
 * conversion.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/data/data_tree.h"
#include "support/data_support.h"

using data_test::FakeScript;
using data_test::FakeScriptHost;
using data_test::TrackedData;
#include "support/log_support.h"

namespace {

// One stored value and what each of the four scalar readers must make of it. When bConverts is
// false the expected values are not looked at, and untouched outputs plus log lines are checked
// instead.
struct ReaderRow {
    const char* szName;
    // Makes a new node on each call, because the table deletes what it is given and the test needs
    // a second node for its trace text.
    std::function<zR_Data*()> make;
    bool bConverts;
    // What the readers give when the value converts.
    bool bBool;
    int32_t nInt;
    float fFloat;
    std::string sString;
};

const std::vector<ReaderRow>& ReaderRows()
{
    // A long outside the int32 range, such as 5000000000, still converts but reads as 0. Doubles
    // print with six decimals and floats do not. A string is read by its leading number, so
    // "12abc" gives 12 and true, while "true" has no number and gives 0 and false.
    static const std::vector<ReaderRow> rows = {
        {"Data_Int", [] { return new zR_DataInt(3); }, true, true, 3, 3.0f, "3"},
        {"Data_Long", [] { return new zR_DataLong(5000000000LL); }, true, true, 0, 5e9f, "5000000000"},
        {"Data_Float", [] { return new zR_DataFloat(2.5f); }, true, true, 2, 2.5f, "2.5"},
        {"Data_Double", [] { return new zR_DataDouble(0.5); }, true, true, 0, 0.5f, "0.500000"},
        {"Data_Bool", [] { return new zR_DataBool(false); }, true, false, 0, 0.0f, "0"},
        {"Data_String", [] { return new zR_DataString("12abc"); }, true, true, 12, 12.0f, "12abc"},
        {"Data_String", [] { return new zR_DataString("true"); }, true, false, 0, 0.0f, "true"},
        {"Data_String", [] { return new zR_DataString("1"); }, true, true, 1, 1.0f, "1"},
        {"Data_Null", [] { return new zR_Data(); }, false, false, 0, 0.0f, ""},
        {"Data_ScriptFunction", [] { return new zR_DataScriptFunction(); }, false, false, 0, 0.0f, ""},
        {"Data_Array", [] { return new zR_DataArray(); }, false, false, 0, 0.0f, ""},
        {"Data_Table", [] { return new zR_DataTable(); }, false, false, 0, 0.0f, ""},
    };
    return rows;
}

} // namespace

TEST(DataTableReaders, ConvertScalarsAndLogTheRest)
{
    for (const ReaderRow& row : ReaderRows()) {
        // The node made for this label never enters the table, so the unique_ptr deletes it.
        SCOPED_TRACE(std::string(row.szName) + " " + std::unique_ptr<zR_Data>(row.make())->GetString());
        zR_DataTable table;
        table.Set("value", row.make());
        LogCapture log;

        // Preset values that a failed read must leave in place; -99 appears in no row.
        bool bOut = true;
        int32_t nOut = -99;
        float fOut = -99.0f;
        std::string sOut = "untouched";
        // Each reader runs once, in the order bool, int, float, string; the expected log lines
        // below depend on that order.
        EXPECT_EQ(table.ReadBool("value", bOut), row.bConverts);
        EXPECT_EQ(table.ReadInt("value", nOut), row.bConverts);
        EXPECT_EQ(table.ReadFloat("value", fOut), row.bConverts);
        EXPECT_EQ(table.ReadString("value", sOut), row.bConverts);

        if (row.bConverts) {
            EXPECT_EQ(bOut, row.bBool);
            EXPECT_EQ(nOut, row.nInt);
            EXPECT_FLOAT_EQ(fOut, row.fFloat);
            EXPECT_EQ(sOut, row.sString);
            EXPECT_TRUE(log.Lines().empty());
        } else {
            EXPECT_EQ(bOut, true);
            EXPECT_EQ(nOut, -99);
            EXPECT_EQ(fOut, -99.0f);
            EXPECT_EQ(sOut, "untouched");
            // The message names the kind actually stored, so szName has to match the node that
            // make builds.
            const std::string sPrefix = std::string("Error: Can not convert a value of 'value' (") + row.szName + ") to ";
            EXPECT_EQ(log.Lines(), (std::vector<std::string>{sPrefix + "Data_Bool", sPrefix + "Data_Int",
                                                            sPrefix + "Data_Float", sPrefix + "Data_String"}));
        }
    }
}

TEST(DataTableReaders, MissingKeyIsQuietAndLeavesTheOutput)
{
    zR_DataTable table;
    // Gives the case check below something to miss: "Present" must not find this 1, and nOut stays
    // 7.
    table.SetInt("present", 1);
    LogCapture log;

    bool bOut = true;
    int32_t nOut = 7;
    float fOut = 7.5f;
    std::string sOut = "keep";
    // Starts non-empty so that a reader which cleared it on a missing key would be noticed.
    zR_DataScriptFunction function(std::make_shared<FakeScript>("Keep()"));
    EXPECT_FALSE(table.ReadBool("missing", bOut));
    EXPECT_FALSE(table.ReadInt("missing", nOut));
    EXPECT_FALSE(table.ReadFloat("missing", fOut));
    EXPECT_FALSE(table.ReadString("missing", sOut));
    EXPECT_FALSE(table.ReadScriptFunction("missing", function));
    // Keys are case-sensitive.
    EXPECT_FALSE(table.ReadInt("Present", nOut));

    EXPECT_TRUE(bOut);
    EXPECT_EQ(nOut, 7);
    EXPECT_EQ(fOut, 7.5f);
    EXPECT_EQ(sOut, "keep");
    EXPECT_EQ(function.GetString(), "Keep()");
    EXPECT_TRUE(log.Lines().empty());
}

TEST(DataTableReaders, ScriptFunctionFromTextOrShared)
{
    // Must exist before the reads, since a text value is compiled through the installed host when
    // it is read.
    FakeScriptHost host;
    int nReleases = 0;
    auto pShared = std::make_shared<FakeScript>("OnClick()", &nReleases);
    zR_DataTable table;
    table.SetString("text", "PlayIntro()");
    table.SetString("broken", "syntax error(");
    table.Set("shared", new zR_DataScriptFunction(pShared));
    table.SetInt("number", 3);
    LogCapture log;

    zR_DataScriptFunction function;
    ASSERT_TRUE(table.ReadScriptFunction("text", function));
    EXPECT_FALSE(function.IsEmpty());
    EXPECT_EQ(function.GetString(), "PlayIntro()");
    // The text reached the host once and unchanged.
    EXPECT_EQ(host.m_vCompiled, std::vector<std::string>{"PlayIntro()"});

    // A text that does not compile still answers true, with an empty function.
    ASSERT_TRUE(table.ReadScriptFunction("broken", function));
    // function held the script of "PlayIntro()" until now, so a failed compile overwrites the
    // output, unlike a value of the wrong kind.
    EXPECT_TRUE(function.IsEmpty());

    ASSERT_TRUE(table.ReadScriptFunction("shared", function));
    // A stored function hands over its own script object, with no new compile.
    EXPECT_EQ(function.GetScript(), pShared);

    zR_DataScriptFunction untouched(pShared);
    EXPECT_FALSE(table.ReadScriptFunction("number", untouched));
    EXPECT_EQ(untouched.GetScript(), pShared);
    EXPECT_EQ(log.Lines(),
              std::vector<std::string>{"Error: Can not convert a value of 'number' (Data_Int) to Data_ScriptFunction"});

    // The script has four owners at this point: pShared, the table's node, untouched and function.
    // The next lines drop the first three, so the release may come only when function lets go.
    pShared.reset();
    table.Clear();
    untouched = zR_DataScriptFunction();
    EXPECT_EQ(nReleases, 0);
    function = zR_DataScriptFunction();
    EXPECT_EQ(nReleases, 1);
}

TEST(DataTableReaders, ScriptFunctionTextWithoutHostGivesEmptyFunction)
{
    // A host left installed by another test would compile the text and make this test meaningless.
    ASSERT_EQ(zR_ScriptInterface::GetHost(), nullptr);
    zR_DataTable table;
    table.SetString("event_mdown", "OnDown()");
    zR_DataScriptFunction function(std::make_shared<FakeScript>("Old()"));
    // The read counts as done because the kind is right; the old script is replaced by an empty
    // function.
    EXPECT_TRUE(table.ReadScriptFunction("event_mdown", function));
    EXPECT_TRUE(function.IsEmpty());
    EXPECT_EQ(function.GetScript(), nullptr);
}

TEST(DataTableWriters, StoreEveryValueWhateverTheDefault)
{
    zR_DataTable table;
    auto pScript = std::make_shared<FakeScript>("Go()");
    zR_DataScriptFunction function(pScript);

    // In most of these writes the value equals the default or no default is given; all must still
    // be stored, which the size of six below confirms.
    table.WriteBool("visible", true, true);
    table.WriteInt("layer", 0, 0);
    table.WriteFloat("alpha", 0.25f, 1.0f);
    table.WriteString("name", "", "");
    table.WriteScriptFunction("event", function, zR_DataScriptFunction());
    table.WriteScriptFunction("event2", function);

    ASSERT_EQ(table.GetSize(), 6u);
    EXPECT_EQ(table.AtKey("visible")->GetType(), Data_Bool);
    EXPECT_TRUE(table.AtKey("visible")->GetBool());
    EXPECT_EQ(table.AtKey("layer")->GetType(), Data_Int);
    EXPECT_EQ(table.AtKey("alpha")->GetType(), Data_Float);
    EXPECT_EQ(table.AtKey("alpha")->GetFloat(), 0.25f);
    EXPECT_EQ(table.AtKey("name")->GetType(), Data_String);

    const zR_Data* pStored = table.AtKey("event");
    ASSERT_EQ(pStored->GetType(), Data_ScriptFunction);
    // The table deletes its nodes and function lives on the stack, so the writer has to store a
    // separate node. Only the script inside is shared.
    EXPECT_NE(pStored, &function);
    EXPECT_EQ(static_cast<const zR_DataScriptFunction*>(pStored)->GetScript(), pScript);

    // Writing again replaces the value and its kind.
    table.WriteString("layer", "top");
    EXPECT_EQ(table.AtKey("layer")->GetType(), Data_String);
    EXPECT_EQ(table.GetSize(), 6u);
}

TEST(DataTableOwnership, SetDeletesTheWholeReplacedSubtree)
{
    int nDeaths = 0;
    zR_DataTable table;
    zR_DataTable* pChild = table.AddTable("child");
    pChild->Set("a", new TrackedData(&nDeaths));
    pChild->AddArray("list")->PushBack(new TrackedData(&nDeaths));

    // Replaces the whole child table. One tracked node sat directly in it and one inside its list,
    // hence two deaths.
    table.SetInt("child", 1);
    EXPECT_EQ(nDeaths, 2);
    EXPECT_EQ(table.AtKey("child")->GetInt(), 1);

    // Setting the node already under the key keeps it alive.
    auto* pTracked = new TrackedData(&nDeaths);
    table.Set("same", pTracked);
    // The table must notice that old and new are the same pointer; deleting the old value first
    // would leave it holding freed memory.
    table.Set("same", pTracked);
    EXPECT_EQ(nDeaths, 2);
    EXPECT_EQ(table.AtKey("same"), pTracked);

    // Null removes the key.
    table.Set("same", nullptr);
    EXPECT_EQ(nDeaths, 3);
    EXPECT_FALSE(table.HasKey("same"));
    EXPECT_EQ(table.GetSize(), 1u);
    // Null for an absent key must neither add an entry nor fail.
    table.Set("never", nullptr);
    EXPECT_EQ(table.GetSize(), 1u);
}

TEST(DataTableOwnership, ClearAndDestructionDeleteEveryValue)
{
    int nDeaths = 0;
    {
        zR_DataTable table;
        table.Set("a", new TrackedData(&nDeaths));
        table.AddTable("b")->Set("c", new TrackedData(&nDeaths));
        // Clear reaches nested values too, and the table stays usable: the third node is set
        // afterwards and left for the destructor.
        table.Clear();
        EXPECT_EQ(nDeaths, 2);
        EXPECT_EQ(table.GetSize(), 0u);
        table.Set("d", new TrackedData(&nDeaths));
    }
    EXPECT_EQ(nDeaths, 3);
}

TEST(DataTableOwnership, SetCloneStoresACopy)
{
    zR_DataTable table;
    // On the stack and never handed over, so only the copy belongs to the table.
    zR_DataString original("x");
    zR_Data* pCopy = table.SetClone("k", original);
    EXPECT_NE(pCopy, &original);
    EXPECT_EQ(table.AtKey("k"), pCopy);
    EXPECT_EQ(pCopy->GetString(), "x");

    // Cloning the value that is being replaced is safe.
    zR_Data* pAgain = table.SetClone("k", *table.AtKey("k"));
    EXPECT_EQ(table.AtKey("k"), pAgain);
    // The copy has to be finished before the old value is deleted, because the reference passed in
    // points at that old value.
    EXPECT_EQ(pAgain->GetString(), "x");
}

TEST(DataTable, KeysAreOrderedByteWise)
{
    zR_DataTable table;
    // Inserted out of order. By byte value "B" is 0x42, "_" 0x5F and "a" 0x61, so capitals come
    // before the underscore and small letters last; a prefix such as "a" sorts before "ab".
    for (const char* szKey : {"b", "a", "B", "_", "ab", ""})
        table.SetString(szKey, szKey);
    std::vector<std::string> vKeys;
    for (const auto& item : table)
        vKeys.push_back(item.first);
    EXPECT_EQ(vKeys, (std::vector<std::string>{"", "B", "_", "a", "ab", "b"}));
    EXPECT_TRUE(table.HasKey(""));
    EXPECT_EQ(table.AtKey("ab")->GetString(), "ab");
}

TEST(DataTableOwnership, SetReplacesTheKeyAtAnyPlaceInTheOrder)
{
    // Keys arriving in order take the short way at the end; the others search.
    int nDeaths = 0;
    zR_DataTable table;
    for (const char* szKey : {"b", "c", "d"})
        table.Set(szKey, new TrackedData(&nDeaths));
    // Expected totals after each step. They run on from step to step, so the rows depend on their
    // order.
    struct Step {
        const char* szKey;
        int nDeathsAfter;
        size_t nSizeAfter;
    };
    // The first three steps replace a key, each adding a death and keeping the size at 3. The last
    // three insert a new key, each adding to the size and deleting nothing.
    const std::vector<Step> steps = {
        {"d", 1, 3}, // the last key again
        {"c", 2, 3}, // a middle key
        {"b", 3, 3}, // the first key
        {"a", 3, 4}, // before the first
        {"e", 3, 5}, // after the last
        {"bb", 3, 6}, // between two
    };
    for (const Step& step : steps) {
        auto* pNew = new TrackedData(&nDeaths);
        table.Set(step.szKey, pNew);
        EXPECT_EQ(nDeaths, step.nDeathsAfter) << step.szKey;
        EXPECT_EQ(table.GetSize(), step.nSizeAfter) << step.szKey;
        // Comparing addresses shows that the new node is under the key and not the one it
        // replaced.
        EXPECT_EQ(table.AtKey(step.szKey), pNew) << step.szKey;
    }
    std::vector<std::string> vKeys;
    for (const auto& item : table)
        vKeys.push_back(item.first);
    EXPECT_EQ(vKeys, (std::vector<std::string>{"a", "b", "bb", "c", "d", "e"}));
}

TEST(DataTable, SetterKindsAndCharacterArrays)
{
    zR_DataTable table;
    EXPECT_EQ(table.SetInt("i", 4)->GetType(), Data_Int);
    EXPECT_EQ(table.SetFloat("f", 1.5f)->GetType(), Data_Float);
    EXPECT_EQ(table.SetBool("b", true)->GetType(), Data_Bool);
    // The explicit length keeps the zero byte in the middle; a size of 3 shows that the text was
    // not cut at it.
    EXPECT_EQ(table.SetString("s", std::string("a\0b", 3))->GetString().size(), 3u);
    EXPECT_EQ(table.SetString("c", "text")->GetString(), "text");
    // Building a std::string from a null pointer is undefined, so the setter has to treat null as
    // empty text itself.
    EXPECT_EQ(table.SetString("n", static_cast<const char*>(nullptr))->GetString(), "");
    EXPECT_EQ(table.AddTable("t")->GetType(), Data_Table);
    EXPECT_EQ(table.AddArray("a")->GetType(), Data_Array);
    EXPECT_EQ(table.GetSize(), 8u);
}

TEST(DataArray, IndexesHolesAndAppenders)
{
    int nDeaths = 0;
    {
        zR_DataArray array;
        EXPECT_EQ(array.AddInt(1)->GetInt(), 1);
        EXPECT_EQ(array.AddFloat(2.5f)->GetType(), Data_Float);
        EXPECT_EQ(array.AddBool(true)->GetType(), Data_Bool);
        EXPECT_EQ(array.AddString(std::string("s"))->GetString(), "s");
        EXPECT_EQ(array.AddString("c")->GetString(), "c");
        EXPECT_EQ(array.AddTable()->GetType(), Data_Table);
        EXPECT_EQ(array.AddArray()->GetType(), Data_Array);
        // Takes index 7, after the seven appended values at 0 to 6. The tracked node follows at 8
        // and the clone at 9, which makes ten entries.
        array.PushBack(nullptr);
        array.PushBack(new TrackedData(&nDeaths));
        zR_DataInt original(9);
        zR_Data* pCopy = array.PushClone(original);
        EXPECT_NE(pCopy, &original);

        ASSERT_EQ(array.GetSize(), 10u);
        EXPECT_TRUE(array.HasIndex(9));
        EXPECT_FALSE(array.HasIndex(10));
        EXPECT_EQ(array.AtIndex(10), nullptr);
        // The largest size_t, which is what an index of -1 turns into; a bounds check that added
        // one to it would wrap to 0.
        EXPECT_EQ(array.AtIndex(static_cast<size_t>(-1)), nullptr);
        // A hole counts as an index that holds nothing.
        EXPECT_TRUE(array.HasIndex(7));
        EXPECT_EQ(array.AtIndex(7), nullptr);
        EXPECT_EQ(array.AtIndex(9), pCopy);
        EXPECT_EQ(array.AtIndex(0)->GetInt(), 1);
    }
    // Destroying the array deletes the tracked node once and copes with the hole before it.
    EXPECT_EQ(nDeaths, 1);
}

// Adopt takes owned keys or views, in or out of order, into an empty table or
// one with entries; the last of equal keys stays and the others are deleted.
TEST(DataTableOwnership, AdoptKeepsTheLastOfEqualKeysInOrder)
{
    // vKeys are adopted in the given order; vHeld are already in the table when that happens.
    struct Row {
        const char* szName;
        std::vector<std::string> vKeys;
        std::vector<std::string> vHeld;
    };
    std::vector<std::string> vMany;
    // Counts down from 40 modulo 20, so key0 to key19 each appear twice: 40 entries, 20 survivors
    // and 20 deletions.
    for (int i = 40; i > 0; --i)
        vMany.push_back("key" + std::to_string(i % 20));
    const std::vector<Row> rows = {
        {"in order", {"a", "b", "c"}, {}},
        {"out of order with a repeat", {"b", "a", "b", "ab"}, {}},
        {"longer than the inline order, shared prefixes", vMany, {}},
        {"into a table with entries", {"c", "a", "c"}, {"a", "z"}},
    };
    for (const Row& row : rows) {
        for (const bool bViews : {false, true}) {
            int nDeaths = 0;
            zR_DataTable table;
            for (const std::string& sKey : row.vHeld)
                table.Set(sKey, new TrackedData(&nDeaths));
            std::vector<zR_DataTable::Entry> vEntries;
            std::vector<zR_DataTable::KeyView> vViews;
            // A model of the wanted result: std::map orders strings by byte value and assignment
            // keeps the last value of equal keys.
            std::map<std::string, zR_Data*> expected;
            for (const std::string& sKey : row.vHeld)
                expected[sKey] = table.AtKey(sKey);
            for (size_t i = 0; i < row.vKeys.size(); ++i) {
                auto* pValue = new TrackedData(&nDeaths);
                // Both lists carry the same node pointers, but each pass adopts only one of them;
                // adopting both would hand every node over twice.
                vEntries.emplace_back(row.vKeys[i], pValue);
                vViews.emplace_back(row.vKeys[i], pValue);
                expected[row.vKeys[i]] = pValue;
            }
            if (bViews)
                table.Adopt(vViews.data(), vViews.data() + vViews.size());
            else
                table.Adopt(vEntries.data(), vEntries.data() + vEntries.size());
            std::vector<std::pair<std::string, zR_Data*>> vGot(table.begin(), table.end());
            const std::vector<std::pair<std::string, zR_Data*>> vWanted(expected.begin(), expected.end());
            EXPECT_EQ(vGot, vWanted) << row.szName << (bViews ? " (views)" : "");
            // Each entry beyond the distinct keys must have been deleted. For the last row that is
            // 2 held + 3 given - 3 distinct = 2: the held "a" and the first "c".
            const size_t nReplaced = row.vHeld.size() + row.vKeys.size() - expected.size();
            EXPECT_EQ(nDeaths, static_cast<int>(nReplaced)) << row.szName << (bViews ? " (views)" : "");
            // Adopt nulls the pointers in the range it was given, also those of deleted
            // duplicates, so the caller has nothing left to delete. The list not passed in keeps
            // its old pointers and is not checked.
            for (size_t i = 0; i < vEntries.size(); ++i)
                EXPECT_EQ(bViews ? vViews[i].second : vEntries[i].second, nullptr) << row.szName;
        }
    }
}
