// Conversion between data-tree values and Lua values: zR_ScriptHub::PushData,
// PopData, SetGlobal and GetGlobal live in script_values.cpp.
#pragma once

class zR_ScriptInterface;
struct lua_State;

// Pushes the value a script of L's state names; false, with nothing pushed,
// for an empty script or one of another state.
bool PushScriptValue(const zR_ScriptInterface* pScript, lua_State* L);

// The number that a 32-bit float stands for: the double nearest to its
// shortest decimal form, so 0.7f reaches scripts as 0.7.
double FloatToLuaNumber(float fValue);
