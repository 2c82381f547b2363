// Every Lua state of the engine (the script hub's and each script-driven
// particle system's own) starts with the same standard libraries.
#pragma once

struct lua_State;

// Opens base, package, coroutine, table, io, os, string, math, utf8 and
// debug as globals, leaving the stack as it was.
void OpenLuaLibraries(lua_State* L);
