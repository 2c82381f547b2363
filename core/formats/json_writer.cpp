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
void AppendG(std::string& sOut, const ShortestText& shortest, int nPrecision)
{
    const char* digits = shortest.digits;
    const int count = shortest.count;
    const int exponent = shortest.exponent;
    if (shortest.negative)
        sOut += '-';
    if (exponent < -4 || exponent >= nPrecision) {
        sOut += digits[0];
        if (count > 1) {
            sOut += '.';
            sOut.append(digits + 1, static_cast<size_t>(count - 1));
        }
        char text[8];
        const int magnitude = exponent < 0 ? -exponent : exponent;
        text[0] = 'e';
        text[1] = exponent < 0 ? '-' : '+';
        size_t length = 2;
        if (magnitude < 10)
            text[length++] = '0';
        length = static_cast<size_t>(std::to_chars(text + length, text + sizeof(text), magnitude).ptr - text);
        sOut.append(text, length);
    } else if (exponent >= 0) {
        const int whole = exponent + 1;
        if (count <= whole) {
            sOut.append(digits, static_cast<size_t>(count));
            sOut.append(static_cast<size_t>(whole - count), '0');
        } else {
            sOut.append(digits, static_cast<size_t>(whole));
            sOut += '.';
            sOut.append(digits + whole, static_cast<size_t>(count - whole));
        }
    } else {
        sOut += "0.";
        sOut.append(static_cast<size_t>(-exponent - 1), '0');
        sOut.append(digits, static_cast<size_t>(count));
    }
}

// The reader turns a number without '.' or exponent into an integer, and one
// outside 32 bits into a Data_Long, whose real getters answer 0: such a real
// keeps a decimal point.
void KeepReal(std::string& sOut, size_t nStart)
{
    const std::string_view text(sOut.data() + nStart, sOut.size() - nStart);
    if (text.find_first_of(".eE") != std::string_view::npos)
        return;
    long long value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || value < INT32_MIN || value > INT32_MAX)
        sOut += ".0";
}

// "%g" (six digits) when that reads back to the same float, else the fewest
// digits that do. A text above the float range would read back as a double
// that converts to infinity, so it does not count.
void AppendFloatByTrial(std::string& sOut, float fValue)
{
    char text[kNumberRoom];
    size_t length = 0;
    for (int precision = 6; precision <= 17; ++precision) {
        length = PrintNumber(text, fValue, precision, false);
        const double read = ReadNumber(text, length);
        if (std::fabs(read) <= FLT_MAX && static_cast<float>(read) == fValue)
            break;
    }
    sOut.append(text, length);
}

// The same text as the trials, mostly without them. The shortest float text
// has the fewest digits that read back as a float, and the trials' first
// success is the correctly rounded text at that many digits (or six), which
// is the shortest text itself when the float's neighbours are equally far on
// both sides (not at a power of two, not among the subnormals); six digits are
// too coarse for two such texts to read back. Fewer digits can still succeed
// through the double, by landing exactly halfway to a neighbour, which only a
// halfway point with a short text of its own allows.
void AppendFloat(std::string& sOut, float fValue)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &fValue, sizeof(bits));
    const uint32_t exponentBits = (bits >> 23) & 0xFF;
    if ((bits & 0x7FFFFF) == 0 || exponentBits == 0 || std::fabs(fValue) == FLT_MAX) {
        AppendFloatByTrial(sOut, fValue);
        return;
    }
    const ShortestText shortest = Shortest(fValue);
    if (shortest.count > 6) {
        const float infinity = std::numeric_limits<float>::infinity();
        for (const float neighbour : {std::nextafter(fValue, -infinity), std::nextafter(fValue, infinity)}) {
            const double halfway = (static_cast<double>(fValue) + static_cast<double>(neighbour)) / 2.0;
            if (Shortest(halfway).count < shortest.count) {
                AppendFloatByTrial(sOut, fValue);
                return;
            }
        }
    }
    AppendG(sOut, shortest, shortest.count > 6 ? shortest.count : 6);
}

// The given form when it reads back to the same double, else "%g" with the
// fewest digits that do; seventeen always do. Fewer digits than the shortest
// text's never read back, and up to fifteen digits the correctly rounded text
// is the shortest text itself when the neighbours are equally far (as for
// floats above).
void AppendDouble(std::string& sOut, double fValue, bool bFixed)
{
    char text[kNumberRoom];
    size_t length = 0;
    if (bFixed) {
        length = PrintNumber(text, fValue, 6, true);
        if (ReadNumber(text, length) == fValue) {
            sOut.append(text, length);
            return;
        }
    }
    const size_t start = sOut.size();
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
        sOut.append(text, length);
    }
    KeepReal(sOut, start);
}

template <class T>
void AppendInteger(std::string& sOut, T nValue)
{
    char text[24];
    const auto result = std::to_chars(text, text + sizeof(text), nValue);
    sOut.append(text, static_cast<size_t>(result.ptr - text));
}

