/*
 * Registers the engine's script functions by calling each group's own registration function in
 * turn.
 */
#include "script/api/engine_script_api.h"

void RegisterEngineScriptFunctions(zR_ScriptHub& hub)
{
    RegisterObjectScriptFunctions(hub);
    RegisterMessageScriptFunctions(hub);
    RegisterMediaScriptFunctions(hub);
    RegisterCursorScriptFunctions(hub);
    RegisterSystemScriptFunctions(hub);
}
