// zr.msg, zr.mod, zr.reshub, zr.strings, zr.config, zr.file: the bus, module
// loads, the string table, the configuration and the data files.
#include "script/api/engine_script_api.h"

#include <array>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include <lua.hpp>

#include "core/data/data_tree.h"
#include "core/data/script_interface.h"
#include "core/files/file_manager.h"
#include "core/formats/config.h"
#include "core/formats/string_table.h"
#include "core/log.h"
#include "core/messages/mediator.h"
#include "core/messages/message_id.h"
#include "core/messages/message_names.h"
#include "core/res_hub.h"
#include "script/api/script_args.h"
#include "script/module_loader.h"
#include "script/script_hub.h"
#include "script/script_values.h"

using namespace zr_script_args;

namespace {

// The given table is this call's own conversion of the script's table, so
// listeners answer into it rather than into a copy; the script still gets a
// table of its own back.
void MsgSend(zR_DataArray& args, void*, zR_ScriptResultWriter& results)
{
    zR_DataTable empty;
    zR_DataTable* pPayload = &empty;
    if (Table(args, 1))
        pPayload = args.AtIndex(1)->AsTable();
    if (zR_Mediator* pBus = zR_Mediator::GetInstance()) {
        // A name given as text is looked up where it is, without a copy.
        const zR_Data* pName = At(args, 0);
        if (pName && pName->GetType() == Data_String)
            pBus->Send(pBus->GetMessageId(static_cast<const zR_DataString*>(pName)->GetValue()), pPayload);
        else
            pBus->Send(pBus->GetMessageId(String(args, 0)), pPayload);
    }
    results.Push(pPayload);
}

// The sends made without a data tree: a text name and a table of at most
// this many text keys, whose values are booleans, numbers and texts, to
// subscribers that are all script functions. Every other send, whatever it
// holds or whoever hears it, takes MsgSend.
constexpr int kMaxPlainKeys = 32;

// The stack of such a send: the name at 1, the table (or whatever stands in
// for it) at 2, then for each key the key and the value it would have after
// a data tree, in the table's own order; aOrder puts them in the data
// table's.
struct PlainSend {
    int nPairs = 0;
    std::array<int, kMaxPlainKeys> aOrder;
};

constexpr int kFirstPair = 3;

// The string at nIndex whole; false when a NUL in it would cut it short, as
// a data tree keeps a text up to its first NUL.
bool WholeText(lua_State* L, int nIndex, std::string_view& sText)
{
    size_t nLength = 0;
    const char* szText = lua_tolstring(L, nIndex, &nLength);
    sText = std::string_view(szText, nLength);
    return std::strlen(szText) == nLength;
}

std::string_view KeyOf(lua_State* L, int nPair)
{
    size_t nLength = 0;
    const char* szKey = lua_tolstring(L, kFirstPair + 2 * nPair, &nLength);
    return std::string_view(szKey, nLength);
}

// Pushes the pairs of the table at 2 and puts them in key order; false (the
// caller resets the stack) when the table is not plain.
bool GatherPlainPairs(lua_State* L, PlainSend& send)
{
    if (!lua_checkstack(L, 2 * kMaxPlainKeys + 8))
        return false;
    lua_pushnil(L);
    while (lua_next(L, 2) != 0) {
        const int nValue = lua_gettop(L);
        if (send.nPairs == kMaxPlainKeys || lua_type(L, nValue - 1) != LUA_TSTRING)
            return false;
        // A cut key could meet another.
        std::string_view sKey;
        if (!WholeText(L, nValue - 1, sKey))
            return false;
        if (!PushScalarAsData(L, nValue))
            return false;
        lua_replace(L, nValue);
        lua_pushvalue(L, nValue - 1);
        ++send.nPairs;
    }
    const zR_DataTable::KeyLess less;
    for (int i = 0; i < send.nPairs; ++i) {
        int j = i;
        for (; j > 0 && less(KeyOf(L, i), KeyOf(L, send.aOrder[j - 1])); --j)
            send.aOrder[j] = send.aOrder[j - 1];
        send.aOrder[j] = i;
    }
    return true;
}

// The table PushData would make of the data table: its size, then its keys
// in order.
void PushPlainTable(lua_State* L, const PlainSend& send)
{
    lua_createtable(L, 0, send.nPairs);
    for (int i = 0; i < send.nPairs; ++i) {
        const int nKey = kFirstPair + 2 * send.aOrder[i];
        lua_pushvalue(L, nKey);
        lua_pushvalue(L, nKey + 1);
        lua_rawset(L, -3);
    }
}

// MsgSend's own answers for a plain send. Subscribers are called on the
// hub's state through the hub, as ScriptListener calls them; the stack
// indices hold since calls only push above them.
int SendPlain(lua_State* L, void*)
{
    zR_ScriptHub* pHub = zR_ScriptHub::GetInstance();
    zR_Mediator* pBus = zR_Mediator::GetInstance();
    const int nArgs = lua_gettop(L);
    if (!pHub || !pBus || pHub->GetLuaState() != L || zR_ScriptInterface::GetHost() != pHub || nArgs < 1 ||
        nArgs > 2 || lua_type(L, 1) != LUA_TSTRING)
        return -1;
    std::string_view sName;
    if (!WholeText(L, 1, sName))
        return -1;
    // An unknown name is made into an id, and exported, by MsgSend.
    const zR_MessageId* pId = FindMessageId(sName);
    if (!pId || pId == &Message_Null)
        return -1;
    PlainSend send;
    lua_settop(L, 2);
    // Anything but a table sends an empty one.
    if (lua_istable(L, 2) && !GatherPlainPairs(L, send)) {
        lua_settop(L, nArgs);
        return -1;
    }
    // Looked at after the gathering, whose allocations may run finalizers:
    // from here to the walk's own copy of the list no script code runs.
    const zR_Mediator::WrapperList* pListeners = pBus->FindListeners(*pId);
    if (pListeners) {
        for (const auto& pListener : *pListeners) {
            if (pListener->GetType() != zR_Mediator::ListenerInterface::Kind_Script) {
                lua_settop(L, nArgs);
                return -1;
            }
        }
    }
    const auto pushArguments = [](lua_State* pState, const void* pSend) {
        lua_pushvalue(pState, 1);
        PushPlainTable(pState, *static_cast<const PlainSend*>(pSend));
    };
    zR_Mediator::DeliverTo(pListeners, [&](zR_Mediator::ListenerInterface& listener) {
        pHub->CallFunction(static_cast<zR_Mediator::ScriptListener&>(listener).GetFunction(), 2, pushArguments,
                           &send);
    });
    PushPlainTable(L, send);
    return 1;
}

// The function argument must be a function value: a text would compile into
// a new function that no later Unsubscribe could name.
const zR_DataScriptFunction* FunctionValue(const zR_DataArray& args, size_t nIndex)
{
    const zR_Data* pData = At(args, nIndex);
    return pData && pData->GetType() == Data_ScriptFunction ? static_cast<const zR_DataScriptFunction*>(pData)
                                                            : nullptr;
}

void MsgSubscribe(zR_DataArray& args, void*, zR_DataArray&)
{
    const zR_DataScriptFunction* pFunction = FunctionValue(args, 1);
    zR_Mediator* pBus = zR_Mediator::GetInstance();
    if (pBus && pFunction && Has(args, 0))
        pBus->SubscribeScript(String(args, 0), *pFunction);
}

void MsgUnsubscribe(zR_DataArray& args, void*, zR_DataArray&)
{
    const zR_DataScriptFunction* pFunction = FunctionValue(args, 1);
    zR_Mediator* pBus = zR_Mediator::GetInstance();
    if (pBus && pFunction && Has(args, 0))
        pBus->UnsubscribeScript(String(args, 0), *pFunction);
}

void ModLoad(zR_DataArray& args, void*, zR_DataArray&)
{
    if (Has(args, 0))
        LoadModule(String(args, 0));
}

void ModLoadInstance(zR_DataArray& args, void*, zR_DataArray& results)
{
    if (!Has(args, 0))
        return;
    const zR_Data* pAttach = At(args, 1);
    const bool bAttach = pAttach && pAttach->GetType() == Data_Bool && pAttach->GetBool();
    std::string sPrefix;
    if (const zR_Data* pPrefix = At(args, 2)) {
        const int nType = pPrefix->GetType();
        if (nType == Data_Int || nType == Data_Long || nType == Data_Float || nType == Data_Bool ||
            nType == Data_String)
            sPrefix = pPrefix->GetString();
    }
    const zR_DataScriptFunction instance = LoadModuleInstance(String(args, 0), bAttach, sPrefix);
    if (instance.IsEmpty())
        results.PushBack(new zR_Data());
    else
        results.PushClone(instance);
}

void ResHubClearUsedRes(zR_DataArray&, void*, zR_DataArray&)
{
    if (zR_ResHub* pCache = zR_ResHub::GetInstance())
        pCache->ClearUsedRes(false);
}

void StringGet(zR_DataArray& args, void*, zR_DataArray& results)
{
    zR_StringTable* pStrings = zR_StringTable::GetInstance();
    if (!pStrings) {
        results.AddString("");
        return;
    }
    results.AddString(pStrings->Format(String(args, 0), String(args, 1), String(args, 2), String(args, 3),
                                       String(args, 4), String(args, 5)));
}

void StringLoad(zR_DataArray& args, void*, zR_DataArray&)
{
    zR_StringTable* pStrings = zR_StringTable::GetInstance();
    if (pStrings && Has(args, 0))
        pStrings->Load(String(args, 0));
}

void ConfigGetData(zR_DataArray& args, void*, zR_DataArray& results)
{
    if (Count(args) == 0) {
        LogPrintf("Error: empty key in zr.config.GetData");
        return;
    }
    const zR_Config* pConfig = zR_Config::GetInstance();
    if (!pConfig)
        return;
    if (const zR_Data* pValue = FindDataByPath(pConfig->GetRoot().get(), String(args, 0)))
        results.PushClone(*pValue);
}

void FileIsExist(zR_DataArray& args, void*, zR_DataArray& results)
{
    zR_FileManager* pFiles = zR_FileManager::GetInstance();
    results.AddBool(pFiles && Has(args, 0) && pFiles->FindFile(String(args, 0)) == 0);
}

void FileGetFileText(zR_DataArray& args, void*, zR_DataArray& results)
{
    zR_FileManager* pFiles = zR_FileManager::GetInstance();
    std::vector<std::uint8_t> vBytes;
    if (!pFiles || pFiles->ReadFile(String(args, 0), vBytes, 0) != zR_FileManager::Read_Ok) {
        results.AddBool(false);
        return;
    }
    // The text ends at its first zero byte.
    const char* szBegin = reinterpret_cast<const char*>(vBytes.data());
    results.AddString(std::string(szBegin, strnlen(szBegin, vBytes.size())));
}

void FileHasFreeSpace(zR_DataArray& args, void*, zR_DataArray& results)
{
    if (Count(args) == 0) {
        LogPrintf("Error: args is empty");
        return;
    }
    if (Count(args) < 2) {
        LogPrintf("Error: number of args must be 2");
        return;
    }
    const zR_Data* pBytes = At(args, 1);
    if (!pBytes || (pBytes->GetType() != Data_Int && pBytes->GetType() != Data_Long)) {
        LogPrintf("Error: secong arg must be long int or int");
        return;
    }
    const std::uint32_t nBytes = static_cast<std::uint32_t>(pBytes->GetLong());
    zR_FileManager* pFiles = zR_FileManager::GetInstance();
    results.AddBool(pFiles && pFiles->HasFreeSpace(String(args, 0), nBytes));
}

const zR_ScriptFunctionRow kMessageFunctions[] = {
    {"zr.msg.Send;MsgSend;SendMessage", MsgSend, SendPlain,
     "Sends a message now: every listener of that name runs before the call returns, in the order they "
     "subscribed. Listeners of the engine and the game answer requests by writing keys into the payload, such "
     "as `result`; script listeners get a copy of it."
     "|name: string, the message's name, such as `Request_Application_GetMatrix`; a name never used before "
     "becomes a new message"
     "|payload: table, the message's keys and values; none, or a list or any other value, sends an empty table"
     "|-> table, the payload as the listeners left it (a table of its own, not the one given)"},
    {"zr.msg.Subscribe;MsgSubscribe", MsgSubscribe,
     "Calls a function for every later message of that name; subscribing the same function to the same name "
     "again keeps one subscription."
     "|name: string, the message's name"
     "|listener: function, called with the message's name and a copy of its payload; a text or any other value "
     "subscribes nothing"
     "|-> nothing"},
    {"zr.msg.Unsubscribe;MsgUnsubscribe", MsgUnsubscribe,
     "Stops calling a function for messages of that name."
     "|name: string, the message's name"
     "|listener: function, the very function value that was subscribed"
     "|-> nothing"},
    {"zr.mod.Load;ModLoad", ModLoad,
     "Loads a module: the objects of `path.xml`, put under the holder `zr_storage` (zr.obj.Attach shows them), "
     "and the script `path.lua`, run once; the table `public` it fills becomes the global named after the "
     "module."
     "|path: string, the module's path without an extension, such as `assets/shared/demo`"
     "|-> nothing"},
    {"zr.mod.LoadInstance", ModLoadInstance,
     "Loads a module as an instance of its own: its script's table comes back instead of becoming a global, "
     "so a module can be loaded several times."
     "|path: string, the module's path without an extension"
     "|attach: boolean, true (only a boolean true) puts its objects under `zr_storage`; otherwise they are made "
     "and dropped again"
     "|prefix: string, put before every object name of the instance (a number counts as its text); none is no "
     "prefix"
     "|-> table or nil, the instance's table `public`; nil when its script failed"},
    {"zr.reshub.ClearUsedRes", ResHubClearUsedRes,
     "Frees every loaded resource (pictures, animations, ...) that nothing uses any more."
     "|-> nothing"},
    {"zr.strings.Get;StringGet", StringGet,
     "Looks up a text of the string tables, filled in."
     "|id: string, the text's id"
     "|a1: string, replaces `%1` (or `%1%`) in the text; a number counts as its text"
     "|a2: string, replaces `%2`"
     "|a3: string, replaces `%3`"
     "|a4: string, replaces `%4`"
     "|a5: string, replaces `%5`"
     "|-> string, the text with its arguments and the other ids it names as `%id%` filled in; the id itself "
     "when no table has it"},
    {"zr.strings.Load;StringLoad", StringLoad,
     "Adds the texts of a string file to the string tables; an id already there takes the new text. A file "
     "that can not be read logs an error."
     "|name: string, the file's path without `.xml`"
     "|-> nothing"},
    {"zr.config.GetData", ConfigGetData,
     "Reads a value of the game's configuration (`assets/config.json`). Called without an argument, it logs "
     "an error."
     "|path: string, the keys from the top separated by dots, such as `interface_settings.inventory_size`; in a "
     "list a step is a position, from 0"
     "|-> value or nothing, a copy of the value found (a table as a table); nothing when there is none"},
    {"zr.file.IsExist", FileIsExist,
     "Tells whether a data file exists, in the game's folder, its archive or the save folder."
     "|path: string, the file's path, such as `assets/levels/room1.xml`"
     "|-> boolean, true when the file is there"},
    {"zr.file.GetFileText", FileGetFileText,
     "Reads a whole data file as text. A missing file logs an error."
     "|path: string, the file's path"
     "|-> string or boolean, the file's text, up to its first zero byte; false when there is no such file"},
    {"zr.file.HasFreeSpace", FileHasFreeSpace,
     "Tells whether the disk of a path has room for that many bytes. A call without two arguments, or with a "
     "count that is not a whole number, logs an error and answers nothing."
     "|path: string, a path of the save folder, such as `save/settings.json`"
     "|bytes: integer, the room needed"
     "|-> boolean or nothing, true when there is room"},
};

} // namespace

void RegisterMessageScriptFunctions(zR_ScriptHub& hub)
{
    hub.RegisterFunctions(kMessageFunctions, nullptr);
}
