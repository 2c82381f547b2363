// Conversion between data-tree values and Lua values: zR_ScriptHub::PushData,
// PopData, SetGlobal and GetGlobal live in script_values.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "script/script_handler.h"

class zR_Data;
class zR_ScriptInterface;
struct lua_State;

// Script tables nested deeper than this convert to null (with one warning a
// conversion): the conversion recurses once per level, and a long linked list
// would overflow the native stack.
constexpr size_t kMaxScriptTableDepth = 1000;

// Pushes the value a script of L's state names; false, with nothing pushed,
// for an empty script or one of another state.
bool PushScriptValue(const zR_ScriptInterface* pScript, lua_State* L);

// The number that a 32-bit float stands for: the double nearest to its
// shortest decimal form, so 0.7f reaches scripts as 0.7.
double FloatToLuaNumber(float fValue);

// Pushes what the boolean, number or text at nIndex becomes on its way into
// a data tree and back (PopData, then PushData): numbers pass through a
// 32-bit float, texts end at their first NUL. False, with nothing pushed, for
// a value of any other type.
bool PushScalarAsData(lua_State* L, int nIndex);

// PopData without its warnings about a table's shape: for the copy of a
// stack's locals in an error report, which no script handed over and whose
// library tables (_G, the loaded modules) contain themselves.
zR_Data* PopDataWithoutWarnings(lua_State* L);

// Converts the value on top into a node that an earlier conversion made, in
// place, so that the node becomes what PopData would make of the value; pops
// the value. False when the shapes differ, the value needs the full
// conversion or holds more than 4096 bytes of text, leaving the node valid
// but stale. The caller keeps vKeyHints
// from call to call: where the last call found each key.
bool RefillData(zR_Data* pNode, lua_State* L, std::vector<uint32_t>& vKeyHints);

// Writes a native function's results onto L's stack, each value as PushData
// would make it from the same value in a data tree.
class zR_LuaResultWriter final : public zR_ScriptResultWriter {
public:
    explicit zR_LuaResultWriter(lua_State* L) : m_pState(L) {}

    // The number of results written.
    int GetCount() const { return m_nCount; }

    void Push(const zR_Data* pValue) override;
    void BeginTable(size_t nKeys) override;
    void SetFloat(const char* szKey, float fValue) override;
    void SetInt(const char* szKey, int32_t nValue) override;
    void SetBool(const char* szKey, bool bValue) override;
    void SetString(const char* szKey, const std::string& sValue) override;
    void SetFunction(const char* szKey, const zR_DataScriptFunction& function) override;
    void SetData(const char* szKey, const zR_Data& value) override;

private:
    // Stores the value on top under the key of the table below it; a nil
    // value is dropped.
    void Store(const char* szKey);

    lua_State* m_pState;
    int m_nCount = 0;
};
