#include "script/script_hub.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <limits>
#include <utility>

#include <lua.hpp>

#include "core/data/data_number.h"
#include "core/data/data_tree.h"
#include "core/log.h"
#include "core/messages/mediator.h"
#include "core/messages/message_names.h"
#include "script/lua_script.h"

namespace {

zR_ScriptHub* g_pScriptHub = nullptr;

const char kBreakpointName[] = "__breakpoint";

// Levels that a report or a call-stack text walks at most. Finding a level
// costs as much as its depth, so the whole stack of a runaway recursion (some
// 200000 levels at the stack overflow) would hold the game for minutes.
const int kMaxReportedLevels = 200;

// The number that a 32-bit float stands for: the double nearest to its
// shortest decimal form, so 0.7f reaches scripts as 0.7.
double FloatToLuaNumber(float fValue)
{
    if (!std::isfinite(fValue))
        return fValue;
    char szText[32];
    const auto written = std::to_chars(szText, szText + sizeof(szText), fValue);
    double fResult = fValue;
    std::from_chars(szText, written.ptr, fResult);
    return fResult;
}

// Every number leaving a script passes through a 32-bit float first.
zR_Data* NumberToData(lua_State* L, int nIndex)
{
    float fValue;
    if (lua_isinteger(L, nIndex))
        fValue = static_cast<float>(lua_tointeger(L, nIndex));
    else
        fValue = zR_DataNumber::ToFloat(lua_tonumber(L, nIndex));

    // Integral values beyond the int range (and infinities) fall through to
    // the float and double kinds instead of a truncation without meaning.
    if (std::trunc(fValue) == fValue && fValue >= -2147483648.0f && fValue < 2147483648.0f)
        return new zR_DataInt(static_cast<int32_t>(fValue));
    // Negative numbers land here too: below the smallest positive normal.
    if (fValue < FLT_MIN || fValue > FLT_MAX)
        return new zR_DataDouble(fValue);
    return new zR_DataFloat(fValue);
}

// Tables nested deeper than this convert to null: the conversion recurses
// once per level, and a long linked list would overflow the native stack.
const size_t kMaxTableDepth = 1000;

// The tables on the way from the converted value down to the current one.
struct PopContext {
    std::vector<const void*> vPath;
    bool bWarned = false;
    bool bDepthWarned = false;
};

std::unique_ptr<zR_Data> PopValue(lua_State* L, PopContext& context);

std::unique_ptr<zR_Data> PopTable(lua_State* L, PopContext& context)
{
    const void* pTable = lua_topointer(L, -1);
    if (std::find(context.vPath.begin(), context.vPath.end(), pTable) != context.vPath.end()) {
        if (!context.bWarned) {
            LogPrintf("Warning: a script table contains itself; the repeated table converts to null");
            context.bWarned = true;
        }
        lua_pop(L, 1);
        return std::make_unique<zR_Data>();
    }
    if (context.vPath.size() >= kMaxTableDepth) {
        if (!context.bDepthWarned) {
            LogPrintf("Warning: a script table nests deeper than %d levels; the deeper tables convert to null",
                      static_cast<int>(kMaxTableDepth));
            context.bDepthWarned = true;
        }
        lua_pop(L, 1);
        return std::make_unique<zR_Data>();
    }
    context.vPath.push_back(pTable);
    luaL_checkstack(L, 3, "script table too deep to convert");

    std::unique_ptr<zR_DataTable> pResultTable;
    std::unique_ptr<zR_DataArray> pResultArray;
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        if (!pResultTable && !pResultArray) {
            if (lua_type(L, -2) == LUA_TSTRING)
                pResultTable = std::make_unique<zR_DataTable>();
            else
                pResultArray = std::make_unique<zR_DataArray>();
        }
        if (pResultArray) {
            pResultArray->PushBack(PopValue(L, context).release());
            continue;
        }
        // The key's text comes from a copy: converting the key itself would
        // turn a number key into a string and derail lua_next.
        const int nKeyType = lua_type(L, -2);
        std::string sKey;
        if (nKeyType == LUA_TSTRING || nKeyType == LUA_TNUMBER) {
            lua_pushvalue(L, -2);
            sKey = lua_tostring(L, -1);
            lua_pop(L, 1);
        }
        std::unique_ptr<zR_Data> pValue = PopValue(L, context);
        // Keys without a text form (booleans, tables, functions) are skipped.
        if (nKeyType == LUA_TSTRING || nKeyType == LUA_TNUMBER)
            pResultTable->Set(sKey, pValue.release());
    }
    context.vPath.pop_back();
    lua_pop(L, 1);
    if (pResultArray)
        return pResultArray;
    if (pResultTable)
        return pResultTable;
    return std::make_unique<zR_DataTable>();
}

