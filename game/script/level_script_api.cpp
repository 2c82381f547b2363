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

// The bus gets a pointer to the caller's table, so a receiver can write its answer into it, as
// ApplyObj expects. The table is a local of the handler: a receiver must not keep the pointer.
// Without a bus the message is dropped and the table stays as it was filled.
void Send(const zR_MessageId& id, zR_DataTable& table)
{
    if (zR_Mediator* pBus = zR_Mediator::GetInstance())
        pBus->Send(id, &table);
}

// Only asks for the change: the module path and the call are forwarded unchecked, and the script
// is not told when nothing receives the message.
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
    // The integer is forwarded as it is; which values hold the level is decided by the receiver.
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
    // One table carries both the question and the answer: the three names go out and "result" is
    // read back once Send returns, so the receiver has to answer during the call.
    zR_DataTable message;
    message.SetString("obj_name", String(args, 0));
    message.SetString("toobj_name", String(args, 1));
    // The default parent is chosen here, so the receiver finds "parentobj_name" in the table on
    // every call.
    message.SetString("parentobj_name", Has(args, 2) ? String(args, 2) : std::string("za_level_internal"));
    Send(zA_Msg::Request_Level_TryApplyObj, message);
    const zR_Data* pResult = message.AtKey("result");
    // Only the integer 1 is a yes: a missing "result" gives false, and so do 0 and 2.
    results.AddBool(pResult && pResult->GetInt() == 1);
}

// Does not stop the program, whatever the name suggests: a log line is the whole effect.
void DbgBreak(zR_DataArray&, void*, zR_DataArray&)
{
    LogPrintf("DbgBreak");
}

void LogTraceObjsInfo(zR_DataArray&, void*, zR_DataArray&)
{
    LogPrintf("\nzA_ScriptFunc::LogTraceObjsInfo GetOrigin():");
    // The hub and its root are both checked, so without a scene the log gets just the heading and
    // the closing blank line.
    const zR_ObjectHub* pObjects = zR_ObjectHub::GetInstance();
    if (pObjects && pObjects->GetOrigin())
        pObjects->GetOrigin()->TraceObjsInfo(0, true, 0);
    LogPrintf("\n");
}

// The empty table is there because Send takes a reference and so needs one even for a message
// without content.
void PerformUpdate(zR_DataArray&, void*, zR_DataArray&)
{
    zR_DataTable message;
    Send(zA_Msg::Event_QVX_Version_Check_Perform_Update, message);
}

// A fixed answer: no file is looked for, so it can not tell a script that data is missing.
void ObbInit(zR_DataArray&, void*, zR_DataArray& results)
{
    results.AddString("ready");
}

// Leaves the results empty, so the script gets no value at all; a name whose script needs an
// answer wants one of the functions below instead.
void Nothing(zR_DataArray&, void*, zR_DataArray&) {}

// For the rows whose text promises a boolean; those that promise an integer use AnswerZero or
// AnswerOne, which add a value of another type.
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

// What the functions kept for other platforms' scripts take and answer here.
constexpr const char* kDoesNothing = "Kept for other platforms' scripts: does nothing here."
                                     "|...: value, any arguments, ignored"
                                     "|-> nothing";
// Goes with AnswerFalse in the table, as kAnswersZero goes with AnswerZero: nothing ties a text to
// its handler, so change both together.
constexpr const char* kAnswersFalse = "Kept for other platforms' scripts: answers no here."
                                      "|...: value, any arguments, ignored"
                                      "|-> boolean, false";
constexpr const char* kAnswersZero = "Kept for other platforms' scripts: answers no here."
                                     "|...: value, any arguments, ignored"
                                     "|-> integer, 0";

