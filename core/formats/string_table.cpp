/*
 * Reads string XML into an id-to-text map and expands percent escapes when a text is asked for.
 * Load fetches the bytes and LoadFromText parses them, merging rows into what the map already
 * holds, so a later file overrides an earlier one. Format walks the text once and hands each
 * escape name to AppendEscape, which picks an argument or, through AppendEntry, another entry. One
 * failed escape makes Format answer the bare id.
 */
#include "core/formats/string_table.h"

#include <cstdint>
#include <vector>

#include <tinyxml2.h>

#include "core/files/file_manager.h"
#include "core/formats/xml_file.h"
#include "core/log.h"

namespace {

zR_StringTable* g_pInstance = nullptr;

bool IsAllDigits(const std::string& sText)
{
    for (const char c : sText) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

} // namespace

zR_StringTable::zR_StringTable()
{
    g_pInstance = this;
}

// The check matters when another table was constructed after this one: the pointer then belongs to
// that table and must survive this destructor.
zR_StringTable::~zR_StringTable()
{
    if (g_pInstance == this)
        g_pInstance = nullptr;
}

zR_StringTable* zR_StringTable::GetInstance()
{
    return g_pInstance;
}

bool zR_StringTable::Load(const std::string& sName)
{
    std::vector<std::uint8_t> bytes;
    if (!zR_FileManager::ReadWholeFile(sName + ".xml", bytes)) {
        LogPrintf("Error: can't load %s.xml", sName.c_str());
        return false;
    }
    return LoadFromText(sName, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

bool zR_StringTable::LoadFromText(const std::string& sName, const char* pText, size_t nSize)
{
    // Entities stay as written: "&amp;" reaches the screen code unchanged.
    tinyxml2::XMLDocument document(false);
    // Load may come here with an empty vector, whose data() can be null, so the parser never gets
    // that pointer.
    if (nSize == 0) {
        LogPrintf("Error: can't parse %s.xml", sName.c_str());
        return false;
    }
    if (document.Parse(pText, nSize) != tinyxml2::XML_SUCCESS) {
        // The terminal shows the line with the place; the log keeps both.
        LogXmlParseError(sName + ".xml", document);
        LogFilePrintf("Error: can't parse %s.xml", sName.c_str());
        return false;
    }
    // No row has been stored up to here, so a load that fails leaves the map as it was.
    const tinyxml2::XMLElement* strings = document.FirstChildElement("strings");
    if (!strings) {
        LogPrintf("Error: root element 'strings' not found %s.xml", sName.c_str());
        return false;
    }
    for (const tinyxml2::XMLElement* table = strings->FirstChildElement("table"); table;
         table = table->NextSiblingElement("table")) {
        for (const tinyxml2::XMLElement* row = table->FirstChildElement("row"); row;
             row = row->NextSiblingElement("row")) {
            const tinyxml2::XMLElement* id = row->FirstChildElement("id");
            const char* idText = id ? id->GetText() : nullptr;
            if (!idText || !*idText)
                continue;
            const tinyxml2::XMLElement* text = row->FirstChildElement("text");
            const char* entry = text ? text->GetText() : nullptr;
            // A row without text stores an empty string, and so blanks an entry loaded before
            // under the same id.
            m_mStrings[idText] = entry ? entry : "";
        }
    }
    return true;
}

bool zR_StringTable::AppendEntry(const std::string& sId, std::string& sOut) const
{
    const auto found = m_mStrings.find(sId);
    if (found == m_mStrings.end())
        return false;
    sOut += found->second;
    return true;
}

// pArgs must point to five strings, as the array in Format does. The name comes without its
// percent signs: empty for "%%", a number for an argument, otherwise an entry id.
bool zR_StringTable::AppendEscape(const std::string& sName, const std::string* pArgs, std::string& sOut) const
{
    if (sName.empty()) {
        sOut += '%';
        return true;
    }
    if (!IsAllDigits(sName))
        return AppendEntry(sName, sOut);
    // Leading zeros are allowed; long digit runs are out of range anyway.
    const size_t digits = sName.find_first_not_of('0');
    // One significant digit from 1 to 5 must remain: "05" picks pArgs[4], while "0", "6" and "12"
    // fail.
    if (digits == std::string::npos || sName.size() - digits != 1 || sName[digits] > '5')
        return false;
    const std::string& arg = pArgs[sName[digits] - '1'];
    // Only a leading percent makes an argument special: "50%" is inserted as it stands, but "%5
    // off" reaches the last return and fails.
    if (arg.empty() || arg[0] != '%') {
        sOut += arg;
        return true;
    }
    if (arg == "%%") {
        sOut += '%';
        return true;
    }
    // "%id%" names another entry.
    if (arg.size() > 2 && arg.back() == '%')
        return AppendEntry(arg.substr(1, arg.size() - 2), sOut);
    return false;
}

std::string zR_StringTable::Format(const std::string& sId, const std::string& sArg1, const std::string& sArg2,
                                   const std::string& sArg3, const std::string& sArg4,
                                   const std::string& sArg5) const
{
    if (sId.empty())
        return std::string();
    const auto found = m_mStrings.find(sId);
    if (found == m_mStrings.end())
        return sId;
    const std::string& text = found->second;
    const std::string args[5] = {sArg1, sArg2, sArg3, sArg4, sArg5};

    std::string result;
    bool ok = true;
    for (size_t pos = 0; pos < text.size();) {
        if (text[pos] != '%') {
            result += text[pos++];
            continue;
        }
        const size_t close = text.find('%', pos + 1);
        // "Take %1 from %2": a digit run that the escape up to the next "%"
        // cannot use (it is not "%1%" and names no entry) is an argument
        // number by itself.
        size_t digitsEnd = text.find_first_not_of("0123456789", pos + 1);
        // Without this, a text ending in "%2" would have both positions at npos, and the digit run
        // would be taken for an unclosed escape.
        if (digitsEnd == std::string::npos)
            digitsEnd = text.size();
        // In "Take %1 from %2" the next percent is the one before the 2, and "1 from " names no
        // entry, so only "1" is used. If an entry "1st" exists, "%1st%" stays one escape.
        if (digitsEnd > pos + 1 && digitsEnd != close &&
            (close == std::string::npos || m_mStrings.count(text.substr(pos + 1, close - pos - 1)) == 0)) {
            // Still an unclosed "%" for the game maker to hear about.
            if (close == std::string::npos)
                LogPrintf("Error: non-matched percent escape found in string %s, '%s'", sId.c_str(), text.c_str());
            if (!AppendEscape(text.substr(pos + 1, digitsEnd - pos - 1), args, result))
                ok = false;
            // The percent found as close is not consumed, since it may open the next escape.
            pos = digitsEnd;
            continue;
        }
        if (close == std::string::npos) {
            LogPrintf("Error: non-matched percent escape found in string %s, '%s'", sId.c_str(), text.c_str());
            // The rest, its "%" included, is copied once as plain text.
            result.append(text, pos, std::string::npos);
            break;
        }
        // Inserted texts are not scanned again.
        if (!AppendEscape(text.substr(pos + 1, close - pos - 1), args, result))
            ok = false;
        pos = close + 1;
    }
    return ok ? result : sId;
}
