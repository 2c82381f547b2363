// Positions in the game's logical space (the root "za_application") or in
// another object's space, the window and application sizes, and questions
// about the game's own kinds.
#include "game/script/game_script_api.h"

#include "core/data/data_tree.h"
#include "core/engine/zerova.h"
#include "core/log.h"
#include "core/maths/matrix4.h"
#include "core/messages/mediator.h"
#include "core/messages/message_names.h"
#include "anim/animation/animation.h"
#include "game/app/application.h"
#include "game/kinds/puzzle_mask.h"
#include "game/kinds/text_edit.h"
#include "scene/cursor/cursor.h"
#include "scene/objects/object.h"
#include "script/api/application_matrix.h"
#include "script/api/script_args.h"
#include "script/script_hub.h"

using namespace zr_script_args;

namespace {

// The translation sits in row 3 of the matrix, so its first two numbers are x and y. They are
// added as one nested list, so the script gets a single value.
void AddPoint(zR_DataArray& results, const zR_Matrix4& matrix)
{
    zR_DataArray* pPoint = results.AddArray();
    pPoint->AddFloat(matrix.m[3][0]);
    pPoint->AddFloat(matrix.m[3][1]);
}

void GetObjPosByObj(zR_DataArray& args, void*, zR_DataArray& results)
{
    zR_Object* pObject = Object(args, 0);
    if (!pObject) {
        results.AddArray();
        return;
    }
    // Three cases: no reference or an empty one takes the application's matrix, a known object its
    // world matrix, and an unknown name leaves the matrix as constructed, so nothing is logged
    // here and the place comes out in window pixels.
    zR_Matrix4 reference;
    if (!Has(args, 1) || String(args, 1).empty())
        reference = GetApplicationMatrix();
    else if (zR_Object* pReference = Object(args, 1))
        reference = pReference->GetWorldMatrix();
    const std::string sTag = pObject->GetAnimTag();
    if (!sTag.empty()) {
        // Embedded in a complex animation: placed where the animation puts
        // the object of its tag.
        zR_Object* pUp = pObject->GetParent();
        // Stops at the nearest ancestor whose type name is exactly "anim"; ancestors of other
        // types are climbed past, and animations further up are not asked.
        while (pUp && pUp->GetTypeName() != "anim")
            pUp = pUp->GetParent();
        if (auto* pAnimation = dynamic_cast<zR_Animation*>(pUp)) {
            zR_Matrix4 tagged;
            if (pAnimation->GetTaggedObjectMatrix(sTag, tagged)) {
                LogPrintf("GetObjPosByObj .....");
                AddPoint(results, tagged * reference.Inverse());
                return;
            }
            // Logged but not fatal: the answer then comes from the object's own world matrix, as
            // for an object without a tag.
            LogPrintf("Error: object having anim tag \"%s\" is not found in complex anim. Name of anim object is "
                      "\"%s\". Name of embed object is \"%s\"",
                      sTag.c_str(), pAnimation->GetName().c_str(), pObject->GetName().c_str());
        }
    }
    // The object's matrix leads into the window's space and the inverse leads from there into the
    // reference's. An unrotated reference at (100, 50) sees an object at (300, 200) at (200, 150),
    // or at (100, 75) when the reference is scaled by 2.
    AddPoint(results, pObject->GetWorldMatrix() * reference.Inverse());
}

// The cursor in the logical space.
void GetGameCursorPos(zR_DataArray&, void*, zR_DataArray& results)
{
    // Only the translation is filled in, so the result relies on a new matrix being the identity.
    // Without a cursor the point stays at the window's origin, which need not be 0, 0 in the
    // game's space.
    zR_Matrix4 cursor;
    if (const zR_Cursor* pCursor = zR_Cursor::GetInstance()) {
        cursor.m[3][0] = pCursor->GetPosition().x;
        cursor.m[3][1] = pCursor->GetPosition().y;
    }
    AddPoint(results, cursor * GetApplicationMatrix().Inverse());
}

// Asked by message: the receiver writes "width" into the request table during Send. Without a bus
// or an answer the key is missing and the script gets 0.
void GetAppWidth(zR_DataArray&, void*, zR_DataArray& results)
{
    zR_DataTable request;
    if (zR_Mediator* pBus = zR_Mediator::GetInstance())
        pBus->Send(zA_Msg::Request_Application_GetWidht, &request);
    const zR_Data* pWidth = request.AtKey("width");
    results.AddInt(pWidth ? pWidth->GetInt() : 0);
}

void IsForceFullscreen(zR_DataArray&, void*, zR_DataArray& results)
{
    zR_DataTable request;
    if (zR_Mediator* pBus = zR_Mediator::GetInstance())
        pBus->Send(zA_Msg::Request_Application_IsForceFullscreen, &request);
    const zR_Data* pResult = request.AtKey("result");
    results.AddBool(pResult && pResult->GetBool());
}

// Shared by the window's and the application's size, so that both answer a table with the same two
// keys.
void AddSize(zR_DataArray& results, int32_t nWidth, int32_t nHeight)
{
    zR_DataTable* pSize = results.AddTable();
    pSize->SetInt("w", nWidth);
    pSize->SetInt("h", nHeight);
}

void GetScreenSize(zR_DataArray&, void*, zR_DataArray& results)
{
    Zerova* pEngine = Zerova::GetInstance();
    AddSize(results, pEngine ? pEngine->GetWidth() : 0, pEngine ? pEngine->GetHeight() : 0);
}

// The size of the application's full-screen mode, asked without changing the
// mode the application keeps.
void GetAppSize(zR_DataArray&, void*, zR_DataArray& results)
{
    const zA_Application* pApplication = zA_Application::GetInstance();
    const zR_DisplayMode mode = pApplication ? pApplication->PeekDisplayMode(true) : zR_DisplayMode();
    // Without an application 0 x 0 is answered, whatever size a new zR_DisplayMode holds, hence
    // the second test.
    AddSize(results, pApplication ? mode.width : 0, pApplication ? mode.height : 0);
}

void LoadMask(zR_DataArray& args, void*, zR_DataArray&)
{
    if (Count(args) == 0) {
        LogPrintf("Error: za.LoadMask must be args");
        return;
    }
    // Only the argument's presence is checked here; an empty path is passed on and left to
    // LoadPuzzleMask.
    LoadPuzzleMask(String(args, 0));
}

// Each failure logs its own line and returns before a result is added, so a script can tell a
// failed lookup from a length of 0.
void TextEditLength(zR_DataArray& args, void*, zR_DataArray& results)
{
    if (Count(args) == 0) {
        LogPrintf("Error: za.textedit.Length must be args");
        return;
    }
    const std::string sName = String(args, 0);
    zR_Object* pObject = Object(args, 0);
    if (!pObject) {
        LogPrintf("za.textedit.Length object have name \"%s\" is not existed", sName.c_str());
        return;
    }
    // The cast is needed to reach the entries; the name test also turns away a derived kind with a
    // type name of its own.
    const auto* pEdit = dynamic_cast<const zA_TextEdit*>(pObject);
    if (!pEdit || pObject->GetTypeName() != "textedit") {
        LogPrintf("Error: za.textedit.Length object \"%s\" must have type textedit", sName.c_str());
        return;
    }
    results.AddInt(static_cast<int32_t>(pEdit->GetEntries().size()));
}

// GetZoomCursorPos is a second name for the GetGameCursorPos handler, so a change to that handler
// shows under both names.
const zR_ScriptFunctionRow kPositionFunctions[] = {
    {"GetObjPosByObj", GetObjPosByObj,
     "Tells where an object's origin is, in the game's own coordinates or in another object's. An object "
     "placed by a complex animation (one with an anim tag) is where the animation puts it."
     "|name: object name, the object"
     "|reference: string, the object in whose space the place is given; none or an empty text is the game's "
     "space (`za_application`: 1024 x 768, 1366 x 768 wide); a name no object has gives window pixels"
     "|-> list, `{x, y}`; an empty list when no object has the name"},
    {"GetGameCursorPos", GetGameCursorPos,
     "Tells where the pointer is, in the game's own coordinates (those of `za_application`)."
     "|-> list, `{x, y}`"},
    {"GetZoomCursorPos", GetGameCursorPos,
     "The same as GetGameCursorPos: where the pointer is, in the game's own coordinates."
     "|-> list, `{x, y}`"},
    {"GetAppWidth", GetAppWidth,
     "Tells how wide the part of the game shown in the window is, in the game's own coordinates."
     "|-> integer, the width; 0 without an application"},
    {"GetScreenSize", GetScreenSize,
     "Tells the size of the window's picture."
     "|-> table, `{w = width, h = height}` in pixels"},
    {"GetAppSize", GetAppSize,
     "Tells the size of the display mode the game uses full screen."
     "|-> table, `{w = width, h = height}` in pixels"},
    {"IsForceFullscreen", IsForceFullscreen,
     "Tells whether the application keeps the game full screen whatever the settings say."
     "|-> boolean, true when it does"},
    {"za.LoadMask", LoadMask,
     "Reads a puzzle mask afresh on its next use, in place of the one kept for that path. An empty path does "
     "nothing; a call without an argument logs an error."
     "|path: string, the mask's path"
     "|-> nothing"},
    {"za.textedit.Length", TextEditLength,
     "Tells how many characters a text-entry object (kind `textedit`) holds. Without an argument, for a name "
     "no object has or an object of another kind, it logs a line and answers nothing."
     "|name: object name, the text-entry object"
     "|-> integer or nothing, the number of characters"},
};

} // namespace

void RegisterPositionScriptFunctions(zR_ScriptHub& hub)
{
    hub.RegisterFunctions(kPositionFunctions, nullptr);
}
