// zr.msg, zr.mod, zr.reshub, zr.strings, zr.config, zr.file: the bus, module
// loads, the string table, the configuration and the data files.
#include "script/api/engine_script_api.h"

#include <cstring>
#include <memory>
#include <vector>

#include "core/data/data_tree.h"
#include "core/files/file_manager.h"
#include "core/formats/config.h"
#include "core/formats/string_table.h"
#include "core/log.h"
#include "core/messages/mediator.h"
#include "core/res_hub.h"
#include "script/api/script_args.h"
#include "script/module_loader.h"
#include "script/script_hub.h"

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
    {"zr.msg.Send;MsgSend;SendMessage", MsgSend},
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
