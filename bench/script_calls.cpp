// The script host's cost per call, next to the same call made with the bare
// Lua C API: a native function called from a script, and a script function
// called from native code, each with a table of ten keys as its argument.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include "bench/ratio_reporter.h"

#include "core/data/data_tree.h"
#include "script/script_hub.h"

namespace {

// Shared by the loop counts and by SetItemsProcessed, so a reported item is one call and not one
// benchmark iteration.
constexpr int kCallsPerIteration = 1000;

const char kTenKeys[] = "{k0 = 0, k1 = 1.5, k2 = 'two', k3 = true, k4 = 4, k5 = 5.25, k6 = 'six', k7 = false,"
                        " k8 = 8, k9 = 'nine'}";

// What a handler typically does: read the values it was given. Both
// handlers add up the numbers among them.
void HostHandler(zR_DataArray& args, void*, zR_DataArray& results)
{
    // With kTenKeys the sum is 0 + 1.5 + 4 + 5.25 + 8 = 18.75; strings and booleans are skipped,
    // as in BareHandler.
    double fSum = 0;
    if (const zR_Data* pTable = args.AtIndex(0); pTable && pTable->AsTable()) {
        for (const auto& entry : *pTable->AsTable()) {
            // The range test relies on the numeric types standing together in the enum, from
            // Data_Int to Data_Double.
            if (entry.second->GetType() >= Data_Int && entry.second->GetType() <= Data_Double)
                fSum += entry.second->GetDouble();
        }
    }
    // Nothing else reads the sum, so without this the compiler could drop the loop that is being
    // measured.
    benchmark::DoNotOptimize(fSum);
    results.AddInt(1);
}

int BareHandler(lua_State* L)
{
    double fSum = 0;
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_pushnil(L);
    while (lua_next(L, 1) != 0) {
        // Testing the type, not convertibility, leaves out strings that merely look like numbers.
        if (lua_type(L, -1) == LUA_TNUMBER)
            fSum += lua_tonumber(L, -1);
        // Pops the value but leaves the key, which lua_next needs to find the following entry.
        // After the last entry lua_next pops the key itself, so the stack is back to the argument
        // alone.
        lua_pop(L, 1);
    }
    benchmark::DoNotOptimize(fSum);
    lua_pushinteger(L, 1);
    return 1;
}

// The chunk looks the function up and builds the table once, before its loop, so both costs are
// spread over 1000 calls. Both sides run the same text apart from the function's name.
std::string CallLoop(const char* szFunction)
{
    return std::string("local f, t = ") + szFunction + ", " + kTenKeys + "\nfor i = 1, " +
           std::to_string(kCallsPerIteration) + " do f(t) end";
}

void NativeCallFromLua_Host(benchmark::State& state)
{
    zR_ScriptHub hub;
    hub.RegisterFunction("zr.bench.Native; Native", &HostHandler, nullptr);
    const zR_DataScriptFunction loop = hub.CompileFunction(CallLoop("zr.bench.Native"));
    for (auto _ : state)
        hub.CallFunction(loop, nullptr);
    state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
}

void NativeCallFromLua_Bare(benchmark::State& state)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_register(L, "Native", &BareHandler);
    const std::string sLoop = CallLoop("Native");
    luaL_loadstring(L, sLoop.c_str());
    // Takes the compiled chunk off the stack and keeps it in the registry, since lua_pcall
    // consumes the function it runs and each iteration has to push it again.
    const int nLoop = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, nLoop);
        lua_pcall(L, 0, 0, 0);
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
    lua_close(L);
}

zR_DataTable MakeTenKeys()
{
    zR_DataTable table;
    for (int i = 0; i < 10; ++i) {
        const std::string sKey = "k" + std::to_string(i);
        // For example, k3 is the int 3, k4 the float 4.5 and k5 the string "value": four ints,
        // three floats and three strings in all.
        switch (i % 3) {
        case 0:
            table.SetInt(sKey, i);
            break;
        case 1:
            table.SetFloat(sKey, i + 0.5f);
            break;
        default:
            table.SetString(sKey, "value");
            break;
        }
    }
    return table;
}

const char kScriptFunction[] = "function OnCall(t) return t.k0 end";

void LuaCallFromNative_Host(benchmark::State& state)
{
    zR_ScriptHub hub;
    // Running the chunk is what defines the global OnCall, so this must come before GetGlobal.
    hub.CallFunction(hub.CompileFunction(kScriptFunction), nullptr);
    std::unique_ptr<zR_Data> pFunction(zR_ScriptHub::GetGlobal("OnCall", hub.GetLuaState()));
    // Refers to the object pFunction owns, so pFunction has to live until the loop ends.
    const auto& function = *static_cast<const zR_DataScriptFunction*>(pFunction.get());
    zR_DataArray args;
    args.PushClone(MakeTenKeys());
    for (auto _ : state) {
        for (int i = 0; i < kCallsPerIteration; ++i)
            hub.CallFunction(function, &args);
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
}

void LuaCallFromNative_Bare(benchmark::State& state)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luaL_dostring(L, kScriptFunction);
    lua_getglobal(L, "OnCall");
    const int nFunction = luaL_ref(L, LUA_REGISTRYINDEX);
    // The same values as the host's table, held natively.
    const zR_DataTable table = MakeTenKeys();
    for (auto _ : state) {
        for (int i = 0; i < kCallsPerIteration; ++i) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, nFunction);
            // Room for ten hash entries up front, so filling the table never has to grow it. The
            // function is pushed first because lua_pcall expects it below its arguments.
            lua_createtable(L, 0, 10);
            for (const auto& entry : table) {
                switch (entry.second->GetType()) {
                case Data_Int:
                    lua_pushinteger(L, entry.second->GetInt());
                    break;
                case Data_Float:
                    lua_pushnumber(L, entry.second->GetFloat());
                    break;
                // MakeTenKeys sets only ints, floats and strings, so what remains here is a
                // string; a new type there needs its own case.
                default:
                    lua_pushstring(L, entry.second->GetString().c_str());
                    break;
                }
                lua_setfield(L, -2, entry.first.c_str());
            }
            lua_pcall(L, 1, LUA_MULTRET, 0);
            // Clears whatever number of results LUA_MULTRET left, so the stack doesn't grow from
            // call to call; the function stays in the registry.
            lua_settop(L, 0);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
    lua_close(L);
}

BENCHMARK(NativeCallFromLua_Host);
BENCHMARK(NativeCallFromLua_Bare);
BENCHMARK(LuaCallFromNative_Host);
BENCHMARK(LuaCallFromNative_Bare);

} // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter("host", kCallsPerIteration);
    RunInterleaved(argc, argv, 10, reporter);
    // The names are matched as text with those BENCHMARK registers from the functions, so renaming
    // a function means changing it here too.
    reporter.PrintRatio("NativeCallFromLua_Host", 24, "NativeCallFromLua_Host", "NativeCallFromLua_Bare");
    reporter.PrintRatio("LuaCallFromNative_Host", 24, "LuaCallFromNative_Host", "LuaCallFromNative_Bare");
    benchmark::Shutdown();
    return 0;
}
