#include "script/script_hub.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "core/data/data_tree.h"
#include "core/log.h"
#include "core/messages/mediator.h"
#include "script/lua_libraries.h"
#include "script/lua_script.h"
#include "script/script_errors.h"
#include "script/script_values.h"

namespace {

zR_ScriptHub* g_pScriptHub = nullptr;

const char kBreakpointName[] = "__breakpoint";

// The global of that name, read past any metatable of the global table; the
// name's string is kept under nKey in the registry, which spares hashing it
// on every call.
void PushGlobalRaw(lua_State* L, int nKey)
{
    lua_pushglobaltable(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, nKey);
    lua_rawget(L, -2);
    lua_replace(L, -2);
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

// The argument and result arrays of native calls made while the function's
// own arrays are in use (a handler that runs a script that calls the same
// function again), kept from call to call with their room.
struct NativeCallFrame {
    zR_DataArray args;
    zR_DataArray results;
};

std::vector<std::unique_ptr<NativeCallFrame>> g_vNestedFrames;
size_t g_nNestedDepth = 0;

// Arguments are kept for the next call only when each is of few values, holds
// no script function (whose reference would keep the Lua function alive) and
// little text. A refill keeps within the same limits, so only a full
// conversion needs the check; what a handler adds to its own arguments is
// dropped by the next call's conversion at the latest.
constexpr size_t kMaxKeptValues = 256;
constexpr size_t kMaxKeptTextBytes = 4096;

struct KeepBudget {
    size_t nValues = 0;
    size_t nTextBytes = 0;

    bool Allows(const zR_Data* pValue)
    {
        if (!pValue)
            return true;
        if (++nValues > kMaxKeptValues)
            return false;
        switch (pValue->GetType()) {
        case Data_ScriptFunction:
            return false;
        case Data_String:
            nTextBytes += static_cast<const zR_DataString*>(pValue)->GetValue().size();
            return nTextBytes <= kMaxKeptTextBytes;
        case Data_Array:
            for (const zR_Data* pItem : static_cast<const zR_DataArray*>(pValue)->GetItems()) {
                if (!Allows(pItem))
                    return false;
            }
            return true;
        case Data_Table:
            for (const auto& entry : static_cast<const zR_DataTable*>(pValue)->GetItems()) {
                if (!Allows(entry.second))
                    return false;
            }
            return true;
        default:
            return true;
        }
    }
};

} // namespace

// A registered function's handler, and the arrays of its last call: the
// next call converts its arguments into the same nodes where their shapes
// allow, which spares making and dropping a tree per call.
struct zR_ScriptHub::NativeFunction {
    // One of the two is set.
    zR_ScriptHandler handler;
    zR_ScriptWriterHandler writer;
    zR_ScriptShortcut shortcut;
    void* pUserValue;
    // The row's text for the reference page; null when registered without one.
    const char* szDoc;
    zR_DataArray args;
    zR_DataArray results;
    std::vector<uint32_t> vKeyHints;
    bool bBusy = false;
};

namespace {

// The arrays of one native call: the function's own, or a nested frame when
// they are taken. Also undone when a script error unwinds the call.
class NativeCallScope {
public:
    explicit NativeCallScope(zR_ScriptHub::NativeFunction& function) : m_function(function)
    {
        if (!function.bBusy) {
            function.bBusy = true;
            m_pArgs = &function.args;
            m_pResults = &function.results;
            return;
        }
        if (g_nNestedDepth == g_vNestedFrames.size())
            g_vNestedFrames.push_back(std::make_unique<NativeCallFrame>());
        NativeCallFrame& frame = *g_vNestedFrames[g_nNestedDepth++];
        m_pArgs = &frame.args;
        m_pResults = &frame.results;
    }
    ~NativeCallScope()
    {
        m_pResults->Clear();
        if (m_pArgs != &m_function.args) {
            m_pArgs->Clear();
            --g_nNestedDepth;
            return;
        }
        if (!m_bKeep)
            m_pArgs->Clear();
        m_function.bBusy = false;
    }
    NativeCallScope(const NativeCallScope&) = delete;
    NativeCallScope& operator=(const NativeCallScope&) = delete;

    // The arguments on the stack, converted into the nodes of the last call
    // when every one of them fits.
    zR_DataArray& ConvertArguments(lua_State* L)
    {
        zR_DataArray& args = *m_pArgs;
        const int nArgs = lua_gettop(L);
        if (m_pArgs == &m_function.args && args.GetSize() == static_cast<size_t>(nArgs) && nArgs > 0) {
            bool bRefilled = true;
            for (int i = 0; i < nArgs && bRefilled; ++i) {
                lua_pushvalue(L, i + 1);
                bRefilled = RefillData(args.GetItems()[i], L, m_function.vKeyHints);
            }
            if (bRefilled) {
                m_bKeep = true;
                return args;
            }
        }
        args.Clear();
        // Each argument converts from a copy on top, so they arrive in order.
        bool bKeep = true;
        for (int i = 1; i <= nArgs; ++i) {
            lua_pushvalue(L, i);
            args.PushBack(zR_ScriptHub::PopData(L));
            bKeep = bKeep && KeepBudget().Allows(args.GetItems().back());
        }
        m_bKeep = bKeep;
        return args;
    }

