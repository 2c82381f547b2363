#include "core/formats/json_writer.h"

#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <system_error>

#include "core/data/data_prefetch.h"
#include "core/data/data_tree.h"
#include "core/log.h"

namespace {

// Room for "%.6f" of the largest double and every "%g" form.
constexpr size_t kNumberRoom = 400;

// A real that would make the file unreadable has no JSON form.
void WarnNotFinite()
{
    LogPrintf("Warning: zR_JsonWriter : a number that is not finite is written as null");
}

// printf's "%.*g" (or "%.*f" when bFixed) of the value into szText, NUL-terminated;
// answers the length.
size_t PrintNumber(char* szText, double fValue, int nPrecision, bool bFixed)
{
    const auto result = std::to_chars(szText, szText + kNumberRoom - 1, fValue,
                                      bFixed ? std::chars_format::fixed : std::chars_format::general, nPrecision);
    *result.ptr = '\0';
    return static_cast<size_t>(result.ptr - szText);
}

// strtod's reading of a whole number text.
double ReadNumber(const char* szText, size_t nLength)
{
    double value = 0.0;
    const auto result = std::from_chars(szText, szText + nLength, value);
    if (result.ec == std::errc())
        return value;
    return std::strtod(szText, nullptr);
}

// The shortest text that reads back to the value, as its significant digits
// (no trailing zeros) and its decimal exponent.
struct ShortestText {
    bool negative = false;
    char digits[20] = {};
    int count = 0;
    int exponent = 0;
};

template <class T>
ShortestText Shortest(T value)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof(text), value, std::chars_format::scientific);
    ShortestText shortest;
    const char* p = text;
    if (*p == '-') {
        shortest.negative = true;
        ++p;
    }
    for (; p != result.ptr && *p != 'e'; ++p) {
        if (*p != '.')
            shortest.digits[shortest.count++] = *p;
    }
    if (p != result.ptr) {
        ++p;
        if (*p == '+')
            ++p;
        std::from_chars(p, result.ptr, shortest.exponent);
    }
    return shortest;
}

// printf's "%.*g" of a value whose correctly rounded nPrecision-digit form is
// the shortest text: the digits placed by the exponent, trailing zeros dropped.
void AppendG(zR_JsonWriter::Buffer& sOut, const ShortestText& shortest, int nPrecision)
{
    const char* digits = shortest.digits;
    const int count = shortest.count;
    const int exponent = shortest.exponent;
    if (shortest.negative)
        sOut.Append('-');
    if (exponent < -4 || exponent >= nPrecision) {
        sOut.Append(digits[0]);
        if (count > 1) {
            sOut.Append('.');
            sOut.Append(digits + 1, static_cast<size_t>(count - 1));
        }
        char text[8];
        const int magnitude = exponent < 0 ? -exponent : exponent;
        text[0] = 'e';
        text[1] = exponent < 0 ? '-' : '+';
        size_t length = 2;
        if (magnitude < 10)
            text[length++] = '0';
        length = static_cast<size_t>(std::to_chars(text + length, text + sizeof(text), magnitude).ptr - text);
        sOut.Append(text, length);
    } else if (exponent >= 0) {
        const int whole = exponent + 1;
        if (count <= whole) {
            sOut.Append(digits, static_cast<size_t>(count));
            sOut.Append(static_cast<size_t>(whole - count), '0');
        } else {
            sOut.Append(digits, static_cast<size_t>(whole));
            sOut.Append('.');
            sOut.Append(digits + whole, static_cast<size_t>(count - whole));
        }
    } else {
        sOut.Append("0.");
        sOut.Append(static_cast<size_t>(-exponent - 1), '0');
        sOut.Append(digits, static_cast<size_t>(count));
    }
}

