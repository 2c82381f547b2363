// The process-wide map from text ids to localised texts, filled from XML
// string files, with argument substitution.
#pragma once

#include <cstddef>
#include <map>
#include <string>

class zR_StringTable {
public:
    // Becomes the string table of the process until it is destroyed.
    zR_StringTable();
    virtual ~zR_StringTable();
    zR_StringTable(const zR_StringTable&) = delete;
    zR_StringTable& operator=(const zR_StringTable&) = delete;

    // Null outside the table's lifetime.
    static zR_StringTable* GetInstance();

    // Adds the rows of the file name + ".xml"; an id already there gets the
    // new text. False, with an "Error: " line, when the file cannot be read or
    // parsed or has no "strings" root.
    bool Load(const std::string& sName);
    // The parsing step of Load over bytes already read; sName is for the log.
    bool LoadFromText(const std::string& sName, const char* pText, size_t nSize);

    // The text of the id with %1 .. %5 (or %1% .. %5%) replaced by the
    // arguments and %other_id% by other entries; the id itself when it is
    // unknown or an escape fails.
    std::string Format(const std::string& sId, const std::string& sArg1 = std::string(),
                       const std::string& sArg2 = std::string(), const std::string& sArg3 = std::string(),
                       const std::string& sArg4 = std::string(), const std::string& sArg5 = std::string()) const;

    // Empties the map (the shutdown does this before deleting the table).
    void Clear() { m_mStrings.clear(); }
    size_t GetSize() const { return m_mStrings.size(); }

private:
    // Appends what the escape name stands for; false when it names nothing.
    bool AppendEscape(const std::string& sName, const std::string* pArgs, std::string& sOut) const;
    bool AppendEntry(const std::string& sId, std::string& sOut) const;

    std::map<std::string, std::string> m_mStrings;
};
