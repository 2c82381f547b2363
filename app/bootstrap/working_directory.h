// Where the game's "assets" and "save" folders are looked for.
#pragma once

class zR_Platform;

// A program started from a desktop launcher without a folder of its own gets
// the root folder as its working directory: it then works from the folder
// the program lives in. Any other working directory is kept, so a game runs
// from the folder it was started in.
void FixWorkingDirectory(zR_Platform& platform);
