// zr.cursor: the game's cursor and the desktop's own.
#include "script/api/engine_script_api.h"

#include "core/data/data_tree.h"
#include "scene/cursor/cursor.h"
#include "script/api/script_args.h"
#include "script/script_hub.h"

using namespace zr_script_args;

namespace {

// The cursor is looked up again at the time of the call and no pointer is kept, so a script call
// made while there is no cursor does nothing.
void CursorSet(zR_DataArray& args, void*, zR_DataArray&)
{
    if (zR_Cursor* pCursor = zR_Cursor::GetInstance())
        pCursor->Select(Int(args, 0));
}

// A result is added even without a cursor, so the script still gets an integer, 0.
void CursorPosX(zR_DataArray&, void*, zR_DataArray& results)
{
    const zR_Cursor* pCursor = zR_Cursor::GetInstance();
    results.AddInt(pCursor ? pCursor->GetX() : 0);
}

void CursorPosY(zR_DataArray&, void*, zR_DataArray& results)
{
    const zR_Cursor* pCursor = zR_Cursor::GetInstance();
    results.AddInt(pCursor ? pCursor->GetY() : 0);
}

// Argument 0 is the path without its extension and argument 1 the desktop shape; the order must
// stay that of the help text in the table.
void CursorLoad(zR_DataArray& args, void*, zR_DataArray&)
{
    if (zR_Cursor* pCursor = zR_Cursor::GetInstance())
        pCursor->Load(String(args, 0), Int(args, 1));
}

void CursorSetSystem(zR_DataArray& args, void*, zR_DataArray&)
{
    if (zR_Cursor* pCursor = zR_Cursor::GetInstance())
        pCursor->SetSystem(Bool(args, 0));
}

void CursorGetSystem(zR_DataArray&, void*, zR_DataArray& results)
{
    const zR_Cursor* pCursor = zR_Cursor::GetInstance();
    // The pointer is tested first, so without a cursor the answer is false and GetSystem is not
    // called.
    results.AddBool(pCursor && pCursor->GetSystem());
}

// A row holds two names parted by a semicolon, the handler, and a help text whose parts are set
// off by bars: what it does, the arguments in order, then the result after an arrow. The handlers
// read arguments by position, so a reordered argument has to change in both places.
const zR_ScriptFunctionRow kCursorFunctions[] = {
    {"zr.cursor.Set;SetCursor", CursorSet,
     "Shows one of the loaded cursors."
     "|index: integer, its place in the order of zr.cursor.Load calls, from 0; an index out of range changes nothing"
     "|-> nothing"},
    {"zr.cursor.PosX;CursorPosX", CursorPosX,
     "Tells where the pointer is across the window."
     "|-> integer, the pointer's x in window pixels, truncated toward zero"},
    {"zr.cursor.PosY;CursorPosY", CursorPosY,
     "Tells where the pointer is down the window."
     "|-> integer, the pointer's y in window pixels, truncated toward zero"},
    {"zr.cursor.Load;CursorLoad", CursorLoad,
     "Adds a cursor to the list that zr.cursor.Set picks from: an animation when `name.xml` or `name.anm` exists "
     "(it plays its sequence `DoAnim`), else the picture `name.png`, else an empty entry that keeps the numbering."
     "|name: string, the path without an extension, such as `assets/cursors/hand`"
     "|shape: integer, the desktop pointer shown for it in system-cursor mode: 1 busy arrow, 2 arrow, 3 cross, "
     "4 hand, 5 help, 6 text beam, 7 icon, 8 forbidden, 9 and 10 move, 11 sizing up-right, 12 sizing up-down, "
     "13 sizing across, 14 up arrow, 15 wait; any other value keeps the pointer as it is"
     "|-> nothing"},
    {"zr.cursor.SetSystem;CursorSetSystem", CursorSetSystem,
     "Shows the desktop's own pointer instead of the game's cursor, or the other way round, from the next "
     "zr.cursor.Set or pointer move on."
     "|on: boolean, true for the desktop's pointer, false for the game's cursor"
     "|-> nothing"},
    {"zr.cursor.GetSystem;CursorGetSystem", CursorGetSystem,
     "Tells whether the desktop's own pointer is shown instead of the game's cursor."
     "|-> boolean, true in system-cursor mode"},
};

} // namespace

// The handlers ignore their void pointer, so nullptr is passed along with the table. The table has
// static storage and outlives this call.
void RegisterCursorScriptFunctions(zR_ScriptHub& hub)
{
    hub.RegisterFunctions(kCursorFunctions, nullptr);
}
