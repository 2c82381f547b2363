// A module from arbitrary bytes: the part before "--lua--" is the module's
// XML, the rest its Lua file. The objects are made (every kind, with their
// properties and event scripts compiled) and parked in storage, and the
// script is compiled but never run: fuzzed Lua must not reach the system.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <lua.hpp>

#include "core/messages/mediator.h"
#include "core/res_hub.h"
#include "scene/objects/name_registry.h"
#include "scene/objects/object.h"
#include "scene/objects/object_hub.h"
#include "scene/objects/object_kinds.h"
#include "script/module_loader.h"
#include "script/script_hub.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    static const bool s_bKinds = (RegisterEngineObjectKinds(), true);
    (void)s_bKinds;
    FuzzFiles& files = FuzzFiles::Get();
    const std::string_view input(reinterpret_cast<const char*>(pData), nSize);
    const size_t nSplit = std::min(input.find("--lua--"), input.size());
    files.Put("assets/m.xml", pData, nSplit);
    const size_t nLua = std::min(nSplit + 7, input.size());
    files.Put("assets/m.lua", pData + nLua, nSize - nLua);

    zR_Mediator mediator;
    zR_ResHub resources;
    zR_ScriptHub scripts;
    zR_ObjectHub hub;
    {
        zR_Module module("assets/m", "p_");
        module.MoveObjectsToStorage();
        const std::string script = module.GetScript();
        lua_State* L = scripts.GetLuaState();
        if (luaL_loadbuffer(L, script.data(), script.size(), module.GetName().c_str()) == LUA_OK)
            lua_pop(L, 1);
        else
            lua_pop(L, 1);
    }
    hub.GetStorage()->DeleteChildren();
    zR_NameRegistry::Clear();
    return 0;
}
