// Values crossing between scripts and the data tree.
#include <cfloat>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "support/script_hub_support.h"
#include "support/log_support.h"

namespace {

// A Lua expression and the text that describes its converted value. The text includes the type, so
// int:2 and float:2 would count as different results.
struct ConversionRow {
    const char* szLua;
    const char* szExpected;
};

// GoogleTest finds this overload by argument type and names a failing row by its Lua text instead
// of dumping the bytes of the struct.
void PrintTo(const ConversionRow& row, std::ostream* pOut)
{
    *pOut << row.szLua;
}

class ScriptPopDataTest : public ScriptHubTest, public ::testing::WithParamInterface<ConversionRow> {};

TEST_P(ScriptPopDataTest, ConvertsTheValueAScriptPasses)
{
    // The expression becomes the only argument of Capture, so it must be valid inside an argument
    // list.
    ASSERT_TRUE(Run(std::string("Capture(") + GetParam().szLua + ")"));
    // Rounding to a float comes before the choice of type. 2147483647 becomes 2147483648, which no
    // longer fits an int and stays a float, while -2147483648 is exact and fits. 1e-40 lies below
    // the smallest normal float and so comes out as a double.
    EXPECT_EQ(CapturedValue(), GetParam().szExpected);
}

// Every number passes through a 32-bit float: integral values give ints, the
// rest floats, except negatives and values beyond the float range (doubles).
INSTANTIATE_TEST_SUITE_P(Numbers, ScriptPopDataTest,
                         ::testing::Values(ConversionRow{"2.0", "int:2"}, ConversionRow{"2", "int:2"},
                                           ConversionRow{"2.5", "float:2.5"}, ConversionRow{"-2.5", "double:-2.5"},
                                           ConversionRow{"-7", "int:-7"}, ConversionRow{"-0.0", "int:0"},
                                           ConversionRow{"2^24 + 1", "int:16777216"},
                                           ConversionRow{"16777217", "int:16777216"},
                                           ConversionRow{"0.1", "float:0.100000001"},
                                           ConversionRow{"2147483647", "float:2.14748365e+09"},
                                           ConversionRow{"-2147483648", "int:-2147483648"},
                                           ConversionRow{"3e9", "float:3e+09"},
                                           ConversionRow{"3000000000", "float:3e+09"},
                                           ConversionRow{"-3e9", "double:-3e+09"},
                                           ConversionRow{"math.maxinteger", "float:9.22337204e+18"},
                                           ConversionRow{"1e-40", "double:9.9999461e-41"},
                                           ConversionRow{"3.4028235e38", "float:3.40282347e+38"},
                                           ConversionRow{"-3.4028235e38", "double:-3.40282347e+38"},
                                           ConversionRow{"1e300", "double:inf"},
                                           ConversionRow{"math.huge", "double:inf"},
                                           ConversionRow{"-math.huge", "double:-inf"},
                                           ConversionRow{"0/0", "float:nan"}));

// Text ends at its first zero byte, so 'ab\0cd' arrives as ab. Coroutines and userdata such as
// io.stdout have no counterpart in the data tree and become null.
INSTANTIATE_TEST_SUITE_P(Scalars, ScriptPopDataTest,
                         ::testing::Values(ConversionRow{"true", "bool:true"}, ConversionRow{"false", "bool:false"},
                                           ConversionRow{"'text'", "str:text"},
                                           ConversionRow{"'ab\\0cd'", "str:ab"}, ConversionRow{"nil", "null"},
                                           ConversionRow{"coroutine.create(print)", "null"},
                                           ConversionRow{"io.stdout", "null"},
                                           ConversionRow{"function() end", "fn"}));

// The first key in traversal order decides between array and table. Array
// parts come first in traversal; only such orders are fixed across runs.
INSTANTIATE_TEST_SUITE_P(Tables, ScriptPopDataTest,
                         ::testing::Values(ConversionRow{"{1, 2, x = 3}", "[int:1,int:2,int:3]"},
                                           ConversionRow{"{x = 1}", "{x=int:1}"},
                                           ConversionRow{"{x = 1, y = 'b'}", "{x=int:1,y=str:b}"},
                                           ConversionRow{"{}", "{}"},
                                           ConversionRow{"{'a', nil, 'c'}", "[str:a,str:c]"},
                                           ConversionRow{"{[1] = 'a'}", "[str:a]"},
                                           ConversionRow{"{true, {}, {1}}", "[bool:true,{},[int:1]]"},
                                           ConversionRow{"{a = {1, 2}, b = {c = 'd'}, e = {}}",
                                                         "{a=[int:1,int:2],b={c=str:d},e={}}"},
                                           ConversionRow{"{x = {y = {z = {2.5}}}}", "{x={y={z=[float:2.5]}}}"},
                                           ConversionRow{"{f = print}", "{f=fn}"}));

TEST_F(ScriptHubTest, NumberKeysOfAStringTableKeepTheirText)
{
    // Built so that x is met first whatever the string hash seed: 3 holds the
    // last node of the two-node hash part, so x takes the first.
    ASSERT_TRUE(Run("local t = {}\n"
                    "t[3] = 1\n"
                    "t.x = 0\n"
                    "assert(next(t) == 'x')\n"
                    "Capture(t)"));
    // Since the first key is a string the result is a table, and the number key 3 becomes the text
    // key "3" instead of an array position.
    EXPECT_EQ(CapturedValue(), "{3=int:1,x=int:0}");
}

TEST_F(ScriptHubTest, NilArgumentsKeepTheirPositions)
{
    // The number of arguments counts, not the last one that has a value: Capture(1, nil, nil)
    // gives three items, and Capture() gives an empty array.
    ASSERT_TRUE(Run("Capture(nil, 5) Capture(1, nil, nil) Capture()"));
    EXPECT_EQ(Captured(), (std::vector<std::string>{"[null,int:5]", "[int:1,null,null]", "[]"}));
}

TEST_F(ScriptHubTest, ATableThatContainsItselfConvertsWithTheRepeatNullAndOneWarning)
{
    LogCapture log;
    // Class refers to itself directly. In deep the innermost table points back at two tables above
    // it, deep itself and deep.b.
    ASSERT_TRUE(Run("local Class = {name = 'c'}\n"
                    "Class.__index = Class\n"
                    "local deep = {b = {c = {}}}\n"
                    "deep.b.c.back = deep\n"
                    "deep.b.c.again = deep.b\n"
                    "Capture(Class) Capture(deep)"));
    // Only a reference to a table still being converted turns into null; the rest of the content
    // is kept. Both again and back qualify, since deep.b is open as well while its child c is
    // converted.
    EXPECT_EQ(Captured(), (std::vector<std::string>{"[{__index=null,name=str:c}]",
                                                    "[{b={c={again=null,back=null}}}]"}));
    // One line per conversion, not per null: deep has two repeats and still adds a single warning.
    EXPECT_EQ(log.Lines().size(), 2u);
    for (const std::string& sLine : log.Lines())
        EXPECT_EQ(sLine.rfind("Warning: ", 0), 0u) << sLine;
}

TEST_F(ScriptHubTest, ADeeplyNestedTableConvertsDownToTheDepthLimitWithOneWarning)
{
    LogCapture log;
    // A linked list this long overflowed the native stack.
    ASSERT_TRUE(Run("local list = nil\n"
                    "for i = 1, 30000 do list = {next = list} end\n"
                    "Capture(list)"));
    ASSERT_EQ(m_vCaptured.size(), 1u);
    // Item 0 is the list itself, the only argument of the one captured call.
    const zR_Data* pNode = m_vCaptured[0]->AtIndex(0);
    size_t nLevels = 0;
    // Walks down the next links and counts tables. It stops at the first node that is no table,
    // which the check after the count shows to be a null.
    while (pNode && pNode->GetType() == Data_Table) {
        ++nLevels;
        pNode = pNode->AtKey("next");
    }
    // The limit counts the outermost table as level 1, so 1000 tables remain and the 1001st
    // becomes null. The other 29000 levels add no further warnings.
    EXPECT_EQ(nLevels, 1000u);
    EXPECT_EQ(DescribeData(pNode), "null");
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Warning: a script table nests deeper than 1000 levels; "
                                                     "the deeper tables convert to null"}));
}

