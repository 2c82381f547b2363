// An XML file read whole through the file manager and parsed with tinyxml2's
// default settings, for loaders that walk the document themselves.
#pragma once

#include <string>

namespace tinyxml2 {
class XMLDocument;
}

// False when there is no file manager, the file can't be read or its text is
// not XML; only the file manager's own lines are logged.
bool LoadXmlFile(const std::string& sPath, tinyxml2::XMLDocument& document);
