/*
 * Checks how zR_Object goes into and comes out of a property table, and how zR_PropertyEntries
 * fills such a table. The usual path is to build a zR_DataTable, pass it to Load, and read the
 * result through getters or through Save into a second table. The two PropertyEntriesTest cases
 * need no scene and compare MoveInto with a table filled by SetInt one key at a time. Resource
 * tests read a journal of calls and conversion tests read captured log lines, so those records
 * start empty just before the step they measure.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/data/data_array.h"
#include "core/data/data_table.h"
#include "scene/objects/property_table.h"
#include "support/object_support.h"
#include "support/log_support.h"

namespace {

using ObjectPropertiesTest = SceneTest;

// Every key that Save writes without the run-time keys, each with a value
// that differs from the default.
zR_DataTable MakeFullTable()
{
    zR_DataTable t;
    t.SetString("name", "box");
    t.SetFloat("pos_x", 1.5f);
    t.SetFloat("pos_y", -2.0f);
    t.SetFloat("pos_z", 3.0f);
    t.SetFloat("ang", 0.25f);
    t.SetFloat("scale_x", 2.0f);
    t.SetFloat("scale_y", 0.5f);
    t.SetFloat("alp", 0.75f);
    t.SetFloat("color_r", 0.1f);
    t.SetFloat("color_g", 0.2f);
    t.SetFloat("color_b", 0.3f);
    t.SetInt("blendmode", 2);
    t.SetFloat("blur_radius", 4.0f);
    t.SetBool("grayscale", true);
    t.SetInt("attachtype", 1);
    t.SetString("anim_tag", "hand");
    t.SetBool("active", false);
    t.SetBool("input", false);
    t.SetBool("visible", false);
    t.SetBool("drag", true);
    t.SetBool("realdrag", true);
    // Save leaves out the four numbers of a rectangle whose flag is false, so both flags are true
    // here. That brings the table to 43 keys, against the 35 that a default object writes.
    t.SetBool("inputrect_init", true);
    t.SetFloat("inputrect_x", 1.0f);
    t.SetFloat("inputrect_y", 2.0f);
    t.SetFloat("inputrect_w", 3.0f);
    t.SetFloat("inputrect_h", 4.0f);
    t.SetBool("croprect_init", true);
    t.SetFloat("croprect_x", 5.0f);
    t.SetFloat("croprect_y", 6.0f);
    t.SetFloat("croprect_w", 7.0f);
    t.SetFloat("croprect_h", 8.0f);
    t.SetFloat("drawoff_x", 9.0f);
    t.SetFloat("drawoff_y", 10.0f);
    // Each script gets its own text, such as "box.event_drag" for event_drag, so a mix-up between
    // two of the nine events shows as a wrong string.
    for (const char* szKey : {"event_mdown", "event_mup", "event_menter", "event_mleave", "event_menter_drag",
                              "event_mleave_drag", "event_dragdrop", "event_drag", "event_startdrag"})
        t.SetClone(szKey, MakeScript(std::string("box.") + szKey));
    t.SetString("res", "pics/box");
    return t;
}

// Compares in both directions: each expected key is looked up in actual and matched by type name
// and string form, then the keys that only actual has are gathered. The string form lets one loop
// cover numbers, flags and scripts alike.
void ExpectSameTables(const zR_DataTable& expected, const zR_DataTable& actual)
{
    for (const auto& [sKey, pValue] : expected) {
        const zR_Data* pActual = actual.AtKey(sKey);
        // Fatal because the next lines dereference pActual. In a helper it leaves only this
        // function, so the calling test still goes on.
        ASSERT_NE(pActual, nullptr) << sKey;
        EXPECT_EQ(pActual->GetTypeName(), std::string(pValue->GetTypeName())) << sKey;
        EXPECT_EQ(pActual->GetString(), pValue->GetString()) << sKey;
    }
    std::set<std::string> extra;
    for (const auto& item : actual) {
        if (!expected.HasKey(item.first))
            extra.insert(item.first);
    }
    // GoogleTest evaluates the streamed part only on failure, and then the set has a first element
    // to dereference.
    EXPECT_TRUE(extra.empty()) << "unexpected key " << *extra.begin();
}

// The second object is filled from nothing but what the first one saved. Checking both tables
// against the original catches a key that Load ignores as well as one that Save writes in a form
// Load cannot read back.
TEST_F(ObjectPropertiesTest, SaveThenLoadReproducesEveryKey)
{
    const zR_DataTable full = MakeFullTable();
    zR_Object first;
    // In key order inputrect_h comes before inputrect_init, and a new object's flag is false. The
    // round trip therefore holds only if Load settles the flag before it takes the four numbers;
    // the same goes for the crop rectangle.
    first.Load(full);

    zR_DataTable saved;
    first.Save(saved, false);
    ExpectSameTables(full, saved);

    zR_Object second;
    second.Load(saved);
    zR_DataTable again;
    second.Save(again, false);
    ExpectSameTables(full, again);

    // The values reach the fields they belong to.
    EXPECT_EQ(second.GetDrawStateRef().m_nBlendMode, 2);
    EXPECT_FLOAT_EQ(second.GetDrawStateRef().m_fOffsetY, 10.0f);
    EXPECT_EQ(second.GetCropRect(), zR_Rect(5.0f, 6.0f, 7.0f, 8.0f));
    // Two fields swapped in both Load and Save would still give equal tables. Reading single
    // events by index shows such a swap, here for three keys with similar names.
    EXPECT_EQ(second.GetEventScript(zR_Event_StartDrag).GetString(), "box.event_startdrag");
    EXPECT_EQ(second.GetEventScript(zR_Event_DragDrop).GetString(), "box.event_dragdrop");
    EXPECT_EQ(second.GetEventScript(zR_Event_Drag).GetString(), "box.event_drag");
}

TEST_F(ObjectPropertiesTest, DefaultObjectSavesEmptyScriptsAndNoRectangles)
{
    zR_Object object;
    zR_DataTable saved;
    object.Save(saved, false);

    // These are the 43 keys of MakeFullTable less four numbers for each of the two rectangles.
    // Both flags and all nine events are still written.
    EXPECT_EQ(saved.GetSize(), 35u);
    EXPECT_FALSE(saved.HasKey("inputrect_x"));
    EXPECT_FALSE(saved.HasKey("croprect_h"));
    ASSERT_TRUE(saved.HasKey("event_mdown"));
    EXPECT_EQ(saved.AtKey("event_mdown")->GetType(), Data_ScriptFunction);
    EXPECT_FALSE(saved.HasKey("user_data"));
    EXPECT_FALSE(saved.HasKey("draw_width"));
}

TEST_F(ObjectPropertiesTest, SaveIntoAFilledTableReplacesItsOwnKeysAndKeepsTheRest)
{
    zR_Object object("box");
    zR_DataTable input;
    input.SetFloat("pos_x", 7.0f);
    input.SetBool("inputrect_init", true);
    input.SetBool("croprect_init", true);
    // Loading the two flags is enough to make Save write the eight rectangle numbers, though no
    // coordinate was given.
    object.Load(input);
    zR_DataTable fresh;
    object.Save(fresh, true);
    // 43 plain keys and the two sizes make 45; user_data is absent because none was loaded.
    EXPECT_EQ(fresh.GetSize(), 45u) << "every row, the name, res and the two runtime sizes";

    zR_DataTable filled;
    filled.SetFloat("pos_x", 99.0f);
    // One foreign key sorts before all of the object's own keys and the other after them, so both
    // ends of the merged order are covered.
    filled.SetString("aaa", "kept");
    filled.SetString("zzz", "kept");
    object.Save(filled, true);
    EXPECT_EQ(filled.GetSize(), fresh.GetSize() + 2);
    EXPECT_FLOAT_EQ(filled.AtKey("pos_x")->GetFloat(), 7.0f);
    EXPECT_EQ(filled.AtKey("aaa")->GetString(), "kept");
    EXPECT_EQ(filled.AtKey("zzz")->GetString(), "kept");
    // Both in key order with the same entries.
    filled.Set("aaa", nullptr);
    // Setting a null value takes the key out, which leaves two tables that can be compared entry
    // by entry.
    filled.Set("zzz", nullptr);
    std::vector<std::string> vFresh, vFilled;
    for (const auto& entry : fresh)
        vFresh.push_back(entry.first + "=" + entry.second->GetString());
    for (const auto& entry : filled)
        vFilled.push_back(entry.first + "=" + entry.second->GetString());
    EXPECT_EQ(vFilled, vFresh);
    // Sorting the joined text gives key order because '=' sorts before letters and the underscore:
    // "input=" still comes ahead of "inputrect_h=". A key that extended another one with a digit
    // would break this.
    EXPECT_TRUE(std::is_sorted(vFresh.begin(), vFresh.end()));
}

TEST(PropertyEntriesTest, ManyEntriesAndRepeatedKeysAsSetOneAtATime)
{
    // More entries than are kept inline, with keys given twice; the keys
    // outlive MoveInto.
    std::vector<std::string> vKeys;
    // Indices 60 to 69 give key0 to key9 again, so 70 entries make 60 keys. The vector is complete
    // before the first Add, so no later growth moves the strings.
    for (int i = 0; i < 70; ++i)
        vKeys.push_back("key" + std::to_string(i % 60));
    zR_PropertyEntries entries;
    zR_DataTable expected;
    for (size_t i = 0; i < vKeys.size(); ++i) {
        entries.Add(vKeys[i], static_cast<int32_t>(i));
        expected.SetInt(vKeys[i], static_cast<int32_t>(i));
    }
    zR_DataTable table;
    entries.MoveInto(table);
    ASSERT_EQ(table.GetSize(), 60u);
    // Fatal because the loop below steps through both tables together and would run past the end
    // of expected if table held more.
    ASSERT_EQ(table.GetSize(), expected.GetSize());
    auto it = expected.begin();
    for (const auto& entry : table) {
        EXPECT_EQ(entry.first, it->first);
        EXPECT_EQ(entry.second->GetInt(), it->second->GetInt()) << entry.first;
        ++it;
    }
    // key5 is added at index 5 and again at index 65.
    EXPECT_EQ(table.AtKey("key5")->GetInt(), 65) << "the later value stays";
}

TEST(PropertyEntriesTest, RememberedKeyOrderGivesWhatSetGives)
{
    // One remembered order through rounds that repeat, drop, add, repeat a
    // key, reuse the keys' addresses with other lengths, or rewrite the text
    // behind the same addresses; each must give what Set one at a time gives.
    char aBuffer[] = "zeta alpha mid";
    const std::string_view sBuffer(aBuffer);
    // Views into one buffer keep their addresses from round to round, while their length or the
    // text behind them can change.
    const std::string_view sZeta = sBuffer.substr(0, 4), sAlpha = sBuffer.substr(5, 5), sMid = sBuffer.substr(11, 3);
    struct Round {
        std::vector<std::string_view> vKeys;
        bool bRewrite;
    };
    const Round aRounds[] = {
        {{sZeta, sAlpha, sMid}, false},
        {{sZeta, sAlpha, sMid}, false},
        {{sZeta, sMid}, false},
        {{sZeta, sAlpha, sMid, sAlpha}, false},
        {{sZeta, sAlpha, sMid, sAlpha}, false},
        {{sZeta.substr(0, 1), sAlpha.substr(0, 1), sMid}, false},
        {{sZeta, sAlpha, sMid}, false},
        // "zeta" becomes "aaaa": same addresses, another order.
        {{sZeta, sAlpha, sMid}, true},
    };
    // Kept outside the loop so that each round meets the order left by the round before. A new one
    // per round would leave reuse untested.
    zR_PropertyEntries::KeyOrder order;
    // Runs on across rounds, so a value left from an earlier round cannot pass for a right one. In
    // the fourth round alpha gets 9 and then 11, and 11 has to stay.
    int32_t nValue = 0;
    for (size_t nRound = 0; nRound < std::size(aRounds); ++nRound) {
        // Must come before Add and SetInt, so that both read the new text. The sorted order was
        // alpha, mid, zeta and is now aaaa, alpha, mid, so an order recognised by address and
        // length alone would be wrong.
        if (aRounds[nRound].bRewrite)
            std::memcpy(aBuffer, "aaaa", 4);
        zR_PropertyEntries entries;
        zR_DataTable expected;
        for (const std::string_view sKey : aRounds[nRound].vKeys) {
            entries.Add(sKey, nValue);
            expected.SetInt(std::string(sKey), nValue);
            ++nValue;
        }
        zR_DataTable table;
        entries.MoveInto(table, order);
        std::vector<std::string> vGot, vExpected;
        for (const auto& entry : table)
            vGot.push_back(entry.first + "=" + std::to_string(entry.second->GetInt()));
        for (const auto& entry : expected)
            vExpected.push_back(entry.first + "=" + std::to_string(entry.second->GetInt()));
        EXPECT_EQ(vGot, vExpected) << "round " << nRound;
    }
}

TEST_F(ObjectPropertiesTest, RuntimeKeysOnlyWithRuntime)
{
    TracedObject object("pic", nullptr);
    // Save takes the two run-time sizes from this rectangle, so setting it by hand spares the test
    // a real graphic.
    object.m_rect = zR_Rect(0.0f, 0.0f, 64.0f, 32.0f);
    zR_DataTable user;
    user.SetInt("coins", 3);
    user.AddTable("bag")->SetString("item", "key");
    zR_DataTable input;
    input.SetClone("user_data", user);
    object.Load(input);

    zR_DataTable plain;
    object.Save(plain, false);
    EXPECT_FALSE(plain.HasKey("user_data"));
    EXPECT_FALSE(plain.HasKey("draw_width"));
    EXPECT_FALSE(plain.HasKey("draw_height"));

    zR_DataTable runtime;
    object.Save(runtime, true);
    ASSERT_NE(runtime.AtKey("user_data"), nullptr);
    const zR_DataTable* pSavedUser = runtime.AtKey("user_data")->AsTable();
    ASSERT_NE(pSavedUser, nullptr);
    // A value inside a nested table shows that the copy reaches below the top level.
    EXPECT_EQ(pSavedUser->AtKey("bag")->AtKey("item")->GetString(), "key");
    EXPECT_FLOAT_EQ(runtime.AtKey("draw_width")->GetFloat(), 64.0f);
    EXPECT_FLOAT_EQ(runtime.AtKey("draw_height")->GetFloat(), 32.0f);

    // The object holds its own deep copy.
    ASSERT_NE(object.GetUserData(), nullptr);
    EXPECT_NE(object.GetUserData(), input.AtKey("user_data"));
    EXPECT_EQ(object.GetUserData()->AtKey("coins")->GetInt(), 3);
}

// A user_data value of another kind does not leave the earlier table in place: the second Load
// drops it.
TEST_F(ObjectPropertiesTest, UserDataThatIsNoTableLeavesNone)
{
    zR_Object object;
    zR_DataTable withTable;
    withTable.AddTable("user_data")->SetInt("a", 1);
    object.Load(withTable);
    ASSERT_NE(object.GetUserData(), nullptr);

    zR_DataTable withNumber;
    withNumber.SetInt("user_data", 5);
    object.Load(withNumber);
    EXPECT_EQ(object.GetUserData(), nullptr);
}

// A key, and the type name that the log has to give for the field behind it.
struct ConversionRow {
    const char* szKey;
    const char* szTarget;
};

// Loads an array, which none of these fields can take, under one key at a time. Each row must give
// a single log line and leave the field as it is in an object that loaded nothing.
TEST_F(ObjectPropertiesTest, UnconvertibleValuesAreLoggedAndSkipped)
{
    const std::vector<ConversionRow> rows = {
        {"name", "Data_String"},         {"pos_x", "Data_Float"},    {"scale_y", "Data_Float"},
        {"alp", "Data_Float"},           {"blendmode", "Data_Int"},  {"attachtype", "Data_Int"},
        {"grayscale", "Data_Bool"},      {"visible", "Data_Bool"},   {"anim_tag", "Data_String"},
        {"inputrect_w", "Data_Float"},   {"drawoff_x", "Data_Float"}, {"event_mup", "Data_ScriptFunction"},
        {"event_startdrag", "Data_ScriptFunction"}, {"res", "Data_String"},
    };
    zR_DataTable defaults;
    {
        // Has the same name and input flag as the objects under test. The name row compares names,
        // and inputrect_w is saved only while the flag is set, so without it AtKey would find no
        // entry to compare.
        zR_Object reference("same");
        reference.SetInputRectInit(true);
        reference.Save(defaults, false);
    }
    for (const ConversionRow& row : rows) {
        SCOPED_TRACE(row.szKey);
        zR_Object object("same");
        object.SetInputRectInit(true);
        zR_DataTable input;
        input.AddArray(row.szKey);

        LogCapture log;
        object.Load(input);
        // For pos_x the line reads: Error: Can not convert a value of 'pos_x' (Data_Array) to
        // Data_Float. Comparing the whole list also rules out a second message.
        EXPECT_EQ(log.Lines(), std::vector<std::string>{std::string("Error: Can not convert a value of '") +
                                                        row.szKey + "' (Data_Array) to " + row.szTarget});

        zR_DataTable saved;
        object.Save(saved, false);
        EXPECT_EQ(saved.AtKey(row.szKey)->GetString(), defaults.AtKey(row.szKey)->GetString());
    }
}

TEST_F(ObjectPropertiesTest, ConvertibleKindsAreConverted)
{
    zR_DataTable input;
    input.SetString("pos_x", "3.5");
    // Alpha starts at 1, so reading 0 afterwards proves that the integer was taken and not
    // skipped.
    input.SetInt("alp", 0);
    input.SetFloat("blendmode", 2.0f);
    input.SetInt("name", 7);
    input.SetString("active", "false");
    zR_Object object;
    LogCapture log;
    object.Load(input);

    EXPECT_TRUE(log.Lines().empty());
    EXPECT_FLOAT_EQ(object.GetPosX(), 3.5f);
    EXPECT_FLOAT_EQ(object.GetDrawStateRef().m_fAlpha, 0.0f);
    EXPECT_EQ(object.GetDrawStateRef().m_nBlendMode, 2);
    EXPECT_EQ(object.GetName(), "7");
}

TEST_F(ObjectPropertiesTest, RectangleKeysCountOnlyWhileTheirFlagIsSet)
{
    zR_Object object;
    object.SetInputRect(zR_Rect(1.0f, 1.0f, 1.0f, 1.0f));

    zR_DataTable ignored;
    ignored.SetBool("inputrect_init", false);
    ignored.SetFloat("inputrect_x", 50.0f);
    ignored.SetFloat("croprect_w", 50.0f);
    // The table has no crop flag, so the object's own flag, still false, decides and croprect_w is
    // dropped.
    object.Load(ignored);
    EXPECT_EQ(object.GetInputRect(), zR_Rect(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(object.GetCropRect(), zR_Rect());

    zR_DataTable flags;
    flags.SetBool("inputrect_init", true);
    flags.SetBool("croprect_init", true);
    // Flags that arrive without numbers leave the coordinates as they were.
    object.Load(flags);
    EXPECT_EQ(object.GetInputRect(), zR_Rect(1.0f, 1.0f, 1.0f, 1.0f));

    // The flags set by the earlier Load let a lone rectangle key through.
    zR_DataTable lone;
    lone.SetFloat("inputrect_x", 20.0f);
    lone.SetFloat("croprect_h", 30.0f);
    object.Load(lone);
    EXPECT_EQ(object.GetInputRect(), zR_Rect(20.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(object.GetCropRect(), zR_Rect(0.0f, 0.0f, 0.0f, 30.0f));
}

TEST_F(ObjectPropertiesTest, ResourceNameReloadsOnlyWhenItChanges)
{
    std::vector<std::string> journal;
    TracedObject object("pic", &journal);
    // With the graphic loaded, a new resource name has to take it down and bring it up again
    // around the change of resource. The journal is then cleared so that only those calls count.
    object.LoadGraphic();
    journal.clear();

    zR_DataTable input;
    input.SetString("res", "pics\\rooms\\hall");
    object.Load(input);
    EXPECT_EQ(object.GetRes(), "pics/rooms/hall");
    EXPECT_EQ(journal, (std::vector<std::string>{"pic UnloadGraphic", "pic UnloadResource", "pic LoadResource",
                                                 "pic LoadGraphic"}));

    journal.clear();
    // Load stored the path with forward slashes, so this spelling equals the stored one and counts
    // as no change.
    input.SetString("res", "pics/rooms/hall");
    object.Load(input);
    EXPECT_TRUE(journal.empty());

    object.UnloadGraphic();
    journal.clear();
    // With no graphic loaded, only the resource is exchanged and the graphic stays unloaded.
    object.SetRes("pics/other");
    EXPECT_EQ(journal, (std::vector<std::string>{"pic UnloadResource", "pic LoadResource"}));
    EXPECT_FALSE(object.IsGraphicLoaded());
}

TEST_F(ObjectPropertiesTest, EventTextsAreCompiledByTheHost)
{
    // Declared before Load, which is the step that turns the texts into scripts. An empty text
    // gives an empty script.
    NamingHost host;
    zR_DataTable input;
    input.SetString("event_mdown", "OnPress()");
    input.SetString("event_drag", "");
    zR_Object object;
    object.Load(input);

    EXPECT_EQ(object.GetEventScript(zR_Event_MouseDown).GetString(), "OnPress()");
    EXPECT_TRUE(object.GetEventScript(zR_Event_Drag).IsEmpty());
}

TEST_F(ObjectPropertiesTest, LoadMarksTheLocalMatrixDirty)
{
    zR_Object object;
    // Computing the world matrix clears the flag, so the check after Load starts from false.
    object.GetWorldMatrix();
    EXPECT_FALSE(object.IsDirty());
    // An empty table changes no field, yet Load still sets the flag.
    object.Load(zR_DataTable());
    EXPECT_TRUE(object.IsDirty());
}

} // namespace
