/*
 * Pins the text that ToJsonText writes for zR_Data trees, in a styled and a compact form, and
 * checks that zR_JsonParser reads it back. Trees are built in memory, turned into text by Styled
 * or Compact, and then compared with literal bytes or sent through Parse for a round trip. Real
 * numbers get a second check against a slow search with printf and strtod, which has to agree with
 * the writer character for character. The random inputs come from fixed seeds, so a failing value
 * turns up again on the next run.
 */
#include "core/formats/json_writer.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/data/data_tree.h"
#include "core/formats/json_reader.h"
#include "support/log_support.h"

namespace {

// The last argument of ToJsonText selects the compact form; false asks for line breaks, tabs and
// spaces around the colon.
std::string Styled(const zR_Data& data)
{
    std::string text;
    ToJsonText(data, text, false);
    return text;
}

std::string Compact(const zR_Data& data)
{
    std::string text;
    ToJsonText(data, text, true);
    return text;
}

// The parser gets a begin and an end pointer into the caller's string, so the text must outlive
// this call but needs no terminating zero. The returned pointer can be null, which is why callers
// test it before use.
std::unique_ptr<zR_Data> Parse(const std::string& text)
{
    zR_JsonParser parser(text.data(), text.data() + text.size());
    return std::unique_ptr<zR_Data>(parser.ReadValue());
}

// Hands back a fixed source text, which is what the writer puts out for a zR_DataScriptFunction.
// IsEmpty is false whatever the source holds.
class FakeScript : public zR_ScriptInterface {
public:
    explicit FakeScript(std::string source) : m_sSource(std::move(source)) {}
    std::string GetSource() const override { return m_sSource; }
    bool IsEmpty() const override { return false; }

private:
    std::string m_sSource;
};

// One member of every scalar kind and the container shapes that matter.
zR_DataTable MakeSample()
{
    zR_DataTable table;
    table.SetInt("a", 1);
    // AddArray returns the new array, so the first element can be chained on; the next line has to
    // fetch the array again by its key.
    table.AddArray("arr")->AddInt(1);
    table.AtKey("arr")->AsArray()->AddInt(2);
    table.SetBool("b", true);
    table.Set("d", new zR_DataDouble(0.5));
    table.AddTable("e");
    table.AddArray("ea");
    table.SetFloat("f", 0.7f);
    // Five billion lies above the int limit of 2147483647, so this member needs the long kind.
    table.Set("l", new zR_DataLong(5000000000LL));
    table.Set("n", new zR_Data());
    table.SetString("s", "x\"y\t");
    table.AddTable("t")->SetInt("x", 1);
    return table;
}

// A filled table starts with a line break of its own, which is why the line with the key "t" ends
// in a space and the brace stands on the next line. Empty containers stay on the line of their
// key. The double 0.5 is padded to six decimals while the float 0.7 is not.
TEST(JsonWriterTest, StyledGoldenBytes)
{
    EXPECT_EQ(Styled(MakeSample()),
              "\n{"
              "\n\t\"a\" : 1,"
              "\n\t\"arr\" : [ 1, 2 ],"
              "\n\t\"b\" : true,"
              "\n\t\"d\" : 0.500000,"
              "\n\t\"e\" : {},"
              "\n\t\"ea\" : [],"
              "\n\t\"f\" : 0.7,"
              "\n\t\"l\" : 5000000000,"
              "\n\t\"n\" : null,"
              "\n\t\"s\" : \"x\\\"y\\t\","
              "\n\t\"t\" : "
              "\n\t{"
              "\n\t\t\"x\" : 1"
              "\n\t}"
              "\n}");
}

TEST(JsonWriterTest, CompactGoldenBytes)
{
    EXPECT_EQ(Compact(MakeSample()),
              "{\"a\":1,\"arr\":[1,2],\"b\":true,\"d\":0.5,\"e\":{},\"ea\":[],\"f\":0.7,"
              "\"l\":5000000000,\"n\":null,\"s\":\"x\\\"y\\t\",\"t\":{\"x\":1}}");

    // Nests a table in an array in a table, where the styled form would add line breaks at each
    // level; the compact one has no whitespace at all.
    zR_DataTable list;
    list.SetInt("current", 0);
    zR_DataTable* profile = list.AddArray("profiles")->AddTable();
    profile->SetString("id", "p1");
    profile->SetString("name", "Ann");
    EXPECT_EQ(Compact(list), "{\"current\":0,\"profiles\":[{\"id\":\"p1\",\"name\":\"Ann\"}]}");
}

TEST(JsonWriterTest, EmptyAndScalarDocuments)
{
    // An empty container at the root has no leading line break, unlike a filled one.
    EXPECT_EQ(Styled(zR_DataTable()), "{}");
    EXPECT_EQ(Compact(zR_DataTable()), "{}");
    EXPECT_EQ(Styled(zR_DataArray()), "[]");
    EXPECT_EQ(Styled(zR_DataInt(-7)), "-7");
    EXPECT_EQ(Styled(zR_Data()), "null");
    EXPECT_EQ(Compact(zR_DataBool(false)), "false");
    // A script function has no JSON form of its own, so its source is written as a quoted string,
    // with the inner quotes escaped.
    EXPECT_EQ(Styled(zR_DataScriptFunction(std::make_shared<FakeScript>("return \"x\""))),
              "\"return \\\"x\\\"\"");
}

// Each element is one character wide, so the width of the line follows from the count alone.
zR_DataArray Digits(int count)
{
    zR_DataArray array;
    for (int i = 0; i < count; ++i)
        array.AddInt(i % 10);
    return array;
}

// Builds the expected broken form of Digits at the top level. The comma belongs to the end of the
// previous line, so it is added before the line break of each element but the first.
std::string MultilineDigits(int count)
{
    std::string text = "\n[";
    for (int i = 0; i < count; ++i)
        text += std::string(i > 0 ? "," : "") + "\n\t" + std::to_string(i % 10);
    return text + "\n]";
}

TEST(JsonWriterTest, StyledArrayLineBreaking)
{
    // 2 x 23 + 2 + 23 = 71 fits; 24 elements reach the margin of 74.
    EXPECT_EQ(Styled(Digits(23)), "[ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2 ]");
    // 2 x 24 + 2 + 24 = 74 is exactly the margin and already breaks; 25 elements give 77 and lie
    // beyond it.
    EXPECT_EQ(Styled(Digits(24)), MultilineDigits(24));
    EXPECT_EQ(Styled(Digits(25)), MultilineDigits(25));
    EXPECT_EQ(Compact(Digits(25)), "[0,1,2,3,4,5,6,7,8,9,0,1,2,3,4,5,6,7,8,9,0,1,2,3,4]");

    // An empty array inside an array does not force a break.
    zR_DataArray nestedEmpty;
    nestedEmpty.AddInt(1);
    nestedEmpty.AddArray();
    EXPECT_EQ(Styled(nestedEmpty), "[ 1, [] ]");

    // A filled inner container breaks the outer array however short the line would be, while the
    // inner array is judged by itself and stays on one line.
    zR_DataArray nested;
    nested.AddInt(1);
    nested.AddArray()->AddInt(2);
    EXPECT_EQ(Styled(nested), "\n[\n\t1,\n\t[ 2 ]\n]");

    // The array starts a line for each element and the table then starts its own, which leaves a
    // line holding nothing but a tab before each brace.
    zR_DataArray tables;
    tables.AddTable()->SetInt("x", 1);
    tables.AddTable()->SetInt("y", 2);
    EXPECT_EQ(Styled(tables), "\n[\n\t\n\t{\n\t\t\"x\" : 1\n\t},\n\t\n\t{\n\t\t\"y\" : 2\n\t}\n]");

    // Long texts break the line by measure; the measured texts are reused.
    zR_DataArray words;
    // With their quotes the texts measure 32, 32 and 3, so 2 x 3 + 2 + 32 + 32 + 3 = 75 passes the
    // margin of 74.
    for (const char* word : {"thirty characters of text here", "thirty characters of text, too", "x"})
        words.AddString(word);
    EXPECT_EQ(Styled(words), "\n[\n\t\"thirty characters of text here\",\n\t\"thirty characters of text, too\","
                             "\n\t\"x\"\n]");
    // 2 x 3 + 2 + 32 + 31 + 3 = 74 breaks, one byte less does not.
    words.Clear();
    for (const char* word : {"thirty characters of text here", "twenty-nine characters of it.", "x"})
        words.AddString(word);
    // The first character is enough to tell the forms apart: a broken array starts with a line
    // break, a single line with the bracket.
    EXPECT_EQ(Styled(words).front(), '\n');
    words.Clear();
    // The second text is now 30 wide with its quotes, so the sum is 73 and the array stays on one
    // line.
    for (const char* word : {"thirty characters of text here", "twenty-eight characters here", "x"})
        words.AddString(word);
    EXPECT_EQ(Styled(words), "[ \"thirty characters of text here\", \"twenty-eight characters here\", \"x\" ]");

    // Under a key the bracket is indented by one tab and the elements by two, so the top-level
    // text from MultilineDigits does not fit here.
    zR_DataTable holder;
    holder.Set("list", new zR_DataArray(Digits(24)));
    EXPECT_EQ(Styled(holder), "\n{\n\t\"list\" : " + [] {
        std::string text = "\n\t[";
        for (int i = 0; i < 24; ++i)
            text += std::string(i > 0 ? "," : "") + "\n\t\t" + std::to_string(i % 10);
        return text + "\n\t]";
    }() + "\n}");
}

TEST(JsonWriterTest, QuotingEscapes)
{
    // Both fields are std::string because one text holds a zero byte, at which a plain C string
    // would end.
    struct QuoteCase {
        std::string text;
        std::string quoted;
    };
    const std::vector<QuoteCase> cases = {
        {"plain", "\"plain\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
        {"\x01", "\"\\u0001\""},
        {"\x1F", "\"\\u001F\""},
        {std::string("a\0b", 3), "\"a\\u0000b\""},
        {"/\x7F\xC3\xA9", "\"/\x7F\xC3\xA9\""},
        // Long texts are escaped a piece at a time; escapes on the seams.
        {std::string(4095, 'a') + "\n\x01" + std::string(8190, 'b') + "\"",
         "\"" + std::string(4095, 'a') + "\\n\\u0001" + std::string(8190, 'b') + "\\\"\""},
        {std::string(4096, '\x02') + "c", "\"" + [] {
             // Each of the 4096 control bytes grows to six characters, so the output is far longer
             // than the input.
             std::string escaped;
             for (int i = 0; i < 4096; ++i)
                 escaped += "\\u0002";
             return escaped;
         }() + "c\""},
    };
    for (const QuoteCase& c : cases) {
        EXPECT_EQ(Compact(zR_DataString(c.text)), c.quoted);
        EXPECT_EQ(Styled(zR_DataString(c.text)), c.quoted);
    }
    // Keys need the same escaping as values.
    zR_DataTable table;
    table.SetInt("k\"ey", 1);
    EXPECT_EQ(Compact(table), "{\"k\\\"ey\":1}");
}

TEST(JsonWriterTest, RealsUseTheShortestTextThatReadsBack)
{
    // The value is a raw pointer that the vector does not free; the loop below takes ownership of
    // each one, so it must visit every case exactly once.
    struct RealCase {
        zR_Data* value;
        const char* styled;
        const char* compact;
    };
    // A styled double keeps six fixed decimals if that text reads back exactly: 0.5 does, one
    // third does not and gets sixteen digits instead. In compact form a whole double outside the
    // int range ends in ".0", as -12345678901.0 does, while 123456789 fits an int and stays bare.
    const std::vector<RealCase> cases = {
        {new zR_DataFloat(0.7f), "0.7", "0.7"},
        {new zR_DataFloat(-1.0f), "-1", "-1"},
        {new zR_DataFloat(1e20f), "1e+20", "1e+20"},
        {new zR_DataFloat(1.0000001f), "1.0000001", "1.0000001"},
        {new zR_DataFloat(16777216.0f), "16777216", "16777216"},
        {new zR_DataDouble(0.5), "0.500000", "0.5"},
        {new zR_DataDouble(1.0 / 3.0), "0.3333333333333333", "0.3333333333333333"},
        {new zR_DataDouble(1e-10), "1e-10", "1e-10"},
        {new zR_DataDouble(123456789.0), "123456789.000000", "123456789"},
        {new zR_DataDouble(-12345678901.0), "-12345678901.000000", "-12345678901.0"},
        {new zR_DataDouble(-0.0), "-0.000000", "-0.0"},
        {new zR_DataFloat(FLT_MAX), "3.402823466e+38", "3.402823466e+38"},
    };
    for (const RealCase& c : cases) {
        std::unique_ptr<zR_Data> owner(c.value);
        EXPECT_EQ(Styled(*c.value), c.styled);
        EXPECT_EQ(Compact(*c.value), c.compact);
    }
    // An integer could not hold a negative zero's sign, so the text stays a real.
    const zR_DataDouble negativeZero(-0.0);
    const std::unique_ptr<zR_Data> back = Parse(Compact(negativeZero));
    ASSERT_TRUE(back);
    // Comparing with == would not do, since -0.0 equals 0.0; only the sign bit tells them apart.
    EXPECT_TRUE(std::signbit(back->GetDouble()));
    EXPECT_EQ(Compact(*back), "-0.0");
}

TEST(JsonWriterTest, NonFiniteRealsBecomeNullWithAWarning)
{
    const std::string warning = "Warning: zR_JsonWriter : a number that is not finite is written as null";
    zR_DataTable table;
    // "f" is set before "d", yet "d" is expected first in the text: members come out in key order,
    // not in the order they were set.
    table.SetFloat("f", std::numeric_limits<float>::quiet_NaN());
    table.Set("d", new zR_DataDouble(-std::numeric_limits<double>::infinity()));
    LogCapture log;
    EXPECT_EQ(Compact(table), "{\"d\":null,\"f\":null}");
    // The warning comes once per number, not once per document. The styled write below logs after
    // this comparison, so its lines do not count here.
    EXPECT_EQ(log.Lines(), std::vector<std::string>({warning, warning}));
    auto back = Parse(Styled(table));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->AtKey("f")->GetType(), Data_Null);
}

// Writes one tree, reads it back and compares kinds, values and a second writing. The ASSERT
// macros return from this helper only, which is enough because the tests do nothing after calling
// it.
void ExpectRoundTrip(bool compact)
{
    zR_DataTable tree = MakeSample();
    tree.Set("fn", new zR_DataScriptFunction(std::make_shared<FakeScript>("return 1")));
    tree.SetFloat("neg", -1.0f);
    tree.Set("dneg", new zR_DataDouble(-2.25));
    // The length of 11 takes in the zero byte in the middle and also the literal's own terminating
    // zero, so the text has a zero inside and another at its end.
    tree.SetString("odd", std::string("\x01 \xC3\xA9 \0 end", 11));
    const std::string text = compact ? Compact(tree) : Styled(tree);
    auto back = Parse(text);
    ASSERT_NE(back, nullptr) << text;
    ASSERT_NE(back->AsTable(), nullptr);
    EXPECT_EQ(back->AsTable()->GetSize(), tree.GetSize());

    struct Expect {
        const char* key;
        int type;
    };
    // JSON text does not carry the kind, so some members change on the way: the double 0.5 returns
    // as a float, the script function as a string, and the float -1.0, written as -1, as an int.
    const std::vector<Expect> kinds = {
        {"a", Data_Int}, {"arr", Data_Array}, {"b", Data_Bool}, {"d", Data_Float}, {"dneg", Data_Double},
        {"e", Data_Table}, {"ea", Data_Array}, {"f", Data_Float}, {"fn", Data_String}, {"l", Data_Long},
        {"n", Data_Null}, {"neg", Data_Int}, {"odd", Data_String}, {"s", Data_String}, {"t", Data_Table},
    };
    for (const Expect& e : kinds) {
        const zR_Data* value = back->AtKey(e.key);
        ASSERT_NE(value, nullptr) << e.key;
        EXPECT_EQ(value->GetType(), e.type) << e.key << " in " << text;
    }
    EXPECT_EQ(back->AtKey("a")->GetInt(), 1);
    EXPECT_EQ(back->AtKey("d")->GetFloat(), 0.5f);
    EXPECT_EQ(back->AtKey("dneg")->GetDouble(), -2.25);
    EXPECT_EQ(back->AtKey("f")->GetFloat(), 0.7f);
    EXPECT_EQ(back->AtKey("fn")->GetString(), "return 1");
    EXPECT_EQ(back->AtKey("l")->GetLong(), 5000000000LL);
    EXPECT_EQ(back->AtKey("neg")->GetInt(), -1);
    EXPECT_EQ(back->AtKey("odd")->GetString(), tree.AtKey("odd")->GetString());
    EXPECT_EQ(back->AtKey("s")->GetString(), "x\"y\t");
    // Path steps name a table key or an array index counted from zero, so "arr.1" is the second
    // element of [1, 2].
    EXPECT_EQ(GetIntByPath(back.get(), "arr.1", 0), 2);
    EXPECT_EQ(GetIntByPath(back.get(), "t.x", 0), 1);
    EXPECT_EQ(back->AtKey("e")->AsTable()->GetSize(), 0u);
    // Writing what was read gives the same bytes again; styled text first
    // turns the double 0.5 into the float 0.5, then stays put.
    if (compact) {
        EXPECT_EQ(Compact(*back), text);
    } else {
        const std::string again = Styled(*back);
        EXPECT_NE(again.find("\"d\" : 0.5,"), std::string::npos) << again;
        // Compares the third writing with the second, because the first still has 0.500000 where
        // the later ones have 0.5.
        EXPECT_EQ(Styled(*Parse(again)), again);
    }
}

TEST(JsonWriterTest, RoundTripOfEveryKindStyled)
{
    ExpectRoundTrip(false);
}

TEST(JsonWriterTest, RoundTripOfEveryKindCompact)
{
    ExpectRoundTrip(true);
}

TEST(JsonWriterTest, RandomRealsReadBackUnchanged)
{
    std::mt19937_64 random(12345);
    // Read as float bits, these are the largest finite value with either sign, the smallest normal
    // value and the smallest subnormal one.
    std::vector<uint64_t> patterns = {0x7F7FFFFF, 0xFF7FFFFF, 0x00800000, 0x00000001};
    for (int i = 0; i < 3000; ++i)
        patterns.push_back(random());
    for (const uint64_t bits : patterns) {
        // Each pattern serves twice: its low 32 bits as a float and all 64 bits as a double.
        const uint32_t floatBits = static_cast<uint32_t>(bits);
        float f;
        std::memcpy(&f, &floatBits, sizeof(f));
        double d;
        std::memcpy(&d, &bits, sizeof(d));
        for (const bool compact : {false, true}) {
            // Patterns that give NaN or an infinity are skipped, as those are written as null and
            // have no number to read back.
            if (std::isfinite(f)) {
                const std::string text = compact ? Compact(zR_DataFloat(f)) : Styled(zR_DataFloat(f));
                auto back = Parse(text);
                ASSERT_NE(back, nullptr) << text;
                EXPECT_EQ(back->GetFloat(), f) << text;
            }
            if (std::isfinite(d)) {
                const std::string text = compact ? Compact(zR_DataDouble(d)) : Styled(zR_DataDouble(d));
                // Checks the text by itself first, independent of the kind that the parser picks
                // for it.
                EXPECT_EQ(std::strtod(text.c_str(), nullptr), d) << text;
                auto back = Parse(text);
                ASSERT_NE(back, nullptr) << text;
                // A whole double beyond the int range would read back as a long if its text lacked
                // the ".0".
                EXPECT_NE(back->GetType(), Data_Long) << text;
                // The parser may choose a narrower kind, such as a float for 0.5, so the value is
                // compared only where a double came back.
                if (back->GetType() == Data_Double) {
                    EXPECT_EQ(back->GetDouble(), d) << text;
                }
            }
        }
    }
}

// The texts the writer promises, found the slow way: printf at six digits and
// up until strtod reads the value back.
std::string FloatByTrial(float fValue)
{
    char text[512];
    // Seventeen digits identify any double, and so any float, which means the loop ends with a
    // text that matches. For 1.0000001f, six and seven digits give "1" and eight give the answer.
    for (int precision = 6; precision <= 17; ++precision) {
        std::snprintf(text, sizeof(text), "%.*g", precision, static_cast<double>(fValue));
        const double read = std::strtod(text, nullptr);
        // The range test must come before the cast, which is undefined for values a float cannot
        // hold. It also decides the text of FLT_MAX: nine digits round up to 3.40282347e+38, just
        // above the limit, so the tenth digit is needed.
        if (std::fabs(read) <= FLT_MAX && static_cast<float>(read) == fValue)
            break;
    }
    return text;
}

std::string DoubleByTrial(double fValue, bool bFixed)
{
    // The longest text is a huge double with "%.6f": a sign, 309 digits, the point and six
    // decimals, 317 characters in all.
    char text[512];
    if (bFixed) {
        std::snprintf(text, sizeof(text), "%.6f", fValue);
        if (std::strtod(text, nullptr) == fValue)
            return text;
    }
    for (int precision = 6; precision <= 17; ++precision) {
        std::snprintf(text, sizeof(text), "%.*g", precision, fValue);
        if (std::strtod(text, nullptr) == fValue)
            break;
    }
    std::string result = text;
    // Without a point or exponent the text would read back as an integer. That is accepted within
    // the 32-bit range, but larger values and "-0" get ".0" to stay real.
    if (result.find_first_of(".eE") == std::string::npos) {
        // "%g" with at most 17 digits switches to an exponent before a bare number grows longer
        // than 17 digits, so it fits a long long.
        const long long value = std::strtoll(text, nullptr, 10);
        if (value < INT32_MIN || value > INT32_MAX || result == "-0")
            result += ".0";
    }
    return result;
}

TEST(JsonWriterTest, RealTextsMatchTheTrialsOfPrintfAndStrtod)
{
    std::mt19937_64 random(777);
    std::vector<float> floats;
    std::vector<double> doubles;
    // Both sides of powers of two (where the neighbours are unequally far),
    // subnormals, the range ends, and values of the shapes that games store.
    for (int exponent = -149; exponent <= 127; exponent += 3) {
        float f = std::ldexp(1.0f, exponent);
        // Takes the power of two and the next two floats above it, each along with the negated
        // neighbour just below.
        for (int step = 0; step < 3; ++step) {
            floats.push_back(f);
            floats.push_back(-std::nextafter(f, 0.0f));
            f = std::nextafter(f, FLT_MAX);
        }
    }
    for (int exponent = -1074; exponent <= 1023; exponent += 17) {
        const double d = std::ldexp(1.0, exponent);
        doubles.insert(doubles.end(), {d, std::nextafter(d, 0.0), -std::nextafter(d, 2.0 * d)});
    }
    floats.insert(floats.end(), {FLT_MAX, -FLT_MAX, FLT_MIN, FLT_TRUE_MIN, 0.0f, -0.0f});
    // Whole numbers on both sides of six digits, where "%g" turns to an exponent.
    for (const float whole : {1.0f, 7.0f, 10.0f, 1024.0f, 99999.0f, 100000.0f, 123456.0f, 999999.0f, 1000000.0f,
                              1000001.0f, 1048576.0f, 9999999.0f, 16777215.0f}) {
        // 999999 still prints plainly at six digits, while 1000000 becomes 1e+06.
        floats.push_back(whole);
        floats.push_back(-whole);
    }
    doubles.insert(doubles.end(), {DBL_MAX, DBL_MIN, DBL_TRUE_MIN, 0.0, -0.0, 1e15, 1e16, 1e17, 123456789012.0});
    for (int i = 0; i < 2000; ++i) {
        floats.push_back(static_cast<float>(i) * 0.37f);
        floats.push_back(static_cast<float>(i) / 7.0f);
        doubles.push_back(i * 1.0e-3 + 0.125);
        doubles.push_back(i / 3.0);
        const uint64_t bits = random();
        // Uses the middle 32 bits, so the float does not simply repeat the top or bottom half of
        // the double.
        const uint32_t floatBits = static_cast<uint32_t>(bits >> 16);
        float f;
        std::memcpy(&f, &floatBits, sizeof(f));
        double d;
        std::memcpy(&d, &bits, sizeof(d));
        if (std::isfinite(f))
            floats.push_back(f);
        if (std::isfinite(d))
            doubles.push_back(d);
        // The shift leaves 53 bits, which a double holds exactly; the scale then runs from 2^-110
        // to 2^9, giving fractions as well as large whole values.
        doubles.push_back(std::ldexp(static_cast<double>(bits >> 11), static_cast<int>(bits % 120) - 110));
    }
    for (const float f : floats) {
        // Floats have one expected text for both forms, while for doubles the flag of
        // DoubleByTrial tells the forms apart. Failures print the value in hex, which shows it
        // without rounding.
        EXPECT_EQ(Compact(zR_DataFloat(f)), FloatByTrial(f)) << std::hexfloat << f;
        EXPECT_EQ(Styled(zR_DataFloat(f)), FloatByTrial(f)) << std::hexfloat << f;
    }
    for (const double d : doubles) {
        EXPECT_EQ(Compact(zR_DataDouble(d)), DoubleByTrial(d, false)) << std::hexfloat << d;
        EXPECT_EQ(Styled(zR_DataDouble(d)), DoubleByTrial(d, true)) << std::hexfloat << d;
    }
}

} // namespace
