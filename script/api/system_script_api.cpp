// zr.utf8, the platform and engine facts, and zr.dbg.
#include "script/api/engine_script_api.h"

#include <cfloat>

#include "core/data/data_tree.h"
#include "core/engine/input_event.h"
#include "core/engine/zerova.h"
#include "core/formats/utf8_string.h"
#include "core/log.h"
#include "core/res_hub.h"
#include "scene/render/render.h"
#include "script/api/application_matrix.h"
#include "script/api/script_args.h"
#include "script/script_hub.h"

using namespace zr_script_args;

namespace {

// Tests the stored type and converts nothing: the number 12 fails here although String would read
// it as text. A nil or absent argument fails too, because At answers null for it.
bool IsString(const zR_DataArray& args, size_t nIndex)
{
    const zR_Data* pData = At(args, nIndex);
    return pData && pData->GetType() == Data_String;
}

// The checks of the UTF-8 functions run in order; the first failing one logs.
bool CheckStrings(const zR_DataArray& args, size_t nNeeded, const char* szCountError)
{
    // Count includes trailing nils, so this catches only arguments left out altogether. With two
    // needed, a call with one text logs szCountError, while a text followed by nil passes here and
    // logs the second entry of kInvalid below.
    if (Count(args) < nNeeded) {
        LogPrintf("%s", szCountError);
        return false;
    }
    // Indexed by argument position, so nNeeded must not exceed the three entries; the callers here
    // pass 1 to 3. A function that needs a fourth text needs a fourth entry first.
    static const char* const kInvalid[] = {"Error: zr.utf8.Sub - first arg is invalid",
                                           "Error: zr.utf8.Sub - second arg is invalid",
                                           "Error: zr.utf8.Sub - third arg is invalid"};
    for (size_t i = 0; i < nNeeded; ++i) {
        if (!IsString(args, i)) {
            LogPrintf("%s", kInvalid[i]);
            return false;
        }
    }
    return true;
}

// Leaves results empty both when a check fails and when there is no match, so the script gets
// nothing in either case; only the failed check logs.
void Utf8FindFunction(zR_DataArray& args, void*, zR_DataArray& results)
{
    if (!CheckStrings(args, 2, "Error: zr.utf8.Sub must be two arguments"))
        return;
    // The start is optional and outside the check for texts, so it goes through Int's conversion.
    // It is passed on without a shift, unlike the answer; -1 stands for no start given.
    const int nStart = Has(args, 2) ? Int(args, 2) : -1;
    const int nFound = Utf8Find(String(args, 0), String(args, 1), nStart);
    // Utf8Find counts from 0 and scripts from 1: a match after two characters comes back as 2 and
    // is answered as 3. A negative result means no match and must not be shifted, or -1 would
    // reach the script as 0.
    if (nFound >= 0)
        results.AddInt(nFound + 1);
}

// Works as Utf8FindFunction does, with the same shift to positions counted from 1, but takes no
// start: a third argument is not looked at.
void Utf8FindLastFunction(zR_DataArray& args, void*, zR_DataArray& results)
{
    if (!CheckStrings(args, 2, "Error: zr.utf8.Sub must be two arguments"))
        return;
    const int nFound = Utf8FindLast(String(args, 0), String(args, 1));
    if (nFound >= 0)
        results.AddInt(nFound + 1);
}

// The result is a count and not a position, so it goes out without the shift the find functions
// make.
void Utf8LenFunction(zR_DataArray& args, void*, zR_DataArray& results)
{
    if (CheckStrings(args, 1, "Error: zr.utf8.Utf8Replace must be one arguments"))
        results.AddInt(Utf8Length(String(args, 0)));
}

// All three texts are required, the replacement included. A script that wants to delete a text
// passes an empty string as the third argument; nil fails the check and gives no result.
void Utf8ReplaceFunction(zR_DataArray& args, void*, zR_DataArray& results)
{
    if (CheckStrings(args, 3, "Error: zr.utf8.Utf8Replace must be three arguments"))
        results.AddString(Utf8Replace(String(args, 0), String(args, 1), String(args, 2)));
}

void Utf8SubFunction(zR_DataArray& args, void*, zR_DataArray& results)
{
    if (!CheckStrings(args, 1, "Error: zr.utf8.Sub must be one argument or more"))
        return;
    // Without a first position the piece starts at -1, the last character. The fallback is not 0,
    // so the test for 0 below fires only for a value the script gave.
    int nFirst = Has(args, 1) ? Int(args, 1) : -1;
    // Must run before the shift further down: there 1 becomes 0, so a 0 let through would be taken
    // for the first character.
    if (Has(args, 1) && nFirst == 0) {
        LogPrintf("Error: zr.utf8.Sub - second arg must not equal to 0");
        return;
    }
    int nLast = Has(args, 2) ? Int(args, 2) : -1;
    if (Has(args, 2) && nLast == 0) {
        LogPrintf("Error: zr.utf8.Sub - third arg must not equal to 0");
        return;
    }
    // Positive positions count from 1, negative ones from the end.
    if (nFirst > 0)
        --nFirst;
    // Only positive positions move. For (t, 2, 3) the pair becomes 1 and 2, both counted from 0
    // and both inside the piece; for (t, -2) it stays -2 and -1, the last two characters.
    if (nLast > 0)
        --nLast;
    results.AddString(Utf8Sub(String(args, 0), nFirst, nLast));
}

void GetEngineVersion(zR_DataArray&, void*, zR_DataArray& results)
{
    // The date is part of the version the games know, not this build's date.
    results.AddString("1.4.295.Jul 21 2016");
}

void GetFPS(zR_DataArray&, void*, zR_DataArray& results)
{
    Zerova* pEngine = Zerova::GetInstance();
    // A script always gets a number here, 0 while there is no engine, so it must not divide by the
    // answer unchecked.
    results.AddFloat(pEngine ? pEngine->GetFPS() : 0.0f);
}

void GetNumDrawCalls(zR_DataArray&, void*, zR_DataArray& results)
{
    // Asked of the class and not of an instance, so unlike its neighbours this needs no test for a
    // missing engine.
    results.AddInt(zR_Render::GetNumDrawCalls());
}

void GetPlatform(zR_DataArray&, void*, zR_DataArray& results)
{
    results.AddString("pc");
}

void GetInterfaceParadigm(zR_DataArray&, void*, zR_DataArray& results)
{
    Zerova* pEngine = Zerova::GetInstance();
    // The answer is a string even without an engine; "undefined" is an ordinary text to the
    // script, not nil.
    results.AddString(pEngine ? pEngine->GetInterfaceParadigm() : "undefined");
}

void GetInterfaceOrientation(zR_DataArray&, void*, zR_DataArray& results)
{
    Zerova* pEngine = Zerova::GetInstance();
    results.AddString(pEngine ? pEngine->GetInterfaceOrientation() : "undefined");
}

void IsEditor(zR_DataArray&, void*, zR_DataArray& results)
{
    // A constant answer that depends on no engine state, so it can be called at any time.
    results.AddBool(false);
}

void EnableMultitouch(zR_DataArray& args, void*, zR_DataArray&)
{
    // A call without an argument reads as false and is passed on as such. Without an engine the
    // call does nothing and logs nothing.
    if (Zerova* pEngine = Zerova::GetInstance())
        pEngine->EnableMultitouch(Bool(args, 0));
}

void SetTestMode(zR_DataArray& args, void*, zR_DataArray&)
{
    Zerova* pEngine = Zerova::GetInstance();
    if (!pEngine)
        return;
    const bool bOn = Count(args) >= 1 && Bool(args, 0);
    // Count decides here and not Has, so leaving the factor out differs from passing nil:
    // SetTestMode(true) passes 5, while SetTestMode(true, nil) counts two arguments and passes
    // Float's own default, 0.
    const float fFactor = Count(args) >= 2 ? Float(args, 1) : 5.0f;
    pEngine->SetTestMode(bOn, fFactor);
}

void GetTestMode(zR_DataArray&, void*, zR_DataArray& results)
{
    Zerova* pEngine = Zerova::GetInstance();
    // Scripts have to compare this with 1: in Lua the number 0 is true in a condition. A missing
    // engine reads as test mode off.
    results.AddInt(pEngine && pEngine->IsTestMode() ? 1 : 0);
}

// Only answers, in spite of its name: it reads no argument and switches nothing.
void EnableStartScreens(zR_DataArray&, void*, zR_DataArray& results)
{
    results.AddBool(true);
}

void LoadTexturesInThread(zR_DataArray& args, void*, zR_DataArray&)
{
    // An absent or nil argument reads as false, so a bare call clears the flag and does not leave
    // it as it was.
    if (zR_ResHub* pCache = zR_ResHub::GetInstance())
        pCache->SetLoadInThread(Bool(args, 0));
}

void DbgTrace(zR_DataArray& args, void*, zR_DataArray&)
{
    // The text goes in as an argument of "%s" and not as the format itself, since a % in a
    // script's text would otherwise be read as a conversion and fetch arguments that were never
    // passed. No argument logs an empty text.
    LogPrintf("%s", String(args, 0).c_str());
}

void DbgScreenshot(zR_DataArray& args, void*, zR_DataArray&)
{
    // With no argument this is empty, and the prefix test below refuses it. Comparing from
    // position 0 is valid for a string of any length, so short names are refused without an
    // exception.
    const std::string sName = String(args, 0);
    // The script names the file; only the save folder is the game's to write.
    if (sName.compare(0, 5, "save/") != 0 || sName.size() == 5) {
        LogPrintf("Error: zr.dbg.Screenshot: refused %s: screenshots are written only below save/.", sName.c_str());
        return;
    }
    Zerova* pEngine = Zerova::GetInstance();
    // Both the engine and its renderer may be absent; then no picture is taken and no error is
    // logged.
    if (zR_Render* pRender = pEngine ? pEngine->GetRender() : nullptr)
        pRender->Screenshot(sName);
}

void DbgQuit(zR_DataArray&, void*, zR_DataArray&)
{
    if (Zerova* pEngine = Zerova::GetInstance())
        pEngine->Quit();
}

void DbgSetFixedDT(zR_DataArray& args, void*, zR_DataArray&)
{
    // A bare call passes 0, which goes back to the measured time, so a script can end fixed
    // stepping without an argument.
    if (Zerova* pEngine = Zerova::GetInstance())
        pEngine->SetFixedDT(Float(args, 0));
}

// Only int and float values count: a negative number with a fraction arrives
// as a double and takes the fallback.
float NumberOr(const zR_DataArray& args, size_t nIndex, float fFallback)
{
    // The type test comes first because Float alone would convert a text: "12" gives fFallback
    // here, while the number 12 gives 12. Absent and nil arguments fail the same test.
    return IsIntOrFloat(args, nIndex) ? Float(args, nIndex) : fFallback;
}

void DbgFireInputEvent(zR_DataArray& args, void*, zR_DataArray&)
{
    const float fX = NumberOr(args, 0, -FLT_MAX);
    const float fY = NumberOr(args, 1, -FLT_MAX);
    // Type, key and value follow the same rule as the coordinates, each with its own default, so a
    // call with only x and y sends a pointer move at that point.
    const int32_t nType = IsIntOrFloat(args, 2) ? Int(args, 2) : zR_Input_PointerMove;
    const int32_t nKey = IsIntOrFloat(args, 3) ? Int(args, 3) : 3840;
    const int32_t nValue = IsIntOrFloat(args, 4) ? Int(args, 4) : 0;

    // Kept in a named local because m below is a reference into it and is read until the event is
    // built.
    const zR_Matrix4 matrix = GetApplicationMatrix();
    const float (&m)[4][4] = matrix.m;
    // The point is multiplied as a row vector (x, y, 0, 1), so the offset sits in row 3 and the z
    // row drops out. With a scale of 2 and an offset of 10 across, x = 5 becomes 2 * 5 + 10 = 20.
    // Swapping the indices would lose the offset and reverse any rotation.
    zR_InputEvent event(nType, nKey, nValue, m[0][0] * fX + m[1][0] * fY + m[3][0],
                        m[0][1] * fX + m[1][1] * fY + m[3][1]);
    if (Zerova* pEngine = Zerova::GetInstance())
        pEngine->HandleInput(event);
}

// This and the three functions after it add no result and raise no script error, so a script that
// still calls them runs on; the log line is their only effect.
void DbgProfilerStart(zR_DataArray&, void*, zR_DataArray&)
{
    LogPrintf("Error: try call DbgProfilerStart");
}

void DbgProfilerStop(zR_DataArray&, void*, zR_DataArray&)
{
    LogPrintf("Error: try call DbgProfilerStop");
}

void DbgProfilerFunctionStart(zR_DataArray&, void*, zR_DataArray&)
{
    LogPrintf("Error: try call DbgProfilerFunctionStart");
}

void DbgProfilerFunctionStop(zR_DataArray&, void*, zR_DataArray&)
{
    LogPrintf("Error: try call DbgProfilerFunctionStop");
}

// The four profiler calls of other builds: each logs its own "Error: " line.
constexpr const char* kProfilerDoc = "Has no profiler in this build: logs an error line naming the call."
                                     "|...: value, any arguments, ignored"
                                     "|-> nothing";

// Each row holds the script name, the function and its description. Some name fields hold two
// names split by a semicolon. In the description a | starts each new field: first the arguments in
// call order as "name: type, meaning", then "->" with the result. The text is separate from the
// code, so a changed default or check has to be changed in both.
const zR_ScriptFunctionRow kSystemFunctions[] = {
    {"zr.utf8.Find", Utf8FindFunction,
     "Finds a text in a text, counting in characters (code points) rather than bytes. An argument that is not "
     "a text logs an error."
     "|text: string, the text searched"
     "|pattern: string, the text looked for; an empty one is found at position 1"
     "|start: integer, how many characters to pass over before searching (counted from 0, unlike the answer); "
     "none searches from the beginning"
     "|-> integer or nothing, the position of the first match, counted from 1; nothing when there is none"},
    {"zr.utf8.FindLast", Utf8FindLastFunction,
     "Finds the last place of a text in a text, counting in characters (code points). An argument that is not a "
     "text logs an error."
     "|text: string, the text searched"
     "|pattern: string, the text looked for; an empty one is found after the last character"
     "|-> integer or nothing, the position of the last match, counted from 1; nothing when there is none"},
    {"zr.utf8.Len", Utf8LenFunction,
     "Counts the characters (code points) of a text. An argument that is not a text logs an error."
     "|text: string, the text"
     "|-> integer or nothing, the number of characters; -1 for a text that is not valid UTF-8"},
    {"zr.utf8.Replace", Utf8ReplaceFunction,
     "Replaces every place of a text in a text. An argument that is not a text logs an error."
     "|text: string, the text"
     "|what: string, the text replaced"
     "|with: string, what takes its place"
     "|-> string or nothing, the new text"},
    {"zr.utf8.Sub", Utf8SubFunction,
     "Cuts a piece out of a text, counting in characters (code points): zr.utf8.Sub(t, 2, 3) gives the second "
     "and third characters, zr.utf8.Sub(t, -2) the last two. A text that is not a text, or a position 0, logs an "
     "error."
     "|text: string, the text"
     "|first: integer, the first character of the piece: from 1 at the start, or from -1 at the end; none is -1"
     "|last: integer, the last character of the piece, counted the same way; none is -1 (the end)"
     "|-> string or nothing, the piece"},
    {"zr.GetEngineVersion;GetEngineVersion", GetEngineVersion,
     "Tells the engine's version."
     "|-> string, `1.4.295.Jul 21 2016`"},
    {"zr.GetFPS;GetFPS", GetFPS,
     "Tells the frame rate the engine measures."
     "|-> number, frames per second"},
    {"zr.GetNumDrawCalls", GetNumDrawCalls,
     "Tells how many batches the renderer has drawn so far in this frame."
     "|-> integer, the draw calls since the frame began"},
    {"zr.GetPlatform;GetPlatform", GetPlatform,
     "Tells the platform the game runs on."
     "|-> string, `pc`"},
    {"zr.GetInterfaceParadigm;GetInterfaceParadigm", GetInterfaceParadigm,
     "Tells the size class of the screen, for games made for several."
     "|-> string, `large`"},
    {"zr.GetInterfaceOrientation;GetInterfaceOrientation", GetInterfaceOrientation,
     "Tells the orientation of the desktop's display mode."
     "|-> string, `landscape` or `portrait`"},
    {"zr.IsEditor;IsEditor", IsEditor,
     "Tells whether the game runs inside an editor. The global IsEditor is the game's own function, which "
     "answers the same."
     "|-> boolean, false"},
    {"zr.EnableMultitouch;EnableMultitouch", EnableMultitouch,
     "Kept for touch screens: changes nothing here."
     "|on: boolean, ignored"
     "|-> nothing"},
    {"zr.SetTestMode", SetTestMode,
     "Turns the engine's test mode on or off: while it is on, time runs faster by the factor and no sound "
     "plays."
     "|on: boolean, true turns it on; none turns it off"
     "|factor: number, how much faster time runs; none is 5"
     "|-> nothing"},
    {"zr.GetTestMode", GetTestMode,
     "Tells whether the engine's test mode is on."
     "|-> integer, 1 when it is on, 0 when it is off (a number, not a boolean)"},
    {"zr.EnableStartScreens;EnableStartScreens", EnableStartScreens,
     "Tells whether the game should show its start screens."
     "|-> boolean, true"},
    {"zr.LoadTexturesInThread", LoadTexturesInThread,
     "Sets the resource cache's flag for loading textures in the background."
     "|on: boolean, the flag"
     "|-> nothing"},
    {"zr.dbg.Trace;DbgTrace", DbgTrace,
     "Writes a line to the log, as it stands (a `%` stays a `%`)."
     "|text: string, the line"
     "|-> nothing"},
    {"zr.dbg.Screenshot", DbgScreenshot,
     "Draws the scene as it is now into a JPEG file. A path outside `save/` is refused with an error line."
     "|path: string, the file's path below `save/`, without `.jpg`, such as `save/shot1`"
     "|-> nothing"},
    {"zr.dbg.Quit", DbgQuit,
     "Ends the program: the window closes and the main loop stops."
     "|-> nothing"},
    {"zr.dbg.SetFixedDT", DbgSetFixedDT,
     "Makes every later frame last the same time, whatever time really passes, for testing."
     "|seconds: number, the time of every frame; 0 or less goes back to the measured time"
     "|-> nothing"},
    {"zr.dbg.FireInputEvent", DbgFireInputEvent,
     "Sends an input event through the game as if it came from the window, at a point in the game's own "
     "coordinates (the application's matrix turns it into window pixels). An argument counts only when it is a "
     "number; a text does not, nor does a negative number with a fraction: they read as not given."
     "|x: number, across; none is the lowest number, far out of the window"
     "|y: number, down; none likewise"
     "|type: integer, 0 key down, 1 character, 2 key up, 3 pointer down, 4 pointer up, 5 pointer move (the "
     "default), 6 pointer left the window, 7 wheel, 8 window activated, 9 window deactivated"
     "|key: integer, the key code for a key event; none is 3840, the mouse pointer"
     "|value: integer, the character for a character event, the wheel word for a wheel event; none is 0"
     "|-> nothing"},
    {"zr.dbg.ProfilerStart", DbgProfilerStart, kProfilerDoc},
    {"zr.dbg.ProfilerStop", DbgProfilerStop, kProfilerDoc},
    {"zr.dbg.ProfilerFunctionStart", DbgProfilerFunctionStart, kProfilerDoc},
    {"zr.dbg.ProfilerFunctionStop", DbgProfilerFunctionStop, kProfilerDoc},
};

} // namespace

void RegisterSystemScriptFunctions(zR_ScriptHub& hub)
{
    // No count goes along with the table, so a new row needs no change here. The functions leave
    // their void* parameter unnamed and need no user data, hence the null. The table is static and
    // its strings are literals, so they stay valid after this call.
    hub.RegisterFunctions(kSystemFunctions, nullptr);
}