TEST_F(ScriptHubTest, ATableMetTwiceWithoutACycleConvertsBothTimes)
{
    LogCapture log;
    // The first conversion of shared is complete when b is reached, so it is a repeat but not a
    // cycle. Both keys get the whole array and nothing is logged.
    ASSERT_TRUE(Run("local shared = {1}\nCapture({a = shared, b = shared})"));
    EXPECT_EQ(CapturedValue(), "{a=[int:1],b=[int:1]}");
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ScriptHubTest, SharedTablesAreCopiedFromTheirFirstConversionWithinABudget)
{
    LogCapture log;
    // Each link holds the next twice: 2^40 values if every path were walked.
    ASSERT_TRUE(Run("local t = {leaf = 1}\n"
                    "for i = 1, 40 do t = {a = t, b = t} end\n"
                    "Capture(t)\n"
                    "local small = {leaf = 1}\n"
                    "for i = 1, 8 do small = {a = small, b = small} end\n"
                    "Capture(small)"));
    ASSERT_EQ(m_vCaptured.size(), 2u);
    // The single line also covers the second capture: the small structure stays under the budget
    // and adds no warning.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Warning: a script table shares tables past 100000 copied "
                                                     "values; the further repeats convert to null"}));
    // Some path down all 40 links is whole (the first met of each pair), the
    // copies stop at the budget, and the rest are nulls.
    size_t nValues = 0;
    // Counted apart from the other values, because nulls are what the converter leaves in place of
    // repeats it no longer copies.
    size_t nNulls = 0;
    // The lambda calls itself, so it needs a named std::function that it can capture by reference.
    std::function<void(const zR_Data*)> count = [&](const zR_Data* pNode) {
        ++nValues;
        if (pNode->GetType() == Data_Null)
            ++nNulls;
        // Only tables need following, because the structure built above contains no arrays.
        if (const zR_DataTable* pTable = pNode->AsTable()) {
            for (const auto& item : *pTable)
                count(item.second);
        }
    };
    const zR_Data* pRoot = m_vCaptured[0]->AtIndex(0);
    count(pRoot);
    // Leaves room above the 100000 copied values for the tables converted directly and for the
    // nulls, but lies far below the 2^40 of a full walk.
    EXPECT_LT(nValues, 3u * 100000u);
    // Shows that the budget really ran out, so the bound above was not met by a structure that was
    // simply small.
    EXPECT_GT(nNulls, 0u);
    const zR_Data* pDeep = pRoot;
    for (int i = 0; i < 40 && pDeep; ++i) {
        const zR_Data* pA = pDeep->AtKey("a");
        // Which key of a pair is met first depends on Lua's traversal order and is not fixed
        // between runs. A null under a means that the way down leads through b.
        pDeep = pA && pA->AsTable() ? pA : pDeep->AtKey("b");
    }
    ASSERT_NE(pDeep, nullptr);
    // Reaching the leaf after 40 steps proves that this path was not cut anywhere.
    EXPECT_EQ(DescribeData(pDeep), "{leaf=int:1}");

    // Within the budget every path holds the whole table.
    const zR_Data* pSmall = m_vCaptured[1]->AtIndex(0);
    // Takes b and a in turn, a path picked without regard to traversal order. With 2^8 = 256 paths
    // all repeats can be copied in full, so any such path must end at the leaf.
    for (int i = 0; i < 8 && pSmall; ++i)
        pSmall = pSmall->AtKey(i % 2 ? "a" : "b");
    ASSERT_NE(pSmall, nullptr);
    EXPECT_EQ(DescribeData(pSmall), "{leaf=int:1}");
}

