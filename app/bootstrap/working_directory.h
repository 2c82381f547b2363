// Where the game's "assets" and "save" folders are looked for.
#pragma once

#include <string>
#include <vector>

class zR_Platform;

// The working folder is kept when it holds "assets" (the root folder, which a
// desktop launcher gives, never counts). Otherwise the game is looked for in
// $ZEROVA_GAME_ROOT, then in the folder the program lies in: the first that
// holds "assets" becomes the working folder. A failed change shows the
// player a "Loading Error" box with the system's error code, and the start
// goes on where it is. Answers the folders looked in, in order, the one taken
// last: what a start that finds no game tells the maker.
std::vector<std::string> FixWorkingDirectory(zR_Platform& platform);

// The line that names those folders, for the refusal of a game whose
// "assets/config.json" is not there.
std::string LookedInText(const std::vector<std::string>& vFolders);
