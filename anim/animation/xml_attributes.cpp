/*
 * Reads the attributes of a tinyxml2 element as text, ints, floats and flags, all by way of Has
 * and Text, which accept a null element and treat it as one without attributes.
 */
#include "anim/animation/xml_attributes.h"

#include <tinyxml2.h>

#include <cstdlib>

#include "core/formats/leading_int.h"

namespace zr_anim_xml {

namespace {

float ToFloat(const char* szText)
{
    return std::strtof(szText, nullptr);
}

} // namespace

bool Has(const tinyxml2::XMLElement* pElement, const char* szName)
{
    return pElement && pElement->Attribute(szName) != nullptr;
}

std::string Text(const tinyxml2::XMLElement* pElement, const char* szName)
{
    const char* szValue = pElement ? pElement->Attribute(szName) : nullptr;
    return szValue ? szValue : "";
}

int Int(const tinyxml2::XMLElement* pElement, const char* szName)
{
    // The temporary string lives until the full expression ends, so the pointer from c_str() stays
    // valid during the call.
    return ReadLeadingInt(Text(pElement, szName).c_str());
}

bool Flag(const tinyxml2::XMLElement* pElement, const char* szName)
{
    // "1" and "1px" are true; "2" and "true" are false.
    return Int(pElement, szName) == 1;
}

float Float(const tinyxml2::XMLElement* pElement, const char* szName)
{
    return ToFloat(Text(pElement, szName).c_str());
}

float Float(const tinyxml2::XMLElement* pElement, const char* szName, float fDefault)
{
    return Has(pElement, szName) ? Float(pElement, szName) : fDefault;
}

bool ReadFloat(const tinyxml2::XMLElement* pElement, const char* szName, float& fOut)
{
    const std::string sText = Text(pElement, szName);
    // An absent and an empty attribute both leave fOut as it was, so a caller can preset its own
    // default.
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
    nOut = ReadLeadingInt(sText.c_str());
    return true;
}

} // namespace zr_anim_xml
