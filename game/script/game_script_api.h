// The game's script functions: plain global names and a few under za, one
// registration call per group, each group's names and handlers in one table
// in its own file. They register after the engine's functions, so a name
// both define is the game's.
#pragma once

class zR_ScriptHub;

// Every group below, once, from the application's AfterInit.
void RegisterGameScriptFunctions(zR_ScriptHub& hub);

// Level flow, debugging, and the answers kept for other platforms.
void RegisterLevelScriptFunctions(zR_ScriptHub& hub);
// Profiles, settings, sound categories and the game configuration.
void RegisterStateScriptFunctions(zR_ScriptHub& hub);
// Copies to the player's Documents, the wallpaper, the screensaver, web pages.
void RegisterDesktopScriptFunctions(zR_ScriptHub& hub);
// The strategy guide reader.
void RegisterGuideScriptFunctions(zR_ScriptHub& hub);
// Positions, sizes and object queries.
void RegisterPositionScriptFunctions(zR_ScriptHub& hub);
