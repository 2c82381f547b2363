// Where the game's "assets" and "save" folders are looked for.
#pragma once

class zR_Platform;

// The working folder is kept when it holds "assets" (the root folder, which a
// desktop launcher gives, never counts). Otherwise the game is looked for in
// $ZEROVA_GAME_ROOT, then in the folder the program lies in: the first that
// holds "assets" becomes the working folder. A failed change shows the
// player a "Loading Error" box with the system's error code, and the start
// goes on where it is.
void FixWorkingDirectory(zR_Platform& platform);
