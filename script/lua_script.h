// A script function held by native code: a reference into a Lua registry.
#pragma once

#include <memory>
#include <string>

#include "core/data/script_interface.h"

struct lua_State;

class zR_LuaScript final : public zR_ScriptInterface {
public:
    // Takes over an existing registry reference; it is released by the
    // destructor.
    zR_LuaScript(int nReference, lua_State* pState);
    // Compiles a snippet; the object stays empty when the text is empty or
    // does not compile (nothing is logged).
    // Lua's message of a failed compile goes to *pError when it is given.
    zR_LuaScript(const std::string& sSource, lua_State* pState, std::string* pError = nullptr);
    ~zR_LuaScript() override;

    zR_LuaScript(const zR_LuaScript&) = delete;
    zR_LuaScript& operator=(const zR_LuaScript&) = delete;

    std::string GetSource() const override;
    // Also true once the script host's state has closed.
    bool IsEmpty() const override;

    int GetReference() const { return m_nReference; }
    // The main thread of the state that owns the registry entry; null once
    // the script host's state has closed.
    lua_State* GetState() const;

private:
    int m_nReference;
    lua_State* m_pState;
    std::string m_sSource;
    // Set for references into the script host's state, which can close while
    // a late holder still keeps one; other states must outlive their scripts.
    std::weak_ptr<const void> m_pHostLife;
    bool m_bHostState;
};

// The main thread of the state that L belongs to. A reference must be tied to
// it rather than to a coroutine, which can be collected while the reference
// lives on.
lua_State* GetMainLuaState(lua_State* L);
