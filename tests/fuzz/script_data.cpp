// Lua tables built from arbitrary bytes (numbers, strings, booleans, nested,
// shared and cyclic tables, keys of both kinds) converted to data trees and
// back: the conversion must finish within its budgets, leave the Lua stack
// as it found it, and give a tree that converts back to itself. Between
// changes the tree of the last check is refilled from the table as it is
// then, as native calls do: where the refill takes it, it must give what a
// fresh conversion gives.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <lua.hpp>

#include "core/data/data.h"
#include "core/formats/json_writer.h"
#include "core/log.h"
#include "core/data/data_tree.h"
#include "script/script_hub.h"
#include "script/script_values.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::string Json(const zR_Data& data)
{
    std::string text;
    ToJsonText(data, text, true);
    return text;
}

// The same kinds and values all through; floats bit for bit, so that NaN
// equals itself.
bool IsSame(const zR_Data* pFirst, const zR_Data* pSecond)
{
    if (!pFirst || !pSecond)
        return pFirst == pSecond;
    if (pFirst->GetType() != pSecond->GetType())
        return false;
    switch (pFirst->GetType()) {
    case Data_Float: {
        const float fFirst = pFirst->GetFloat();
        const float fSecond = pSecond->GetFloat();
        return std::memcmp(&fFirst, &fSecond, sizeof(float)) == 0;
    }
    case Data_Double: {
        const double fFirst = pFirst->GetDouble();
        const double fSecond = pSecond->GetDouble();
        return std::memcmp(&fFirst, &fSecond, sizeof(double)) == 0;
    }
    case Data_Array: {
        const auto& vFirst = pFirst->AsArray()->GetItems();
        const auto& vSecond = pSecond->AsArray()->GetItems();
        if (vFirst.size() != vSecond.size())
            return false;
        for (size_t i = 0; i < vFirst.size(); ++i) {
            if (!IsSame(vFirst[i], vSecond[i]))
                return false;
        }
        return true;
    }
    case Data_Table: {
        const auto& first = pFirst->AsTable()->GetItems();
        const auto& second = pSecond->AsTable()->GetItems();
        if (first.size() != second.size())
            return false;
        for (size_t i = 0; i < first.size(); ++i) {
            if (first[i].first != second[i].first || !IsSame(first[i].second, second[i].second))
                return false;
        }
        return true;
    }
    default:
        return pFirst->GetString() == pSecond->GetString();
    }
}

void CheckRefill(lua_State* L, int nTable, std::unique_ptr<zR_Data>& pKept, std::vector<std::uint32_t>& vHints)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, nTable);
    std::unique_ptr<zR_Data> pFresh(zR_ScriptHub::PopData(L));
    lua_rawgeti(L, LUA_REGISTRYINDEX, nTable);
    const bool bRefilled = RefillData(pKept.get(), L, vHints);
    if (lua_gettop(L) != 0 || (bRefilled && !IsSame(pKept.get(), pFresh.get())))
        __builtin_trap();
    if (!bRefilled)
        pKept = std::move(pFresh);
}

std::unique_ptr<zR_Data> Convert(lua_State* L, const zR_Data& data)
{
    zR_ScriptHub::PushData(&data, L);
    return std::unique_ptr<zR_Data>(zR_ScriptHub::PopData(L));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    static const bool s_bQuiet = (SetLogSink([](std::string_view) {}), true);
    (void)s_bQuiet;
    FuzzBytes bytes(pData, nSize);
    lua_State* L = luaL_newstate();
    std::vector<int> vTables;
    lua_newtable(L);
    vTables.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
    std::unique_ptr<zR_Data> pKept(new zR_Data());
    std::vector<std::uint32_t> vHints;
    for (int nSteps = 0; bytes.RestSize() > 0 && nSteps < 512; ++nSteps) {
        const std::uint8_t nOp = bytes.Byte();
        if ((nOp & 0xC0) == 0xC0) {
            CheckRefill(L, vTables[0], pKept, vHints);
            continue;
        }
        lua_rawgeti(L, LUA_REGISTRYINDEX, vTables[bytes.Byte() % vTables.size()]);
        if (nOp & 8)
            lua_pushstring(L, ("k" + std::to_string(bytes.Byte() % 16)).c_str());
        else
            lua_pushinteger(L, 1 + bytes.Byte() % 8);
        switch (nOp % 7) {
        case 0:
            lua_pushinteger(L, bytes.SignedByte() * 1000);
            break;
        case 1:
            lua_pushnumber(L, bytes.SignedByte() / 7.0);
            break;
        case 2: {
            const std::string text = bytes.Text(bytes.Byte() % 8);
            lua_pushlstring(L, text.data(), text.size());
            break;
        }
        case 3:
            lua_pushboolean(L, bytes.Byte() & 1);
            break;
        case 4:
            lua_newtable(L);
            lua_pushvalue(L, -1);
            vTables.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
            break;
        case 5:
            lua_rawgeti(L, LUA_REGISTRYINDEX, vTables[bytes.Byte() % vTables.size()]);
            break;
        default:
            lua_pushnil(L);
            break;
        }
        lua_settable(L, -3);
        lua_pop(L, 1);
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, vTables[0]);
    std::unique_ptr<zR_Data> pFirst(zR_ScriptHub::PopData(L));
    if (!pFirst || lua_gettop(L) != 0)
        __builtin_trap();
    // Once through Lua the tree is in its settled form.
    std::unique_ptr<zR_Data> pSecond = Convert(L, *pFirst);
    std::unique_ptr<zR_Data> pThird = Convert(L, *pSecond);
    if (Json(*pSecond) != Json(*pThird) || lua_gettop(L) != 0)
        __builtin_trap();
    lua_close(L);
    return 0;
}
