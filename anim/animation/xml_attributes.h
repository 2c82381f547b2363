// Attribute reading of the animation definitions: a missing attribute reads
// as an empty text, which is 0 for the numbers; numbers are read from the
// start of the text as far as they go ("12px" is 12).
#pragma once

#include <string>

namespace tinyxml2 {
class XMLElement;
}

namespace zr_anim_xml {

// Whether the attribute is there, with a value or without.
bool Has(const tinyxml2::XMLElement* pElement, const char* szName);
// Empty when the attribute is absent.
std::string Text(const tinyxml2::XMLElement* pElement, const char* szName);
// Out-of-range values are clamped to the int range.
int Int(const tinyxml2::XMLElement* pElement, const char* szName);
// Whether the attribute reads as the int 1.
bool Flag(const tinyxml2::XMLElement* pElement, const char* szName);
float Float(const tinyxml2::XMLElement* pElement, const char* szName);
// fDefault only when the attribute is absent; an empty value is 0.
float Float(const tinyxml2::XMLElement* pElement, const char* szName, float fDefault);
// Whether the attribute exists with a non-empty value; out is then its number.
bool ReadFloat(const tinyxml2::XMLElement* pElement, const char* szName, float& fOut);
bool ReadInt(const tinyxml2::XMLElement* pElement, const char* szName, int& nOut);

} // namespace zr_anim_xml