// A row is the script name, the handler and the help text, in which a bar starts each argument and
// "|->" the answer. Several names may share a handler, so another function with no effect here
// needs only a row.
const zR_ScriptFunctionRow kLevelFunctions[] = {
    {"SwitchLevel", SwitchLevel,
     "Leaves the current level for another: the current one fades out, then the module loads as the new level "
     "and the call runs in it."
     "|module: string, the level module's path without an extension, such as `assets/levels/room2`"
     "|call: string, a script run once the new level has loaded, such as `room2.Start()`"
     "|-> nothing"},
    {"PauseLevel", PauseLevel,
     "Holds or lets go the current level's content: its view (`za_level_internal`) stops updating."
     "|pause: integer, exactly 1 (or true) holds it; any other value lets it go"
     "|-> nothing"},
    {"Quit", Quit,
     "Ends the game: the window closes and the main loop stops."
     "|-> nothing"},
    {"ApplyObj", ApplyObj,
     "Asks the level whether an object is used on another: whether its input rectangle overlaps the target's, "
     "the target lying under the parent. While the level's input is off (during a fade), or without a level, "
     "the answer is no."
     "|object: string, the name of the object used, such as the item dragged"
     "|target: string, the name of the object it is used on"
     "|parent: string, the object under which the target must lie; none is the level's view `za_level_internal`"
     "|-> boolean, true when it is used on the target"},
    {"DbgBreak", DbgBreak,
     "Writes the line `DbgBreak` to the log."
     "|-> nothing"},
    {"DbgPrintCallstack", Nothing,
     "Kept for other builds' scripts: does nothing here."
     "|-> nothing"},
    {"LogTraceObjsInfo", LogTraceObjsInfo,
     "Writes the whole scene tree under `zr_origin` to the log, one line per object."
     "|-> nothing"},
    {"PerformUpdate", PerformUpdate,
     "Sends the message `Event_QVX_Version_Check_Perform_Update` with an empty table, for the scripts that "
     "subscribe to it; nothing of the game listens."
     "|-> nothing"},
    {"ObbInit", ObbInit,
     "Kept for other platforms' scripts: tells that the game's data is ready."
     "|-> string, `ready`"},
    // Other platforms: their stores, devices and launchers.
    {"IsEditor", AnswerFalse,
     "Tells whether the game runs inside an editor; this global replaces the engine's alias of zr.IsEditor, "
     "which answers the same."
     "|...: value, any arguments, ignored"
     "|-> boolean, false"},
    {"IsIpad", AnswerFalse, kAnswersFalse},
    {"IsIphone", AnswerFalse, kAnswersFalse},
    {"iOS_IsiSplashPressed", AnswerZero, kAnswersZero},
    {"iOS_IsRated", AnswerZero, kAnswersZero},
    {"iOS_IsWayfarnInstalled", AnswerZero, kAnswersZero},
    {"iOS_InternetConnection", AnswerZero, kAnswersZero},
    {"iOS_IsGameCanStart", AnswerOne,
     "Kept for other platforms' scripts: answers yes here."
     "|...: value, any arguments, ignored"
     "|-> integer, 1"},
    {"iOS_GetLang", AnswerEnglish,
     "Kept for other platforms' scripts: answers English, whatever the string tables' language."
     "|...: value, any arguments, ignored"
     "|-> string, `en`"},
    {"iOS_iSplashPressed", Nothing, kDoesNothing},
    {"iOS_MoreGamesPressed", Nothing, kDoesNothing},
    {"iOS_RateItPressed", Nothing, kDoesNothing},
    {"iOS_FeedbackPress", Nothing, kDoesNothing},
    {"iOS_Terms", Nothing, kDoesNothing},
    {"iOS_Policy", Nothing, kDoesNothing},
    {"iOS_Support", Nothing, kDoesNothing},
    {"iOS_RateMe", Nothing, kDoesNothing},
    {"iOS_RegisterGameplay", Nothing, kDoesNothing},
    {"iOS_LogEvents", Nothing, kDoesNothing},
    {"iOS_EnableMultiTouch", Nothing, kDoesNothing},
    {"iOS_InstallWayfarn", Nothing, kDoesNothing},
    {"iOS_InstallGameApp", Nothing, kDoesNothing},
    {"iOS_LaunchGameApp", Nothing, kDoesNothing},
    {"iOS_LaunchForum", Nothing, kDoesNothing},
    {"iOS_LaunchGameAppMoreGames", Nothing, kDoesNothing},
    {"iOS_PerformanceWarning", Nothing, kDoesNothing},
    {"iOS_Exit", Nothing, kDoesNothing},
    {"iOS_NeedDrag", Nothing, kDoesNothing},
    {"OpenAppStore", Nothing, kDoesNothing},
};

} // namespace

void RegisterLevelScriptFunctions(zR_ScriptHub& hub)
{
    // No count is passed, so a new row is picked up from the array itself. The array is static, so
    // its rows outlive this call.
    hub.RegisterFunctions(kLevelFunctions, nullptr);
}
