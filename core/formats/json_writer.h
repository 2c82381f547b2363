// Data trees to JSON text, styled (tabs, line breaks, " : ") for files a
// person may open, or compact (no spacing at all). The same tree always gives
// the same bytes.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class zR_Data;
class zR_DataArray;
class zR_DataTable;

class zR_JsonWriter {
public:
    explicit zR_JsonWriter(bool bCompact);

    // Appends the value to the document.
    void WriteValue(const zR_Data* pValue);
    const std::string& GetText() const { return m_sText; }
    // The document, leaving the writer empty.
    std::string TakeText() { return std::move(m_sText); }

private:
    // Where the next scalar goes: the document, or a new child value while
    // an array is measured.
    std::string& ValueTarget();
    void WriteIndent();
    void WriteWithIndent(std::string_view sText);
    void Indent();
    void Unindent();
    void WriteTable(const zR_DataTable& table);
    void WriteArray(const zR_DataArray& array);
    bool IsMultiline(const zR_DataArray& array);

    std::string m_sText;
    std::vector<std::string> m_vChildValues;
    bool m_bAddChildValues = false;
    int m_nRightMargin = 74;
    std::string m_sIndent;
    std::string m_sIndentUnit = "\t";
    bool m_bCompact;
};

// Writes the tree with a fresh writer into sOut.
void ToJsonText(const zR_Data& data, std::string& sOut, bool bCompact);
