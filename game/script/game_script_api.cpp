/*
 * Registers the game's five groups of script functions with one hub, in turn.
 */
#include "game/script/game_script_api.h"

void RegisterGameScriptFunctions(zR_ScriptHub& hub)
{
    RegisterLevelScriptFunctions(hub);
    RegisterStateScriptFunctions(hub);
    RegisterDesktopScriptFunctions(hub);
    RegisterGuideScriptFunctions(hub);
    RegisterPositionScriptFunctions(hub);
}
