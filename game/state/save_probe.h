// Whether the save folder takes files at all: the game says so at start
// rather than failing every save without a word.
#pragma once

#include <string>

// The save folder's full path as the player finds it, without a trailing
// slash; empty when it can not be named. A folder that can not be reached
// (one on the way may not be searched) is still named.
std::string zA_SaveFolderPath();

// Makes the save folder when it is missing, then writes a temporary file,
// under a name nothing there has, the way every save is written and removes
// it. False, with the folder (when it could be named) and the reason, when
// that fails.
bool zA_ProbeSaveFolder(std::string& sFolder, std::string& sReason);
