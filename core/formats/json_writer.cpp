#include "core/formats/json_writer.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/data/data_tree.h"
#include "core/log.h"

namespace {

// A real that would make the file unreadable has no JSON form.
void WarnNotFinite()
{
    LogPrintf("Warning: zR_JsonWriter : a number that is not finite is written as null");
}

std::string PrintNumber(const char* szFormat, int nPrecision, double fValue)
{
    char text[512];
    const int length = std::snprintf(text, sizeof(text), szFormat, nPrecision, fValue);
    if (length >= 0 && static_cast<size_t>(length) < sizeof(text))
        return std::string(text, static_cast<size_t>(length));
    // "%f" of a huge double needs more room than the stack buffer.
    std::string large(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(large.data(), large.size(), szFormat, nPrecision, fValue);
    large.resize(static_cast<size_t>(length));
    return large;
}

// The reader turns a number without '.' or exponent into an integer, and one
// outside 32 bits into a Data_Long, whose real getters answer 0: such a real
// keeps a decimal point.
void KeepReal(std::string& sText)
{
    if (sText.find_first_of(".eE") != std::string::npos)
        return;
    const long long value = std::strtoll(sText.c_str(), nullptr, 10);
    if (value < INT32_MIN || value > INT32_MAX)
        sText += ".0";
}

// "%g" (six digits) when that reads back to the same float, else the fewest
// digits that do. A text above the float range would read back as a double
// that converts to infinity, so it does not count.
std::string FormatFloat(float fValue)
{
    std::string text;
    for (int precision = 6; precision <= 17; ++precision) {
        text = PrintNumber("%.*g", precision, static_cast<double>(fValue));
        const double read = std::strtod(text.c_str(), nullptr);
        if (std::fabs(read) <= FLT_MAX && static_cast<float>(read) == fValue)
            break;
    }
    return text;
}

// The given form when it reads back to the same double, else "%g" with the
// fewest digits that do; seventeen always do.
std::string FormatDouble(double fValue, bool bFixed)
{
    if (bFixed) {
        std::string text = PrintNumber("%.*f", 6, fValue);
        if (std::strtod(text.c_str(), nullptr) == fValue)
            return text;
    }
    std::string text;
    for (int precision = 6; precision <= 17; ++precision) {
        text = PrintNumber("%.*g", precision, fValue);
        if (std::strtod(text.c_str(), nullptr) == fValue)
            break;
    }
    KeepReal(text);
    return text;
}

template <class T, class Format>
std::string RealText(T value, Format format)
{
    if (std::isfinite(value))
        return format(value);
    WarnNotFinite();
    return "null";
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

void zR_JsonWriter::PushValue(const std::string& sText)
{
    if (m_bAddChildValues)
        m_vChildValues.push_back(sText);
    else
        m_sText += sText;
}

void zR_JsonWriter::WriteIndent()
{
    m_sText += '\n';
    m_sText += m_sIndent;
}

void zR_JsonWriter::WriteWithIndent(const std::string& sText)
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
    case Data_String:
        PushValue(Quote(pValue->GetString()));
        break;
    case Data_Int:
    case Data_Long:
        PushValue(pValue->GetString());
        break;
    case Data_Float:
        PushValue(RealText(pValue->GetFloat(), FormatFloat));
        break;
    case Data_Double:
        PushValue(RealText(pValue->GetDouble(),
                           [this](double value) { return FormatDouble(value, !m_bCompact); }));
        break;
    case Data_Bool:
        PushValue(pValue->GetBool() ? "true" : "false");
        break;
    case Data_Array:
        WriteArray(*pValue->AsArray());
        break;
    case Data_Table:
        WriteTable(*pValue->AsTable());
        break;
    default:
        PushValue("null");
        break;
    }
}

void zR_JsonWriter::WriteTable(const zR_DataTable& table)
{
    if (table.GetSize() == 0) {
        PushValue("{}");
        return;
    }
    if (m_bCompact) {
        m_sText += '{';
        bool first = true;
        for (const auto& [name, value] : table) {
            if (!first)
                m_sText += ',';
            first = false;
            m_sText += Quote(name);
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
        WriteWithIndent(Quote(name));
        m_sText += " : ";
        WriteValue(value);
    }
    Unindent();
    WriteWithIndent("}");
}

void zR_JsonWriter::WriteArray(const zR_DataArray& array)
{
    const std::vector<zR_Data*>& items = array.GetItems();
    if (items.empty()) {
        PushValue("[]");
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
    const std::vector<zR_Data*>& items = array.GetItems();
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

const std::string& zR_JsonWriter::Quote(const std::string& sText)
{
    m_sScratch.clear();
    m_sScratch.reserve(sText.size() + 2);
    m_sScratch += '"';
    size_t plain = 0;
    while (plain < sText.size()) {
        const unsigned char byte = static_cast<unsigned char>(sText[plain]);
        if (byte < 0x20 || byte == '"' || byte == '\\')
            break;
        ++plain;
    }
    m_sScratch.append(sText, 0, plain);
    for (const char c : std::string_view(sText).substr(plain)) {
        switch (c) {
        case '"': m_sScratch += "\\\""; break;
        case '\\': m_sScratch += "\\\\"; break;
        case '\b': m_sScratch += "\\b"; break;
        case '\f': m_sScratch += "\\f"; break;
        case '\n': m_sScratch += "\\n"; break;
        case '\r': m_sScratch += "\\r"; break;
        case '\t': m_sScratch += "\\t"; break;
        default: {
            const unsigned char byte = static_cast<unsigned char>(c);
            // NUL is escaped too, so that such a text reads back whole.
            if (byte < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof(escape), "\\u%04X", byte);
                m_sScratch += escape;
            } else {
                m_sScratch += c;
            }
            break;
        }
        }
    }
    m_sScratch += '"';
    return m_sScratch;
}

void ToJsonText(const zR_Data& data, std::string& sOut, bool bCompact)
{
    zR_JsonWriter writer(bCompact);
    writer.WriteValue(&data);
    sOut = writer.GetText();
}
