// Level flow, debugging, and the functions other platforms have, which answer
// with fixed values here.
#include "game/script/game_script_api.h"

#include "core/data/data_tree.h"
#include "core/engine/zerova.h"
#include "core/log.h"
#include "core/messages/mediator.h"
#include "core/messages/message_names.h"
#include "scene/objects/object.h"
#include "scene/objects/object_hub.h"
#include "script/api/script_args.h"
#include "script/script_hub.h"

using namespace zr_script_args;

namespace {

void Send(const zR_MessageId& id, zR_DataTable& table)
{
    if (zR_Mediator* pBus = zR_Mediator::GetInstance())
        pBus->Send(id, &table);
}

void SwitchLevel(zR_DataArray& args, void*, zR_DataArray&)
{
    zR_DataTable message;
    message.SetString("module", String(args, 0));
    message.SetString("func", String(args, 1));
    Send(zA_Msg::Command_Application_SwitchLevel, message);
}

void PauseLevel(zR_DataArray& args, void*, zR_DataArray&)
{
    zR_DataTable message;
    message.SetInt("pause", Int(args, 0));
    Send(zA_Msg::Command_Level_Pause, message);
}

void Quit(zR_DataArray&, void*, zR_DataArray&)
{
    if (Zerova* pEngine = Zerova::GetInstance())
        pEngine->Quit();
}

// The level answers whether the object may be used on the target; without a
// level nothing answers and the answer is no.
void ApplyObj(zR_DataArray& args, void*, zR_DataArray& results)
{
    zR_DataTable message;
    message.SetString("obj_name", String(args, 0));
    message.SetString("toobj_name", String(args, 1));
    message.SetString("parentobj_name", Has(args, 2) ? String(args, 2) : std::string("za_level_internal"));
    Send(zA_Msg::Request_Level_TryApplyObj, message);
    const zR_Data* pResult = message.AtKey("result");
    results.AddBool(pResult && pResult->GetInt() == 1);
}

void DbgBreak(zR_DataArray&, void*, zR_DataArray&)
{
    LogPrintf("DbgBreak");
}

void LogTraceObjsInfo(zR_DataArray&, void*, zR_DataArray&)
{
    LogPrintf("\nzA_ScriptFunc::LogTraceObjsInfo GetOrigin():");
    const zR_ObjectHub* pObjects = zR_ObjectHub::GetInstance();
    if (pObjects && pObjects->GetOrigin())
        pObjects->GetOrigin()->TraceObjsInfo(0, true, 0);
    LogPrintf("\n");
}

void PerformUpdate(zR_DataArray&, void*, zR_DataArray&)
{
    zR_DataTable message;
    Send(zA_Msg::Event_QVX_Version_Check_Perform_Update, message);
}

void ObbInit(zR_DataArray&, void*, zR_DataArray& results)
{
    results.AddString("ready");
}

void Nothing(zR_DataArray&, void*, zR_DataArray&) {}

void AnswerFalse(zR_DataArray&, void*, zR_DataArray& results)
{
    results.AddBool(false);
}

void AnswerZero(zR_DataArray&, void*, zR_DataArray& results)
{
    results.AddInt(0);
}

void AnswerOne(zR_DataArray&, void*, zR_DataArray& results)
{
    results.AddInt(1);
}

void AnswerEnglish(zR_DataArray&, void*, zR_DataArray& results)
{
    results.AddString("en");
}

const zR_ScriptFunctionRow kLevelFunctions[] = {
    {"SwitchLevel", SwitchLevel},
    {"PauseLevel", PauseLevel},
    {"Quit", Quit},
    {"ApplyObj", ApplyObj},
    {"DbgBreak", DbgBreak},
    {"DbgPrintCallstack", Nothing},
    {"LogTraceObjsInfo", LogTraceObjsInfo},
    {"PerformUpdate", PerformUpdate},
    {"ObbInit", ObbInit},
    // Other platforms: their stores, devices and launchers.
    {"IsEditor", AnswerFalse},
    {"IsIpad", AnswerFalse},
    {"IsIphone", AnswerFalse},
    {"iOS_IsiSplashPressed", AnswerZero},
    {"iOS_IsRated", AnswerZero},
    {"iOS_IsWayfarnInstalled", AnswerZero},
    {"iOS_InternetConnection", AnswerZero},
    {"iOS_IsGameCanStart", AnswerOne},
    {"iOS_GetLang", AnswerEnglish},
    {"iOS_iSplashPressed", Nothing},
    {"iOS_MoreGamesPressed", Nothing},
    {"iOS_RateItPressed", Nothing},
    {"iOS_FeedbackPress", Nothing},
    {"iOS_Terms", Nothing},
    {"iOS_Policy", Nothing},
    {"iOS_Support", Nothing},
    {"iOS_RateMe", Nothing},
    {"iOS_RegisterGameplay", Nothing},
    {"iOS_LogEvents", Nothing},
    {"iOS_EnableMultiTouch", Nothing},
    {"iOS_InstallWayfarn", Nothing},
    {"iOS_InstallGameApp", Nothing},
    {"iOS_LaunchGameApp", Nothing},
    {"iOS_LaunchForum", Nothing},
    {"iOS_LaunchGameAppMoreGames", Nothing},
    {"iOS_PerformanceWarning", Nothing},
    {"iOS_Exit", Nothing},
    {"iOS_NeedDrag", Nothing},
    {"OpenAppStore", Nothing},
};

} // namespace

void RegisterLevelScriptFunctions(zR_ScriptHub& hub)
{
    hub.RegisterFunctions(kLevelFunctions, nullptr);
}
