/*
 * Checks the JSON reader on its own, from text in memory to a tree of typed values. Parse runs one
 * parser over a string and returns an owned tree or null, and the tests compare the kind, the
 * value and, where it matters, the exact log lines. Errors reach the log while the result is just
 * null, so a LogCapture has to be open before the call. The cases also fix what the reader
 * tolerates and how it picks a number's kind.
 */
#include "core/formats/json_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/data/data_tree.h"
#include "support/log_support.h"

namespace {

const std::string kE = "Error. zR_JsonParser : ";

// The parser gets a start and an end pointer, so the text may contain NUL bytes. Callers often
// pass a temporary and use the tree after it is gone, so the values must hold their own bytes.
std::unique_ptr<zR_Data> Parse(const std::string& text)
{
    zR_JsonParser parser(text.data(), text.data() + text.size());
    return std::unique_ptr<zR_Data>(parser.ReadValue());
}

struct ErrorCase {
    const char* name;
    // A std::string with an explicit length can carry a NUL byte, which a plain literal would cut
    // off.
    std::string text;
    std::vector<std::string> lines;
};

TEST(JsonReaderTest, ErrorsLogExactLinesAndPositions)
{
    // Pos counts bytes to the end of the last token read, not to its start: in {"a":1 "b":2} the
    // string "b" fills bytes 8 to 10 and Pos is 10. A broken literal such as tru stops after one
    // byte. Punctuation errors in an object show its "{" as the token. Bad unicode escapes log the
    // detail and then a general line, while an error deep inside adds no lines for the containers
    // around it.
    const std::vector<ErrorCase> cases = {
        {"empty text", "", {kE + "Syntax error: value, object or array expected.1 Pos: 0 Error token: "}},
        {"only blanks", " \t\r\n", {kE + "Syntax error: value, object or array expected.1 Pos: 4 Error token: "}},
        {"NUL where a token begins", std::string("\0", 1),
         {kE + "Syntax error: value, object or array expected.1 Pos: 1 Error token: "}},
        {"comment", "// note",
         {kE + "Comments are not compatible.1 Pos: 1 Error token: /",
          kE + "Syntax error: value, object or array expected.1 Pos: 1 Error token: /"}},
        {"trailing comma in object", "{\"a\": 1,}",
         {kE + "Missing '}' or object member name.1 Pos: 9 Error token: {"}},
        {"member name not a string", "{1: 2}", {kE + "Missing '}' or object member name.1 Pos: 2 Error token: {"}},
        {"missing colon", "{\"a\" 1}", {kE + "Missing ':' after object member name.1 Pos: 6 Error token: {"}},
        {"missing comma in object", "{\"a\":1 \"b\":2}",
         {kE + "Missing ',' or '}' in object declaration.1 Pos: 10 Error token: {"}},
        {"missing member value", "{\"a\":}", {kE + "Syntax error: value, object or array expected.1 Pos: 6 Error token: }"}},
        {"unterminated object", "{\"a\":1", {kE + "Missing ',' or '}' in object declaration.1 Pos: 6 Error token: {"}},
        {"trailing comma in array", "[1, 2,]", {kE + "Syntax error: value, object or array expected.1 Pos: 7 Error token: ]"}},
        {"missing comma in array", "[1 2]", {kE + "Missing ',' or ']' in array declaration.1 Pos: 4 Error token: 2"}},
        {"unterminated array", "[", {kE + "Syntax error: value, object or array expected.1 Pos: 1 Error token: "}},
        {"broken literal", "tru", {kE + "Syntax error: value, object or array expected.1 Pos: 1 Error token: t"}},
        {"unknown byte", "~", {kE + "Syntax error: value, object or array expected.1 Pos: 1 Error token: ~"}},
        {"leading dot", ".5", {kE + "Syntax error: value, object or array expected.1 Pos: 1 Error token: ."}},
        {"unterminated string", "\"abc", {kE + "Syntax error: value, object or array expected.1 Pos: 4 Error token: \"abc"}},
        {"not a number", "-e", {kE + "string is not a number.1 Pos: 2 Error token: -e"}},
        {"bad escape", "\"\\q\"", {kE + "Bad escape sequence in string.1 Pos: 4 Error token: \"\\q\""}},
        {"short unicode escape", "\"\\u12\"",
         {kE + "Bad unicode escape sequence in string: four digits expected.1 Pos: 6 Error token: \"\\u12\"",
          kE + "Bad unicode sequence in string.1 Pos: 6 Error token: \"\\u12\""}},
        {"non-hex unicode escape", "\"\\u12G4\"",
         {kE + "Bad unicode escape sequence in string: hexadecimal digit expected.1 Pos: 8 Error token: \"\\u12G4\"",
          kE + "Bad unicode sequence in string.1 Pos: 8 Error token: \"\\u12G4\""}},
        {"lone high surrogate", "\"\\uD83D\"",
         {kE + "additional six characters expected to parse unicode surrogate pair.1 Pos: 8 Error token: \"\\uD83D\"",
          kE + "Bad unicode sequence in string.1 Pos: 8 Error token: \"\\uD83D\""}},
        {"high surrogate without second escape", "\"\\uD83Dxxxxxx\"",
         {kE + "expecting another \\u token to begin the second half of a unicode surrogate pair.1 Pos: 14 "
               "Error token: \"\\uD83Dxxxxxx\"",
          kE + "Bad unicode sequence in string.1 Pos: 14 Error token: \"\\uD83Dxxxxxx\""}},
        {"bad second half", "\"\\uD83D\\uZZZZ\"",
         {kE + "Bad unicode escape sequence in string: hexadecimal digit expected.1 Pos: 14 "
               "Error token: \"\\uD83D\\uZZZZ\"",
          kE + "Bad unicode sequence in string.1 Pos: 14 Error token: \"\\uD83D\\uZZZZ\""}},
        {"bad member name", "{\"\\q\": 1}", {kE + "Bad escape sequence in string.1 Pos: 5 Error token: \"\\q\""}},
        {"error deep inside", "{\"a\": [1, {\"b\" 2}]}",
         {kE + "Missing ':' after object member name.1 Pos: 16 Error token: {"}},
    };
    for (const ErrorCase& c : cases) {
        LogCapture log;
        EXPECT_EQ(Parse(c.text), nullptr) << c.name;
        EXPECT_EQ(log.Lines(), c.lines) << c.name;
    }
}

// The text is 1 + 700 + 2 + 1 = 704 bytes long, and Pos still reports that in full. The token
// shown is cut to 500 bytes: the quote and 499 of the x characters.
TEST(JsonReaderTest, LongTokenIsCutInTheErrorLine)
{
    const std::string junk = "\"" + std::string(700, 'x') + "\\q\"";
    LogCapture log;
    EXPECT_EQ(Parse(junk), nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], kE + "Bad escape sequence in string.1 Pos: 704 Error token: \"" + std::string(499, 'x'));
}

