#include "script/api/engine_script_api.h"

void RegisterEngineScriptFunctions(zR_ScriptHub& hub)
{
    RegisterObjectScriptFunctions(hub);
    RegisterMessageScriptFunctions(hub);
    RegisterSystemScriptFunctions(hub);
}
