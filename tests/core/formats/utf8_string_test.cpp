/*
 * Checks the UTF-8 functions: decoding and encoding single code points, counting, searching,
 * replacing, cutting and splitting text. Positions and lengths are counted in code points rather
 * than bytes, except for the sequence length from DecodeAt. Broken input is part of most tables,
 * and the answer depends on the function: a negative number, the text unchanged, an empty string
 * or the stray byte by itself.
 */
#include "core/formats/utf8_string.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kLaenge = "L\xC3\xA4nge"; // Länge: 5 code points, 6 bytes

// A length of -2 stands for bytes that can start no valid sequence, -1 for a sequence whose
// continuation bytes are missing.
struct DecodeCase {
    const char* name;
    std::string bytes;
    int length;        // DecodeAt(0)
    uint32_t codePoint; // when length > 0
};

TEST(Utf8DecodeTest, SequencesAtStart)
{
    // For C3 A4 the lead byte gives 3 and the second gives 0x24, so 3 x 64 + 0x24 = 0xE4. The
    // literal "\xC3" "A" is split because A is a hex digit and would otherwise be taken into the
    // escape.
    const std::vector<DecodeCase> cases = {
        {"ascii", "A", 1, 0x41},
        {"two bytes", "\xC3\xA4", 2, 0xE4},
        {"three bytes", "\xE2\x82\xAC", 3, 0x20AC},
        {"four bytes max", "\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
        {"surrogate accepted", "\xED\xA0\x80", 3, 0xD800},
        {"above U+10FFFF", "\xF4\x90\x80\x80", -2, 0},
        {"overlong NUL", "\xC0\x80", -2, 0},
        {"overlong three bytes", "\xE0\x9F\xBF", -2, 0},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", -2, 0},
        {"stray continuation", "\x80", -2, 0},
        {"five-byte lead", "\xF8\x88\x80\x80\x80", -2, 0},
        {"missing continuation", "\xC3" "A", -1, 0},
        {"cut at end of text", "\xE2\x82", -1, 0},
    };
    for (const DecodeCase& c : cases) {
        // Starts with a value that is no code point, so a successful decode that forgot to write
        // its result would show up.
        uint32_t codePoint = 0xFFFFFFFF;
        EXPECT_EQ(zR_Utf8String(c.bytes).DecodeAt(0, &codePoint), c.length) << c.name;
        if (c.length > 0) {
            EXPECT_EQ(codePoint, c.codePoint) << c.name;
        }
    }
}

TEST(Utf8LengthTest, CountsCodePointsOrFails)
{
    EXPECT_EQ(Utf8Length(kLaenge), 5);
    EXPECT_EQ(Utf8Length(""), 0);
    EXPECT_EQ(Utf8Length(std::string("a\0b", 3)), 3);
    EXPECT_EQ(Utf8Length("\xC3" "A"), -1);
    // The two valid characters before the fault do not count; the whole text fails.
    EXPECT_EQ(Utf8Length("ok\xC0\x80"), -1);
    EXPECT_EQ(Utf8Length("\xF0\x9F\x98\x80!"), 2);
}

struct FindCase {
    std::string text;
    std::string pattern;
    int start;
    int expected;
};

TEST(Utf8FindTest, FirstOccurrenceFromStart)
{
    // In "Länge" the text "nge" starts at byte 3 but at code point 2. An empty pattern gives 0
    // whatever the start. Of the negative results, -1 means not found, -2 a pattern whose first
    // character is invalid, -3 an invalid text and -4 a pattern that breaks later on.
    const std::vector<FindCase> cases = {
        {"abcabc", "b", 0, 1},
        {"abcabc", "b", 2, 4},
        {"abcabc", "b", 5, -1},
        {"abcabc", "", 3, 0},
        {"abcabc", "cab", 0, 2},
        {"abcabc", "bcx", 0, -1},
        {"abcabc", "abcabcd", 0, -1},
        {kLaenge, "nge", 0, 2},
        {kLaenge, "\xC3\xA4", 0, 1},
        {"x\xC3\xA4y\xC3\xA4", "\xC3\xA4", 2, 3},
        {"abc", "\x80z", 0, -2},
        {"ab\xC3", "b", 0, -3},
        {"abc", "b\xC3", 0, -4},
    };
    for (const FindCase& c : cases)
        EXPECT_EQ(Utf8Find(c.text, c.pattern, c.start), c.expected)
            << "'" << c.text << "' '" << c.pattern << "' from " << c.start;
}

TEST(Utf8FindTest, LastOccurrence)
{
    EXPECT_EQ(Utf8FindLast("abcabc", "b"), 4);
    EXPECT_EQ(Utf8FindLast("aaaa", "aa"), 2); // overlapping hits count
    EXPECT_EQ(Utf8FindLast("abc", "x"), -1);
    // An empty pattern matches at the end here, so the result is the length, where Utf8Find gives
    // 0.
    EXPECT_EQ(Utf8FindLast(kLaenge, ""), 5);
    EXPECT_EQ(Utf8FindLast("\xC3", ""), -2);
    EXPECT_EQ(Utf8FindLast("a\xC3", "a"), -3);
    // Code-point indexes, not byte offsets: the last "\xC3\xA4" starts at byte 4.
    EXPECT_EQ(Utf8FindLast("x\xC3\xA4y\xC3\xA4", "\xC3\xA4"), 3);
    // The second copy starts at code point 5 and its "n" is two further on.
    EXPECT_EQ(Utf8FindLast(kLaenge + kLaenge, "n"), 7);
    EXPECT_EQ(Utf8FindLast("abc", "\x80z"), -2);
    EXPECT_EQ(Utf8FindLast("abc", "b\xC3"), -4);
}

struct ReplaceCase {
    std::string text;
    std::string what;
    std::string with;
    std::string expected;
};

TEST(Utf8ReplaceTest, EveryOccurrenceOnce)
{
    // The search goes on behind the inserted text, so replacing "a" by "aa" in "aba" ends with
    // "aabaa" instead of finding its own output again. An empty search text or invalid UTF-8
    // leaves the text as it was.
    const std::vector<ReplaceCase> cases = {
        {"aba", "a", "aa", "aabaa"},
        {"abc", "ab", "x", "xc"},
        {"abcabc", "bc", "", "aa"},
        {"abc", "z", "y", "abc"},
        {"abc", "", "y", "abc"},
        {kLaenge, "\xC3\xA4", "ae", "Laenge"},
        {"a-a", "-", "\xE2\x82\xAC", "a\xE2\x82\xAC" "a"},
        {"a\xC3", "a", "b", "a\xC3"},    // invalid text
        {"abc", "a", "\xC3", "abc"},     // invalid replacement
    };
    for (const ReplaceCase& c : cases)
        EXPECT_EQ(Utf8Replace(c.text, c.what, c.with), c.expected)
            << "'" << c.text << "' '" << c.what << "' -> '" << c.with << "'";
}

struct SubCase {
    int first;
    int last;
    std::string expected;
};

TEST(Utf8SubTest, ByCodePointIndexes)
{
    // Both ends are inclusive and negative indexes count from the end, so -2 and -1 are the code
    // points 3 and 4, "ge". Indexes beyond the text are cut to it, and a first index past the last
    // gives an empty string.
    const std::vector<SubCase> cases = {
        {1, 2, "\xC3\xA4n"},
        {-2, -1, "ge"},
        {3, 100, "ge"},
        {0, 4, kLaenge},
        {0, 0, "L"},
        {5, 7, ""},
        {6, 8, ""},
        {2, 1, ""},
        {-100, 0, "L"},
    };
    for (const SubCase& c : cases)
        EXPECT_EQ(Utf8Sub(kLaenge, c.first, c.last), c.expected) << c.first << ".." << c.last;
    // The requested part is valid, but the broken byte behind it still makes the whole call return
    // an empty string.
    EXPECT_EQ(Utf8Sub("ab\xC3", 0, 1), "");
}

TEST(Utf8FromCodePointTest, EncodesByRange)
{
    EXPECT_EQ(Utf8FromCodePoint(0x41), "A");
    // Code point 0 gives one zero byte, which differs from the empty string returned for a value
    // out of range.
    EXPECT_EQ(Utf8FromCodePoint(0), std::string(1, '\0'));
    EXPECT_EQ(Utf8FromCodePoint(0xE9), "\xC3\xA9");
    EXPECT_EQ(Utf8FromCodePoint(0x7FF), "\xDF\xBF");
    EXPECT_EQ(Utf8FromCodePoint(0x20AC), "\xE2\x82\xAC");
    EXPECT_EQ(Utf8FromCodePoint(0x1F600), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf8FromCodePoint(0x10FFFF), "\xF4\x8F\xBF\xBF");
    EXPECT_EQ(Utf8FromCodePoint(0x110000), "");
    // Every encoded code point decodes back to itself.
    for (uint32_t cp : {0x7Fu, 0x80u, 0x800u, 0xFFFFu, 0x10000u, 0xDC00u}) {
        uint32_t decoded = 0;
        const zR_Utf8String bytes(Utf8FromCodePoint(cp));
        // The decoded length must cover all the bytes that were written. 0xDC00 is a surrogate,
        // which the encoder and the decoder both accept.
        EXPECT_EQ(bytes.DecodeAt(0, &decoded), static_cast<int>(bytes.size()));
        EXPECT_EQ(decoded, cp);
    }
}

TEST(Utf8Characters, WholeSequencesAndStrayBytesAlone)
{
    struct Case {
        std::string sText;
        std::vector<std::pair<std::string, uint32_t>> vWant;
    };
    // A byte that begins no valid sequence is returned alone, with its own value as the code, and
    // reading resumes at the next byte. So the overlong C0 AF comes out as two entries rather than
    // one.
    const std::vector<Case> vCases = {
        {"", {}},
        {"ab", {{"a", 'a'}, {"b", 'b'}}},
        {"n\xC3\xA9\xE2\x82\xAC", {{"n", 'n'}, {"\xC3\xA9", 0xE9}, {"\xE2\x82\xAC", 0x20AC}}},
        {"\xF0\x9F\x98\x80", {{"\xF0\x9F\x98\x80", 0x1F600}}},
        // A stray continuation byte, a cut sequence and an overlong form.
        {"\x80x", {{"\x80", 0x80}, {"x", 'x'}}},
        {"\xC3", {{"\xC3", 0xC3}}},
        {"\xC0\xAF", {{"\xC0", 0xC0}, {"\xAF", 0xAF}}},
    };
    for (const Case& c : vCases) {
        std::vector<std::pair<std::string, uint32_t>> vGot;
        for (const zR_Utf8Char& ch : Utf8Characters(c.sText))
            vGot.emplace_back(ch.sBytes, ch.nCode);
        EXPECT_EQ(vGot, c.vWant) << c.sText;
    }
}

} // namespace
