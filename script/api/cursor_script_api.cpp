// zr.cursor: the game's cursor and the desktop's own.
#include "script/api/engine_script_api.h"

#include "core/data/data_tree.h"
#include "scene/cursor/cursor.h"
#include "script/api/script_args.h"
#include "script/script_hub.h"

using namespace zr_script_args;

namespace {

void CursorSet(zR_DataArray& args, void*, zR_DataArray&)
{
    if (zR_Cursor* pCursor = zR_Cursor::GetInstance())
        pCursor->Select(Int(args, 0));
}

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
    results.AddBool(pCursor && pCursor->GetSystem());
}

const zR_ScriptFunctionRow kCursorFunctions[] = {
    {"zr.cursor.Set;SetCursor", CursorSet},
    {"zr.cursor.PosX;CursorPosX", CursorPosX},
    {"zr.cursor.PosY;CursorPosY", CursorPosY},
    {"zr.cursor.Load;CursorLoad", CursorLoad},
    {"zr.cursor.SetSystem;CursorSetSystem", CursorSetSystem},
    {"zr.cursor.GetSystem;CursorGetSystem", CursorGetSystem},
};

} // namespace

void RegisterCursorScriptFunctions(zR_ScriptHub& hub)
{
    hub.RegisterFunctions(kCursorFunctions, nullptr);
}
