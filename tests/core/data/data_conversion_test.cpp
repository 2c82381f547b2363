/*
 * Pins down what a data node of each kind answers when it is read as another kind. One table of
 * rows feeds the first two tests: a row makes a fresh node and lists the expected answer of every
 * getter, and the clone test holds a copy against the same row. A new row is therefore checked by
 * both. The remaining tests need no rows; they fix the kind names with their numbers, and the rule
 * that lookups by key or index work on tables and arrays alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/data/data_tree.h"
#include "support/data_support.h"

using data_test::FakeScript;

namespace {

// Numbers too large for an integer getter stop at these limits instead of wrapping, so the rows
// use them as expected values.
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int64_t kLongMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kLongMin = std::numeric_limits<int64_t>::min();
const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// One node and its reading through each getter. The rows fill the members by position, so their
// order here must match the table. make returns a node that the caller has to delete.
struct ConversionRow {
    const char* szName;
    std::function<zR_Data*()> make;
    int32_t nType;
    int32_t nInt;
    int64_t nLong;
    float fFloat;
    double fDouble;
    bool bBool;
    std::string sString;
};

// NaN compares equal to NaN here: the row says what the getter must give.
::testing::AssertionResult SameNumber(double fExpected, double fActual)
{
    // NaN is unequal to itself, so this case has to be caught before the plain comparison.
    if (std::isnan(fExpected) && std::isnan(fActual))
        return ::testing::AssertionSuccess();
    // Exact, with no tolerance. A float widens to double without loss, which is why the float 3.7
    // row expects static_cast<double>(3.7f) from GetDouble and not 3.7. Infinities of the same
    // sign compare equal.
    if (fExpected == fActual)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << fExpected << ", got " << fActual;
}

// A function node reads as its script's text but as 0 and false through the number and bool
// getters, even though it holds a script.
zR_Data* MakeFunction()
{
    return new zR_DataScriptFunction(std::make_shared<FakeScript>("PlayIntro()"));
}

// Fractions are cut toward zero: -3.7 gives -3 and -2.9 gives -2. Each integer getter has its own
// limit, so float 1e10 gives 2147483647 from GetInt but 10000000000 from GetLong, while -1e20
// stops at both minimums. NaN gives 0 as an integer yet true as a bool. A number's bool looks at
// the value itself, so 0.5 is true though its int is 0.
const std::vector<ConversionRow>& Rows()
{
    // Built once, on the first call, and then shared. It holds makers and not nodes, so no test
    // sees a node another has used. Texts differ by kind: float 0.5 reads "0.5", double 0.5 reads
    // "0.500000". A string gives the number it starts with, so "12abc" is 12, and "1e40" is 1 as
    // an integer, which stops at the "e", but 1e40 as a double.
    static const std::vector<ConversionRow> rows = {
        {"null", [] { return new zR_Data(); }, Data_Null, 0, 0, 0.0f, 0.0, false, ""},
        {"empty array", [] { return new zR_DataArray(); }, Data_Array, 0, 0, 0.0f, 0.0, false, ""},
        {"filled array", [] { auto* p = new zR_DataArray(); p->AddInt(4); return p; }, Data_Array, 0, 0, 0.0f, 0.0, false, ""},
        {"filled table", [] { auto* p = new zR_DataTable(); p->SetInt("a", 4); return p; }, Data_Table, 0, 0, 0.0f, 0.0, false, ""},
        {"no function", [] { return new zR_DataScriptFunction(); }, Data_ScriptFunction, 0, 0, 0.0f, 0.0, false, ""},
        {"function", MakeFunction, Data_ScriptFunction, 0, 0, 0.0f, 0.0, false, "PlayIntro()"},

        {"int 3", [] { return new zR_DataInt(3); }, Data_Int, 3, 3, 3.0f, 3.0, true, "3"},
        {"int 0", [] { return new zR_DataInt(0); }, Data_Int, 0, 0, 0.0f, 0.0, false, "0"},
        {"int min", [] { return new zR_DataInt(kIntMin); }, Data_Int, kIntMin, kIntMin, -2147483648.0f, -2147483648.0, true, "-2147483648"},

        // A long narrows to no int at all; the floating getters see its value.
        {"long 5e9", [] { return new zR_DataLong(5000000000LL); }, Data_Long, 0, 5000000000LL, 5e9f, 5e9, true, "5000000000"},
        {"long -1", [] { return new zR_DataLong(-1); }, Data_Long, 0, -1, -1.0f, -1.0, true, "-1"},
        {"long 0", [] { return new zR_DataLong(0); }, Data_Long, 0, 0, 0.0f, 0.0, false, "0"},

        {"float 3.7", [] { return new zR_DataFloat(3.7f); }, Data_Float, 3, 3, 3.7f, static_cast<double>(3.7f), true, "3.7"},
        {"float -3.7", [] { return new zR_DataFloat(-3.7f); }, Data_Float, -3, -3, -3.7f, static_cast<double>(-3.7f), true, "-3.7"},
        {"float 0.5", [] { return new zR_DataFloat(0.5f); }, Data_Float, 0, 0, 0.5f, 0.5, true, "0.5"},
        {"float 0", [] { return new zR_DataFloat(0.0f); }, Data_Float, 0, 0, 0.0f, 0.0, false, "0"},
        {"float 1e10", [] { return new zR_DataFloat(1e10f); }, Data_Float, kIntMax, 10000000000LL, 1e10f, 1e10, true, "1e+10"},
        {"float -1e20", [] { return new zR_DataFloat(-1e20f); }, Data_Float, kIntMin, kLongMin, -1e20f, static_cast<double>(-1e20f), true, "-1e+20"},
        {"float nan", [] { return new zR_DataFloat(kNaN); }, Data_Float, 0, 0, kNaN, kNaN, true, "nan"},
        {"float inf", [] { return new zR_DataFloat(kInf); }, Data_Float, kIntMax, kLongMax, kInf, kInf, true, "inf"},
        {"float -inf", [] { return new zR_DataFloat(-kInf); }, Data_Float, kIntMin, kLongMin, -kInf, -kInf, true, "-inf"},

        {"double 0.5", [] { return new zR_DataDouble(0.5); }, Data_Double, 0, 0, 0.5f, 0.5, true, "0.500000"},
        {"double -2.9", [] { return new zR_DataDouble(-2.9); }, Data_Double, -2, -2, -2.9f, -2.9, true, "-2.900000"},
        {"double 0", [] { return new zR_DataDouble(0.0); }, Data_Double, 0, 0, 0.0f, 0.0, false, "0.000000"},
        {"double 3e9", [] { return new zR_DataDouble(3e9); }, Data_Double, kIntMax, 3000000000LL, 3e9f, 3e9, true, "3000000000.000000"},
        {"double 1e20", [] { return new zR_DataDouble(1e20); }, Data_Double, kIntMax, kLongMax, 1e20f, 1e20, true, "100000000000000000000.000000"},
        {"double 1e40", [] { return new zR_DataDouble(1e40); }, Data_Double, kIntMax, kLongMax, kInf, 1e40, true,
         "10000000000000000303786028427003666890752.000000"},
        {"double -1e40", [] { return new zR_DataDouble(-1e40); }, Data_Double, kIntMin, kLongMin, -kInf, -1e40, true,
         "-10000000000000000303786028427003666890752.000000"},
        // FLT_MAX's shortest text lies just above it and still rounds down to it.
        {"double 3.4028235e38", [] { return new zR_DataDouble(3.4028235e38); }, Data_Double, kIntMax, kLongMax,
         std::numeric_limits<float>::max(), 3.4028235e38, true, "340282349999999991754788743781432688640.000000"},
        {"double nan", [] { return new zR_DataDouble(std::nan("")); }, Data_Double, 0, 0, kNaN, kNaN, true, "nan"},

        {"bool true", [] { return new zR_DataBool(true); }, Data_Bool, 1, 1, 1.0f, 1.0, true, "1"},
        {"bool false", [] { return new zR_DataBool(false); }, Data_Bool, 0, 0, 0.0f, 0.0, false, "0"},

        {"string 3", [] { return new zR_DataString("3"); }, Data_String, 3, 3, 3.0f, 3.0, true, "3"},
        {"string 12abc", [] { return new zR_DataString("12abc"); }, Data_String, 12, 12, 12.0f, 12.0, true, "12abc"},
        {"string 3.7", [] { return new zR_DataString("3.7"); }, Data_String, 3, 3, 3.7f, 3.7, true, "3.7"},
        // The bool of a text is its atoi: "0.5" and "true" are false.
        {"string 0.5", [] { return new zR_DataString("0.5"); }, Data_String, 0, 0, 0.5f, 0.5, false, "0.5"},
        {"string true", [] { return new zR_DataString("true"); }, Data_String, 0, 0, 0.0f, 0.0, false, "true"},
        {"string 1", [] { return new zR_DataString("1"); }, Data_String, 1, 1, 1.0f, 1.0, true, "1"},
        {"string blank -42", [] { return new zR_DataString("  -42"); }, Data_String, -42, -42, -42.0f, -42.0, true, "  -42"},
        {"empty string", [] { return new zR_DataString(""); }, Data_String, 0, 0, 0.0f, 0.0, false, ""},
        {"null text", [] { return new zR_DataString(static_cast<const char*>(nullptr)); }, Data_String, 0, 0, 0.0f, 0.0, false, ""},
        // Integers read from text stay in 32 bits, also through GetLong.
        {"string 99999999999", [] { return new zR_DataString("99999999999"); }, Data_String, kIntMax, kIntMax, 99999999999.0f, 99999999999.0, true,
         "99999999999"},
        {"string -5000000000", [] { return new zR_DataString("-5000000000"); }, Data_String, kIntMin, kIntMin, -5e9f, -5e9, true,
         "-5000000000"},
        {"string 1e40", [] { return new zR_DataString("1e40"); }, Data_String, 1, 1, kInf, 1e40, true, "1e40"},
    };
    return rows;
}

} // namespace

TEST(DataConversion, EveryKindAnswersEveryGetter)
{
    for (const ConversionRow& row : Rows()) {
        SCOPED_TRACE(row.szName);
        // make hands over ownership, and the pointer frees the node at the end of each row.
        std::unique_ptr<zR_Data> pNode(row.make());
        EXPECT_EQ(pNode->GetType(), row.nType);
        EXPECT_EQ(pNode->GetInt(), row.nInt);
        EXPECT_EQ(pNode->GetLong(), row.nLong);
        // SameNumber instead of EXPECT_EQ, because the NaN rows would fail against themselves.
        EXPECT_TRUE(SameNumber(row.fFloat, pNode->GetFloat()));
        EXPECT_TRUE(SameNumber(row.fDouble, pNode->GetDouble()));
        EXPECT_EQ(pNode->GetBool(), row.bBool);
        EXPECT_EQ(pNode->GetString(), row.sString);
    }
}

// Compares through the getters that lose least. GetLong shows 5000000000 where GetInt would give
// 0, so a copy squeezed through 32 bits would be noticed. Containers read as 0 and an empty text,
// so for them just the kind shows here.
TEST(DataConversion, CloneKeepsKindAndValue)
{
    for (const ConversionRow& row : Rows()) {
        SCOPED_TRACE(row.szName);
        std::unique_ptr<zR_Data> pNode(row.make());
        std::unique_ptr<zR_Data> pCopy(pNode->Clone());
        // Both pointers delete what they hold, so the clone has to be an object of its own.
        ASSERT_NE(pCopy.get(), pNode.get());
        EXPECT_EQ(pCopy->GetType(), row.nType);
        EXPECT_EQ(pCopy->GetLong(), row.nLong);
        EXPECT_TRUE(SameNumber(row.fDouble, pCopy->GetDouble()));
        EXPECT_EQ(pCopy->GetString(), row.sString);
    }
}

// Uses bare numbers instead of the enumerators, so that renumbering the kinds fails here. 10 and
// -1 lie just outside the range and must give "unknown" rather than read past the names.
TEST(DataConversion, KindNames)
{
    const std::vector<std::pair<int, const char*>> rows = {
        {0, "Data_Null"},   {1, "Data_ScriptFunction"}, {2, "Data_Int"},    {3, "Data_Long"},
        {4, "Data_Float"},  {5, "Data_Double"},         {6, "Data_Bool"},   {7, "Data_String"},
        {8, "Data_Array"},  {9, "Data_Table"},          {10, "unknown"},    {-1, "unknown"},
    };
    for (const auto& row : rows)
        EXPECT_STREQ(GetDataTypeName(row.first), row.second) << row.first;
    // A node must report the same name for itself as the lookup by number does.
    EXPECT_STREQ(zR_DataTable().GetTypeName(), "Data_Table");
}

// The key "0", the index 0 and the text "0" look alike on purpose: a lookup that mixed them up
// would find something where nothing is expected.
TEST(DataConversion, OnlyContainersHaveChildren)
{
    zR_DataTable table;
    table.SetInt("0", 1);
    zR_DataArray array;
    array.AddInt(1);
    zR_DataString text("0");
    zR_Data null;

    EXPECT_EQ(table.AsTable(), &table);
    EXPECT_EQ(table.AsArray(), nullptr);
    EXPECT_EQ(array.AsArray(), &array);
    EXPECT_EQ(array.AsTable(), nullptr);
    // Goes through a const base reference, to check the const form of AsArray as well.
    EXPECT_EQ(static_cast<const zR_Data&>(array).AsArray(), &array);

    // A list in braces needs a single element type, hence the casts to the common base. Nodes
    // without children must answer every lookup with null or false.
    for (const zR_Data* pNode : {static_cast<const zR_Data*>(&text), static_cast<const zR_Data*>(&null)}) {
        EXPECT_EQ(pNode->AsArray(), nullptr);
        EXPECT_EQ(pNode->AsTable(), nullptr);
        EXPECT_FALSE(pNode->HasKey("0"));
        EXPECT_FALSE(pNode->HasIndex(0));
        EXPECT_EQ(pNode->AtKey("0"), nullptr);
        EXPECT_EQ(pNode->AtIndex(0), nullptr);
    }
    // Keys and indexes do not mix.
    EXPECT_FALSE(table.HasIndex(0));
    // The array does have an item at index 0, but that doesn't make "0" one of its keys.
    EXPECT_FALSE(array.HasKey("0"));
}
