#include "core/formats/xml_file.h"

#include <tinyxml2.h>

#include <cstdint>
#include <vector>

#include "core/files/file_manager.h"

bool LoadXmlFile(const std::string& sPath, tinyxml2::XMLDocument& document)
{
    std::vector<std::uint8_t> vBytes;
    if (!zR_FileManager::ReadWholeFile(sPath, vBytes))
        return false;
    return document.Parse(reinterpret_cast<const char*>(vBytes.data()), vBytes.size()) == tinyxml2::XML_SUCCESS;
}