std::unique_ptr<zR_Data> PopValue(lua_State* L, PopContext& context)
{
    switch (lua_type(L, -1)) {
    case LUA_TBOOLEAN: {
        const bool bValue = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
        return std::make_unique<zR_DataBool>(bValue);
    }
    case LUA_TNUMBER: {
        std::unique_ptr<zR_Data> pValue(NumberToData(L, -1));
        lua_pop(L, 1);
        return pValue;
    }
    case LUA_TSTRING: {
        auto pValue = std::make_unique<zR_DataString>(lua_tostring(L, -1));
        lua_pop(L, 1);
        return pValue;
    }
    case LUA_TTABLE:
        return PopTable(L, context);
    case LUA_TFUNCTION: {
        const int nReference = luaL_ref(L, LUA_REGISTRYINDEX);
        return std::make_unique<zR_DataScriptFunction>(std::make_shared<zR_LuaScript>(nReference, L));
    }
    default:
        lua_pop(L, 1);
        return std::make_unique<zR_Data>();
    }
}

// Pushes the value a script of L's state names; false, with nothing pushed,
// for an empty script or one of another state.
bool PushScriptValue(const zR_ScriptInterface* pScript, lua_State* L)
{
    const auto* pLuaScript = dynamic_cast<const zR_LuaScript*>(pScript);
    if (!pLuaScript || pLuaScript->IsEmpty())
        return false;
    lua_State* pState = pLuaScript->GetState();
    if (pState != L && pState != GetMainLuaState(L))
        return false;
    lua_rawgeti(L, LUA_REGISTRYINDEX, pLuaScript->GetReference());
    return true;
}

void PushGlobalRaw(lua_State* L, const char* szName)
{
    lua_pushglobaltable(L);
    lua_pushstring(L, szName);
    lua_rawget(L, -2);
    lua_remove(L, -2);
}

std::string ErrorText(lua_State* L, int nIndex)
{
    const int nType = lua_type(L, nIndex);
    if (nType == LUA_TSTRING || nType == LUA_TNUMBER)
        return lua_tostring(L, nIndex);
    return std::string("(error object is a ") + luaL_typename(L, nIndex) + " value)";
}

std::string EscapeLocalName(const char* szName)
{
    std::string sEscaped;
    for (const char* p = szName; *p; ++p) {
        switch (*p) {
        case '(':
            sEscaped += "lb_";
            break;
        case ')':
            sEscaped += "_rb";
            break;
        case ' ':
            break;
        case '*':
            sEscaped += "asterisk";
            break;
        default:
            sEscaped += *p;
            break;
        }
    }
    return sEscaped;
}

// One entry per stack level from nLevel outwards, kMaxReportedLevels at most.
void AddCallStack(lua_State* L, int nLevel, zR_DataTable& report)
{
    zR_DataArray* pStack = report.AddArray("callstack");
    // Each local is popped again before the next one is pushed.
    luaL_checkstack(L, 2, nullptr);
    lua_Debug info;
    for (const int nEnd = nLevel + kMaxReportedLevels; nLevel < nEnd && lua_getstack(L, nLevel, &info); ++nLevel) {
        lua_getinfo(L, "nSl", &info);
        zR_DataTable* pEntry = pStack->AddTable();
        pEntry->SetString("funcname", info.name ? info.name : "unknown");
        pEntry->SetString("runtype", info.what ? info.what : "");
        pEntry->SetString("chunkname", info.source ? info.source : "");
        pEntry->SetInt("line", info.currentline);
        zR_DataTable* pLocals = pEntry->AddTable("locals");
        for (int nLocal = 1;; ++nLocal) {
            const char* szName = lua_getlocal(L, &info, nLocal);
            if (!szName)
                break;
            const std::string sName = EscapeLocalName(szName);
            pLocals->Set(sName, zR_ScriptHub::PopData(L));
        }
    }
}

void SendReport(zR_DataTable& report)
{
    if (zR_Mediator* pMediator = zR_Mediator::GetInstance())
        pMediator->Send(Event_Zerova_ScriptHub_Script_Error, &report);
}

