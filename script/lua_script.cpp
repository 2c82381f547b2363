/*
 * Ties a Lua registry reference to the main thread of its state. Both constructors note whether
 * that state is the script hub's; if so, GetState answers null once the hub's life token expires,
 * and the destructor then skips the release.
 */
#include "script/lua_script.h"

#include <lua.hpp>

#include "script/script_errors.h"
#include "script/script_hub.h"

namespace {

// Holds no line break, so line numbers in Lua's messages match the snippet's own; zr_params is the
// first call argument, or nil without one.
const char kSnippetPrefix[] = "local __q = {...}; local zr_params = __q[1]; ";

bool IsHostState(lua_State* pState, std::weak_ptr<const void>& pLife)
{
    const zR_ScriptHub* pHub = zR_ScriptHub::GetInstance();
    if (!pState || !pHub || pHub->GetLuaState() != pState)
        return false;
    pLife = pHub->GetLifeToken();
    return true;
}

} // namespace

lua_State* GetMainLuaState(lua_State* L)
{
    if (!L)
        return nullptr;
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
    lua_State* pMain = lua_tothread(L, -1);
    lua_pop(L, 1);
    return pMain;
}

zR_LuaScript::zR_LuaScript(int nReference, lua_State* pState)
    : m_nReference(nReference)
    , m_pState(GetMainLuaState(pState))
{
    m_bHostState = IsHostState(m_pState, m_pHostLife);
}

zR_LuaScript::zR_LuaScript(const std::string& sSource, lua_State* pState, std::string* pError)
    : m_nReference(LUA_REFNIL)
    , m_pState(GetMainLuaState(pState))
    , m_sSource(sSource)
{
    m_bHostState = IsHostState(m_pState, m_pHostLife);
    if (m_sSource.empty() || !m_pState)
        return;

    // A leading "*" marks a snippet for the tools; the code itself is the
    // rest, while the chunk name keeps the whole text.
    std::string sCode = kSnippetPrefix;
    sCode.append(m_sSource, m_sSource[0] == '*' ? 1 : 0, std::string::npos);

    lua_State* L = m_pState;
    // Mode "t" refuses precompiled chunks. A failure pushes just the message, which is popped once
    // copied.
    if (luaL_loadbufferx(L, sCode.data(), sCode.size(), m_sSource.c_str(), "t") != LUA_OK) {
        if (pError)
            *pError = ErrorText(L, -1);
        lua_pop(L, 1);
        return;
    }
    // Pops the compiled function, which has not run yet, and keeps it from being collected until
    // the destructor's unref.
    m_nReference = luaL_ref(L, LUA_REGISTRYINDEX);
}

zR_LuaScript::~zR_LuaScript()
{
    // luaL_unref ignores the -1 of an empty script.
    if (lua_State* pState = GetState())
        luaL_unref(pState, LUA_REGISTRYINDEX, m_nReference);
}

std::string zR_LuaScript::GetSource() const
{
    return m_sSource;
}

bool zR_LuaScript::IsEmpty() const
{
    return m_nReference == LUA_REFNIL || !GetState();
}

lua_State* zR_LuaScript::GetState() const
{
    // m_pState keeps its old value after the host closes, so the token decides.
    if (m_bHostState && m_pHostLife.expired())
        return nullptr;
    return m_pState;
}