// The reader turns a number without '.' or exponent into an integer, and one
// outside 32 bits into a Data_Long, whose real getters answer 0: such a real
// keeps a decimal point. So does a negative zero, whose sign an integer
// cannot hold: "-0" would read back as 0 and be saved as "0".
void KeepReal(zR_JsonWriter::Buffer& sOut, size_t nStart)
{
    const std::string_view text(sOut.GetData() + nStart, sOut.GetSize() - nStart);
    if (text.find_first_of(".eE") != std::string_view::npos)
        return;
    long long value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || value < INT32_MIN || value > INT32_MAX || text == "-0")
        sOut.Append(".0");
}

template <class T>
void AppendInteger(zR_JsonWriter::Buffer& sOut, T nValue)
{
    char text[24];
    const auto result = std::to_chars(text, text + sizeof(text), nValue);
    sOut.Append(text, static_cast<size_t>(result.ptr - text));
}

// "%g" (six digits) when that reads back to the same float, else the fewest
// digits that do. A text above the float range would read back as a double
// that converts to infinity, so it does not count.
void AppendFloatByTrial(zR_JsonWriter::Buffer& sOut, float fValue)
{
    char text[kNumberRoom];
    size_t length = 0;
    for (int precision = 6; precision <= 17; ++precision) {
        length = PrintNumber(text, fValue, precision, false);
        const double read = ReadNumber(text, length);
        if (std::fabs(read) <= FLT_MAX && static_cast<float>(read) == fValue)
            break;
    }
    sOut.Append(text, length);
}

// Whether a text shorter than the float's shortest text reads, as a double,
// as the halfway point to one of the float's neighbours. The shortest text
// cut by its last digit lies at or below the lower point, and that cut plus
// one unit at or above the upper one, with no shorter text in between; so
// only the cut can read as the lower point and only the cut plus one as the
// upper, and a whole number below 2^53 times an exact power of ten is read
// in one rounding. Cuts at the ends of the decade, or with a power of ten past
// the exact ones, ask the halfway points' own shortest texts.
bool HalfwayHasShorterText(float fValue, const ShortestText& shortest)
{
    static const double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const float magnitude = std::fabs(fValue);
    const double lower = (static_cast<double>(magnitude) + std::nextafter(magnitude, 0.0f)) / 2.0;
    const double upper =
        (static_cast<double>(magnitude) + std::nextafter(magnitude, std::numeric_limits<float>::infinity())) / 2.0;
    uint64_t cut = 0;
    uint64_t decade = 1;
    for (int i = 0; i + 1 < shortest.count; ++i) {
        cut = cut * 10u + static_cast<uint64_t>(shortest.digits[i] - '0');
        decade *= 10u;
    }
    const int step = shortest.exponent - (shortest.count - 2);
    if (cut * 10u > decade && cut + 1u < decade && step >= -22 && step <= 22) {
        const double power = kExactPowers[step >= 0 ? step : -step];
        const double low = static_cast<double>(cut);
        const double high = static_cast<double>(cut + 1u);
        if (step >= 0)
            return low * power == lower || high * power == upper;
        return low / power == lower || high / power == upper;
    }
    return Shortest(lower).count < shortest.count || Shortest(upper).count < shortest.count;
}

// The same text as the trials, mostly without them. The shortest float text
// has the fewest digits that read back as a float, and the trials' first
// success is the correctly rounded text at that many digits (or six), which
// is the shortest text itself when the float's neighbours are equally far on
// both sides (not at a power of two, not among the subnormals); six digits are
// too coarse for two such texts to read back. Fewer digits can still succeed
// through the double, by landing exactly halfway to a neighbour, which only a
// halfway point with a short text of its own allows.
void AppendFloat(zR_JsonWriter::Buffer& sOut, float fValue)
{
    // A whole number of at most six digits is its own shortest and "%g" text.
    if (fValue != 0.0f && std::fabs(fValue) < 1.0e6f && fValue == std::trunc(fValue)) {
        AppendInteger(sOut, static_cast<int32_t>(fValue));
        return;
    }
    uint32_t bits = 0;
    std::memcpy(&bits, &fValue, sizeof(bits));
    const uint32_t exponentBits = (bits >> 23) & 0xFF;
    if ((bits & 0x7FFFFF) == 0 || exponentBits == 0 || std::fabs(fValue) == FLT_MAX) {
        AppendFloatByTrial(sOut, fValue);
        return;
    }
    const ShortestText shortest = Shortest(fValue);
    if (shortest.count > 6 && HalfwayHasShorterText(fValue, shortest)) {
        AppendFloatByTrial(sOut, fValue);
        return;
    }
    AppendG(sOut, shortest, shortest.count > 6 ? shortest.count : 6);
}

