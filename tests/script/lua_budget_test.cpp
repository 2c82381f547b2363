// The bytes a budget counts are the state's own: the cap means what it says
// from the moment it is attached until the state is closed.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <cstddef>

#include "script/lua_budget.h"

namespace {

std::size_t LuaCount(lua_State* L)
{
    return static_cast<std::size_t>(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 +
           static_cast<std::size_t>(lua_gc(L, LUA_GCCOUNTB, 0));
}

TEST(LuaBudget, CountsWhatTheStateHoldsUntilItCloses)
{
    zR_LuaBudget budget;
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    budget.Attach(L, 1000000, std::size_t(16) << 20);
    EXPECT_EQ(budget.GetBytesHeld(), LuaCount(L));
    // Tables, strings, closures and a coroutine: blocks made, grown, shrunk
    // and freed, some of them made before the budget came.
    ASSERT_EQ(luaL_dostring(L, "t = {} for i = 1, 20000 do t[i] = tostring(i) .. 'x' end "
                               "local co = coroutine.wrap(function() for i = 1, 3 do coroutine.yield(i) end end) "
                               "co() co() f = function() return t end t = nil collectgarbage() "
                               "package.loaded.string = nil"),
              LUA_OK);
    EXPECT_EQ(budget.GetBytesHeld(), LuaCount(L));
    EXPECT_GT(budget.GetBytesHeld(), 0u);
    EXPECT_EQ(budget.GetOverrun(), zR_LuaBudget::EOverrun::None);
    lua_close(L);
    EXPECT_EQ(budget.GetBytesHeld(), 0u);
}

} // namespace
