// The bytes a budget counts are the state's own: the cap means what it says
// from the moment it is attached until the state is closed. The instruction
// count is armed for a late call on every thread its scripts run, and the
// guarded library functions answer as Lua's own.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <chrono>
#include <cstddef>
#include <string>

#include "script/lua_budget.h"
#include "support/call_watch_support.h"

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

namespace {

// A state with the budget attached and its libraries guarded, as a host
// makes it, and a native ArmNow that does what the call watch does for a
// late call, at the moment the script chooses.
class GuardedState {
public:
    explicit GuardedState(long long nInstructions = 1000000)
    {
        m_pState = luaL_newstate();
        m_budget.Attach(m_pState, nInstructions, std::size_t(16) << 20);
        luaL_openlibs(m_pState);
        m_budget.GuardLibraries(m_pState);
        lua_register(m_pState, "ArmNow", [](lua_State* L) {
            zR_LuaBudget::Of(L)->Arm();
            return 0;
        });
    }
    ~GuardedState() { lua_close(m_pState); }
    GuardedState(const GuardedState&) = delete;
    GuardedState& operator=(const GuardedState&) = delete;

    // One call from the host; its status.
    int Call(const char* szScript)
    {
        m_budget.Enter();
        int nStatus = luaL_loadstring(m_pState, szScript);
        if (nStatus == LUA_OK)
            nStatus = lua_pcall(m_pState, 0, 0, 0);
        if (nStatus != LUA_OK)
            lua_pop(m_pState, 1);
        m_budget.Leave();
        return nStatus;
    }