    zR_DataArray& Results() { return *m_pResults; }

private:
    zR_ScriptHub::NativeFunction& m_function;
    zR_DataArray* m_pArgs;
    zR_DataArray* m_pResults;
    bool m_bKeep = false;
};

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
// private, which it returns. The head takes no line of its own: the script's
// lines keep their numbers in every error and traceback.
std::string WrapModule(const std::string& sHead, const std::string& sText, const std::string& sTail)
{
    return sHead + " local public = {}; local private = {}; " + sText + "\nreturn public;\nend;\n" + sTail;
}

// The chunk's name as Lua's messages show it: [string "name"], cut when long.
std::string ChunkId(lua_State* L, const std::string& sChunkName)
{
    if (luaL_loadbufferx(L, "", 0, sChunkName.c_str(), "t") != LUA_OK) {
        lua_pop(L, 1);
        return std::string();
    }
    lua_Debug info;
    lua_getinfo(L, ">S", &info);
    return info.short_src;
}

// A message placed in the chunk ("[string "lvl"]:6: ...") with the file and
// line beside it; any other message as it is.
std::string NameFileOfLine(const std::string& sMessage, const std::string& sChunkId, const std::string& sFile)
{
    const size_t nFirst = sChunkId.size() + 1;
    if (sFile.empty() || sChunkId.empty() || sMessage.size() <= nFirst ||
        sMessage.compare(0, sChunkId.size(), sChunkId) != 0 || sMessage[sChunkId.size()] != ':')
        return sMessage;
    size_t nEnd = nFirst;
    while (nEnd < sMessage.size() && sMessage[nEnd] >= '0' && sMessage[nEnd] <= '9')
        ++nEnd;
    if (nEnd == nFirst || nEnd == sMessage.size() || sMessage[nEnd] != ':')
        return sMessage;
    return sMessage + " (" + sFile + ":" + sMessage.substr(nFirst, nEnd - nFirst) + ")";
}

} // namespace

zR_ScriptHub::zR_ScriptHub()
    : m_pState(luaL_newstate())
    , m_pLifeToken(std::make_shared<const char>('\0'))
{
    OpenLuaLibraries(m_pState);
    lua_pushcfunction(m_pState, &zR_ScriptHub::ReportScriptError);
    lua_setglobal(m_pState, kBreakpointName);
    lua_pushstring(m_pState, kBreakpointName);
    m_nBreakpointKey = luaL_ref(m_pState, LUA_REGISTRYINDEX);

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

zR_DataScriptFunction zR_ScriptHub::CompileFunction(const std::string& sSource)
{
    return zR_DataScriptFunction(CompileScript(sSource));
}

bool zR_ScriptHub::LoadModuleScript(const std::string& sText, const std::string& sModuleName,
                                    const std::string& sFile)
{
    lua_State* L = m_pState;
    const int nTop = lua_gettop(L);
    const std::string sInit = QuoteLuaString("__" + sModuleName + "_init");
    const std::string sSource = WrapModule("_ENV[" + sInit + "] = function ()", sText,
                                           "_ENV[" + QuoteLuaString(sModuleName) + "] = _ENV[" + sInit + "] ()\n");
    const bool bCompiled = LoadModuleChunk(sText, sSource, sModuleName, sFile);
    if (bCompiled) {
        const int nStatus = lua_pcall(L, 0, 0, 0);
        DisarmStepHook(L, &zR_ScriptHub::StepHook);
        if (nStatus != LUA_OK)
            LogModuleRunError(sModuleName);
        else if (!sFile.empty())
            NoteModuleGlobal(sModuleName, sFile);
    }
    lua_settop(L, nTop);
    return bCompiled;
}

zR_DataScriptFunction zR_ScriptHub::LoadModuleInstanceScript(const std::string& sText,
                                                             const std::string& sModuleName,
                                                             const std::string& sFile)
{
    lua_State* L = m_pState;
    const int nTop = lua_gettop(L);
    const std::string sSource = WrapModule("function __LoadLuaModuleToTable_init ()", sText,
                                           "return __LoadLuaModuleToTable_init ();\n");
    zR_DataScriptFunction result;
    if (LoadModuleChunk(sText, sSource, sModuleName, sFile)) {
        const int nStatus = lua_pcall(L, 0, 1, 0);
        DisarmStepHook(L, &zR_ScriptHub::StepHook);
        if (nStatus == LUA_OK) {
            const int nReference = luaL_ref(L, LUA_REGISTRYINDEX);
            result = zR_DataScriptFunction(std::make_shared<zR_LuaScript>(nReference, L));
        } else {
            LogModuleRunError(sModuleName);
        }
    }
    lua_settop(L, nTop);
    return result;
}

void zR_ScriptHub::NoteModuleGlobal(const std::string& sModuleName, const std::string& sFile)
{
    const std::string& sOwner = m_mGlobalModuleFiles.emplace(sModuleName, sFile).first->second;
    if (sOwner != sFile && m_warnedModuleFiles.emplace(sModuleName, sFile).second)
        LogPrintf("Warning: %s takes the module name %s, which %s has; the global %s now holds the table of %s",
                  sFile.c_str(), sModuleName.c_str(), sOwner.c_str(), sModuleName.c_str(), sFile.c_str());
}

void zR_ScriptHub::LogModuleRunError(const std::string& sModuleName)
{
    LogPrintf("Error: module %s try to run - lua error: %s", sModuleName.c_str(),
              NameModuleFile(ErrorText(m_pState, -1)).c_str());
}

bool zR_ScriptHub::LoadModuleChunk(const std::string& sText, const std::string& sSource,
                                   const std::string& sModuleName, const std::string& sFile)
{
    lua_State* L = m_pState;
    std::string sChunkName = sModuleName;
    std::string sChunkId = sFile.empty() ? std::string() : ChunkId(L, sModuleName);
    const auto itTaken = m_mModuleFiles.find(sChunkId);
    if (itTaken != m_mModuleFiles.end() && itTaken->second != sFile) {
        // Another file's lines go by that chunk name already: this file's go
        // by the file, which Lua's messages then name themselves.
        sChunkName = "@" + sFile;
        sChunkId.clear();
    }
    // The text on its own first: a block it leaves open would otherwise be
    // placed on the wrapper's lines (opened on line 1, closed after the text).
    int nStatus = luaL_loadbufferx(L, sText.data(), sText.size(), sChunkName.c_str(), "t");
    if (nStatus == LUA_OK) {
        lua_pop(L, 1);
        nStatus = luaL_loadbufferx(L, sSource.data(), sSource.size(), sChunkName.c_str(), "t");
    }
    if (nStatus != LUA_OK) {
        LogPrintf("Error: module %s try to compile - lua error: %s", sModuleName.c_str(),
                  NameFileOfLine(ErrorText(L, -1), sChunkId, sFile).c_str());
        lua_pop(L, 1);
        return false;
    }
    if (!sChunkId.empty())
        m_mModuleFiles[sChunkId] = sFile;
    return true;
}

std::string zR_ScriptHub::NameModuleFile(const std::string& sMessage) const
{
    for (const auto& [sChunkId, sFile] : m_mModuleFiles) {
        const std::string sNamed = NameFileOfLine(sMessage, sChunkId, sFile);
        if (sNamed != sMessage)
            return sNamed;
    }
    return sMessage;
}

void zR_ScriptHub::RegisterFunction(const std::string& sNames, zR_ScriptHandler handler, void* pUserValue)
{
    RegisterNative(sNames, handler, nullptr, nullptr, pUserValue, nullptr);
}

void zR_ScriptHub::RegisterFunction(const std::string& sNames, zR_ScriptWriterHandler writer, void* pUserValue)
{
    RegisterNative(sNames, nullptr, writer, nullptr, pUserValue, nullptr);
}

void zR_ScriptHub::RegisterNative(const std::string& sNames, zR_ScriptHandler handler, zR_ScriptWriterHandler writer,
                                  zR_ScriptShortcut shortcut, void* pUserValue, const char* szDoc)
{
    lua_State* L = m_pState;
    const int nTop = lua_gettop(L);
    m_vNatives.push_back(std::make_unique<NativeFunction>());
    NativeFunction& function = *m_vNatives.back();
    function.handler = handler;
    function.writer = writer;
    function.shortcut = shortcut;
    function.pUserValue = pUserValue;
    function.szDoc = szDoc;
    lua_pushlightuserdata(L, &function);
    lua_pushcclosure(L, &zR_ScriptHub::InvokeNative, 1);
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

void zR_ScriptHub::RegisterFunctions(const zR_ScriptFunctionRow* pRows, size_t nCount, void* pUserValue)
{
    for (size_t i = 0; i < nCount; ++i)
        RegisterNative(pRows[i].szNames, pRows[i].handler, pRows[i].writer, pRows[i].shortcut, pUserValue,
                       pRows[i].szDoc);
}

const char* zR_ScriptHub::GetFunctionDoc(lua_State* L, int nIndex)
{
    if (lua_tocfunction(L, nIndex) != &zR_ScriptHub::InvokeNative || !lua_getupvalue(L, nIndex, 1))
        return nullptr;
    const auto* pFunction = static_cast<const NativeFunction*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return pFunction ? pFunction->szDoc : nullptr;
}

int zR_ScriptHub::InvokeNative(lua_State* L)
{
    auto& function = *static_cast<NativeFunction*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (function.shortcut) {
        const int nResults = function.shortcut(L, function.pUserValue);
        if (nResults >= 0)
            return nResults;
    }
    NativeCallScope scope(function);
    zR_DataArray& args = scope.ConvertArguments(L);
    zR_DataArray& results = scope.Results();
    zR_LuaResultWriter writer(L);
    std::string sFailure;
    try {
        if (function.writer)
            function.writer(args, function.pUserValue, writer);
        else
            function.handler(args, function.pUserValue, results);
    } catch (const std::exception& error) {
        // A native exception must not cross the interpreter's frames; it
        // becomes a script error of the calling script.
        sFailure = error.what();
    }
    if (!sFailure.empty())
        return luaL_error(L, "%s", sFailure.c_str());
    if (function.writer)
        return writer.GetCount();

    const int nResults = static_cast<int>(results.GetSize());
    luaL_checkstack(L, nResults, "too many results");
    for (const zR_Data* pResult : results.GetItems())
        PushData(pResult, L);
    return nResults;
}

bool zR_ScriptHub::CallFunction(const zR_DataScriptFunction& function, const zR_DataArray* pArgs)
{
    const auto pushArguments = [](lua_State* L, const void* pContext) {
        for (const zR_Data* pArg : static_cast<const zR_DataArray*>(pContext)->GetItems())
            PushData(pArg, L);
    };
    return CallFunction(function, pArgs ? static_cast<int>(pArgs->GetSize()) : 0, pushArguments, pArgs);
}

bool zR_ScriptHub::CallFunction(const zR_DataScriptFunction& function, int nArgs,
                                void (*pushArguments)(lua_State*, const void*), const void* pContext)
{
    if (function.IsEmpty() || !m_pState)
        return false;
    lua_State* L = m_pState;
    const int nTop = lua_gettop(L);
    if (!lua_checkstack(L, nArgs + 2))
        return false;

    // Without a callable handler (a script replaced it) the call runs unhandled
    // rather than failing inside error handling.
    PushGlobalRaw(L, m_nBreakpointKey);
    const int nHandler = lua_isfunction(L, -1) ? lua_gettop(L) : 0;
    // The caller holds the function for the call; the script is not used
    // past the push.
    if (!PushScriptValue(function.GetScriptInterface(), L) || !lua_isfunction(L, -1)) {
        lua_settop(L, nTop);
        return false;
    }
    if (nArgs > 0)
        pushArguments(L, pContext);
    const int nStatus = lua_pcall(L, nArgs, LUA_MULTRET, nHandler);
    DisarmStepHook(L, &zR_ScriptHub::StepHook);
    if (nStatus != LUA_OK) {
        LogPrintf("Error: you try to execute code - lua error: %s", NameModuleFile(ErrorText(L, -1)).c_str());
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

std::shared_ptr<zR_ScriptInterface> zR_ScriptHub::CompileScript(const std::string& sSource)
{
    std::string sError;
    auto pScript = std::make_shared<zR_LuaScript>(sSource, m_pState, m_pTextOwner ? &sError : nullptr);
    if (!sError.empty() && m_reportedTexts.insert(sSource).second) {
        const std::string sPlace = m_pTextOwner->m_sPlace.empty() ? "" : " (" + m_pTextOwner->m_sPlace + ")";
        LogPrintf("Error: the script \"%s\" of object %s does not compile: %s%s", sSource.c_str(),
                  m_pTextOwner->m_sObject.c_str(), sError.c_str(), sPlace.c_str());
    }
    return pScript;
}

zR_ScriptTextOwner::zR_ScriptTextOwner(std::string sObject, std::string sPlace)
    : m_pHub(zR_ScriptHub::GetInstance())
    , m_sObject(std::move(sObject))
    , m_sPlace(std::move(sPlace))
{
    if (m_pHub) {
        m_pPrevious = m_pHub->m_pTextOwner;
        m_pHub->m_pTextOwner = this;
    }
}

zR_ScriptTextOwner::~zR_ScriptTextOwner()
{
    if (m_pHub && zR_ScriptHub::GetInstance() == m_pHub)
        m_pHub->m_pTextOwner = m_pPrevious;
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

void RegisterScriptFunctions(const zR_ScriptFunctionRow* pRows, size_t nCount, void* pUserValue)
{
    if (zR_ScriptHub* pHub = zR_ScriptHub::GetInstance())
        pHub->RegisterFunctions(pRows, nCount, pUserValue);
}
