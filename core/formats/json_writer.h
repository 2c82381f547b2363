// Data trees to JSON text, styled (tabs, line breaks, " : ") for files a
// person may open, or compact (no spacing at all). The same tree always gives
// the same bytes.
#pragma once

#include <cstddef>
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
    const std::string& GetText() const;
    // The document, leaving the writer empty.
    std::string TakeText();

    // Text filled through a pointer: the string is kept at its capacity and
    // only the first GetSize() bytes are written, so that an append checks
    // one size and copies, with no library call per piece.
    class Buffer {
    public:
        // Room for nBytes more; Commit the end of what was written there.
        char* Room(size_t nBytes)
        {
            if (m_sText.size() - m_nSize < nBytes)
                Grow(nBytes);
            return &m_sText[0] + m_nSize;
        }
        void Commit(const char* pEnd) { m_nSize = static_cast<size_t>(pEnd - m_sText.data()); }

        void Append(const char* pText, size_t nBytes);
        void Append(std::string_view sText) { Append(sText.data(), sText.size()); }
        void Append(size_t nCount, char c);
        void Append(char c) { *Room(1) = c; ++m_nSize; }
        void Truncate(size_t nSize) { m_nSize = nSize; }

        size_t GetSize() const { return m_nSize; }
        const char* GetData() const { return m_sText.data(); }
        // The written text alone.
        std::string& Trimmed()
        {
            m_sText.resize(m_nSize);
            return m_sText;
        }

    private:
        void Grow(size_t nBytes);

        std::string m_sText;
        size_t m_nSize = 0;
    };

private:
    // Where the next scalar goes: the document, or the next child value while
    // an array is measured.
    Buffer& ValueTarget() { return m_bAddChildValues ? m_childText : m_text; }
    std::string_view ChildValue(size_t nIndex) const;
    void WriteIndent();
    void WriteWithIndent(std::string_view sText);
    void Indent();
    void Unindent();
    void WriteTable(const zR_DataTable& table);
    void WriteArray(const zR_DataArray& array);
    bool IsMultiline(const zR_DataArray& array);

    // mutable: GetText trims the buffer to the written text.
    mutable Buffer m_text;
    // The measured child values, one after the other, and where each ends.
    Buffer m_childText;
    std::vector<size_t> m_vChildEnds;
    bool m_bAddChildValues = false;
    int m_nRightMargin = 74;
    std::string m_sIndent;
    std::string m_sIndentUnit = "\t";
    bool m_bCompact;
};

// Writes the tree with a fresh writer into sOut.
void ToJsonText(const zR_Data& data, std::string& sOut, bool bCompact);
