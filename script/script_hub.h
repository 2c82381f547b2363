// The host of the one Lua state that module scripts, object events, message
// subscriptions and triggers run in.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/data/data_script_function.h"
#include "core/data/script_interface.h"
#include "core/engine/script_queue_seam.h"
#include "scene/objects/script_event_queue.h"
#include "script/deferred_script_call.h"
#include "script/script_handler.h"

class zR_Data;
class zR_DataArray;
class zR_ScriptTextOwner;
struct lua_Debug;
struct lua_State;

// Core code reaches the host through zR_ScriptInterface::Host and scene objects
// queue their event scripts through zR_ScriptEventQueue, both of which the hub
// installs for its lifetime; the engine runs its queue through
// zR_ScriptQueueSeam.
class zR_ScriptHub : public zR_ScriptInterface::Host, public zR_ScriptQueueSeam, public zR_ScriptEventQueue {
public:
    // Creates the state with its libraries and becomes the instance. One hub
    // at a time.
    zR_ScriptHub();
    // Drops the script subscriptions on the bus and the queued calls while the
    // state is still open, then closes it.
    ~zR_ScriptHub() override;
    zR_ScriptHub(const zR_ScriptHub&) = delete;
    zR_ScriptHub& operator=(const zR_ScriptHub&) = delete;

    // Null outside the hub's lifetime.
    static zR_ScriptHub* GetInstance();

    lua_State* GetLuaState() const { return m_pState; }

    // One data value as one Lua value; null pushes nil.
    static void PushData(const zR_Data* pValue, lua_State* L);
    // Pops the top value and answers it as a new node owned by the caller.
    // A table met again inside itself converts to null, with one warning.
    static zR_Data* PopData(lua_State* L);
    static void SetGlobal(const zR_Data* pValue, const std::string& sName, lua_State* L);
    // A new node; of the null kind when the global is absent.
    static zR_Data* GetGlobal(const std::string& sName, lua_State* L);

    // Empty when the text is empty or does not compile (said in a line while
    // a zR_ScriptTextOwner lives).
    zR_DataScriptFunction CompileFunction(const std::string& sSource);

    // One line per stack level of L (the main state when null), innermost
    // first: kind, source, name, current line, each followed by a tab.
    std::string GetCallStack(lua_State* L = nullptr);

    // Runs a module's script inside a function whose locals public and
    // private are in scope; the global named after the module gets public.
    // The error lines of a compile or a call that stops in the script's lines
    // name sFile, the script's file, with the line (when it is given). An
    // error that stops the top level is logged as compile errors are. False
    // when the script does not compile: none of its lines ran.
    bool LoadModuleScript(const std::string& sText, const std::string& sModuleName,
                          const std::string& sFile = std::string());
    // The same without the global: answers public as a reference (empty on
    // any error).
    zR_DataScriptFunction LoadModuleInstanceScript(const std::string& sText, const std::string& sModuleName,
                                                   const std::string& sFile = std::string());

    // Names are separated by runs of ";" and blanks; a dotted name creates the
    // tables on its way. All names share one Lua function.
    void RegisterFunction(const std::string& sNames, zR_ScriptHandler handler, void* pUserValue);
    // The same for a handler that writes its results.
    void RegisterFunction(const std::string& sNames, zR_ScriptWriterHandler writer, void* pUserValue);
    // Every row of a group's table, each with the same user value.
    void RegisterFunctions(const zR_ScriptFunctionRow* pRows, size_t nCount, void* pUserValue);
    template <size_t N>
    void RegisterFunctions(const zR_ScriptFunctionRow (&rows)[N], void* pUserValue)
    {
        RegisterFunctions(rows, N, pUserValue);
    }
    // The doc of the row that registered the function at nIndex; null for a
    // value that is no registered function or was registered without a row.
    static const char* GetFunctionDoc(lua_State* L, int nIndex);

    // Protected call with the array's elements as arguments; results are
    // dropped. False when the function is empty or the call failed.
    bool CallFunction(const zR_DataScriptFunction& function, const zR_DataArray* pArgs);
    // The same call with nArgs arguments that pushArguments(L, pContext)
    // pushes onto the state itself; room for them is made first.
    bool CallFunction(const zR_DataScriptFunction& function, int nArgs,
                      void (*pushArguments)(lua_State*, const void*), const void* pContext);
    // Calls with one argument {sender = sSender}, or queues the call for the
    // next RunDeferredCalls.
    bool CallEvent(const zR_DataScriptFunction& function, const std::string& sSender, bool bDeferred);
    // Calls queued while this runs wait for the next pass.
    void RunDeferredCalls();
    size_t GetDeferredCallCount() const { return m_vDeferredCalls.size(); }