// The 1003rd bracket is the first one refused, which is kMaxDepth + 1, so the Pos expected here
// has to change together with that constant. The checks at nMost and nMost + 1 pin the limit from
// both sides.
TEST(JsonReaderTest, DeepNestingFailsInsteadOfExhaustingTheStack)
{
    LogCapture log;
    EXPECT_EQ(Parse(std::string(100000, '[')), nullptr);
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines()[0], kE + "Nesting too deep.1 Pos: 1003 Error token: [");
    // Depth within the limit still parses, up to the limit itself.
    const std::string fine = std::string(500, '[') + std::string(500, ']');
    EXPECT_NE(Parse(fine), nullptr);
    const size_t nMost = zR_JsonParser::kMaxDepth;
    EXPECT_NE(Parse(std::string(nMost, '[') + std::string(nMost, ']')), nullptr);
    EXPECT_EQ(Parse(std::string(nMost + 1, '[') + std::string(nMost + 1, ']')), nullptr);
}

struct NumberCase {
    std::string text;
    int type;
    double value; // compared as the kind's own value
};

TEST(JsonReaderTest, NumbersTakeTheNarrowestKind)
{
    // Integers become Data_Int if they fit 32 bits, else Data_Long. A dot, an exponent or an inner
    // sign makes a real, which is Data_Float from FLT_MIN to FLT_MAX and Data_Double otherwise.
    // Negative reals and 0.0 lie below FLT_MIN and so become doubles: 1.5 is a float, -1.5 a
    // double. A lone "-" reads as 0, and "1-2" is one token whose conversion stops at the second
    // sign, giving 1.
    const std::vector<NumberCase> cases = {
        {"0", Data_Int, 0},
        {"2147483647", Data_Int, 2147483647.0},
        {"2147483648", Data_Long, 2147483648.0},
        {"-2147483648", Data_Int, -2147483648.0},
        {"-2147483649", Data_Long, -2147483649.0},
        {"5000000000", Data_Long, 5000000000.0},
        {"-", Data_Int, 0},
        {"1.5", Data_Float, 1.5},
        {"-1.5", Data_Double, -1.5},
        {"0.0", Data_Double, 0.0},
        {"1e39", Data_Double, 1e39},
        {"1e-39", Data_Double, 1e-39},
        {"1E2", Data_Float, 100},
        {"1e+2", Data_Float, 100},
        {"1-2", Data_Float, 1},
        {"3.4028234663852886e38", Data_Float, 3.4028234663852886e38},
        {"1.17549435e-38", Data_Double, 1.17549435e-38}, // just below FLT_MIN as a double
        {"0.2500000000000000000000000000000000000000", Data_Float, 0.25},
    };
    for (const NumberCase& c : cases) {
        LogCapture log;
        auto value = Parse(c.text);
        ASSERT_NE(value, nullptr) << c.text;
        EXPECT_EQ(value->GetType(), c.type) << c.text;
        // Reading through the getter of the expected kind keeps a conversion from hiding a wrong
        // value.
        switch (c.type) {
        case Data_Int: EXPECT_EQ(value->GetInt(), static_cast<int32_t>(c.value)) << c.text; break;
        case Data_Long: EXPECT_EQ(value->GetLong(), static_cast<int64_t>(c.value)) << c.text; break;
        case Data_Float: EXPECT_EQ(value->GetFloat(), static_cast<float>(c.value)) << c.text; break;
        default: EXPECT_EQ(value->GetDouble(), c.value) << c.text; break;
        }
        EXPECT_TRUE(log.Lines().empty()) << c.text;
    }
}