// A native function converts each call's arguments into the nodes of its
// last call where the shapes allow; whatever the step from one call to the
// next, the handler sees what a fresh conversion makes.
TEST_F(ScriptHubTest, EveryCallOfANativeFunctionSeesItsOwnArguments)
{
    LogCapture log;
    // The order matters, because each value is converted after the one before it. Neighbours
    // change value types, key sets, nesting and the choice between array and table: {a = 1, b =
    // 'x'} follows tables with a key c, which must not linger. New cases belong next to the shape
    // they should replace.
    const std::vector<std::string> vValues = {
        "{a = 1, b = 'x', c = true}",
        "{a = 2, b = 'y', c = false}",
        "{c = true, b = 'y', a = 3}",
        "{a = 1.5, b = 7, c = 'now text'}",
        "{a = -2.5, b = 'a\\0b', c = 3e9}",
        "{a = 1, b = 'x'}",
        "{a = 1, b = 'x', c = nil, d = 4}",
        "{a = 1, b = 'x', [3] = 'three'}",
        "{a = {1, 2}, b = {c = {d = 'deep'}}}",
        "{a = {3, 4}, b = {c = {d = 'deeper'}}}",
        "{a = {3, 'four'}, b = {c = {}}}",
        "{a = {}, b = {c = {d = 1}}}",
        "{a = {x = 1}, b = {c = {d = 1}}}",
        "{1, 2, 3}",
        "{4, 5}",
        "{}",
        "{['k\\0'] = 1}",
        "{k = 1}",
        "{k = string.rep('long text ', 500)}",
        "{k = 'short'}",
        "{k = print}",
        "{k = 'short'}",
        "(function() local s = {1} return {a = s, b = s} end)()",
        "(function() local s = {1} return {a = s, b = {2}} end)()",
        "(function() local t = {n = 1} t.self = t return t end)()",
        "{n = 1, self = {}}",
        "{[true] = 1, k = 2}",
        "5",
        "'text'",
        "nil",
        "coroutine.create(print)",
        "{[1.5] = 'a'}",
    };
    for (const std::string& sValue : vValues) {
        // Passing v twice also checks that two arguments of the same call do not share or disturb
        // each other's nodes.
        ASSERT_TRUE(Run("v = " + sValue + "\nCapture(v, v)"));
        // GetGlobal converts the same value outside a native call, so it serves as the reference
        // without expected texts written by hand.
        const std::unique_ptr<zR_Data> pFresh(zR_ScriptHub::GetGlobal("v", L()));
        const std::string sFresh = DescribeData(pFresh.get());
        EXPECT_EQ(Captured().back(), "[" + sFresh + "," + sFresh + "]") << sValue;
    }
    // Only the table that contains itself warned, once per conversion: the
    // two arguments and the fresh one.
    EXPECT_EQ(log.Lines().size(), 3u);

    // Calls with other numbers of arguments, and without any.
    ASSERT_TRUE(Run("Capture(1, 'a') Capture(2) Capture() Capture(nil, 3) Capture({x = 1}, 2.5)"));
    const std::vector<std::string> vCaptured = Captured();
    // The loop above left one record for each value, so only the last five belong to the calls
    // just made.
    const std::vector<std::string> vLast(vCaptured.end() - 5, vCaptured.end());
    EXPECT_EQ(vLast, (std::vector<std::string>{"[int:1,str:a]", "[int:2]", "[]", "[null,int:3]",
                                               "[{x=int:1},float:2.5]"}));
}