    // The global "__breakpoint": as message handler of every protected call
    // it sends the crash report. Called by a script as
    // __breakpoint(module, line) it reports that place, then once more the
    // next line the same call reaches, and switches its line hook off again.
    static int ReportScriptError(lua_State* L);

    // zR_ScriptInterface::Host; the texts of objects' properties come this
    // way, and a zR_ScriptTextOwner logs theirs.
    std::shared_ptr<zR_ScriptInterface> CompileScript(const std::string& sSource) override;
    bool CallScript(const zR_DataScriptFunction& function, const zR_DataArray* pArgs) override;
    bool IsSameScript(const zR_ScriptInterface& first, const zR_ScriptInterface& second) override;
    void SetGlobal(const std::string& sName, const zR_Data& value) override;

    // zR_ScriptQueueSeam: RunDeferredCalls.
    void RunQueuedCalls() override;

    // zR_ScriptEventQueue: CallEvent, deferred.
    void QueueEvent(const zR_DataScriptFunction& function, const std::string& sSender) override;

    // Expires when the state closes; references taken from this state check
    // it so that a late holder never touches a closed state.
    std::weak_ptr<const void> GetLifeToken() const { return m_pLifeToken; }

    // A registered function; its closures point at it.
    struct NativeFunction;

private:
    friend class zR_ScriptTextOwner;
    static int InvokeNative(lua_State* L);
    void RegisterNative(const std::string& sNames, zR_ScriptHandler handler, zR_ScriptWriterHandler writer,
                        zR_ScriptShortcut shortcut, void* pUserValue, const char* szDoc);
    static void StepHook(lua_State* L, lua_Debug* pInfo);
    // Loads a module wrapper (sSource, around the script sText) and keeps its
    // file for the error lines of later calls; logs the compile error and
    // answers false.
    bool LoadModuleChunk(const std::string& sText, const std::string& sSource, const std::string& sModuleName,
                         const std::string& sFile);
    // The first file whose table became the global of its module name keeps
    // the name; another file that replaces that table is warned about once.
    void NoteModuleGlobal(const std::string& sModuleName, const std::string& sFile);
    // The error on top of the stack, which stopped a module's top level.
    void LogModuleRunError(const std::string& sModuleName);
    // The message with the module file and line beside its place, when it
    // is placed in a module's script.
    std::string NameModuleFile(const std::string& sMessage) const;

    std::vector<zR_DeferredScriptCall> m_vDeferredCalls;
    // Freed after the state closes: finalizers may still call them.
    std::vector<std::unique_ptr<NativeFunction>> m_vNatives;
    lua_State* m_pState;
    // The registry's reference to the name of the error handler's global.
    int m_nBreakpointKey = 0;
    std::string m_sBreakModule;
    // The file of each module script, under its chunk's name as Lua's
    // messages show it.
    std::map<std::string, std::string> m_mModuleFiles;
    // The first file of each module name loaded as a global table, and the
    // other files warned about, as pairs of name and file.
    std::map<std::string, std::string> m_mGlobalModuleFiles;
    std::set<std::pair<std::string, std::string>> m_warnedModuleFiles;
    // The innermost zR_ScriptTextOwner, and the texts said not to compile.
    const zR_ScriptTextOwner* m_pTextOwner = nullptr;
    std::set<std::string> m_reportedTexts;
    std::shared_ptr<const char> m_pLifeToken;
    zR_ScriptInterface::Host* m_pPreviousHost;
    zR_ScriptEventQueue* m_pPreviousEventQueue;
};

// While one lives, a script text of an object's properties (an event, a
// trigger) that does not compile is logged, once per text, with the object's
// name and, when given, the place it was written at ("file:line"); the
// object's event is dead otherwise, and nothing would say why.
class zR_ScriptTextOwner {
public:
    explicit zR_ScriptTextOwner(std::string sObject, std::string sPlace = std::string());
    ~zR_ScriptTextOwner();
    zR_ScriptTextOwner(const zR_ScriptTextOwner&) = delete;
    zR_ScriptTextOwner& operator=(const zR_ScriptTextOwner&) = delete;

private:
    friend class zR_ScriptHub;
    zR_ScriptHub* m_pHub;
    const zR_ScriptTextOwner* m_pPrevious = nullptr;
    std::string m_sObject;
    std::string m_sPlace;
};

// RegisterFunction on the instance; does nothing without one.
void RegisterScriptFunction(const std::string& sNames, zR_ScriptHandler handler, void* pUserValue);
// RegisterFunctions on the instance; does nothing without one.
void RegisterScriptFunctions(const zR_ScriptFunctionRow* pRows, size_t nCount, void* pUserValue);
template <size_t N>
void RegisterScriptFunctions(const zR_ScriptFunctionRow (&rows)[N], void* pUserValue)
{
    RegisterScriptFunctions(rows, N, pUserValue);
}
