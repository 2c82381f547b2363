// An XML file read whole through the file manager and parsed with tinyxml2's
// default settings, for loaders that walk the document themselves.
#pragma once

#include <string>

namespace tinyxml2 {
class XMLDocument;
}

// False when there is no file manager, the file can't be read or its text is
// not XML; the file manager logs its own lines, and LogXmlParseError a text
// that does not parse.
bool LoadXmlFile(const std::string& sPath, tinyxml2::XMLDocument& document);

// The one line of every XML file that does not parse, with the file's name,
// tinyxml2's line and its error name (no line for a text without any
// element): "Error: <file> does not parse: line N, <reason>."
void LogXmlParseError(const std::string& sPath, const tinyxml2::XMLDocument& document);