// A module name pasted into the wrapper's source, as a string literal so that
// no name can change the code around it.
std::string QuoteLuaString(const std::string& sText)
{
    std::string sQuoted = "\"";
    for (const unsigned char c : sText) {
        if (c == '"' || c == '\\') {
            sQuoted += '\\';
            sQuoted += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            char szEscape[8];
            std::snprintf(szEscape, sizeof(szEscape), "\\%03u", c);
            sQuoted += szEscape;
        } else {
            sQuoted += static_cast<char>(c);
        }
    }
    sQuoted += '"';
    return sQuoted;
}

// Every dot separates, so "a..b" has an empty middle part.
std::vector<std::string> SplitAtDots(const std::string& sAlias)
{
    std::vector<std::string> vParts;
    size_t nStart = 0;
    for (;;) {
        const size_t nDot = sAlias.find('.', nStart);
        vParts.push_back(sAlias.substr(nStart, nDot == std::string::npos ? std::string::npos : nDot - nStart));
        if (nDot == std::string::npos)
            return vParts;
        nStart = nDot + 1;
    }
}

// The step after a breakpoint belongs to the call that hit it; a hook still
// armed when that call is over would report an unrelated line later.
void DisarmStepHook(lua_State* L, lua_Hook stepHook)
{
    if (lua_gethook(L) == stepHook)
        lua_sethook(L, nullptr, 0, 0);
}

// A module's script as the body of a function with the locals public and
// private, which it returns. The script's first line is the wrapper's fourth.
std::string WrapModule(const std::string& sHead, const std::string& sText, const std::string& sTail)
{
    return sHead + "local public = {};\nlocal private = {};\n" + sText + "\nreturn public;\nend;\n" + sTail;
}

// Loads a module wrapper; logs the compile error and answers false.
bool LoadModuleChunk(lua_State* L, const std::string& sSource, const std::string& sModuleName)
{
    if (luaL_loadbuffer(L, sSource.data(), sSource.size(), sModuleName.c_str()) == LUA_OK)
        return true;
    LogPrintf("Error: module %s try to compile - lua error: %s", sModuleName.c_str(), ErrorText(L, -1).c_str());
    lua_pop(L, 1);
    return false;
}

} // namespace

zR_ScriptHub::zR_ScriptHub()
    : m_pState(luaL_newstate())
    , m_pLifeToken(std::make_shared<const char>('\0'))
{
    static const luaL_Reg kLibraries[] = {
        {"_G", luaopen_base},       {LUA_LOADLIBNAME, luaopen_package}, {LUA_COLIBNAME, luaopen_coroutine},
        {LUA_TABLIBNAME, luaopen_table}, {LUA_IOLIBNAME, luaopen_io},   {LUA_OSLIBNAME, luaopen_os},
        {LUA_STRLIBNAME, luaopen_string}, {LUA_MATHLIBNAME, luaopen_math}, {LUA_UTF8LIBNAME, luaopen_utf8},
        {LUA_DBLIBNAME, luaopen_debug},
    };
    for (const luaL_Reg& library : kLibraries) {
        luaL_requiref(m_pState, library.name, library.func, 1);
        lua_pop(m_pState, 1);
    }
    lua_pushcfunction(m_pState, &zR_ScriptHub::ReportScriptError);
    lua_setglobal(m_pState, kBreakpointName);

    g_pScriptHub = this;
    m_pPreviousHost = zR_ScriptInterface::SetHost(this);
    m_pPreviousEventQueue = zR_ScriptEventQueue::SetInstance(this);
}

zR_ScriptHub::~zR_ScriptHub()
{
    // No more events queue up once the queue is being emptied for good.
    if (zR_ScriptEventQueue::GetInstance() == this)
        zR_ScriptEventQueue::SetInstance(m_pPreviousEventQueue);
    // Everything that holds a reference into the state lets go while it is open.
    if (zR_Mediator* pMediator = zR_Mediator::GetInstance())
        pMediator->RemoveScriptListeners();
    m_vDeferredCalls.clear();

    if (zR_ScriptInterface::GetHost() == this)
        zR_ScriptInterface::SetHost(m_pPreviousHost);
    if (g_pScriptHub == this)
        g_pScriptHub = nullptr;

    m_pLifeToken.reset();
    lua_close(m_pState);
    m_pState = nullptr;
}

zR_ScriptHub* zR_ScriptHub::GetInstance()
{
    return g_pScriptHub;
}

