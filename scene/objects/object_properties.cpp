// zR_Object: the property table that Load reads and Save writes.
#include <algorithm>

#include "core/data/data_table.h"
#include "scene/objects/object.h"

// Built on the first call and shared by all objects: each row holds a function that takes the
// owner, not a pointer into one object. A flag row must stand before the rows it enables, since
// LoadProperties tests the flag on reaching each row. With "inputrect_init" true and "inputrect_x"
// 10 loaded into an object whose flag is off, the first row sets the flag and the second then
// stores 10; in the reverse order the 10 would be skipped.
const zR_PropertyTable<zR_Object>& zR_Object::GetPropertyTable()
{
    using Field = zR_PropertyRow<zR_Object>::Field;
    // Load and Save order. The rectangles count only while their flag is set.
    static const zR_PropertyTable<zR_Object> kRows = {
        {"pos_x", [](zR_Object& o) -> Field { return &o.m_fPosX; }},
        {"pos_y", [](zR_Object& o) -> Field { return &o.m_fPosY; }},
        {"pos_z", [](zR_Object& o) -> Field { return &o.m_fPosZ; }},
        {"ang", [](zR_Object& o) -> Field { return &o.m_fAngle; }},
        {"scale_x", [](zR_Object& o) -> Field { return &o.m_fScaleX; }},
        {"scale_y", [](zR_Object& o) -> Field { return &o.m_fScaleY; }},
        {"alp", [](zR_Object& o) -> Field { return &o.m_drawState.m_fAlpha; }},
        {"color_r", [](zR_Object& o) -> Field { return &o.m_drawState.m_fColorR; }},
        {"color_g", [](zR_Object& o) -> Field { return &o.m_drawState.m_fColorG; }},
        {"color_b", [](zR_Object& o) -> Field { return &o.m_drawState.m_fColorB; }},
        {"blendmode", [](zR_Object& o) -> Field { return &o.m_drawState.m_nBlendMode; }},
        {"blur_radius", [](zR_Object& o) -> Field { return &o.m_fBlurRadius; }},
        {"grayscale", [](zR_Object& o) -> Field { return &o.m_bGrayscale; }},
        {"attachtype", [](zR_Object& o) -> Field { return &o.m_nAttachType; }},
        {"anim_tag", [](zR_Object& o) -> Field { return &o.m_sAnimTag; }},
        {"active", [](zR_Object& o) -> Field { return &o.m_bActive; }},
        {"input", [](zR_Object& o) -> Field { return &o.m_bInput; }},
        {"visible", [](zR_Object& o) -> Field { return &o.m_bVisible; }},
        {"drag", [](zR_Object& o) -> Field { return &o.m_bDrag; }},
        {"realdrag", [](zR_Object& o) -> Field { return &o.m_bRealDrag; }},
        {"inputrect_init", [](zR_Object& o) -> Field { return &o.m_bInputRectInit; }},
        {"inputrect_x", [](zR_Object& o) -> Field { return &o.m_inputRect.x; }, &InputRectFlag},
        {"inputrect_y", [](zR_Object& o) -> Field { return &o.m_inputRect.y; }, &InputRectFlag},
        {"inputrect_w", [](zR_Object& o) -> Field { return &o.m_inputRect.w; }, &InputRectFlag},
        {"inputrect_h", [](zR_Object& o) -> Field { return &o.m_inputRect.h; }, &InputRectFlag},
        {"croprect_init", [](zR_Object& o) -> Field { return &o.m_bCropRectInit; }},
        {"croprect_x", [](zR_Object& o) -> Field { return &o.m_cropRect.x; }, &CropRectFlag},
        {"croprect_y", [](zR_Object& o) -> Field { return &o.m_cropRect.y; }, &CropRectFlag},
        {"croprect_w", [](zR_Object& o) -> Field { return &o.m_cropRect.w; }, &CropRectFlag},
        {"croprect_h", [](zR_Object& o) -> Field { return &o.m_cropRect.h; }, &CropRectFlag},
        {"drawoff_x", [](zR_Object& o) -> Field { return &o.m_drawState.m_fOffsetX; }},
        {"drawoff_y", [](zR_Object& o) -> Field { return &o.m_drawState.m_fOffsetY; }},
        {"event_mdown", [](zR_Object& o) -> Field { return &o.m_aEventScripts[zR_Event_MouseDown]; }},
        {"event_mup", [](zR_Object& o) -> Field { return &o.m_aEventScripts[zR_Event_MouseUp]; }},
        {"event_menter", [](zR_Object& o) -> Field { return &o.m_aEventScripts[zR_Event_MouseEnter]; }},
        {"event_mleave", [](zR_Object& o) -> Field { return &o.m_aEventScripts[zR_Event_MouseLeave]; }},
        {"event_menter_drag", [](zR_Object& o) -> Field { return &o.m_aEventScripts[zR_Event_MouseEnterDrag]; }},
        {"event_mleave_drag", [](zR_Object& o) -> Field { return &o.m_aEventScripts[zR_Event_MouseLeaveDrag]; }},
        {"event_dragdrop", [](zR_Object& o) -> Field { return &o.m_aEventScripts[zR_Event_DragDrop]; }},
        {"event_drag", [](zR_Object& o) -> Field { return &o.m_aEventScripts[zR_Event_Drag]; }},
        {"event_startdrag", [](zR_Object& o) -> Field { return &o.m_aEventScripts[zR_Event_StartDrag]; }},
    };
    return kRows;
}

