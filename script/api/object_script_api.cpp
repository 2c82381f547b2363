// zr.obj: creating, changing, querying, moving and deleting scene objects.
#include "script/api/engine_script_api.h"

#include <typeinfo>
#include <vector>

#include "core/data/data_tree.h"
#include "core/log.h"
#include "scene/objects/object.h"
#include "scene/objects/object_factory.h"
#include "scene/objects/object_hub.h"
#include "script/api/script_args.h"
#include "script/script_hub.h"

using namespace zr_script_args;

namespace {

// Code 13 animates one property key through Load; the named ones have codes.
struct AnimatorProperty {
    // Stays 13 only when PropertyOf meets a text that is not in its list; a listed name or a
    // number overwrites it.
    int nCode = 13;
    // Filled only together with code 13 from a text. The number 13 given by a script leaves it
    // empty.
    std::string sKey;
};

// Turns a script's property argument into an animator code, plus a key where the code alone is not
// enough. ObjAnimate and ObjStopAnimate both go through it, so the same argument names the same
// animator in both. For example `pos_xy` gives code 3 with no key, `visible` gives code 13 with
// the key `visible`, and the number 7 gives code 7, the same as `ang`.
AnimatorProperty PropertyOf(const zR_DataArray& args, size_t nIndex)
{
    // Names are compared exactly, case included, so `Pos_X` is not found here and becomes a key of
    // its own. Code 2 has no name in the list and can be reached only as a number.
    static const std::pair<const char*, int> kCodes[] = {
        {"pos_x", 0},    {"pos_y", 1},    {"pos_xy", 3},   {"scale_x", 4},  {"scale_y", 5},   {"scale_xy", 6},
        {"ang", 7},      {"alp", 8},      {"color_r", 9},  {"color_g", 10}, {"color_b", 11},  {"color_rgb", 12},
    };
    AnimatorProperty property;
    const zR_Data* pData = At(args, nIndex);
    // Only a value of string type is looked up by name. The text `7` is therefore a property key
    // called 7, not code 7.
    if (pData && pData->GetType() == Data_String) {
        const std::string sName = pData->GetString();
        for (const auto& [szName, nCode] : kCodes) {
            if (sName == szName) {
                property.nCode = nCode;
                return property;
            }
        }
        property.sKey = sName;
        return property;
    }
    // A number is passed on as it is, with no range check here. A missing argument gives 0, which
    // is also the code of `pos_x`; ObjAnimate turns such a call away before it gets this far.
    property.nCode = pData ? pData->GetInt() : 0;
    return property;
}

// Hands the script's table to the object's own Load. An unknown object, or a second argument that
// is not a table, changes nothing and logs nothing here.
void ObjSet(zR_DataArray& args, void*, zR_DataArray&)
{
    zR_Object* pObject = Object(args, 0);
    const zR_DataTable* pProperties = Table(args, 1);
    if (pObject && pProperties) {
        // It has to be a named local: it then lives until the end of the block and so covers the
        // whole of Load. An unnamed temporary would be destroyed before Load began.
        const zR_ScriptTextOwner owner(pObject->GetName());
        pObject->Load(*pProperties);
    }
}

// Applies the pairs in list order, looking each object up only when its turn comes. Two pairs for
// the same object are thus loaded one after the other, and a pair that is passed over does not
// undo those before it.
void ObjMultiSet(zR_DataArray& args, void*, zR_DataArray&)
{
    // Only a call without arguments is logged; a first argument that is not a list ends the call
    // silently just below.
    if (Count(args) == 0) {
        LogPrintf("Error: empty table in ObjMultiSet");
        return;
    }
    const zR_DataArray* pPairs = Array(args, 0);
    if (!pPairs)
        return;
    for (const zR_Data* pItem : pPairs->GetItems()) {
        // Each item must itself be a list, with the name at 0 and the properties at 1, as in
        // `{"key", {visible = true}}`. An empty slot or an item of another type is skipped, and
        // the loop goes on with the next.
        const zR_DataArray* pPair = pItem ? pItem->AsArray() : nullptr;
        if (!pPair)
            continue;
        zR_Object* pObject = Object(*pPair, 0);
        const zR_DataTable* pProperties = Table(*pPair, 1);
        if (pObject && pProperties) {
            // Made anew for each pair, so it carries the name of the object being loaded and ends
            // before the next pair is looked at.
            const zR_ScriptTextOwner owner(pObject->GetName());
            pObject->Load(*pProperties);
        }
    }
}

// The WriteValue overloads let ObjGet write a value of any saved type through one name: the static
// type of the value picks the setter. A new type of saved field needs an overload here unless one
// of these already fits it.
void WriteValue(zR_ScriptResultWriter& results, const char* szKey, float fValue)
{
    results.SetFloat(szKey, fValue);
}
void WriteValue(zR_ScriptResultWriter& results, const char* szKey, int32_t nValue)
{
    results.SetInt(szKey, nValue);
}
// Without this overload a bool would be promoted to an integer and reach the script as a number
// instead of true or false.
void WriteValue(zR_ScriptResultWriter& results, const char* szKey, bool bValue)
{
    results.SetBool(szKey, bValue);
}
// Values must arrive as std::string. A bare `const char*` would pick the bool overload, because
// the language prefers that built-in conversion to building a string.
void WriteValue(zR_ScriptResultWriter& results, const char* szKey, const std::string& sValue)
{
    results.SetString(szKey, sValue);
}
// A script function is also a zR_Data, so without this closer match it would go to the general
// overload below.
void WriteValue(zR_ScriptResultWriter& results, const char* szKey, const zR_DataScriptFunction& function)
{
    results.SetFunction(szKey, function);
}
// Takes the remaining data types, such as tables and lists, through their common base.
void WriteValue(zR_ScriptResultWriter& results, const char* szKey, const zR_Data& value)
{
    results.SetData(szKey, value);
}

// The table is written straight from the fields when Save is the one of the
// plain kind, whose keys VisitSaved lists: in the order the saved table keeps
// them, it is the table that the saved one converts to. Other kinds save more
// and go through their Save.
void ObjGet(zR_DataArray& args, void*, zR_ScriptResultWriter& results)
{
    zR_Object* pObject = Object(args, 0);
    // No result is pushed for an unknown name, so a script can tell it from an object with an
    // empty table.
    if (!pObject)
        return;
    // This compares the exact dynamic type. A dynamic_cast would also accept derived kinds, and
    // the properties that their own Save adds would then be lost from the result.
    if (typeid(*pObject) != typeid(zR_Object)) {
        zR_DataTable table;
        pObject->Save(table, true);
        results.Push(&table);
        return;
    }
    // The values are collected first because BeginTable takes what Sort returns: the sorting has
    // to be finished before the first key is written.
    zR_PropertyValues values;
    // The generic parameter keeps the static type of each field, on which the choice of WriteValue
    // further down depends.
    pObject->VisitSaved(true, [&values](const char* szKey, const auto& value) { values.Add(szKey, value); });
    // Kept between calls and handed to Sort each time; being thread_local, it is not shared
    // between threads.
    static thread_local zR_PropertyEntries::KeyOrder s_order;
    results.BeginTable(values.Sort(s_order));
    values.ForEachSorted(
        [&results](const char* szKey, const auto& value) { WriteValue(results, szKey, value); });
}

void ObjAttach(zR_DataArray& args, void*, zR_DataArray&)
{
    zR_Object* pChild = Object(args, 0);
    zR_Object* pParent = Object(args, 1);
    if (pChild && pParent)
        pParent->Attach(pChild);
}

// Detaching is an attach to the hub's storage holder, so the object keeps a parent and stays in a
// tree instead of being left loose.
void ObjDetach(zR_DataArray& args, void*, zR_DataArray&)
{
    zR_Object* pObject = Object(args, 0);
    zR_ObjectHub* pHub = zR_ObjectHub::GetInstance();
    // The root check stands last so that it runs, and can log, only when there is an object and a
    // hub to work with.
    if (pObject && pHub && zR_ObjectHub::CheckNotRoot(pObject, "detach"))
        pHub->GetStorage()->Attach(pObject);
}

// Deletion is left to the hub, never done with a plain delete here. The pointer must not be used
// after the call.
void ObjDelete(zR_DataArray& args, void*, zR_DataArray&)
{
    zR_Object* pObject = Object(args, 0);
    zR_ObjectHub* pHub = zR_ObjectHub::GetInstance();
    if (pObject && pHub)
        pHub->DeleteObject(pObject);
}

// Pushes one boolean in every case; the short-circuit keeps Intersects from being called when
// either name finds nothing.
void ObjIntersect(zR_DataArray& args, void*, zR_DataArray& results)
{
    zR_Object* pA = Object(args, 0);
    zR_Object* pB = Object(args, 1);
    results.AddBool(pA && pB && pA->Intersects(pB));
}

// Reads its arguments by position: object, property, loop, relative, finish function, then the
// list of keyframe numbers. The list is flattened into floats and handed over with its length, to
// AddKeyAnimator for a property known by its key and to AddAnimator for one known by its code.
void ObjAnimate(zR_DataArray& args, void*, zR_DataArray&)
{
    zR_Object* pObject = Object(args, 0);
    // A call without a property names no animator: it changes nothing.
    if (!pObject || !Has(args, 1))
        return;
    const AnimatorProperty property = PropertyOf(args, 1);
    const bool bLoop = Int(args, 2) != 0;
    const bool bRelative = Int(args, 3) != 0;
    const zR_DataScriptFunction finish = Function(args, 4);
    // One flat run of numbers: time, curve, then the property's values, for each keyframe in turn.
    // For `pos_x`, `{0, 0, 10, 1, 0, 50}` is two keyframes of three numbers, from 10 to 50 in one
    // second; for `pos_xy` each keyframe takes four.
    std::vector<float> vValues;
    if (const zR_DataArray* pValues = Array(args, 5)) {
        // An empty slot becomes 0 rather than being skipped, since leaving it out would shift
        // every later number into the wrong role.
        for (const zR_Data* pValue : pValues->GetItems())
            vValues.push_back(pValue ? pValue->GetFloat() : 0.0f);
    }
    // Counts the numbers, not the keyframes: the `pos_x` example gives 6. Without a list it is 0,
    // the data pointer may be null, and the animator call is still made.
    const int nCount = static_cast<int>(vValues.size());
    if (property.nCode == 13)
        pObject->AddKeyAnimator(property.sKey, bLoop, bRelative, finish, vValues.data(), nCount);
    else
        pObject->AddAnimator(property.nCode, bLoop, bRelative, finish, vValues.data(), nCount);
}

// Passes both the code and the key, because several animators with code 13 can differ only by key.
// An animator started as `pos_x` can also be stopped with the number 0, as both give the same
// code.
void ObjStopAnimate(zR_DataArray& args, void*, zR_DataArray&)
{
    zR_Object* pObject = Object(args, 0);
    if (!pObject)
        return;
    const AnimatorProperty property = PropertyOf(args, 1);
    pObject->RemoveAnimator(property.nCode, property.sKey);
}

// The drag is state of the object hub, so this function and ObjStopDrag take no object; only
// ObjStartDrag names one.
void ObjDoNotDrop(zR_DataArray&, void*, zR_DataArray&)
{
    if (zR_ObjectHub* pHub = zR_ObjectHub::GetInstance())
        pHub->SetDoNotDrop();
}

void ObjStopDrag(zR_DataArray&, void*, zR_DataArray&)
{
    if (zR_ObjectHub* pHub = zR_ObjectHub::GetInstance())
        pHub->StopDrag();
}

void ObjStartDrag(zR_DataArray& args, void*, zR_DataArray&)
{
    zR_Object* pObject = Object(args, 0);
    zR_ObjectHub* pHub = zR_ObjectHub::GetInstance();
    if (pObject && pHub)
        pHub->StartDrag(pObject);
}

// All the tests on kind and name come before the object is made, so a refused call has nothing to
// clean up.
void ObjCreate(zR_DataArray& args, void*, zR_DataArray&)
{
    zR_ObjectHub* pHub = zR_ObjectHub::GetInstance();
    const std::string sKind = String(args, 1);
    if (!pHub || !Has(args, 0) || !zR_ObjectFactory::IsRegistered(sKind))
        return;
    const std::string sName = String(args, 0);
    // Null stands in the place of the object, as none exists yet; only the wanted name is tested.
    if (!zR_ObjectHub::CheckNotRootName(nullptr, sName))
        return;
    zR_Object* pObject = zR_ObjectFactory::Create(sKind);
    if (!pObject)
        return;
    // The name is set before the object enters the storage tree, so it is never attached there
    // unnamed. Attaching also gives the new object a place; otherwise the only pointer to it would
    // be lost on return.
    pObject->SetName(sName);
    pHub->GetStorage()->Attach(pObject);
}

void ObjWaitForMouseUp(zR_DataArray& args, void*, zR_DataArray&)
{
    zR_ObjectHub* pHub = zR_ObjectHub::GetInstance();
    const zR_Data* pFunction = At(args, 1);
    // The type test must come before the static_cast below, which checks nothing itself. It also
    // keeps a text from being taken as a function.
    if (!pHub || !Has(args, 0) || !pFunction || pFunction->GetType() != Data_ScriptFunction)
        return;
    pHub->SetWaitForMouseUp(String(args, 0), *static_cast<const zR_DataScriptFunction*>(pFunction));
}

// The result table is added before the object is looked up, which is why an unknown name still
// answers with an empty table. The table and its list are filled in place, inside the results.
void ObjGetRelations(zR_DataArray& args, void*, zR_DataArray& results)
{
    zR_DataTable* pTable = results.AddTable();
    zR_Object* pObject = Object(args, 0);
    if (!pObject)
        return;
    const zR_Object* pParent = pObject->GetParent();
    // An object without a parent gives the text `null`, not a nil, so the key is present for every
    // object found.
    pTable->SetString("parent", pParent ? pParent->GetName() : "null");
    // Added even when there are no children, so a script can walk the list without testing for it
    // first.
    zR_DataArray* pChildren = pTable->AddArray("childs");
    for (const zR_Object* pChild : pObject->GetChildren())
        pChildren->AddString(pChild->GetName());
}

void ObjClone(zR_DataArray& args, void*, zR_DataArray&)
{
    zR_Object* pSource = Object(args, 0);
    // Tests the name the copy will carry: `door` with the suffix `_2` is checked as `door_2`. The
    // source is tested first because its name is read in the same condition. Names of copied
    // children are not tested here.
    if (!pSource || !zR_ObjectHub::CheckNotRootName(nullptr, pSource->GetName() + String(args, 1)))
        return;
    // Only exactly 1 copies the children; 2 or -1 copies the object alone, unlike the loop and
    // relative flags of ObjAnimate, where any number but 0 counts.
    zR_Object* pClone = CloneObject(pSource, String(args, 1), Int(args, 2) == 1);
    if (!pClone)
        return;
    // The parent is optional and looked up only after the copy is made, so a name that finds
    // nothing does not stop the cloning.
    if (zR_Object* pParent = Object(args, 3))
        pParent->Attach(pClone);
}

void ObjLoadGraphic(zR_DataArray& args, void*, zR_DataArray&)
{
    if (zR_Object* pObject = Object(args, 0)) {
        // The lock is lifted before loading because it keeps graphics released; ObjUnloadGraphic
        // goes the other way round, unloading first and locking afterwards. Only the named
        // object's own lock is touched here.
        pObject->SetGraphicLock(false);
        pObject->LoadGraphicTree();
    }
}

void ObjUnloadGraphic(zR_DataArray& args, void*, zR_DataArray&)
{
    zR_Object* pObject = Object(args, 0);
    if (!pObject)
        return;
    pObject->UnloadGraphicTree();
    const zR_Data* pLock = At(args, 1);
    // Two types can ask for the lock: a boolean true, or an integer above 0. So 1 locks, while 0,
    // -1, a text or a fractional number does not.
    const bool bLock = pLock && ((pLock->GetType() == Data_Bool && pLock->GetBool()) ||
                                 (pLock->GetType() == Data_Int && pLock->GetInt() > 0));
    // The lock is only ever set here. Passing false does not lift one set earlier; that is left to
    // ObjLoadGraphic.
    if (bLock)
        pObject->SetGraphicLock(true);
}

// Each row gives the script names, separated by semicolons, then the function and its help text.
// The help lists the arguments in the order of the indices the function reads, so changing an
// index means changing the row too. ObjGet is the one row here whose function takes a result
// writer instead of a data array.
const zR_ScriptFunctionRow kObjectFunctions[] = {
    {"zr.obj.Set;ObjSet", ObjSet,
     "Changes properties of an object, as the attributes of a module's XML file set them."
     "|name: object name, the object"
     "|properties: table, the properties to change and their values, such as `{pos_x = 10, visible = false}`"
     "|-> nothing"},
    {"zr.obj.MultiSet;ObjMultiSet", ObjMultiSet,
     "Changes properties of several objects, pair by pair, as zr.obj.Set; a pair whose object does not exist is "
     "passed over. Called without an argument, it logs an error."
     "|pairs: list, pairs of an object name and a table of properties, such as `{{\"door\", {alp = 0}}, "
     "{\"key\", {visible = true}}}`"
     "|-> nothing"},
    {"zr.obj.Get;ObjGet", ObjGet,
     "Reads the properties of an object, with those of the running game (`user_data`, `draw_width`, "
     "`draw_height`)."
     "|name: object name, the object"
     "|-> table or nothing, its properties; nothing when no object has the name"},
    {"zr.obj.Attach;ObjAttach", ObjAttach,
     "Moves an object, with everything under it, under another object: under the scene (`zr_origin` or below) "
     "it is shown and its graphics load; elsewhere they are released. Moving one of the scene's roots or an "
     "object the game holds (the application, the running level) is refused with an error line."
     "|child: object name, the object moved"
     "|parent: object name, its new parent"
     "|-> nothing"},
    {"zr.obj.Detach;ObjDetach", ObjDetach,
     "Takes an object out of the scene and keeps it under the holder `zr_storage`, from where zr.obj.Attach can "
     "show it again; its graphics are released, its name still finds it. The scene's roots and the objects the "
     "game holds are refused with an error line."
     "|name: object name, the object"
     "|-> nothing"},
    {"zr.obj.Delete;ObjDelete", ObjDelete,
     "Deletes an object with everything under it; its names find nothing afterwards. The scene's roots and the "
     "objects the game holds are refused with an error line."
     "|name: object name, the object"
     "|-> nothing"},
    {"zr.obj.Intersect;ObjIntersect", ObjIntersect,
     "Tells whether the input rectangles of two objects overlap where they are drawn."
     "|a: object name, one object"
     "|b: object name, the other"
     "|-> boolean, true when they overlap; false when either does not exist"},
    {"zr.obj.Animate;ObjAnimate", ObjAnimate,
     "Animates one property of an object along keyframes, replacing the object's animator of that property. "
     "Without a property nothing changes."
     "|name: object name, the object"
     "|property: string or integer, `pos_x`, `pos_y`, `pos_xy`, `scale_x`, `scale_y`, `scale_xy`, `ang`, "
     "`alp`, `color_r`, `color_g`, `color_b`, `color_rgb`, or any other property name, set as zr.obj.Set sets "
     "it (one value, never relative); a number names the animator by its code, 0 to 13"
     "|loop: integer, not 0 (or true) starts the keyframes again at their end"
     "|relative: integer, not 0 (or true) works on top of the object's own values, adding to position and "
     "angle and multiplying scale, alpha and colour; 0 replaces them"
     "|on_finish: function or string, called each time the keyframes reach their end; a text is compiled into "
     "a script; none or an empty text calls nothing"
     "|keys: list, numbers, keyframe after keyframe: its time in seconds from the start, its curve (0 straight, "
     "1 easing in, 2 easing out, 3 easing in and out) and the property's values (two for `pos_xy` and "
     "`scale_xy`, three for `color_rgb`, else one)"
     "|-> nothing"},
    {"zr.obj.StopAnimate;ObjStopAnimate", ObjStopAnimate,
     "Removes the animator of one property of an object, leaving the property where it is."
     "|name: object name, the object"
     "|property: string or integer, the property as zr.obj.Animate names it"
     "|-> nothing"},
    {"zr.obj.DoNotDrop;ObjDoNotDrop", ObjDoNotDrop,
     "Cancels the drop that is about to happen (called from a drop event): the drag goes on."
     "|-> nothing"},
    {"zr.obj.StopDrag;ObjStopDrag", ObjStopDrag,
     "Drops the object being dragged; the drop completes at the next update."
     "|-> nothing"},
    {"zr.obj.StartDrag;ObjStartDrag", ObjStartDrag,
     "Starts dragging an object with the pointer."
     "|name: object name, the object"
     "|-> nothing"},
    {"zr.obj.Create;ObjCreate", ObjCreate,
     "Makes a new object of a kind, with default properties, and keeps it under the holder `zr_storage` "
     "(zr.obj.Attach shows it). A kind that does not exist makes nothing; the name of a root or of an object the "
     "game holds is refused with an error line."
     "|name: string, the new object's name"
     "|kind: string, its kind as a module's XML file names it: `obj`, `spr`, `text`, `anim`, `partsys`, "
     "`video`, `grid`, `timer` or one of the game's"
     "|-> nothing"},
    {"zr.obj.WaitForMouseUp;ObjWaitForMouseUp", ObjWaitForMouseUp,
     "Calls a function once, at the next release of the pointer's button (run in the update after it); a "
     "second call with the same name replaces the function waiting."
     "|name: string, the key it waits under, also the sender its call is given"
     "|script: function, what to call; a text or any other value sets nothing"
     "|-> nothing"},
    {"zr.obj.GetRelations;ObjGetRelations", ObjGetRelations,
     "Tells the parent and the children of an object."
     "|name: object name, the object"
     "|-> table, `{parent = the parent's name, or \"null\" when it has none, childs = a list of the children's "
     "names in order}`; an empty table when no object has the name"},
    {"zr.obj.Clone;ObjClone", ObjClone,
     "Makes a copy of an object with its saved properties, named after it with a suffix. A name that is a "
     "root's or a held object's is refused with an error line."
     "|source: object name, the object copied"
     "|suffix: string, put after the source's name (and after each copied child's name)"
     "|recursive: integer, exactly 1 (or true) copies the children too"
     "|parent: object name, where the copy is attached; a name no object has leaves the copy outside both "
     "trees, found by its name, for zr.obj.Attach"
     "|-> nothing"},
    {"zr.obj.LoadGraphic", ObjLoadGraphic,
     "Loads the graphics of an object and everything under it, lifting the lock zr.obj.UnloadGraphic set on it."
     "|name: object name, the object"
     "|-> nothing"},
    {"zr.obj.UnloadGraphic", ObjUnloadGraphic,
     "Releases the graphics of an object and everything under it."
     "|name: object name, the object"
     "|lock: boolean or integer, true or a number above 0 keeps them released, also when the object is "
     "attached to the scene again, until zr.obj.LoadGraphic"
     "|-> nothing"},
};

} // namespace

// No context pointer is given: functions that need the object hub fetch it through GetInstance on
// each call, so they notice when it is absent.
void RegisterObjectScriptFunctions(zR_ScriptHub& hub)
{
    hub.RegisterFunctions(kObjectFunctions, nullptr);
}