    lua_State* State() const { return m_pState; }
    zR_LuaBudget& Budget() { return m_budget; }

private:
    zR_LuaBudget m_budget;
    lua_State* m_pState = nullptr;
};

bool Global(lua_State* L, const char* szName)
{
    lua_getglobal(L, szName);
    const bool bValue = lua_toboolean(L, -1);
    lua_pop(L, 1);
    return bValue;
}

// Each coroutine has a hook of its own: arming reaches the ones running and
// the ones resumed later, whenever they were made.
TEST(LuaBudget, ArmingReachesTheCoroutinesScriptsMade)
{
    ScopedWatchDelay delay(std::chrono::hours(1));
    const char* const kScripts[] = {
        "coroutine.wrap(function() ArmNow() for i = 1, 1e8 do end end)()",
        "coroutine.resume(coroutine.create(function() ArmNow() for i = 1, 1e8 do end end))",
        "coroutine.wrap(function() coroutine.wrap(function() ArmNow() for i = 1, 1e8 do end end)() end)()",
        "local co = coroutine.create(function() for i = 1, 1e8 do end end) ArmNow() coroutine.resume(co)",
        "local co = coroutine.wrap(function() coroutine.yield() for i = 1, 1e8 do end end) co() ArmNow() co()",
    };
    for (const char* szScript : kScripts) {
        GuardedState state;
        state.Call(szScript);
        EXPECT_EQ(state.Budget().GetOverrun(), zR_LuaBudget::EOverrun::Instructions) << szScript;
    }
}

// The hook comes off when the host's call ends, on a coroutine that had it
// too: the next call pays nothing for it.
TEST(LuaBudget, TheHookComesOffWhenTheCallEnds)
{
    ScopedWatchDelay delay(std::chrono::hours(1));
    GuardedState state;
    ASSERT_EQ(state.Call("ArmNow() co = coroutine.wrap(function() while true do hooked = debug.gethook() ~= nil "
                         "coroutine.yield() end end) co()"),
              LUA_OK);
    EXPECT_TRUE(Global(state.State(), "hooked"));
    EXPECT_EQ(lua_gethook(state.State()), nullptr);
    ASSERT_EQ(state.Call("co() main_hooked = debug.gethook() ~= nil"), LUA_OK);
    EXPECT_FALSE(Global(state.State(), "hooked"));
    EXPECT_FALSE(Global(state.State(), "main_hooked"));
    EXPECT_EQ(state.Budget().GetOverrun(), zR_LuaBudget::EOverrun::None);
}

// What the guards leave to the library gives what the library gives: the
// same results and the same errors, in a state without them and in one with.
TEST(LuaBudget, GuardedFunctionsAnswerAsTheLibrarysOwn)
{
    const char* const kScripts[] = {
        "local co = coroutine.create(function(a, b) local c = coroutine.yield(a + b) return c * 2, 'end' end) "
        "return {coroutine.resume(co, 1, 2)}, {coroutine.resume(co, 5)}, {coroutine.resume(co)}, coroutine.status(co)",
        "local f = coroutine.wrap(function(a) local b = coroutine.yield(a, 'x') return b end) return {f(3)}, {f(4)}, "
        "{pcall(f)}",
        "return {pcall(coroutine.wrap(function() error('inside') end))}",
        "return {pcall(coroutine.wrap(function() error({}) end))}",
        "return {pcall(coroutine.wrap(function() error('bare', 0) end))}",
        "return {pcall(coroutine.resume, 12)}, {pcall(coroutine.wrap, 12)}, {pcall(coroutine.resume)}",
        "return {coroutine.resume(coroutine.create(function() return coroutine.isyieldable(), "
        "select(2, coroutine.running()) end))}",
        "local t = setmetatable({}, {__index = function(_, k) return k .. '!' end}) "
        "return t.a, getmetatable(t) ~= nil, {pcall(setmetatable, 1, {})}, {pcall(setmetatable, {}, 1)}",
        "return debug.setmetatable(10, {__index = {twice = function(n) return n * 2 end}}) ~= nil, (3):twice(), "
        "debug.setmetatable(10, nil)",
        "return {('hello world'):find('o w')}, {('hello world'):find('o', 6)}, {('a.b'):find('.', 1, true)}, "
        "{string.find('abc', 'b()')}, {pcall(string.find, nil, 'x')}, {pcall(string.find, 'x')}",
        "return {('key = value'):match('^(%w+)%s*=%s*(%w+)$')}, {string.match(12345, '(%d%d)(%d)')}, "
        "{pcall(string.match, 'x', '%')}, {pcall(string.match, 'x', '[a')}, {pcall(string.match, 'x', '(()')}",
        "local t = {} for k, v in ('a=1, b=2'):gmatch('(%w+)=(%w+)') do t[#t + 1] = k .. v end return table.concat(t), "
        "{pcall(function() return string.gmatch('x', '%f')() end)}",
        "return {('hello'):gsub('l', 'L')}, {('hello'):gsub('(l)', '%1%1', 1)}, {('abc'):gsub('%w', {a = 1})}, "
        "{('abc'):gsub('', '-')}, {pcall(string.gsub, 'x', 'x', '%2')}, {pcall(string.gsub, 'x', 'x', true)}",
    };
    // Tables as text, in key order, nested ones too; functions and threads
    // by their type, since their addresses differ.
    const char* const kShow =
        "local function show(v) if type(v) == 'function' or type(v) == 'thread' then return type(v) end "
        "if type(v) ~= 'table' then return tostring(v) end local keys = {} "
        "for k in pairs(v) do keys[#keys + 1] = k end table.sort(keys, function(a, b) return tostring(a) < "
        "tostring(b) end) local parts = {} for _, k in ipairs(keys) do parts[#parts + 1] = tostring(k) .. '=' .. "
        "show(v[k]) end return '{' .. table.concat(parts, ',') .. '}' end "
        "local function showAll(...) local parts = {} for i = 1, select('#', ...) do parts[i] = show((select(i, ...))) "
        "end return table.concat(parts, ' ') end ";
    auto run = [&](lua_State* L, const char* szScript) {
        // One chunk name, so that error places read the same.
        const std::string sSource = std::string(kShow) + "shown = showAll((function() " + szScript + " end)())";
        EXPECT_EQ(luaL_loadbuffer(L, sSource.data(), sSource.size(), "=case"), LUA_OK);
        EXPECT_EQ(lua_pcall(L, 0, 0, 0), LUA_OK) << lua_tostring(L, -1);
        lua_getglobal(L, "shown");
        const std::string sShown = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_settop(L, 0);
        return sShown;
    };
    for (const char* szScript : kScripts) {
        lua_State* pBare = luaL_newstate();
        luaL_openlibs(pBare);
        const std::string sBare = run(pBare, szScript);
        lua_close(pBare);
        GuardedState guarded(100000000);
        guarded.Budget().Enter();
        const std::string sGuarded = run(guarded.State(), szScript);
        guarded.Budget().Leave();
        EXPECT_EQ(sGuarded, sBare) << szScript;
        EXPECT_FALSE(sBare.empty()) << szScript;
    }
}

} // namespace