// A handler that changes its own arguments does not change what the next
// call sees.
TEST_F(ScriptHubTest, AHandlerThatChangesItsArgumentsLeavesTheNextCallAlone)
{
    // Captures first and meddles afterwards, so each record shows the arguments as they arrived.
    // The user value is passed on because Capture needs the fixture.
    m_pHub->RegisterFunction("Meddle", [](zR_DataArray& args, void* pUserValue, zR_DataArray& results) {
        ScriptHubTest::Capture(args, pUserValue, results);
        if (zR_DataTable* pTable = args.AtIndex(0)->AsTable()) {
            // Overwrites a key that the next call passes again, while the line after it adds one
            // that the next call does not have. Neither may show in the second record.
            pTable->SetInt("a", 99);
            pTable->SetString("added", "by the handler");
        }
        // Emptying the array would show in the next call if its two items were written into nodes
        // taken to be still there.
        if (zR_DataArray* pArray = args.AtIndex(0)->AsArray())
            pArray->Clear();
    }, this);
    ASSERT_TRUE(Run("Meddle({a = 1, b = 2}) Meddle({a = 1, b = 2}) Meddle({1, 2}) Meddle({1, 2})"));
    // Each call is made twice with equal arguments, so equal neighbours mean that the handler's
    // changes did not carry over.
    EXPECT_EQ(Captured(), (std::vector<std::string>{"[{a=int:1,b=int:2}]", "[{a=int:1,b=int:2}]",
                                                    "[[int:1,int:2]]", "[[int:1,int:2]]"}));
}