void zR_ScriptHub::PushData(const zR_Data* pValue, lua_State* L)
{
    luaL_checkstack(L, 2, "data tree too deep to convert");
    if (!pValue) {
        lua_pushnil(L);
        return;
    }
    switch (pValue->GetType()) {
    case Data_ScriptFunction: {
        const auto& function = static_cast<const zR_DataScriptFunction&>(*pValue);
        const std::shared_ptr<zR_ScriptInterface> pScript = function.GetScript();
        if (!PushScriptValue(pScript.get(), L))
            lua_pushnil(L);
        break;
    }
    case Data_Int:
        lua_pushinteger(L, pValue->GetInt());
        break;
    case Data_Long:
        lua_pushinteger(L, pValue->GetLong());
        break;
    case Data_Float:
        lua_pushnumber(L, FloatToLuaNumber(pValue->GetFloat()));
        break;
    case Data_Double:
        lua_pushnumber(L, FloatToLuaNumber(zR_DataNumber::ToFloat(pValue->GetDouble())));
        break;
    case Data_Bool:
        lua_pushboolean(L, pValue->GetBool());
        break;
    case Data_String:
        lua_pushstring(L, static_cast<const zR_DataString&>(*pValue).GetValue().c_str());
        break;
    case Data_Array: {
        const std::vector<zR_Data*>& vItems = pValue->AsArray()->GetItems();
        lua_createtable(L, static_cast<int>(vItems.size()), 0);
        lua_Integer nKey = 0;
        for (const zR_Data* pItem : vItems) {
            ++nKey;
            // A null element leaves a hole; the later ones keep their keys.
            if (!pItem || pItem->GetType() == Data_Null)
                continue;
            PushData(pItem, L);
            lua_rawseti(L, -2, nKey);
        }
        break;
    }
    case Data_Table: {
        const zR_DataTable* pTable = pValue->AsTable();
        lua_createtable(L, 0, static_cast<int>(pTable->GetSize()));
        for (const auto& entry : *pTable) {
            PushData(entry.second, L);
            lua_setfield(L, -2, entry.first.c_str());
        }
        break;
    }
    default:
        lua_pushnil(L);
        break;
    }
}

zR_Data* zR_ScriptHub::PopData(lua_State* L)
{
    PopContext context;
    return PopValue(L, context).release();
}

void zR_ScriptHub::SetGlobal(const zR_Data* pValue, const std::string& sName, lua_State* L)
{
    PushData(pValue, L);
    lua_setglobal(L, sName.c_str());
}

zR_Data* zR_ScriptHub::GetGlobal(const std::string& sName, lua_State* L)
{
    lua_getglobal(L, sName.c_str());
    return PopData(L);
}

zR_DataScriptFunction zR_ScriptHub::CompileFunction(const std::string& sSource)
{
    return zR_DataScriptFunction(CompileScript(sSource));
}

std::string zR_ScriptHub::GetCallStack(lua_State* L)
{
    if (!L)
        L = m_pState;
    std::string sStack;
    lua_Debug info;
    for (int nLevel = 0; nLevel < kMaxReportedLevels && lua_getstack(L, nLevel, &info); ++nLevel) {
        lua_getinfo(L, "nSl", &info);
        sStack += info.what ? info.what : "";
        sStack += '\t';
        sStack += info.source ? info.source : "";
        sStack += '\t';
        sStack += info.name ? info.name : "unknown";
        sStack += '\t';
        sStack += std::to_string(info.currentline);
        sStack += "\t\n";
    }
    return sStack;
}

void zR_ScriptHub::LoadModuleScript(const std::string& sText, const std::string& sModuleName)
{
    lua_State* L = m_pState;
    const int nTop = lua_gettop(L);
    const std::string sInit = QuoteLuaString("__" + sModuleName + "_init");
    const std::string sSource = WrapModule("_ENV[" + sInit + "] = function ()\n", sText,
                                           "_ENV[" + QuoteLuaString(sModuleName) + "] = _ENV[" + sInit + "] ()\n");
    if (LoadModuleChunk(L, sSource, sModuleName)) {
        lua_pcall(L, 0, 0, 0);
        DisarmStepHook(L, &zR_ScriptHub::StepHook);
    }
    lua_settop(L, nTop);
}

zR_DataScriptFunction zR_ScriptHub::LoadModuleInstanceScript(const std::string& sText,
                                                             const std::string& sModuleName)
{
    lua_State* L = m_pState;
    const int nTop = lua_gettop(L);
    const std::string sSource = WrapModule("function __LoadLuaModuleToTable_init ()\n", sText,
                                           "return __LoadLuaModuleToTable_init ();\n");
    zR_DataScriptFunction result;
    if (LoadModuleChunk(L, sSource, sModuleName)) {
        const int nStatus = lua_pcall(L, 0, 1, 0);
        DisarmStepHook(L, &zR_ScriptHub::StepHook);
        if (nStatus == LUA_OK) {
            const int nReference = luaL_ref(L, LUA_REGISTRYINDEX);
            result = zR_DataScriptFunction(std::make_shared<zR_LuaScript>(nReference, L));
        }
    }
    lua_settop(L, nTop);
    return result;
}

