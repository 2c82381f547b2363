// Conversion between data-tree values and Lua values: zR_ScriptHub::PushData,
// PopData, SetGlobal and GetGlobal live in script_values.cpp.
#pragma once

#include <cstdint>
#include <vector>

class zR_Data;
class zR_ScriptInterface;
struct lua_State;

// Pushes the value a script of L's state names; false, with nothing pushed,
// for an empty script or one of another state.
bool PushScriptValue(const zR_ScriptInterface* pScript, lua_State* L);

// The number that a 32-bit float stands for: the double nearest to its
// shortest decimal form, so 0.7f reaches scripts as 0.7.
double FloatToLuaNumber(float fValue);

// Converts the value on top into a node that an earlier conversion made, in
// place, so that the node becomes what PopData would make of the value; pops
// the value. False when the shapes differ, the value needs the full
// conversion or holds more than 4096 bytes of text, leaving the node valid
// but stale. The caller keeps vKeyHints
// from call to call: where the last call found each key.
bool RefillData(zR_Data* pNode, lua_State* L, std::vector<uint32_t>& vKeyHints);