// The given form when it reads back to the same double, else "%g" with the
// fewest digits that do; seventeen always do. Fewer digits than the shortest
// text's never read back, and up to fifteen digits the correctly rounded text
// is the shortest text itself when the neighbours are equally far (as for
// floats above).
void AppendDouble(zR_JsonWriter::Buffer& sOut, double fValue, bool bFixed)
{
    char text[kNumberRoom];
    size_t length = 0;
    if (bFixed) {
        length = PrintNumber(text, fValue, 6, true);
        if (ReadNumber(text, length) == fValue) {
            sOut.Append(text, length);
            return;
        }
    }
    const size_t start = sOut.GetSize();
    const ShortestText shortest = Shortest(fValue);
    uint64_t bits = 0;
    std::memcpy(&bits, &fValue, sizeof(bits));
    const uint64_t exponentBits = (bits >> 52) & 0x7FF;
    if (shortest.count <= 15 && (bits & 0xFFFFFFFFFFFFFull) != 0 && exponentBits != 0) {
        AppendG(sOut, shortest, shortest.count > 6 ? shortest.count : 6);
    } else {
        for (int precision = shortest.count > 6 ? shortest.count : 6; precision <= 17; ++precision) {
            length = PrintNumber(text, fValue, precision, false);
            if (precision == 17 || ReadNumber(text, length) == fValue)
                break;
        }
        sOut.Append(text, length);
    }
    KeepReal(sOut, start);
}


// The second byte of each byte's escape: 'u' for the \u00XX form, 0 for a
// byte written as it is.
struct EscapeTable {
    char aSecond[256] = {};
    constexpr EscapeTable()
    {
        for (int i = 0; i < 0x20; ++i)
            aSecond[i] = 'u';
        aSecond[static_cast<int>('"')] = '"';
        aSecond[static_cast<int>('\\')] = '\\';
        aSecond[static_cast<int>('\b')] = 'b';
        aSecond[static_cast<int>('\f')] = 'f';
        aSecond[static_cast<int>('\n')] = 'n';
        aSecond[static_cast<int>('\r')] = 'r';
        aSecond[static_cast<int>('\t')] = 't';
    }
};
constexpr EscapeTable kEscapes;

// Writes the text's bytes at p with the escapes JSON needs; answers the end.
char* WriteEscaped(char* p, std::string_view sText)
{
    static const char kHex[] = "0123456789ABCDEF";
    for (const char c : sText) {
        const unsigned char byte = static_cast<unsigned char>(c);
        const char second = kEscapes.aSecond[byte];
        if (second == 0) {
            *p++ = c;
            continue;
        }
        *p++ = '\\';
        *p++ = second;
        if (second == 'u') {
            // NUL is escaped too, so that such a text reads back whole.
            *p++ = '0';
            *p++ = '0';
            *p++ = kHex[byte >> 4];
            *p++ = kHex[byte & 0xF];
        }
    }
    return p;
}

void AppendQuoted(zR_JsonWriter::Buffer& sOut, std::string_view sText)
{
    // Six bytes is the longest escape. Room is asked for a piece at a time,
    // so that a long text does not ask for six times its size.
    constexpr size_t kPiece = 4096;
    char* p = sOut.Room((sText.size() < kPiece ? sText.size() : kPiece) * 6 + 2);
    *p++ = '"';
    for (size_t nStart = 0;;) {
        p = WriteEscaped(p, sText.substr(nStart, kPiece));
        nStart += kPiece;
        if (nStart >= sText.size())
            break;
        sOut.Commit(p);
        const size_t nLeft = sText.size() - nStart;
        p = sOut.Room((nLeft < kPiece ? nLeft : kPiece) * 6 + 1);
    }
    *p++ = '"';
    sOut.Commit(p);
}

