// The engine script API's cost per call from Lua, for three typical calls:
// reading an object's properties, setting two of them with a table, and a
// message sent to one Lua subscriber. Beside each, a bare Lua C function in
// the same state does the same work (the object by name and the same table of
// its properties; the subscriber by message name) with no data tree on the
// way in or out.
#include <cstdio>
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
#include "scene/objects/property_table.h"
#include "script/api/engine_script_api.h"
#include "script/script_hub.h"
#include "script/script_values.h"

namespace {

constexpr int kCallsPerIteration = 1000;

// The bare functions' subscribers: message name to registry references.
std::unordered_map<std::string, std::vector<int>> g_mBareSubscribers;

zR_Object* BareObject(lua_State* L)
{
    const char* szName = luaL_checkstring(L, 1);
    return zR_ObjectHub::GetInstance()->FindObject(szName);
}

// Reaches the property rows that Save writes.
struct PropertyRows : zR_Object {
    using zR_Object::GetPropertyTable;
};

// Floats as the host gives them: the double of their shortest text.
void BarePush(lua_State* L, float fValue) { lua_pushnumber(L, FloatToLuaNumber(fValue)); }
void BarePush(lua_State* L, int32_t nValue) { lua_pushinteger(L, nValue); }
void BarePush(lua_State* L, bool bValue) { lua_pushboolean(L, bValue); }
void BarePush(lua_State* L, const std::string& sValue) { lua_pushlstring(L, sValue.data(), sValue.size()); }
void BarePush(lua_State* L, const zR_DataScriptFunction& function)
{
    zR_ScriptHub::PushData(&function, L);
}

template <class T>
void BareField(lua_State* L, const char* szKey, const T& value)
{
    BarePush(L, value);
    lua_setfield(L, -2, szKey);
}
// An empty script makes no key.
void BareField(lua_State* L, const char* szKey, const zR_DataScriptFunction& function)
{
    if (function.IsEmpty())
        return;
    BarePush(L, function);
    lua_setfield(L, -2, szKey);
}

// The table ObjGet answers, with the same keys and values, made straight in
// Lua from the object's fields.
int BareGet(lua_State* L)
{
    zR_Object* pObject = BareObject(L);
    if (!pObject)
        return 0;
    const auto& rows = PropertyRows::GetPropertyTable();
    lua_createtable(L, 0, static_cast<int>(rows.size()) + 4);
    BareField(L, "name", pObject->GetName());
    ForEachProperty(rows, *pObject, [&](const char* szKey, const auto& field) { BareField(L, szKey, field); });
    BareField(L, "res", pObject->GetRes());
    const zR_Rect rect = pObject->GetRect();
    BareField(L, "draw_width", rect.w);
    BareField(L, "draw_height", rect.h);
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

// A new table with the entries of the table at nSource, on top.
void PushCopy(lua_State* L, int nSource)
{
    lua_createtable(L, 0, 1);
    lua_pushnil(L);
    while (lua_next(L, nSource) != 0) {
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, -4);
    }
}

// Calls every subscriber with (name, table) and answers the table. With
// bCopies it makes the two tables MsgSend must make: the subscriber's own,
// whose changes reach no one else, and the answer, which is not the sender's
// table; the least any send with those rules costs.
int SendToBareSubscribers(lua_State* L, bool bCopies)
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
            if (bCopies)
                PushCopy(L, 2);
            else
                lua_pushvalue(L, 2);
            lua_pcall(L, 2, 0, 0);
        }
    }
    lua_settop(L, 2);
    if (bCopies)
        PushCopy(L, 2);
    return 1;
}

int BareSend(lua_State* L)
{
    return SendToBareSubscribers(L, false);
}

int BareSendCopies(lua_State* L)
{
    return SendToBareSubscribers(L, true);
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
        lua_register(L, "BareGet", &BareGet);
        lua_register(L, "BareSetPos", &BareSetPos);
        lua_register(L, "BareSubscribe", &BareSubscribe);
        lua_register(L, "BareSend", &BareSend);
        lua_register(L, "BareSendCopies", &BareSendCopies);
        Run("ObjCreate('a', 'obj') ObjAttach('a', 'zr_origin') ObjSet('a', {pos_x = 5, pos_y = 6}) received = 0 "
            "local function On(name, t) received = received + t.n end "
            "MsgSubscribe('Event_Bench_Ping', On) BareSubscribe('Event_Bench_Ping', On)");
        // Both sides must build the same table for the ratio to mean anything.
        Run("local a, b, n = ObjGet('a'), BareGet('a'), 0 same = true "
            "for k, v in pairs(a) do n = n + 1 same = same and b[k] == v end "
            "for k, v in pairs(b) do n = n - 1 end same = same and n == 0");
        lua_getglobal(L, "same");
        if (!lua_toboolean(L, -1))
            std::fprintf(stderr, "bench_script_api: BareGet does not build the table ObjGet answers\n");
        lua_pop(L, 1);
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
    Loop(state, "x = x + BareGet('a').pos_x");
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
void Send_BareCopies(benchmark::State& state)
{
    Loop(state, "BareSendCopies('Event_Bench_Ping', {n = 1})");
}

BENCHMARK(Get_Api);
BENCHMARK(Get_Bare);
BENCHMARK(Set_Api);
BENCHMARK(Set_Bare);
BENCHMARK(Send_Api);
BENCHMARK(Send_Bare);
BENCHMARK(Send_BareCopies);

} // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter("api", kCallsPerIteration);
    RunInterleaved(argc, argv, 5, reporter);
    reporter.PrintRatio("ObjGet('a').pos_x", 36, "Get_Api", "Get_Bare");
    reporter.PrintRatio("ObjSet('a', {pos_x = i, pos_y = 2})", 36, "Set_Api", "Set_Bare");
    reporter.PrintRatio("MsgSend with one Lua subscriber", 36, "Send_Api", "Send_Bare");
    reporter.PrintRatio("its two table copies alone", 36, "Send_BareCopies", "Send_Bare", "min");
    benchmark::Shutdown();
    return 0;
}
