#include "anim/animation/xml_attributes.h"

#include <tinyxml2.h>

#include <climits>
#include <cstdlib>

namespace zr_anim_xml {

namespace {

int ToInt(const char* szText)
{
    const long nValue = std::strtol(szText, nullptr, 10);
    if (nValue > INT_MAX)
        return INT_MAX;
    if (nValue < INT_MIN)
        return INT_MIN;
    return static_cast<int>(nValue);
}

float ToFloat(const char* szText)
{
    return std::strtof(szText, nullptr);
}

} // namespace

std::string Text(const tinyxml2::XMLElement* pElement, const char* szName)
{
    const char* szValue = pElement ? pElement->Attribute(szName) : nullptr;
    return szValue ? szValue : "";
}

int Int(const tinyxml2::XMLElement* pElement, const char* szName)
{
    return ToInt(Text(pElement, szName).c_str());
}

float Float(const tinyxml2::XMLElement* pElement, const char* szName)
{
    return ToFloat(Text(pElement, szName).c_str());
}

bool ReadFloat(const tinyxml2::XMLElement* pElement, const char* szName, float& fOut)
{
    const std::string sText = Text(pElement, szName);
    if (sText.empty())
        return false;
    fOut = ToFloat(sText.c_str());
    return true;
}

bool ReadInt(const tinyxml2::XMLElement* pElement, const char* szName, int& nOut)
{
    const std::string sText = Text(pElement, szName);
    if (sText.empty())
        return false;
    nOut = ToInt(sText.c_str());
    return true;
}

} // namespace zr_anim_xml
