// The engine's script functions: one registration call per group, each
// group's names and handlers in one table in its own file.
#pragma once

class zR_ScriptHub;

// Every group below, once at start-up.
void RegisterEngineScriptFunctions(zR_ScriptHub& hub);

// zr.obj: objects.
void RegisterObjectScriptFunctions(zR_ScriptHub& hub);
// zr.msg, zr.mod, zr.reshub, zr.strings, zr.config, zr.file.
void RegisterMessageScriptFunctions(zR_ScriptHub& hub);
// zr.snd, zr.obj.grid, zr.obj.vid.
void RegisterMediaScriptFunctions(zR_ScriptHub& hub);
// zr.cursor.
void RegisterCursorScriptFunctions(zR_ScriptHub& hub);
// zr.utf8, platform and engine facts, zr.dbg.
void RegisterSystemScriptFunctions(zR_ScriptHub& hub);
