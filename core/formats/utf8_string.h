// UTF-8 text handled by code point. Indexes count code points from 0; byte
// positions are used only inside.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class zR_Utf8String : public std::string {
public:
    using std::string::string;
    zR_Utf8String() = default;
    zR_Utf8String(const std::string& text) : std::string(text) {}
    zR_Utf8String(std::string&& text) : std::string(std::move(text)) {}

    // Byte length (1..4) of the sequence at the byte position, and its code
    // point. -1: a continuation byte is missing (the end of the text counts
    // as a missing one); -2: more than 3 continuation bytes, an overlong form,
    // a value above U+10FFFF or a stray continuation byte.
    int DecodeAt(size_t nBytePos, uint32_t* pCodePoint = nullptr) const;

    // Number of code points, -1 when any sequence is invalid.
    int Length() const;

    // Index of the first occurrence at code point nStart or later; 0 for an
    // empty pattern, -1 when there is none, -2 when the pattern's first
    // sequence is invalid, -3 when the text is invalid, -4 when the pattern is.
    int Find(const zR_Utf8String& sPattern, int nStart = 0) const;

    // Index of the last occurrence; the text's length for an empty pattern.
    int FindLast(const zR_Utf8String& sPattern) const;

    // Replaces every occurrence in place; text inside an inserted replacement
    // is never matched again. Invalid input leaves the text unchanged.
    void Replace(const zR_Utf8String& sWhat, const zR_Utf8String& sWith);

    // Code points nFirst through nLast; negative indexes count from the end.
    zR_Utf8String Sub(int nFirst, int nLast) const;

private:
    // Byte position where code point nIndex starts (size() past the end);
    // the text must be valid.
    size_t BytePosOf(int nIndex) const;
};

// One character of a text: its bytes and its code point. A byte that starts
// no valid sequence stands alone, with its own value as the code.
struct zR_Utf8Char {
    std::string sBytes;
    uint32_t nCode = 0;
};
std::vector<zR_Utf8Char> Utf8Characters(const std::string& sText);

// The text after its leading UTF-8 byte-order mark, which some editors put
// in front of a file; the text itself when it has none.
std::string_view SkipUtf8ByteOrderMark(std::string_view sText);

// The UTF-8 bytes of one code point; empty above U+10FFFF.
std::string Utf8FromCodePoint(uint32_t nCodePoint);

int Utf8Length(const std::string& sText);
int Utf8Find(const std::string& sText, const std::string& sPattern, int nStart);
int Utf8FindLast(const std::string& sText, const std::string& sPattern);
std::string Utf8Replace(const std::string& sText, const std::string& sWhat, const std::string& sWith);
std::string Utf8Sub(const std::string& sText, int nFirst, int nLast);