TEST_F(ScriptHubTest, AFunctionPassedToANativeFunctionIsNotHeldAfterTheCall)
{
    m_pHub->RegisterFunction("Ignore", [](zR_DataArray&, void*, zR_DataArray&) {}, nullptr);
    // This call comes before the count, so that anything a first call sets up once is not mistaken
    // for a held function.
    ASSERT_TRUE(Run("Ignore(1)"));
    const int nReferences = CountRegistryReferences();
    // Passes one function directly and one inside a table, since a reference can stay behind at
    // either depth.
    ASSERT_TRUE(Run("Ignore(function() end) Ignore({f = function() end})"));
    // The count is back without a forced garbage collection, so the references are gone once the
    // calls are over.
    EXPECT_EQ(CountRegistryReferences(), nReferences);
}

// The value is shared because GoogleTest copies the rows, which a unique_ptr would not allow.
struct PushRow {
    std::shared_ptr<zR_Data> pValue;
    const char* szExpected;
};

// Names a row by its expected text, since printing the pointer would say nothing about the value.
void PrintTo(const PushRow& row, std::ostream* pOut)
{
    *pOut << row.szExpected;
}

class ScriptPushDataTest : public ScriptHubTest, public ::testing::WithParamInterface<PushRow> {};

// A float arrives as the double nearest its shortest decimal text.
TEST_P(ScriptPushDataTest, ScriptsSeeTheValue)
{
    zR_ScriptHub::SetGlobal(GetParam().pValue.get(), "v", L());
    // NaN is the only value that differs from itself, and its printed form varies between
    // platforms, so it gets a fixed text. math.type gives nil for anything but a number, and then
    // type(v) names the kind.
    ASSERT_TRUE(Run("local text = v ~= v and 'nan' or tostring(v)\n"
                    "Capture(string.format('%s %s', math.type(v) or type(v), text))"));
    EXPECT_EQ(CapturedValue(), std::string("str:") + GetParam().szExpected);
}

// Doubles are narrowed to a float on the way as well, which is why 1e300 arrives as inf. Integers
// are not: the long 5000000000 keeps every digit. A function without a script arrives as nil, like
// a null.
INSTANTIATE_TEST_SUITE_P(
    Numbers, ScriptPushDataTest,
    ::testing::Values(PushRow{std::make_shared<zR_DataFloat>(0.7f), "float 0.7"},
                      PushRow{std::make_shared<zR_DataFloat>(2.0f), "float 2.0"},
                      PushRow{std::make_shared<zR_DataFloat>(-1.1f), "float -1.1"},
                      PushRow{std::make_shared<zR_DataFloat>(1e-45f), "float 1e-45"},
                      PushRow{std::make_shared<zR_DataDouble>(0.7), "float 0.7"},
                      PushRow{std::make_shared<zR_DataDouble>(3.4028235e38), "float 3.4028235e+38"},
                      PushRow{std::make_shared<zR_DataDouble>(1e300), "float inf"},
                      PushRow{std::make_shared<zR_DataDouble>(-1e300), "float -inf"},
                      PushRow{std::make_shared<zR_DataFloat>(std::numeric_limits<float>::quiet_NaN()), "float nan"},
                      PushRow{std::make_shared<zR_DataInt>(-5), "integer -5"},
                      PushRow{std::make_shared<zR_DataLong>(5000000000LL), "integer 5000000000"},
                      PushRow{std::make_shared<zR_DataBool>(true), "boolean true"},
                      PushRow{std::make_shared<zR_DataString>("a\0b"), "string a"},
                      PushRow{std::make_shared<zR_Data>(), "nil nil"},
                      PushRow{std::make_shared<zR_DataScriptFunction>(), "nil nil"}));

TEST_F(ScriptHubTest, ArraysKeepTheirPositionsWithHolesAndTablesTheirKeys)
{
    zR_DataTable table;
    zR_DataArray* pArray = table.AddArray("list");
    pArray->AddInt(1);
    // A null object and, below, a null pointer are the two ways an array can hold nothing. Both
    // must leave a hole and not move 'four' up from position 4.
    pArray->PushBack(new zR_Data());
    pArray->PushBack(nullptr);
    pArray->AddString("four");
    table.AddTable("inner")->SetBool("flag", true);
    table.Set("gone", new zR_Data());
    zR_ScriptHub::SetGlobal(&table, "v", L());

    // With nil at 2 and 3, Lua may give either 1 or 4 as the length, depending on how the table
    // was built. The test requires 4, so a change to the way arrays are pushed can break it.
    ASSERT_TRUE(Run("Capture(v.list[1], v.list[2], v.list[3], v.list[4], #v.list, v.inner.flag, v.gone)"));
    EXPECT_EQ(Captured(),
              (std::vector<std::string>{"[int:1,null,null,str:four,int:4,bool:true,null]"}));
}