// Too large a real becomes infinity and too small a one zero, both keeping their sign and logging
// nothing. Since -0.0 == 0.0, the signs are compared separately with signbit.
TEST(JsonReaderTest, RealsBeyondTheDoubleRangeReadAsTheCLibraryDoes)
{
    const double infinity = std::numeric_limits<double>::infinity();
    const std::vector<NumberCase> cases = {
        {"1e400", Data_Double, infinity},
        {"-1e400", Data_Double, -infinity},
        {"1e-400", Data_Double, 0.0},
        {"-1e-400", Data_Double, -0.0},
        {"4.9406564584124654e-324", Data_Double, 4.9406564584124654e-324},
        {"2.2250738585072009e-308", Data_Double, 2.2250738585072009e-308},
    };
    for (const NumberCase& c : cases) {
        LogCapture log;
        auto value = Parse(c.text);
        ASSERT_NE(value, nullptr) << c.text;
        EXPECT_EQ(value->GetType(), c.type) << c.text;
        EXPECT_EQ(value->GetDouble(), c.value) << c.text;
        EXPECT_EQ(std::signbit(value->GetDouble()), std::signbit(c.value)) << c.text;
        EXPECT_TRUE(log.Lines().empty()) << c.text;
    }
}

TEST(JsonReaderTest, OverlongIntegersWrapWithoutUndefinedBehaviour)
{
    // Integers wrap modulo 2^64, and the kind is chosen from the wrapped result:
    // 18446744073709551617 is 2^64 + 1, so it gives 1 and is a Data_Int. 9223372036854775808 is
    // 2^63 and wraps to INT64_MIN, the same value as its negative form.
    const std::vector<std::pair<std::string, int64_t>> cases = {
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", INT64_MIN},
        {"-9223372036854775808", INT64_MIN},
        {"18446744073709551617", 1},
        {"99999999999999999999999999999", INT64_C(7886392056514347007)},
    };
    for (const auto& [text, expected] : cases) {
        auto value = Parse(text);
        ASSERT_NE(value, nullptr) << text;
        EXPECT_EQ(value->GetType(), expected >= INT32_MIN && expected <= INT32_MAX ? Data_Int : Data_Long) << text;
        EXPECT_EQ(value->GetLong(), expected) << text;
    }
}

struct StringCase {
    std::string text;
    std::string expected;
};