// Answers the flag's address, so the rows test its value at that moment, including one loaded a
// row earlier.
bool* zR_Object::InputRectFlag(zR_Object& object)
{
    return &object.m_bInputRectInit;
}

// A table with "croprect_w" but no "croprect_init" changes the width only if the flag was already
// set on the object.
bool* zR_Object::CropRectFlag(zR_Object& object)
{
    return &object.m_bCropRectInit;
}

// Works as an update: what the table does not mention keeps its value. Name, user data and
// resource go through their setters, while the rows write straight into the fields. Derived kinds
// call this before reading their own keys.
void zR_Object::Load(const zR_DataTable& table)
{
    std::string sName;
    if (table.ReadString("name", sName))
        SetName(sName);

    // The row for "pos_z" stores into the field without any notice, so a change is found by
    // comparing before and after. Loading 5 over 0 calls OnPosZChanged; loading 5 over 5 does not.
    const float fOldPosZ = m_fPosZ;
    LoadProperties(GetPropertyTable(), *this, table);
    if (m_fPosZ != fOldPosZ)
        OnPosZChanged();

    // The source table is const and keeps its own node, so the object is given a clone. If the
    // value is not a table, the clone is deleted here and SetUserData receives null.
    if (const zR_Data* pUserData = table.AtKey("user_data")) {
        zR_Data* pCopy = pUserData->Clone();
        zR_DataTable* pTable = pCopy->AsTable();
        if (!pTable)
            delete pCopy;
        SetUserData(pTable);
    }

    std::string sRes;
    if (table.ReadString("res", sRes)) {
        // Gives paths one spelling: "ui\a.png" and "ui/a.png" both reach SetRes as "ui/a.png".
        std::replace(sRes.begin(), sRes.end(), '\\', '/');
        SetRes(sRes);
    }

    // Set on every Load, even when no key matched.
    m_bDirty = true;
}

void zR_Object::Save(zR_DataTable& table, bool bWithRuntime)
{
    // Owns the value nodes until they are moved into the table, and deletes them if the function
    // is left before that.
    zR_PropertyEntries entries;
    VisitSaved(bWithRuntime, [&entries](const char* szKey, const auto& value) { entries.Add(szKey, value); });
    // Per thread: loaders may save on their own threads.
    static thread_local zR_PropertyEntries::KeyOrder s_order;
    // The order is reused while the key literals and their count match those of the last Save on
    // this thread; a different set of keys is sorted again and replaces it. Afterwards the entries
    // are empty, so their destructor frees nothing.
    entries.MoveInto(table, s_order);
}
