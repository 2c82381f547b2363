// XML text as a data tree: every element becomes a table of its attributes
// plus "__type" (its name), "__text" (its leading text) and "__childs" (its
// child elements).
#pragma once

#include <string>
#include <string_view>

class zR_DataTable;

// A new table owned by the caller holding one member, the root element's
// name; empty when the text has no element or does not parse. Never null.
// A text read from a file that does not parse logs the file's line
// (LogXmlParseError) when its name is given.
zR_DataTable* ParseXmlToData(std::string_view sText, const std::string& sFile = std::string());