TEST(JsonReaderTest, StringsDecodeEscapesToBytes)
{
    const std::vector<StringCase> cases = {
        {"\"plain\"", "plain"},
        {"\"\"", ""},
        {"\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", "\"\\/\b\f\n\r\t"},
        {"\"\\u00e9\"", "\xC3\xA9"},
        {"\"\\u20AC\"", "\xE2\x82\xAC"},
        {"\"\\uD83D\\uDE00\"", "\xF0\x9F\x98\x80"},
        {"\"\\uDC00\"", "\xED\xB0\x80"},              // lone low surrogate as three bytes
        {"\"\\uD800\\u0041\"", "\xF0\x90\x81\x81"},    // any second half is combined
        {"\"a\\u0000b\"", std::string("a\0b", 3)},
        {"\"\xFF\xC3 raw\"", "\xFF\xC3 raw"},          // bytes are not validated
    };
    for (const StringCase& c : cases) {
        auto value = Parse(c.text);
        ASSERT_NE(value, nullptr) << c.text;
        EXPECT_EQ(value->GetType(), Data_String) << c.text;
        EXPECT_EQ(value->GetString(), c.expected) << c.text;
    }
}

TEST(JsonReaderTest, ContainersAndLiterals)
{
    // Blanks and line breaks around and inside an empty container are skipped; the result is a
    // container of size 0, not null.
    for (const char* text : {"{}", " { } "}) {
        auto value = Parse(text);
        ASSERT_NE(value, nullptr) << text;
        ASSERT_NE(value->AsTable(), nullptr) << text;
        EXPECT_EQ(value->AsTable()->GetSize(), 0u) << text;
    }
    for (const char* text : {"[]", "[ ]", "[\n]"}) {
        auto value = Parse(text);
        ASSERT_NE(value, nullptr) << text;
        ASSERT_NE(value->AsArray(), nullptr) << text;
        EXPECT_EQ(value->AsArray()->GetSize(), 0u) << text;
    }
    EXPECT_EQ(Parse("true")->GetType(), Data_Bool);
    EXPECT_TRUE(Parse("true")->GetBool());
    EXPECT_FALSE(Parse("false")->GetBool());
    EXPECT_EQ(Parse("null")->GetType(), Data_Null);
    EXPECT_EQ(Parse("42")->GetInt(), 42);

    // Numbers in a path are array indexes from 0: list.1.0 is the true inside [true], and list.2.k
    // is the null in the third element.
    auto tree = Parse("{\"s\": \"x\", \"list\": [1, [true], {\"k\": null}], \"t\": {\"n\": -3}}");
    ASSERT_NE(tree, nullptr);
    const zR_DataTable* table = tree->AsTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetSize(), 3u);
    EXPECT_EQ(FindDataByPath(tree.get(), "s")->GetString(), "x");
    EXPECT_EQ(FindDataByPath(tree.get(), "list")->AsArray()->GetSize(), 3u);
    EXPECT_TRUE(FindDataByPath(tree.get(), "list.1.0")->GetBool());
    EXPECT_EQ(FindDataByPath(tree.get(), "list.2.k")->GetType(), Data_Null);
    EXPECT_EQ(FindDataByPath(tree.get(), "t.n")->GetInt(), -3);
}

// A repeated name replaces the earlier value, so the table keeps one entry, 2. The comma before
// "}" is accepted after an empty name, while the same comma after "a" is an error in the table of
// cases above.
TEST(JsonReaderTest, ObjectQuirks)
{
    auto duplicate = Parse("{\"a\": 1, \"a\": 2}");
    ASSERT_NE(duplicate, nullptr);
    EXPECT_EQ(duplicate->AsTable()->GetSize(), 1u);
    EXPECT_EQ(duplicate->AtKey("a")->GetType(), Data_Int);
    EXPECT_EQ(duplicate->AtKey("a")->GetInt(), 2);

    // A "}" after a comma ends the object when the last name was empty.
    auto emptyName = Parse("{\"\": 1,}");
    ASSERT_NE(emptyName, nullptr);
    EXPECT_EQ(emptyName->AsTable()->GetSize(), 1u);
    EXPECT_EQ(emptyName->AtKey("")->GetInt(), 1);

    LogCapture log;
    // ReadValue stops after the first complete value. What follows is neither read nor reported,
    // so a non-null result does not mean that the whole text was JSON.
    auto trailing = Parse("{\"a\": 1} trailing-garbage-here");
    ASSERT_NE(trailing, nullptr);
    EXPECT_EQ(trailing->AtKey("a")->GetInt(), 1);
    EXPECT_TRUE(log.Lines().empty());
}

} // namespace
