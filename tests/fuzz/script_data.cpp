// Lua tables built from arbitrary bytes (numbers, strings, booleans, nested,
// shared and cyclic tables, keys of both kinds) converted to data trees and
// back: the conversion must finish within its budgets, leave the Lua stack
// as it found it, and give a tree that converts back to itself.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <lua.hpp>

#include "core/data/data.h"
#include "core/formats/json_writer.h"
#include "core/log.h"
#include "script/script_hub.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::string Json(const zR_Data& data)
{
    std::string text;
    ToJsonText(data, text, true);
    return text;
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
    for (int nSteps = 0; bytes.RestSize() > 0 && nSteps < 512; ++nSteps) {
        const std::uint8_t nOp = bytes.Byte();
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