bool IsNonEmptyContainer(const zR_Data* pData)
{
    if (!pData)
        return false;
    if (const zR_DataArray* array = pData->AsArray())
        return array->GetSize() > 0;
    if (const zR_DataTable* table = pData->AsTable())
        return table->GetSize() > 0;
    return false;
}

} // namespace

void zR_JsonWriter::Buffer::Append(const char* pText, size_t nBytes)
{
    std::memcpy(Room(nBytes), pText, nBytes);
    m_nSize += nBytes;
}

void zR_JsonWriter::Buffer::Append(size_t nCount, char c)
{
    std::memset(Room(nCount), c, nCount);
    m_nSize += nCount;
}

void zR_JsonWriter::Buffer::Grow(size_t nBytes)
{
    const size_t nWanted = m_nSize + nBytes;
    const size_t nDoubled = 2 * m_sText.size();
    m_sText.resize(nWanted > nDoubled ? nWanted : (nDoubled > 256 ? nDoubled : 256));
}

zR_JsonWriter::zR_JsonWriter(bool bCompact) : m_bCompact(bCompact)
{
}

const std::string& zR_JsonWriter::GetText() const
{
    return m_text.Trimmed();
}

std::string zR_JsonWriter::TakeText()
{
    std::string sText = std::move(m_text.Trimmed());
    m_text = Buffer();
    return sText;
}

std::string_view zR_JsonWriter::ChildValue(size_t nIndex) const
{
    const size_t nStart = nIndex == 0 ? 0 : m_vChildEnds[nIndex - 1];
    return std::string_view(m_childText.GetData() + nStart, m_vChildEnds[nIndex] - nStart);
}

void zR_JsonWriter::WriteIndent()
{
    char* p = m_text.Room(m_sIndent.size() + 1);
    *p++ = '\n';
    std::memcpy(p, m_sIndent.data(), m_sIndent.size());
    m_text.Commit(p + m_sIndent.size());
}

void zR_JsonWriter::WriteWithIndent(std::string_view sText)
{
    WriteIndent();
    m_text.Append(sText);
}

void zR_JsonWriter::Indent()
{
    m_sIndent += m_sIndentUnit;
}

void zR_JsonWriter::Unindent()
{
    m_sIndent.resize(m_sIndent.size() - m_sIndentUnit.size());
}

void zR_JsonWriter::WriteValue(const zR_Data* pValue)
{
    const int type = pValue ? pValue->GetType() : Data_Null;
    switch (type) {
    case Data_ScriptFunction:
        AppendQuoted(ValueTarget(), pValue->GetString());
        break;
    case Data_String:
        AppendQuoted(ValueTarget(), static_cast<const zR_DataString*>(pValue)->GetValue());
        break;
    case Data_Int:
        AppendInteger(ValueTarget(), static_cast<const zR_DataInt*>(pValue)->GetValue());
        break;
    case Data_Long:
        AppendInteger(ValueTarget(), static_cast<const zR_DataLong*>(pValue)->GetValue());
        break;
    case Data_Float: {
        const float value = static_cast<const zR_DataFloat*>(pValue)->GetValue();
        if (std::isfinite(value)) {
            AppendFloat(ValueTarget(), value);
        } else {
            WarnNotFinite();
            ValueTarget().Append("null");
        }
        break;
    }
    case Data_Double: {
        const double value = static_cast<const zR_DataDouble*>(pValue)->GetValue();
        if (std::isfinite(value)) {
            AppendDouble(ValueTarget(), value, !m_bCompact);
        } else {
            WarnNotFinite();
            ValueTarget().Append("null");
        }
        break;
    }
    case Data_Bool:
        ValueTarget().Append(static_cast<const zR_DataBool*>(pValue)->GetValue() ? std::string_view("true")
                                                                                 : std::string_view("false"));
        break;
    case Data_Array:
        WriteArray(*pValue->AsArray());
        break;
    case Data_Table:
        WriteTable(*pValue->AsTable());
        break;
    default:
        ValueTarget().Append("null");
        break;
    }
}