void zR_ScriptHub::RegisterFunction(const std::string& sNames, zR_ScriptHandler handler, void* pUserValue)
{
    lua_State* L = m_pState;
    const int nTop = lua_gettop(L);
    lua_pushlightuserdata(L, reinterpret_cast<void*>(handler));
    lua_pushlightuserdata(L, pUserValue);
    lua_pushcclosure(L, &zR_ScriptHub::InvokeNative, 2);
    const int nClosure = lua_gettop(L);

    size_t nStart = sNames.find_first_not_of("; ");
    while (nStart != std::string::npos) {
        const size_t nEnd = sNames.find_first_of("; ", nStart);
        const std::string sAlias = sNames.substr(nStart, nEnd == std::string::npos ? std::string::npos : nEnd - nStart);
        nStart = sNames.find_first_not_of("; ", nEnd == std::string::npos ? sNames.size() : nEnd);

        if (sAlias.find('.') == std::string::npos) {
            lua_pushvalue(L, nClosure);
            lua_setglobal(L, sAlias.c_str());
            continue;
        }
        const std::vector<std::string> vParts = SplitAtDots(sAlias);
        lua_pushglobaltable(L);
        bool bReached = true;
        for (size_t i = 0; i + 1 < vParts.size(); ++i) {
            lua_getfield(L, -1, vParts[i].c_str());
            if (lua_isnil(L, -1)) {
                lua_pop(L, 1);
                lua_newtable(L);
                lua_pushvalue(L, -1);
                lua_setfield(L, -3, vParts[i].c_str());
            } else if (!lua_istable(L, -1)) {
                // Storing into a string or number would raise a Lua error
                // outside any protected call, which ends the process.
                LogPrintf("Error: can not register script function '%s': '%s' is not a table", sAlias.c_str(),
                          vParts[i].c_str());
                bReached = false;
                break;
            }
            lua_remove(L, -2);
        }
        if (bReached) {
            lua_pushvalue(L, nClosure);
            lua_setfield(L, -2, vParts.back().c_str());
        }
        lua_settop(L, nClosure);
    }
    lua_settop(L, nTop);
}

int zR_ScriptHub::InvokeNative(lua_State* L)
{
    const auto handler = reinterpret_cast<zR_ScriptHandler>(lua_touserdata(L, lua_upvalueindex(1)));
    void* pUserValue = lua_touserdata(L, lua_upvalueindex(2));

    // Each argument converts from a copy on top, so they arrive in order.
    const int nArgs = lua_gettop(L);
    zR_DataArray args;
    for (int i = 1; i <= nArgs; ++i) {
        lua_pushvalue(L, i);
        args.PushBack(PopData(L));
    }

    zR_DataArray results;
    std::string sFailure;
    try {
        handler(args, pUserValue, results);
    } catch (const std::exception& error) {
        // A native exception must not cross the interpreter's frames; it
        // becomes a script error of the calling script.
        sFailure = error.what();
    }
    if (!sFailure.empty())
        return luaL_error(L, "%s", sFailure.c_str());

    const int nResults = static_cast<int>(results.GetSize());
    luaL_checkstack(L, nResults, "too many results");
    for (const zR_Data* pResult : results.GetItems())
        PushData(pResult, L);
    return nResults;
}

bool zR_ScriptHub::CallFunction(const zR_DataScriptFunction& function, const zR_DataArray* pArgs)
{
    if (function.IsEmpty() || !m_pState)
        return false;
    lua_State* L = m_pState;
    const int nTop = lua_gettop(L);
    const int nArgs = pArgs ? static_cast<int>(pArgs->GetSize()) : 0;
    if (!lua_checkstack(L, nArgs + 2))
        return false;

    // Without a callable handler (a script replaced it) the call runs unhandled
    // rather than failing inside error handling.
    PushGlobalRaw(L, kBreakpointName);
    const int nHandler = lua_isfunction(L, -1) ? lua_gettop(L) : 0;
    const std::shared_ptr<zR_ScriptInterface> pScript = function.GetScript();
    if (!PushScriptValue(pScript.get(), L) || !lua_isfunction(L, -1)) {
        lua_settop(L, nTop);
        return false;
    }
    if (pArgs) {
        for (const zR_Data* pArg : pArgs->GetItems())
            PushData(pArg, L);
    }
    const int nStatus = lua_pcall(L, nArgs, LUA_MULTRET, nHandler);
    DisarmStepHook(L, &zR_ScriptHub::StepHook);
    if (nStatus != LUA_OK) {
        LogPrintf("Error: you try to execute code - lua error: %s", ErrorText(L, -1).c_str());
        lua_settop(L, nTop);
        return false;
    }
    lua_settop(L, nTop);
    return true;
}

