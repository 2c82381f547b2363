// The UTF-8 operations against a small model of their rules: the text,
// pattern and replacement are decoded by a decoder of its own into code
// points, the operation is done on those, and the answers must agree.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/formats/utf8_string.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using CodePoints = std::vector<std::uint32_t>;

// Lead byte ranges with their continuation counts and the smallest value the
// form may hold; surrogates are allowed, as the operations allow them.
std::optional<CodePoints> Decode(const std::string& text)
{
    CodePoints points;
    for (size_t i = 0; i < text.size();) {
        const std::uint8_t lead = static_cast<std::uint8_t>(text[i]);
        int nMore = 0;
        std::uint32_t nMin = 0;
        std::uint32_t nValue = lead;
        if (lead < 0x80) {
        } else if (lead >= 0xC0 && lead < 0xE0) {
            nMore = 1, nMin = 0x80, nValue = lead & 0x1F;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            nMore = 2, nMin = 0x800, nValue = lead & 0x0F;
        } else if (lead >= 0xF0 && lead < 0xF8) {
            nMore = 3, nMin = 0x10000, nValue = lead & 0x07;
        } else {
            return std::nullopt;
        }
        if (nMore > 0 && i + nMore >= text.size())
            return std::nullopt;
        for (int k = 1; k <= nMore; ++k) {
            const std::uint8_t next = static_cast<std::uint8_t>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            nValue = nValue << 6 | (next & 0x3F);
        }
        if (nValue < nMin || nValue > 0x10FFFF)
            return std::nullopt;
        points.push_back(nValue);
        i += 1 + nMore;
    }
    return points;
}

// Whether the first sequence alone is valid.
bool FirstIsValid(const std::string& text)
{
    const std::uint8_t lead = static_cast<std::uint8_t>(text[0]);
    const size_t nLength = lead < 0x80 ? 1 : lead < 0xC0 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : 0;
    return nLength > 0 && nLength <= text.size() && Decode(text.substr(0, nLength)).has_value();
}

std::string Encode(const CodePoints& points, size_t nFirst, size_t nEnd)
{
    std::string text;
    for (size_t i = nFirst; i < nEnd && i < points.size(); ++i)
        text += Utf8FromCodePoint(points[i]);
    return text;
}

int Find(const CodePoints& text, const CodePoints& pattern, int nStart)
{
    for (size_t n = static_cast<size_t>(std::max(nStart, 0)); n + pattern.size() <= text.size(); ++n) {
        if (std::equal(pattern.begin(), pattern.end(), text.begin() + static_cast<std::ptrdiff_t>(n)))
            return static_cast<int>(n);
    }
    return -1;
}

void Check(bool bOk)
{
    if (!bOk)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    FuzzBytes bytes(pData, nSize);
    const int nFirst = bytes.SignedByte() / 8;
    const int nLast = bytes.SignedByte() / 8;
    const int nStart = bytes.SignedByte() / 8;
    const std::string pattern = bytes.Text(bytes.Byte() % 8);
    const std::string with = bytes.Text(bytes.Byte() % 8);
    const std::string text = bytes.Text(256);
    const std::optional<CodePoints> points = Decode(text);
    const std::optional<CodePoints> patternPoints = Decode(pattern);
    const std::optional<CodePoints> withPoints = Decode(with);

    Check(Utf8Length(text) == (points ? static_cast<int>(points->size()) : -1));
    if (points) {
        Check(Encode(*points, 0, points->size()) == text);
        // Each code point decodes where the model says it starts.
        size_t nByte = 0;
        for (const std::uint32_t nPoint : *points) {
            std::uint32_t nDecoded = 0;
            const int nLength = zR_Utf8String(text).DecodeAt(nByte, &nDecoded);
            Check(nDecoded == nPoint && nLength == static_cast<int>(Utf8FromCodePoint(nPoint).size()));
            nByte += static_cast<size_t>(nLength);
        }
    }

    // Find, with its error codes in their order.
    int nExpected = 0;
    if (pattern.empty())
        nExpected = 0;
    else if (!FirstIsValid(pattern))
        nExpected = -2;
    else if (!points)
        nExpected = -3;
    else if (!patternPoints)
        nExpected = -4;
    else
        nExpected = Find(*points, *patternPoints, nStart);
    Check(Utf8Find(text, pattern, nStart) == nExpected);

    // Sub.
    std::string sub;
    if (points) {
        const int nCount = static_cast<int>(points->size());
        // A first index still before the start after counting from the end
        // starts at the first code point.
        const int nFrom = std::max(nFirst < 0 ? nFirst + nCount : nFirst, 0);
        const int nTo = nLast < 0 ? nLast + nCount : nLast;
        if (nFrom >= 0 && nTo >= nFrom && nFrom < nCount)
            sub = Encode(*points, static_cast<size_t>(nFrom), static_cast<size_t>(nTo) + 1);
    }
    Check(Utf8Sub(text, nFirst, nLast) == sub);

    // Replace: the inserted text is never searched again.
    std::string replaced = text;
    if (points && patternPoints && withPoints && !patternPoints->empty() && Find(*points, *patternPoints, 0) >= 0) {
        CodePoints result = *points;
        int nAt = Find(result, *patternPoints, 0);
        while (nAt >= 0) {
            result.erase(result.begin() + nAt, result.begin() + nAt + static_cast<int>(patternPoints->size()));
            result.insert(result.begin() + nAt, withPoints->begin(), withPoints->end());
            nAt = Find(result, *patternPoints, nAt + static_cast<int>(withPoints->size()));
        }
        replaced = Encode(result, 0, result.size());
    }
    Check(Utf8Replace(text, pattern, with) == replaced);
    return 0;
}
