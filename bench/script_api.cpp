// The engine script API's cost per call from Lua, for three typical calls:
// reading an object's properties, setting two of them with a table, and a
// message sent to one Lua subscriber. Beside each, a bare Lua C function in
// the same state does the same look-ups (the object by name, the subscriber
// by message name) with no data-tree conversion on the way in or out.
#include <string>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include "bench/ratio_reporter.h"

#include "core/data/data_tree.h"
#include "core/messages/mediator.h"
#include "scene/objects/name_registry.h"
#include "scene/objects/object.h"
#include "scene/objects/object_hub.h"
#include "scene/objects/object_kinds.h"
#include "script/api/engine_script_api.h"
#include "script/script_hub.h"

namespace {

constexpr int kCallsPerIteration = 1000;

// The bare functions' subscribers: message name to registry references.
std::unordered_map<std::string, std::vector<int>> g_mBareSubscribers;

zR_Object* BareObject(lua_State* L)
{
    const char* szName = luaL_checkstring(L, 1);
    return zR_ObjectHub::GetInstance()->FindObject(szName);
}

// The property the script reads, read directly.
int BareGetPosX(lua_State* L)
{
    const zR_Object* pObject = BareObject(L);
    if (!pObject)
        return 0;
    lua_pushnumber(L, pObject->GetPosX());
    return 1;
}

int BareSetPos(lua_State* L)
{
    zR_Object* pObject = BareObject(L);
    if (!pObject || !lua_istable(L, 2))
        return 0;
    float fX = pObject->GetPosX();
    float fY = pObject->GetPosY();
    if (lua_getfield(L, 2, "pos_x") == LUA_TNUMBER)
        fX = static_cast<float>(lua_tonumber(L, -1));
    if (lua_getfield(L, 2, "pos_y") == LUA_TNUMBER)
        fY = static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 2);
    pObject->SetPosXY(fX, fY);
    return 0;
}

int BareSubscribe(lua_State* L)
{
    const char* szName = luaL_checkstring(L, 1);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_pushvalue(L, 2);
    g_mBareSubscribers[szName].push_back(luaL_ref(L, LUA_REGISTRYINDEX));
    return 0;
}

// Calls every subscriber with (name, table) and answers the table.
int BareSend(lua_State* L)
{
    const char* szName = luaL_checkstring(L, 1);
    if (!lua_istable(L, 2)) {
        lua_settop(L, 1);
        lua_newtable(L);
    }
    const auto it = g_mBareSubscribers.find(szName);
    if (it != g_mBareSubscribers.end()) {
        for (const int nFunction : it->second) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, nFunction);
            lua_pushvalue(L, 1);
            lua_pushvalue(L, 2);
            lua_pcall(L, 2, 0, 0);
        }
    }
    lua_settop(L, 2);
    return 1;
}

// One world for every benchmark: the bus, the object hub with an object
// "a", the host with the engine's functions and the bare ones beside them.
struct World {
    World()
    {
        zR_NameRegistry::Clear();
        pMediator = std::make_unique<zR_Mediator>();
        pObjects = std::make_unique<zR_ObjectHub>();
        pScripts = std::make_unique<zR_ScriptHub>();
        RegisterEngineObjectKinds();
        RegisterEngineScriptFunctions(*pScripts);
        lua_State* L = pScripts->GetLuaState();
        lua_register(L, "BareGetPosX", &BareGetPosX);
        lua_register(L, "BareSetPos", &BareSetPos);
        lua_register(L, "BareSubscribe", &BareSubscribe);
        lua_register(L, "BareSend", &BareSend);
        Run("ObjCreate('a', 'obj') ObjAttach('a', 'zr_origin') ObjSet('a', {pos_x = 5, pos_y = 6}) received = 0 "
            "local function On(name, t) received = received + t.n end "
            "MsgSubscribe('Event_Bench_Ping', On) BareSubscribe('Event_Bench_Ping', On)");
    }
    ~World()
    {
        pScripts.reset();
        pObjects.reset();
        pMediator.reset();
        zR_NameRegistry::Clear();
    }
    void Run(const std::string& sCode) { pScripts->CallFunction(pScripts->CompileFunction(sCode), nullptr); }

    std::unique_ptr<zR_Mediator> pMediator;
    std::unique_ptr<zR_ObjectHub> pObjects;
    std::unique_ptr<zR_ScriptHub> pScripts;
};

World& TheWorld()
{
    static World s_world;
    return s_world;
}

void Loop(benchmark::State& state, const std::string& sBody)
{
    World& world = TheWorld();
    const zR_DataScriptFunction loop = world.pScripts->CompileFunction(
        "local x = 0 for i = 1, " + std::to_string(kCallsPerIteration) + " do " + sBody + " end");
    for (auto _ : state)
        world.pScripts->CallFunction(loop, nullptr);
    state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
}

void Get_Api(benchmark::State& state)
{
    Loop(state, "x = x + ObjGet('a').pos_x");
}
void Get_Bare(benchmark::State& state)
{
    Loop(state, "x = x + BareGetPosX('a')");
}
void Set_Api(benchmark::State& state)
{
    Loop(state, "ObjSet('a', {pos_x = i, pos_y = 2})");
}
void Set_Bare(benchmark::State& state)
{
    Loop(state, "BareSetPos('a', {pos_x = i, pos_y = 2})");
}
void Send_Api(benchmark::State& state)
{
    Loop(state, "MsgSend('Event_Bench_Ping', {n = 1})");
}
void Send_Bare(benchmark::State& state)
{
    Loop(state, "BareSend('Event_Bench_Ping', {n = 1})");
}

BENCHMARK(Get_Api);
BENCHMARK(Get_Bare);
BENCHMARK(Set_Api);
BENCHMARK(Set_Bare);
BENCHMARK(Send_Api);
BENCHMARK(Send_Bare);

} // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter("api", kCallsPerIteration);
    RunInterleaved(argc, argv, 5, reporter);
    reporter.PrintRatio("ObjGet('a').pos_x", 36, "Get_Api", "Get_Bare");
    reporter.PrintRatio("ObjSet('a', {pos_x = i, pos_y = 2})", 36, "Set_Api", "Set_Bare");
    reporter.PrintRatio("MsgSend with one Lua subscriber", 36, "Send_Api", "Send_Bare");
    benchmark::Shutdown();
    return 0;
}
