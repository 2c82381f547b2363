// A save that is there but can not be read (no right to read it, a read
// error) may well be whole: it is left where it is, never taken for damaged.
#pragma once

#include <string>

// After a load of the save that gave no data: true when the file manager
// found the file but could not read it, with the file's full path (the
// logical path when it has none) and the system's reason. False when the
// file was read (and was damaged or did not parse) or there was nothing to
// read.
bool zA_FindUnreadableSave(const std::string& sPath, std::string& sFullPath, std::string& sReason);
