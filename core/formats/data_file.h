// Data trees to and from JSON files through the file manager, with a file
// mode (core/file_mode.h).
#pragma once

#include <string>

class zR_Data;

// Writes the tree as JSON; a failed write is logged by the file manager and
// answers false.
bool SaveDataToFile(const zR_Data& data, const std::string& sPath, int nMode, bool bCompact);

// A new tree owned by the caller, or null for a missing, damaged or
// unparsable file. The caller checks the kind. *pUnparsable, when given,
// tells whether the file was read but its text does not parse.
zR_Data* LoadDataFromFile(const std::string& sPath, int nMode, bool* pUnparsable = nullptr);
