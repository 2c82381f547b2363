// The standard library functions a budgeted state gets in place of Lua's own:
// where Lua runs code out of the count hook's reach (finalizers, the pattern
// matcher, a coroutine made before the hook was armed) or lets a script take
// the hook away. Each calls the library's own function for the work, so what
// a script sees stays the same. The library's functions are kept here, not
// as upvalues or in the registry, where the debug library would reach them,
// and run in the guard's own call, so their errors name the guard's name.
#include <lua.hpp>

#include "script/lua_budget.h"
#include "script/lua_pattern_cost.h"

namespace {

enum EOriginal {
    Original_Resume,
    Original_Create,
    Original_SetMetatable,
    Original_DebugSetMetatable,
    Original_Find,
    Original_Match,
    Original_GMatch,
    Original_GSub,
    Original_Count,
};

// Every state has the same library functions, so one set serves all.
std::atomic<lua_CFunction> g_apfnOriginal[Original_Count] = {};

int CallOriginal(lua_State* L, EOriginal original)
{
    return g_apfnOriginal[original].load()(L);
}

// Keeps the library's function in the field of the table at the top; false
// when the field holds no plain native (or a guard already).
bool Keep(lua_State* L, const char* szField, EOriginal original, lua_CFunction pfnGuard)
{
    lua_getfield(L, -1, szField);
    const lua_CFunction pfnOwn = lua_tocfunction(L, -1);
    const bool bUpvalues = lua_getupvalue(L, -1, 1) != nullptr;
    lua_pop(L, bUpvalues ? 2 : 1);
    if (!pfnOwn || pfnOwn == pfnGuard || bUpvalues)
        return false;
    g_apfnOriginal[original].store(pfnOwn);
    return true;
}

// The field becomes the guard, the library's function kept.
bool Replace(lua_State* L, const char* szField, EOriginal original, lua_CFunction pfnGuard)
{
    if (!Keep(L, szField, original, pfnGuard))
        return false;
    lua_pushcfunction(L, pfnGuard);
    lua_setfield(L, -2, szField);
    return true;
}

// Lua marks an object for finalizing when its metatable has __gc as it is
// set; a field added later never is.
int RefuseFinalizer(lua_State* L, EOriginal original)
{
    if (lua_type(L, 2) == LUA_TTABLE) {
        lua_pushliteral(L, "__gc");
        const bool bFinalizer = lua_rawget(L, 2) != LUA_TNIL;
        lua_pop(L, 1);
        if (bFinalizer)
            return luaL_error(L, "a metatable with __gc is refused here: finalizers run outside the script budget");
    }
    return CallOriginal(L, original);
}

int SetMetatable(lua_State* L)
{
    return RefuseFinalizer(L, Original_SetMetatable);
}

int DebugSetMetatable(lua_State* L)
{
    return RefuseFinalizer(L, Original_DebugSetMetatable);
}

// The matcher's bound is charged before it runs; arguments that are no
// string or number are the library's to refuse.
int ChargedMatch(lua_State* L, EOriginal original)
{
    std::size_t nSubject = 0;
    std::size_t nPattern = 0;
    const int nSubjectType = lua_type(L, 1);
    const int nPatternType = lua_type(L, 2);
    if ((nSubjectType == LUA_TSTRING || nSubjectType == LUA_TNUMBER) &&
        (nPatternType == LUA_TSTRING || nPatternType == LUA_TNUMBER)) {
        lua_tolstring(L, 1, &nSubject);
        const char* pPattern = lua_tolstring(L, 2, &nPattern);
        const bool bPlain = original == Original_Find && lua_toboolean(L, 4);
        if (zR_LuaBudget* pBudget = zR_LuaBudget::Of(L)) {
            pBudget->Spend(L, LuaPatternSteps(nSubject, pPattern, nPattern, bPlain),
                           zR_LuaBudget::EOverrun::Patterns);
        }
    }
    return CallOriginal(L, original);
}

int Find(lua_State* L)
{
    return ChargedMatch(L, Original_Find);
}

int Match(lua_State* L)
{
    return ChargedMatch(L, Original_Match);
}

// The iterator's calls go on from where the last ended, so the bound of all
// of them is charged here.
int GMatch(lua_State* L)
{
    return ChargedMatch(L, Original_GMatch);
}

int GSub(lua_State* L)
{
    return ChargedMatch(L, Original_GSub);
}

} // namespace