void AppendQuoted(std::string& sOut, std::string_view sText)
{
    static const char kHex[] = "0123456789ABCDEF";
    sOut += '"';
    size_t plain = 0;
    for (size_t i = 0; i < sText.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(sText[i]);
        if (byte >= 0x20 && byte != '"' && byte != '\\')
            continue;
        sOut.append(sText.data() + plain, i - plain);
        plain = i + 1;
        switch (byte) {
        case '"': sOut += "\\\""; break;
        case '\\': sOut += "\\\\"; break;
        case '\b': sOut += "\\b"; break;
        case '\f': sOut += "\\f"; break;
        case '\n': sOut += "\\n"; break;
        case '\r': sOut += "\\r"; break;
        case '\t': sOut += "\\t"; break;
        default: {
            // NUL is escaped too, so that such a text reads back whole.
            const char escape[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
            sOut.append(escape, sizeof(escape));
            break;
        }
        }
    }
    sOut.append(sText.data() + plain, sText.size() - plain);
    sOut += '"';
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

zR_JsonWriter::zR_JsonWriter(bool bCompact) : m_bCompact(bCompact)
{
}

std::string& zR_JsonWriter::ValueTarget()
{
    if (!m_bAddChildValues)
        return m_sText;
    m_vChildValues.emplace_back();
    return m_vChildValues.back();
}

void zR_JsonWriter::WriteIndent()
{
    m_sText += '\n';
    m_sText += m_sIndent;
}

void zR_JsonWriter::WriteWithIndent(std::string_view sText)
{
    WriteIndent();
    m_sText += sText;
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
            ValueTarget() += "null";
        }
        break;
    }
    case Data_Double: {
        const double value = static_cast<const zR_DataDouble*>(pValue)->GetValue();
        if (std::isfinite(value)) {
            AppendDouble(ValueTarget(), value, !m_bCompact);
        } else {
            WarnNotFinite();
            ValueTarget() += "null";
        }
        break;
    }
    case Data_Bool:
        ValueTarget() += static_cast<const zR_DataBool*>(pValue)->GetValue() ? "true" : "false";
        break;
    case Data_Array:
        WriteArray(*pValue->AsArray());
        break;
    case Data_Table:
        WriteTable(*pValue->AsTable());
        break;
    default:
        ValueTarget() += "null";
        break;
    }
}

void zR_JsonWriter::WriteTable(const zR_DataTable& table)
{
    if (table.GetSize() == 0) {
        ValueTarget() += "{}";
        return;
    }
    if (m_bCompact) {
        m_sText += '{';
        bool first = true;
        for (const auto& [name, value] : table) {
            if (!first)
                m_sText += ',';
            first = false;
            AppendQuoted(m_sText, name);
            m_sText += ':';
            WriteValue(value);
        }
        m_sText += '}';
        return;
    }
    WriteWithIndent("{");
    Indent();
    bool first = true;
    for (const auto& [name, value] : table) {
        if (!first)
            m_sText += ',';
        first = false;
        WriteIndent();
        AppendQuoted(m_sText, name);
        m_sText += " : ";
        WriteValue(value);
    }
    Unindent();
    WriteWithIndent("}");
}

void zR_JsonWriter::WriteArray(const zR_DataArray& array)
{
    const zR_DataArray::Items& items = array.GetItems();
    if (items.empty()) {
        ValueTarget() += "[]";
        return;
    }
    if (m_bCompact) {
        m_sText += '[';
        for (size_t i = 0; i < items.size(); ++i) {
            if (i > 0)
                m_sText += ',';
            WriteValue(items[i]);
        }
        m_sText += ']';
        return;
    }
    if (!IsMultiline(array)) {
        m_sText += "[ ";
        for (size_t i = 0; i < m_vChildValues.size(); ++i) {
            if (i > 0)
                m_sText += ", ";
            m_sText += m_vChildValues[i];
        }
        m_sText += " ]";
        return;
    }
    WriteWithIndent("[");
    Indent();
    // Nested writes below reuse the child values, so they are read only when
    // this array's own measuring left them filled.
    const bool hasChildValues = !m_vChildValues.empty();
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            m_sText += ',';
        if (hasChildValues) {
            WriteWithIndent(m_vChildValues[i]);
        } else {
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
    m_vChildValues.clear();
    for (size_t i = 0; i < count && !multiline; ++i)
        multiline = IsNonEmptyContainer(items[i]);
    if (!multiline) {
        m_vChildValues.reserve(count);
        m_bAddChildValues = true;
        size_t lineLength = 2 * count + 2;
        for (size_t i = 0; i < count; ++i) {
            WriteValue(items[i]);
            lineLength += m_vChildValues[i].size();
        }
        m_bAddChildValues = false;
        multiline = lineLength >= static_cast<size_t>(m_nRightMargin);
    }
    return multiline;
}

void ToJsonText(const zR_Data& data, std::string& sOut, bool bCompact)
{
    zR_JsonWriter writer(bCompact);
    writer.WriteValue(&data);
    sOut = writer.TakeText();
}
