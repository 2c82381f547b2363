/*
 * Decodes, measures, searches and edits UTF-8 by code point over plain byte storage. DecodeAt
 * alone judges whether a sequence is valid; Length runs it over a whole text, and searching and
 * editing rely on Length to refuse invalid input. After that they step by DecodeAt's result
 * without checking it, or work on raw bytes and still land on character boundaries. Utf8Characters
 * is the exception: it goes on through invalid bytes one at a time.
 */
#include "core/formats/utf8_string.h"

#include <cstring>

int zR_Utf8String::DecodeAt(size_t nBytePos, uint32_t* pCodePoint) const
{
    const auto byteAt = [this](size_t pos) -> uint8_t {
        // Past the end the byte reads as 0, which is no continuation byte, so a sequence cut off
        // there fails with -1. At size() itself DecodeAt answers 1, so loops must test the
        // position first.
        return pos < size() ? static_cast<uint8_t>((*this)[pos]) : 0;
    };
    const uint8_t lead = byteAt(nBytePos);
    if (lead < 0x80) {
        if (pCodePoint)
            *pCodePoint = lead;
        return 1;
    }
    int continuations = 0;
    // Counts the set bits that follow the top one: 0xC3 has bit 6 set and bit 5 clear, which means
    // one continuation byte.
    for (int bit = 6; bit >= 0 && (lead & (1u << bit)); --bit)
        ++continuations;
    // A continuation byte standing as a lead byte; its value never exceeds
    // the 0xFF that a one-byte form would have to pass.
    if (continuations == 0 || continuations > 3)
        return -2;

    // Masks the length bits off the lead byte: for C3 A9 that leaves 3, and (3 << 6) | 0x29 gives
    // U+00E9.
    uint32_t value = lead & (0x3Fu >> continuations);
    for (int i = 1; i <= continuations; ++i) {
        const uint8_t next = byteAt(nBytePos + static_cast<size_t>(i));
        if ((next & 0xC0) != 0x80)
            return -1;
        value = (value << 6) | (next & 0x3Fu);
    }
    // Overlong forms: the value must exceed what the next shorter form holds.
    static const uint32_t kShorterMax[4] = {0, 0x7F, 0x7FF, 0xFFFF};
    // C0 80 decodes to 0, which one byte can hold, so it is refused. The byte comparisons in Find
    // and Replace rest on this single encoding per code point.
    if (value > 0x10FFFF || value <= kShorterMax[continuations])
        return -2;
    if (pCodePoint)
        *pCodePoint = value;
    return continuations + 1;
}

int zR_Utf8String::Length() const
{
    int count = 0;
    for (size_t pos = 0; pos < size(); ++count) {
        const int length = DecodeAt(pos);
        if (length < 0)
            return -1;
        pos += static_cast<size_t>(length);
    }
    return count;
}

size_t zR_Utf8String::BytePosOf(int nIndex) const
{
    size_t pos = 0;
    // A negative result from DecodeAt would become a huge size_t here, hence the demand for valid
    // text.
    for (int n = 0; n < nIndex && pos < size(); ++n)
        pos += static_cast<size_t>(DecodeAt(pos));
    return pos < size() ? pos : size();
}

int zR_Utf8String::Find(const zR_Utf8String& sPattern, int nStart) const
{
    if (sPattern.empty())
        return 0;
    if (sPattern.DecodeAt(0) < 0)
        return -2;
    const int textLength = Length();
    if (textLength < 0)
        return -3;
    const int patternLength = sPattern.Length();
    if (patternLength < 0)
        return -4;

    // Both texts are valid and valid sequences have one encoding only, so
    // equal code points are equal bytes.
    size_t pos = 0;
    for (int n = 0; pos < size(); ++n) {
        if (n >= nStart && (*this)[pos] == sPattern[0]) {
            // Fewer code points remain than the pattern has, so no later start can match either.
            if (textLength - n < patternLength)
                return -1;
            if (size() - pos >= sPattern.size()
                && std::memcmp(data() + pos, sPattern.data(), sPattern.size()) == 0)
                return n;
        }
        pos += static_cast<size_t>(DecodeAt(pos));
    }
    return -1;
}

int zR_Utf8String::FindLast(const zR_Utf8String& sPattern) const
{
    if (sPattern.empty()) {
        const int length = Length();
        return length < 0 ? -2 : length;
    }
    // One validating Find, then a byte search from the end: in valid text a
    // valid pattern only matches on code-point boundaries, so the last byte
    // match is the last code-point match.
    const int first = Find(sPattern, 0);
    if (first < 0)
        return first;
    // For "a" in "éaéa" rfind gives byte 5; three of the bytes before it are not continuation
    // bytes, so the index is 3.
    const size_t last = rfind(sPattern);
    int index = 0;
    for (size_t pos = 0; pos < last; ++pos) {
        if ((static_cast<uint8_t>((*this)[pos]) & 0xC0) != 0x80)
            ++index;
    }
    return index;
}