// The thread being resumed is listed (and given the hook the others have)
// until its resume returns, also by an error.
class zR_LuaBudget::SResumed {
public:
    SResumed(lua_State* L, lua_State* pThread) : m_pBudget(Of(L))
    {
        if (!m_pBudget || !pThread)
            return;
        const int nResumed = m_pBudget->m_nResumed.load();
        if (nResumed >= kMaxResumeDepth)
            luaL_error(L, "coroutines resume one another too deeply");
        m_pBudget->m_apResumed[nResumed].store(pThread);
        m_pBudget->m_nResumed.store(nResumed + 1);
        m_pBudget->MatchHook(pThread);
        m_bListed = true;
    }
    ~SResumed()
    {
        if (m_bListed)
            m_pBudget->m_nResumed.store(m_pBudget->m_nResumed.load() - 1);
    }
    SResumed(const SResumed&) = delete;
    SResumed& operator=(const SResumed&) = delete;

private:
    zR_LuaBudget* m_pBudget;
    bool m_bListed = false;
};

int zR_LuaBudget::Resume(lua_State* L)
{
    SResumed resumed(L, lua_tothread(L, 1));
    return CallOriginal(L, Original_Resume);
}

int zR_LuaBudget::Wrap(lua_State* L)
{
    lua_settop(L, 1);
    CallOriginal(L, Original_Create);
    lua_pushcclosure(L, &ResumeWrapped, 1);
    return 1;
}

// As the library's wrapped coroutine: its results, or its error raised
// again, a text with the caller's place in front.
int zR_LuaBudget::ResumeWrapped(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    int nResults = 0;
    {
        SResumed resumed(L, lua_tothread(L, 1));
        nResults = CallOriginal(L, Original_Resume);
    }
    if (lua_toboolean(L, -nResults))
        return nResults - 1;
    if (lua_type(L, -1) == LUA_TSTRING) {
        luaL_where(L, 1);
        lua_insert(L, -2);
        lua_concat(L, 2);
    }
    return lua_error(L);
}

void zR_LuaBudget::GuardLibraries(lua_State* L)
{
    lua_getglobal(L, LUA_COLIBNAME);
    if (lua_istable(L, -1)) {
        // A wrapped coroutine is resumed by the guard too.
        const bool bCreate = Keep(L, "create", Original_Create, nullptr);
        if (Replace(L, "resume", Original_Resume, &Resume) && bCreate) {
            lua_pushcfunction(L, &Wrap);
            lua_setfield(L, -2, "wrap");
        }
    }
    lua_pop(L, 1);
    lua_pushglobaltable(L);
    Replace(L, "setmetatable", Original_SetMetatable, &SetMetatable);
    lua_pop(L, 1);
    lua_getglobal(L, LUA_DBLIBNAME);
    if (lua_istable(L, -1)) {
        Replace(L, "setmetatable", Original_DebugSetMetatable, &DebugSetMetatable);
        lua_pushnil(L);
        lua_setfield(L, -2, "sethook");
    }
    lua_pop(L, 1);
    lua_getglobal(L, LUA_STRLIBNAME);
    if (lua_istable(L, -1)) {
        Replace(L, "find", Original_Find, &Find);
        Replace(L, "match", Original_Match, &Match);
        Replace(L, "gmatch", Original_GMatch, &GMatch);
        Replace(L, "gsub", Original_GSub, &GSub);
    }
    lua_pop(L, 1);
}