void zR_JsonWriter::WriteTable(const zR_DataTable& table)
{
    if (table.GetSize() == 0) {
        ValueTarget().Append("{}");
        return;
    }
    const zR_DataTable::Map& items = table.GetItems();
    zR_DataPrefetch::Values(items);
    const size_t count = items.size();
    if (m_bCompact) {
        m_text.Append('{');
        for (size_t i = 0; i < count; ++i) {
            if (i > 0)
                m_text.Append(',');
            zR_DataPrefetch::Ahead(items, i);
            AppendQuoted(m_text, items[i].first);
            m_text.Append(':');
            WriteValue(items[i].second);
        }
        m_text.Append('}');
        return;
    }
    WriteWithIndent("{");
    Indent();
    for (size_t i = 0; i < count; ++i) {
        if (i > 0)
            m_text.Append(',');
        zR_DataPrefetch::Ahead(items, i);
        WriteIndent();
        AppendQuoted(m_text, items[i].first);
        m_text.Append(" : ");
        WriteValue(items[i].second);
    }
    Unindent();
    WriteWithIndent("}");
}

void zR_JsonWriter::WriteArray(const zR_DataArray& array)
{
    const zR_DataArray::Items& items = array.GetItems();
    if (items.empty()) {
        ValueTarget().Append("[]");
        return;
    }
    if (m_bCompact) {
        m_text.Append('[');
        for (size_t i = 0; i < items.size(); ++i) {
            if (i > 0)
                m_text.Append(',');
            zR_DataPrefetch::Ahead(items, i);
            WriteValue(items[i]);
        }
        m_text.Append(']');
        return;
    }
    if (!IsMultiline(array)) {
        m_text.Append("[ ");
        for (size_t i = 0; i < m_vChildEnds.size(); ++i) {
            if (i > 0)
                m_text.Append(", ");
            m_text.Append(ChildValue(i));
        }
        m_text.Append(" ]");
        return;
    }
    WriteWithIndent("[");
    Indent();
    // Nested writes below reuse the child values, so they are read only when
    // this array's own measuring left them filled.
    const bool hasChildValues = !m_vChildEnds.empty();
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            m_text.Append(',');
        if (hasChildValues) {
            WriteWithIndent(ChildValue(i));
        } else {
            zR_DataPrefetch::Ahead(items, i);
            WriteIndent();
            WriteValue(items[i]);
        }
    }
    Unindent();
    WriteWithIndent("]");
}

bool zR_JsonWriter::IsMultiline(const zR_DataArray& array)
{
    const zR_DataArray::Items& items = array.GetItems();
    const size_t count = items.size();
    bool multiline = count * 3 >= static_cast<size_t>(m_nRightMargin);
    m_vChildEnds.clear();
    m_childText.Truncate(0);
    for (size_t i = 0; i < count && !multiline; ++i)
        multiline = IsNonEmptyContainer(items[i]);
    if (!multiline) {
        m_bAddChildValues = true;
        for (size_t i = 0; i < count; ++i) {
            WriteValue(items[i]);
            m_vChildEnds.push_back(m_childText.GetSize());
        }
        m_bAddChildValues = false;
        multiline = 2 * count + 2 + m_childText.GetSize() >= static_cast<size_t>(m_nRightMargin);
    }
    return multiline;
}

void ToJsonText(const zR_Data& data, std::string& sOut, bool bCompact)
{
    zR_JsonWriter writer(bCompact);
    writer.WriteValue(&data);
    sOut = writer.TakeText();
}