void zR_Utf8String::Replace(const zR_Utf8String& sWhat, const zR_Utf8String& sWith)
{
    if (sWhat.empty() || Length() < 0 || sWhat.Length() < 0 || sWith.Length() < 0)
        return;
    // Matches of a valid pattern in valid text start on code-point boundaries,
    // so a left-to-right byte search that resumes after each replacement is
    // the code-point replacement.
    size_t pos = find(sWhat);
    if (pos == npos)
        return;
    std::string result;
    size_t copied = 0;
    // Replacing "aa" by "b" in "aaa" gives "ba": the search resumes at byte 2, behind the match,
    // and the remaining "a" is copied after the loop.
    while (pos != npos) {
        result.append(*this, copied, pos - copied);
        result += sWith;
        copied = pos + sWhat.size();
        pos = find(sWhat, copied);
    }
    result.append(*this, copied, npos);
    assign(std::move(result));
}

zR_Utf8String zR_Utf8String::Sub(int nFirst, int nLast) const
{
    const int length = Length();
    if (length < 0)
        return zR_Utf8String();
    // With a length of 5, Sub(-3, -2) becomes 2 through 3, two code points, since both ends are
    // included.
    if (nFirst < 0)
        nFirst += length;
    if (nLast < 0)
        nLast += length;
    if (nFirst < 0)
        nFirst = 0;
    if (nLast < nFirst || nFirst >= length)
        return zR_Utf8String();
    const size_t begin = BytePosOf(nFirst);
    // Testing against the length first also keeps nLast + 1 from overflowing when a caller passes
    // INT_MAX to mean the end.
    const size_t end = nLast >= length - 1 ? size() : BytePosOf(nLast + 1);
    return zR_Utf8String(substr(begin, end - begin));
}

std::string_view SkipUtf8ByteOrderMark(std::string_view sText)
{
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    if (sText.substr(0, kMark.size()) == kMark)
        sText.remove_prefix(kMark.size());
    return sText;
}

// U+20AC takes the three-byte branch, 4 + 6 + 6 bits, and gives E2 82 AC.
std::string Utf8FromCodePoint(uint32_t nCodePoint)
{
    std::string bytes;
    if (nCodePoint < 0x80) {
        bytes += static_cast<char>(nCodePoint);
    } else if (nCodePoint < 0x800) {
        bytes += static_cast<char>(0xC0 | (nCodePoint >> 6));
        bytes += static_cast<char>(0x80 | (nCodePoint & 0x3F));
    } else if (nCodePoint <= 0xFFFF) {
        bytes += static_cast<char>(0xE0 | (nCodePoint >> 12));
        bytes += static_cast<char>(0x80 | ((nCodePoint >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (nCodePoint & 0x3F));
    } else if (nCodePoint <= 0x10FFFF) {
        bytes += static_cast<char>(0xF0 | (nCodePoint >> 18));
        bytes += static_cast<char>(0x80 | ((nCodePoint >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((nCodePoint >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (nCodePoint & 0x3F));
    }
    return bytes;
}

int Utf8Length(const std::string& sText)
{
    return zR_Utf8String(sText).Length();
}

int Utf8Find(const std::string& sText, const std::string& sPattern, int nStart)
{
    return zR_Utf8String(sText).Find(zR_Utf8String(sPattern), nStart);
}

int Utf8FindLast(const std::string& sText, const std::string& sPattern)
{
    return zR_Utf8String(sText).FindLast(zR_Utf8String(sPattern));
}

std::string Utf8Replace(const std::string& sText, const std::string& sWhat, const std::string& sWith)
{
    zR_Utf8String text(sText);
    text.Replace(zR_Utf8String(sWhat), zR_Utf8String(sWith));
    // The return type is the base std::string, so the move hands over the buffer instead of
    // copying it.
    return std::move(text);
}

std::string Utf8Sub(const std::string& sText, int nFirst, int nLast)
{
    return zR_Utf8String(sText).Sub(nFirst, nLast);
}

std::vector<zR_Utf8Char> Utf8Characters(const std::string& sText)
{
    const zR_Utf8String text(sText);
    std::vector<zR_Utf8Char> vChars;
    for (size_t pos = 0; pos < text.size();) {
        zR_Utf8Char c;
        const int length = text.DecodeAt(pos, &c.nCode);
        const size_t nBytes = length > 0 ? static_cast<size_t>(length) : 1;
        // DecodeAt writes no code point when it fails. Advancing one byte then keeps the loop
        // going: "a", 0xFF, "b" gives three entries with the codes 0x61, 0xFF and 0x62.
        if (length <= 0)
            c.nCode = static_cast<uint8_t>(text[pos]);
        c.sBytes = text.substr(pos, nBytes);
        vChars.push_back(std::move(c));
        pos += nBytes;
    }
    return vChars;
}
