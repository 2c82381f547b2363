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
    {"zr.msg.Send;MsgSend;SendMessage", MsgSend, SendPlain},
    {"zr.msg.Subscribe;MsgSubscribe", MsgSubscribe},
    {"zr.msg.Unsubscribe;MsgUnsubscribe", MsgUnsubscribe},
    {"zr.mod.Load;ModLoad", ModLoad},
    {"zr.mod.LoadInstance", ModLoadInstance},
    {"zr.reshub.ClearUsedRes", ResHubClearUsedRes},
    {"zr.strings.Get;StringGet", StringGet},
    {"zr.strings.Load;StringLoad", StringLoad},
    {"zr.config.GetData", ConfigGetData},
    {"zr.file.IsExist", FileIsExist},
    {"zr.file.GetFileText", FileGetFileText},
    {"zr.file.HasFreeSpace", FileHasFreeSpace},
};

} // namespace

void RegisterMessageScriptFunctions(zR_ScriptHub& hub)
{
    hub.RegisterFunctions(kMessageFunctions, nullptr);
}
