/*
 * Reads and parses an XML file into the caller's document, and gives parse failures one common log
 * line that other loaders use as well.
 */
#include "core/formats/xml_file.h"

#include <tinyxml2.h>

#include <cstdint>
#include <vector>

#include "core/files/file_manager.h"
#include "core/log.h"

bool LoadXmlFile(const std::string& sPath, tinyxml2::XMLDocument& document)
{
    std::vector<std::uint8_t> vBytes;
    if (!zR_FileManager::ReadWholeFile(sPath, vBytes))
        return false;
    // The parser copies the text into the document, so the document stays usable after vBytes is
    // gone.
    if (document.Parse(reinterpret_cast<const char*>(vBytes.data()), vBytes.size()) == tinyxml2::XML_SUCCESS)
        return true;
    LogXmlParseError(sPath, document);
    return false;
}

void LogXmlParseError(const std::string& sPath, const tinyxml2::XMLDocument& document)
{
    // A document without any element has no line to name.
    const int nLine = document.ErrorLineNum();
    if (nLine > 0)
        LogPrintf("Error: %s does not parse: line %d, %s.", sPath.c_str(), nLine, document.ErrorName());
    else
        LogPrintf("Error: %s does not parse: %s.", sPath.c_str(), document.ErrorName());
}
