// zR_Object: the property table that Load reads and Save writes.
#include <algorithm>

#include "core/data/data_table.h"
#include "scene/objects/object.h"

namespace {

// Load and Save order of the event keys, with the event index each sets.
struct EventKey {
    const char* szKey;
    int nIndex;
};

const EventKey kEventKeys[] = {
    {"event_mdown", zR_Event_MouseDown},
    {"event_mup", zR_Event_MouseUp},
    {"event_menter", zR_Event_MouseEnter},
    {"event_mleave", zR_Event_MouseLeave},
    {"event_menter_drag", zR_Event_MouseEnterDrag},
    {"event_mleave_drag", zR_Event_MouseLeaveDrag},
    {"event_dragdrop", zR_Event_DragDrop},
    {"event_drag", zR_Event_Drag},
    {"event_startdrag", zR_Event_StartDrag},
};

} // namespace

void zR_Object::Load(const zR_DataTable& table)
{
    std::string sName;
    if (table.ReadString("name", sName))
        SetName(sName);

    table.ReadFloat("pos_x", m_fPosX);
    table.ReadFloat("pos_y", m_fPosY);
    const float fOldPosZ = m_fPosZ;
    table.ReadFloat("pos_z", m_fPosZ);
    if (m_fPosZ != fOldPosZ)
        OnPosZChanged();
    table.ReadFloat("ang", m_fAngle);
    table.ReadFloat("scale_x", m_fScaleX);
    table.ReadFloat("scale_y", m_fScaleY);
    table.ReadFloat("alp", m_drawState.m_fAlpha);
    table.ReadFloat("color_r", m_drawState.m_fColorR);
    table.ReadFloat("color_g", m_drawState.m_fColorG);
    table.ReadFloat("color_b", m_drawState.m_fColorB);
    table.ReadInt("blendmode", m_drawState.m_nBlendMode);
    table.ReadFloat("blur_radius", m_fBlurRadius);
    table.ReadBool("grayscale", m_bGrayscale);
    table.ReadInt("attachtype", m_nAttachType);
    table.ReadString("anim_tag", m_sAnimTag);
    table.ReadBool("active", m_bActive);
    table.ReadBool("input", m_bInput);
    table.ReadBool("visible", m_bVisible);
    table.ReadBool("drag", m_bDrag);
    table.ReadBool("realdrag", m_bRealDrag);

    // The rectangles count only while their flag is set, which an earlier
    // Load may have done.
    table.ReadBool("inputrect_init", m_bInputRectInit);
    if (m_bInputRectInit) {
        table.ReadFloat("inputrect_x", m_inputRect.x);
        table.ReadFloat("inputrect_y", m_inputRect.y);
        table.ReadFloat("inputrect_w", m_inputRect.w);
        table.ReadFloat("inputrect_h", m_inputRect.h);
    }
    table.ReadBool("croprect_init", m_bCropRectInit);
    if (m_bCropRectInit) {
        table.ReadFloat("croprect_x", m_cropRect.x);
        table.ReadFloat("croprect_y", m_cropRect.y);
        table.ReadFloat("croprect_w", m_cropRect.w);
        table.ReadFloat("croprect_h", m_cropRect.h);
    }

    table.ReadFloat("drawoff_x", m_drawState.m_fOffsetX);
    table.ReadFloat("drawoff_y", m_drawState.m_fOffsetY);

    for (const EventKey& key : kEventKeys) {
        zR_DataScriptFunction function;
        if (table.ReadScriptFunction(key.szKey, function))
            m_aEventScripts[key.nIndex] = function;
    }

    if (const zR_Data* pUserData = table.AtKey("user_data")) {
        zR_Data* pCopy = pUserData->Clone();
        zR_DataTable* pTable = pCopy->AsTable();
        if (!pTable)
            delete pCopy;
        SetUserData(pTable);
    }

    std::string sRes;
    if (table.ReadString("res", sRes)) {
        std::replace(sRes.begin(), sRes.end(), '\\', '/');
        SetRes(sRes);
    }

    m_bDirty = true;
}

void zR_Object::Save(zR_DataTable& table, bool bWithRuntime)
{
    table.WriteString("name", GetName());
    table.WriteFloat("pos_x", m_fPosX);
    table.WriteFloat("pos_y", m_fPosY);
    table.WriteFloat("pos_z", m_fPosZ);
    table.WriteFloat("ang", m_fAngle);
    table.WriteFloat("scale_x", m_fScaleX);
    table.WriteFloat("scale_y", m_fScaleY);
    table.WriteFloat("alp", m_drawState.m_fAlpha);
    table.WriteFloat("color_r", m_drawState.m_fColorR);
    table.WriteFloat("color_g", m_drawState.m_fColorG);
    table.WriteFloat("color_b", m_drawState.m_fColorB);
    table.WriteInt("blendmode", m_drawState.m_nBlendMode);
    table.WriteFloat("blur_radius", m_fBlurRadius);
    table.WriteBool("grayscale", m_bGrayscale);
    table.WriteInt("attachtype", m_nAttachType);
    table.WriteString("anim_tag", m_sAnimTag);
    table.WriteBool("active", m_bActive);
    table.WriteBool("input", m_bInput);
    table.WriteBool("visible", m_bVisible);
    table.WriteBool("drag", m_bDrag);
    table.WriteBool("realdrag", m_bRealDrag);
    table.WriteBool("inputrect_init", m_bInputRectInit);
    if (m_bInputRectInit) {
        table.WriteFloat("inputrect_x", m_inputRect.x);
        table.WriteFloat("inputrect_y", m_inputRect.y);
        table.WriteFloat("inputrect_w", m_inputRect.w);
        table.WriteFloat("inputrect_h", m_inputRect.h);
    }
    table.WriteBool("croprect_init", m_bCropRectInit);
    if (m_bCropRectInit) {
        table.WriteFloat("croprect_x", m_cropRect.x);
        table.WriteFloat("croprect_y", m_cropRect.y);
        table.WriteFloat("croprect_w", m_cropRect.w);
        table.WriteFloat("croprect_h", m_cropRect.h);
    }
    table.WriteFloat("drawoff_x", m_drawState.m_fOffsetX);
    table.WriteFloat("drawoff_y", m_drawState.m_fOffsetY);
    for (const EventKey& key : kEventKeys)
        table.WriteScriptFunction(key.szKey, m_aEventScripts[key.nIndex]);
    table.WriteString("res", m_sRes);

    if (!bWithRuntime)
        return;
    if (m_pUserData)
        table.SetClone("user_data", *m_pUserData);
    const zR_Rect rect = GetRect();
    table.WriteFloat("draw_width", rect.w);
    table.WriteFloat("draw_height", rect.h);
}