TEST_F(ScriptHubTest, DataTreesSurviveTheRoundTrip)
{
    zR_DataTable table;
    table.SetString("name", "door");
    table.SetInt("count", 3);
    // 0.25 is exact and not integral, so it comes back as a float. 2.0 would come back as an int
    // and the two descriptions would differ.
    table.SetFloat("alpha", 0.25f);
    // The array needs content for the round trip: an empty one becomes an empty Lua table, which
    // reads back as a table and not as an array.
    zR_DataArray* pArray = table.AddArray("items");
    pArray->AddString("key");
    pArray->AddTable()->SetBool("used", false);

    zR_ScriptHub::PushData(&table, L());
    // PopData takes the value that PushData left on top of the stack, so nothing may be pushed
    // between the two calls. The caller owns the result.
    std::unique_ptr<zR_Data> pBack(zR_ScriptHub::PopData(L()));
    EXPECT_EQ(DescribeData(pBack.get()), DescribeData(&table));
}

TEST_F(ScriptHubTest, EveryFloatReachesScriptsAsTheDoubleOfItsShortestText)
{
    std::vector<float> vFloats = {1.5f, 0.25f, -2.5f, 1024.0f, 100.75f, 16777215.0f, 16777216.0f, 16777218.0f,
                                  3.0e9f, 0.7f, 0.1f, 1.0e-3f, 123456.5f, 1.2345678f, 1.0e-45f, 1.17549435e-38f,
                                  0.0f, -0.0f, 0.0009765625f, 1.0f / 3.0f, 999999.5f, 1.00000012f};
    // Adds the steps of 1/64 from -9.984375 to 21.234375. Each is exact in a float, and the range
    // covers both signs and the whole numbers between.
    for (int i = 1; i < 2000; ++i)
        vFloats.push_back(static_cast<float>(i) / 64.0f - 10.0f);
    for (const float f : vFloats) {
        char szText[32];
        // Without a precision to_chars writes the shortest text that reads back as the same float.
        // For 0.7f that is 0.7, which as a double is 0.7 and not the widened 0.699999988.
        const auto written = std::to_chars(szText, szText + sizeof(szText), f);
        double fExpected = 0.0;
        std::from_chars(szText, written.ptr, fExpected);
        const zR_DataFloat value(f);
        zR_ScriptHub::PushData(&value, L());
        // Reads the Lua number directly and not through PopData, which would round it to a float
        // and hide the difference under test.
        const double fSeen = lua_tonumber(L(), -1);
        lua_pop(L(), 1);
        EXPECT_EQ(fSeen, fExpected) << std::string(szText, written.ptr);
        // 0.0 and -0.0 compare equal, so the sign needs a check of its own.
        EXPECT_EQ(std::signbit(fSeen), std::signbit(fExpected)) << std::string(szText, written.ptr);
    }
}

TEST_F(ScriptHubTest, TheLargestFloatSurvivesTheRoundTrip)
{
    // The shortest text of FLT_MAX is 3.4028235e+38, which as a double lies slightly above
    // FLT_MAX. On the way back it must round to the largest float again and not count as out of
    // range.
    const zR_DataFloat largest(FLT_MAX);
    zR_ScriptHub::PushData(&largest, L());
    std::unique_ptr<zR_Data> pBack(zR_ScriptHub::PopData(L()));
    EXPECT_EQ(DescribeData(pBack.get()), "float:3.40282347e+38");
}

TEST_F(ScriptHubTest, GlobalsReadBackAsDataAndAbsentOnesAsNull)
{
    ASSERT_TRUE(Run("answer = {42, 'x'}"));
    std::unique_ptr<zR_Data> pAnswer(zR_ScriptHub::GetGlobal("answer", L()));
    // A name that was never set still gives a result that describes itself as null, just as a nil
    // value does.
    std::unique_ptr<zR_Data> pMissing(zR_ScriptHub::GetGlobal("no_such_global", L()));
    EXPECT_EQ(DescribeData(pAnswer.get()), "[int:42,str:x]");
    EXPECT_EQ(DescribeData(pMissing.get()), "null");
}

} // namespace