bool zR_ScriptHub::CallEvent(const zR_DataScriptFunction& function, const std::string& sSender, bool bDeferred)
{
    if (function.IsEmpty())
        return false;
    if (bDeferred) {
        m_vDeferredCalls.push_back({function, sSender});
        return true;
    }
    zR_DataArray args;
    args.AddTable()->SetString("sender", sSender);
    return CallFunction(function, &args);
}

void zR_ScriptHub::RunDeferredCalls()
{
    if (m_vDeferredCalls.empty())
        return;
    std::vector<zR_DeferredScriptCall> vCalls;
    vCalls.swap(m_vDeferredCalls);
    for (const zR_DeferredScriptCall& call : vCalls)
        CallEvent(call.function, call.sSender, false);
}

int zR_ScriptHub::ReportScriptError(lua_State* L)
{
    const int nArgs = lua_gettop(L);
    zR_DataTable report;
    int nLevel = 0;
    if (nArgs >= 2 && lua_type(L, 1) == LUA_TSTRING && lua_type(L, 2) == LUA_TNUMBER) {
        // A script's own breakpoint: report where it stands and the next line
        // it reaches, then let go of the hook.
        const std::string sModule = lua_tostring(L, 1);
        report.SetString("module", sModule);
        report.Set("line", new zR_DataLong(zR_DataNumber::ToInt64(lua_tonumber(L, 2))));
        if (zR_ScriptHub* pHub = GetInstance())
            pHub->m_sBreakModule = sModule;
        lua_sethook(L, &zR_ScriptHub::StepHook, LUA_MASKLINE, 0);
        nLevel = 1;
    } else {
        report.SetString("crash", "1");
    }
    AddCallStack(L, nLevel, report);
    SendReport(report);
    if (nArgs == 0)
        return 0;
    lua_settop(L, 1);
    return 1;
}

void zR_ScriptHub::StepHook(lua_State* L, lua_Debug* pInfo)
{
    lua_sethook(L, nullptr, 0, 0);
    zR_DataTable report;
    zR_ScriptHub* pHub = GetInstance();
    report.SetString("module", pHub ? pHub->m_sBreakModule : std::string());
    report.Set("line", new zR_DataLong(pInfo->currentline));
    AddCallStack(L, 0, report);
    SendReport(report);
}

std::shared_ptr<zR_ScriptInterface> zR_ScriptHub::CompileScript(const std::string& sSource)
{
    return std::make_shared<zR_LuaScript>(sSource, m_pState);
}

bool zR_ScriptHub::CallScript(const zR_DataScriptFunction& function, const zR_DataArray* pArgs)
{
    return CallFunction(function, pArgs);
}

bool zR_ScriptHub::IsSameScript(const zR_ScriptInterface& first, const zR_ScriptInterface& second)
{
    lua_State* L = m_pState;
    if (!lua_checkstack(L, 2))
        return false;
    const int nTop = lua_gettop(L);
    if (!PushScriptValue(&first, L))
        lua_pushnil(L);
    if (!PushScriptValue(&second, L))
        lua_pushnil(L);
    const bool bSame = lua_rawequal(L, -1, -2) != 0;
    lua_settop(L, nTop);
    return bSame;
}

void zR_ScriptHub::SetGlobal(const std::string& sName, const zR_Data& value)
{
    SetGlobal(&value, sName, m_pState);
}

void zR_ScriptHub::RunQueuedCalls()
{
    RunDeferredCalls();
}

void zR_ScriptHub::QueueEvent(const zR_DataScriptFunction& function, const std::string& sSender)
{
    CallEvent(function, sSender, true);
}

void RegisterScriptFunction(const std::string& sNames, zR_ScriptHandler handler, void* pUserValue)
{
    if (zR_ScriptHub* pHub = zR_ScriptHub::GetInstance())
        pHub->RegisterFunction(sNames, handler, pUserValue);
}
