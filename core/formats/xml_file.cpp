#include "core/formats/xml_file.h"

#include <tinyxml2.h>

#include <cstdint>
#include <vector>

#include "core/files/file_manager.h"
#include "core/files/file_mode.h"

bool LoadXmlFile(const std::string& sPath, tinyxml2::XMLDocument& document)
{
    zR_FileManager* pFiles = zR_FileManager::GetInstance();
    if (!pFiles)
        return false;
    std::vector<std::uint8_t> vBytes;
    if (pFiles->ReadFile(sPath, vBytes, zR_FileMode_Plain) != zR_FileManager::Read_Ok)
        return false;
    return document.Parse(reinterpret_cast<const char*>(vBytes.data()), vBytes.size()) == tinyxml2::XML_SUCCESS;
}
