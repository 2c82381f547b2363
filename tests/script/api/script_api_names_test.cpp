// Every engine script function is registered under each of its names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/script_api_support.h"

namespace {

// Each row: the names of one function, the first the dotted one under zr.
const std::vector<std::vector<std::string>> kFunctions = {
    // Objects.
    {"zr.obj.Set", "ObjSet"},
    {"zr.obj.MultiSet", "ObjMultiSet"},
    {"zr.obj.Get", "ObjGet"},
    {"zr.obj.Attach", "ObjAttach"},
    {"zr.obj.Detach", "ObjDetach"},
    {"zr.obj.Delete", "ObjDelete"},
    {"zr.obj.Intersect", "ObjIntersect"},
    {"zr.obj.Animate", "ObjAnimate"},
    {"zr.obj.StopAnimate", "ObjStopAnimate"},
    {"zr.obj.DoNotDrop", "ObjDoNotDrop"},
    {"zr.obj.StopDrag", "ObjStopDrag"},
    {"zr.obj.StartDrag", "ObjStartDrag"},
    {"zr.obj.Create", "ObjCreate"},
    {"zr.obj.WaitForMouseUp", "ObjWaitForMouseUp"},
    {"zr.obj.GetRelations", "ObjGetRelations"},
    {"zr.obj.Clone", "ObjClone"},
    {"zr.obj.LoadGraphic"},
    {"zr.obj.UnloadGraphic"},
    // Messages, modules, strings, configuration, files.
    {"zr.msg.Send", "MsgSend", "SendMessage"},
    {"zr.msg.Subscribe", "MsgSubscribe"},
    {"zr.msg.Unsubscribe", "MsgUnsubscribe"},
    {"zr.mod.Load", "ModLoad"},
    {"zr.mod.LoadInstance"},
    {"zr.reshub.ClearUsedRes"},
    {"zr.strings.Get", "StringGet"},
    {"zr.strings.Load", "StringLoad"},
    {"zr.config.GetData"},
    {"zr.file.IsExist"},
    {"zr.file.GetFileText"},
    {"zr.file.HasFreeSpace"},
    // Sound, grid and video.
    {"zr.snd.Play", "SndPlay"},
    {"zr.snd.Stop", "SndStop"},
    {"zr.snd.PauseAll", "SndPauseAll"},
    {"zr.obj.grid.Set", "GridSet"},
    {"zr.obj.grid.SetImage", "GridSetImage"},
    {"zr.obj.grid.Play", "GridPlay"},
    {"zr.obj.grid.Stop", "GridStop"},
    {"zr.obj.grid.Pause", "GridPause"},
    {"zr.obj.vid.Play", "VidPlay"},
    {"zr.obj.vid.Stop", "VidStop"},
    {"zr.obj.vid.Pause", "VidPause"},
    // Animations and particle systems.
    {"zr.obj.anim.Play", "AnimPlay"},
    {"zr.obj.anim.Stop", "AnimStop"},
    {"zr.obj.anim.Pause", "AnimPause"},
    {"zr.obj.anim.AttachChildToObj", "AnimAttachChildToObj"},
    {"zr.obj.ps.Start", "PartSysStart"},
    {"zr.obj.ps.Pause", "PartSysPause"},
    {"zr.obj.ps.Stop", "PartSysStop"},
    {"zr.obj.ps.SetMaskObj", "PartSysSetMaskObj"},
    {"zr.obj.ps.Restart", "PartSysRestart"},
    // Cursor.
    {"zr.cursor.Set", "SetCursor"},
    {"zr.cursor.PosX", "CursorPosX"},
    {"zr.cursor.PosY", "CursorPosY"},
    {"zr.cursor.Load", "CursorLoad"},
    {"zr.cursor.SetSystem", "CursorSetSystem"},
    {"zr.cursor.GetSystem", "CursorGetSystem"},
    // UTF-8 text, platform and engine facts, debugging.
    {"zr.utf8.Find"},
    {"zr.utf8.FindLast"},
    {"zr.utf8.Len"},
    {"zr.utf8.Replace"},
    {"zr.utf8.Sub"},
    {"zr.GetEngineVersion", "GetEngineVersion"},
    {"zr.GetFPS", "GetFPS"},
    {"zr.GetNumDrawCalls"},
    {"zr.GetPlatform", "GetPlatform"},
    {"zr.GetInterfaceParadigm", "GetInterfaceParadigm"},
    {"zr.GetInterfaceOrientation", "GetInterfaceOrientation"},
    {"zr.IsEditor", "IsEditor"},
    {"zr.EnableMultitouch", "EnableMultitouch"},
    {"zr.SetTestMode"},
    {"zr.GetTestMode"},
    {"zr.EnableStartScreens", "EnableStartScreens"},
    {"zr.LoadTexturesInThread"},
    {"zr.dbg.Trace", "DbgTrace"},
    {"zr.dbg.Screenshot"},
    {"zr.dbg.Quit"},
    {"zr.dbg.SetFixedDT"},
    {"zr.dbg.FireInputEvent"},
    {"zr.dbg.ProfilerStart"},
    {"zr.dbg.ProfilerStop"},
    {"zr.dbg.ProfilerFunctionStart"},
    {"zr.dbg.ProfilerFunctionStop"},
};

// Checks both directions: each name in the table must lead to a function, and whatever sits below
// zr must be in the table. The functions are compared, not called. The second check starts at zr,
// so an extra global alias outside it would not show here.
TEST_F(ScriptApiTest, EveryFunctionAnswersToEachOfItsNames)
{
    // Pins the size of the table. Without it, dropping a row together with its registration would
    // pass both checks below. A new function needs its row and a higher number here.
    EXPECT_EQ(kFunctions.size(), 82u);
    // The first name is the yardstick of its row. In a row with one name, such as zr.utf8.Len, the
    // comparison is of the function with itself, so the type is what counts there.
    for (const std::vector<std::string>& names : kFunctions) {
        // The name is pasted into the script as an expression, so dotted names resolve through the
        // nested tables: ObjSet gives Capture(type(ObjSet), ObjSet == zr.obj.Set). The type is
        // needed beside the comparison because two unregistered globals would both be nil and
        // compare equal.
        for (const std::string& name : names) {
            // All names of a row are the one function.
            EXPECT_EQ(Eval("Capture(type(" + name + "), " + name + " == " + names[0] + ")"),
                      std::vector<std::string>{"[str:function,bool:true]"})
                << name;
        }
    }
    // And nothing under zr beyond the table: a name missing from it shows here.
    std::string sListed;
    // Builds the inside of a Lua table of the expected paths, such as ['zr.obj.Set'] = true. The
    // dots force the bracketed keys, and Lua accepts the trailing comma. First names are enough,
    // since the walk meets the functions by their dotted paths.
    for (const std::vector<std::string>& names : kFunctions)
        sListed += "['" + names[0] + "'] = true, ";
    // The walk adds each table's key to the prefix, from zr. to zr.obj. to zr.obj.grid., and
    // reports any value there that is neither a table nor listed, so a constant would show as well
    // as a function. An empty table goes unnoticed, and a table holding itself would recurse
    // without end. Sorting keeps the failure text stable, as pairs has no fixed order.
    EXPECT_EQ(Eval("local listed = {" + sListed + "} local extra = {} "
                   "local function walk(t, prefix) for k, v in pairs(t) do "
                   "if type(v) == 'table' then walk(v, prefix .. k .. '.') "
                   "elseif not listed[prefix .. k] then extra[#extra + 1] = prefix .. k end end end "
                   "walk(zr, 'zr.') table.sort(extra) Capture(table.concat(extra, ' '))"),
              std::vector<std::string>{"[str:]"});
}

} // namespace
