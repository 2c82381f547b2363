/*
 * Registers the standard libraries one by one in table order, each stored in package.loaded and as
 * a global.
 */
#include "script/lua_libraries.h"

#include <lua.hpp>

void OpenLuaLibraries(lua_State* L)
{
    static const luaL_Reg kLibraries[] = {
        {"_G", luaopen_base},            {LUA_LOADLIBNAME, luaopen_package}, {LUA_COLIBNAME, luaopen_coroutine},
        {LUA_TABLIBNAME, luaopen_table}, {LUA_IOLIBNAME, luaopen_io},        {LUA_OSLIBNAME, luaopen_os},
        {LUA_STRLIBNAME, luaopen_string}, {LUA_MATHLIBNAME, luaopen_math},  {LUA_UTF8LIBNAME, luaopen_utf8},
        {LUA_DBLIBNAME, luaopen_debug},
    };
    for (const luaL_Reg& library : kLibraries) {
        // Leaves the module on the stack, so the pop after it keeps the stack level.
        luaL_requiref(L, library.name, library.func, 1);
        lua_pop(L, 1);
    }
}
