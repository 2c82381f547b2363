#include "game/app/cheat_highlight.h"

#include "core/data/data_table.h"
#include "core/maths/vector3.h"
#include "core/messages/message_names.h"
#include "scene/render/blend_mode.h"
#include "scene/render/render.h"

namespace {

const float kGreen[3] = {0.0f, 1.0f, 0.0f};
const float kRed[3] = {1.0f, 0.0f, 0.0f};

bool IsPictureKind(const std::string& sType)
{
    return sType == "anim" || sType == "spr" || sType == "video";
}

} // namespace

zA_CheatHighlight::zA_CheatHighlight(const std::string& sName) : zR_Object(sName)
{
    Init();
    InitializeListener();
}

zA_CheatHighlight::~zA_CheatHighlight()
{
    DestroyListener();
}

void zA_CheatHighlight::Init()
{
    zR_Object::Init();
    m_bHighlight = false;
    m_level = zA_ObjectHandle<zR_Object>();
    SetPosZ(kDepth);
    SetInputEnabled(false);
}

void zA_CheatHighlight::OnMessage(const zR_MessageId& id, zR_DataTable* pTable)
{
    if (HandlesMessage(id, zA_Msg::Event_Level_CheatKeyPressed)) {
        int nKey = 0;
        if (pTable && pTable->ReadInt("key", nKey) && nKey == kToggleKey)
            m_bHighlight = !m_bHighlight;
    }
}

void zA_CheatHighlight::DrawSelf(zR_Render* pRender, const zR_DrawState& state)
{
    zR_Object* pLevel = m_level.Get();
    if (!pLevel || !m_bHighlight)
        return;
    // World matrices place the objects in the window. A pass that draws the
    // scene from another root matrix (the logical-size screenshot) moves them
    // by the change between this object's world and its state in that pass,
    // and the frames follow by the same change.
    const zR_Matrix4 world = GetWorldMatrix();
    zR_Matrix4 toPass;
    if (state.m_matWorld != world)
        toPass = world.Inverse() * state.m_matWorld;
    HighlightTree(pRender, pLevel, toPass);
}

void zA_CheatHighlight::HighlightTree(zR_Render* pRender, zR_Object* pObject, const zR_Matrix4& toPass)
{
    if (!pRender || !pObject || !pObject->IsInputEnabled())
        return;
    const float* afColour = pObject->GetEventScript(zR_Event_MouseDown).IsEmpty() ? kGreen : kRed;
    const zR_Matrix4 world = pObject->GetWorldMatrix() * toPass;
    if (pObject->HasInputRect()) {
        const zR_Rect& rect = pObject->GetInputRect();
        const zR_Vector3 corners[4] = {
            world.TransformPoint(zR_Vector3(rect.x, rect.y, 0.0f)),
            world.TransformPoint(zR_Vector3(rect.x + rect.w, rect.y, 0.0f)),
            world.TransformPoint(zR_Vector3(rect.x + rect.w, rect.y + rect.h, 0.0f)),
            world.TransformPoint(zR_Vector3(rect.x, rect.y + rect.h, 0.0f)),
        };
        const zR_DrawState identity;
        for (int i = 0; i < 4; ++i) {
            const zR_Vector3& from = corners[i];
            const zR_Vector3& to = corners[(i + 1) % 4];
            pRender->DrawLine(from.x, from.y, 0.0f, to.x, to.y, 0.0f, afColour, identity);
        }
    } else if (IsPictureKind(pObject->GetTypeName())) {
        if (const zR_TexturePtr pTexture = pObject->GetTexture()) {
            zR_DrawState state = pObject->GetDrawState();
            state.m_matWorld = world;
            state.m_nBlendMode = ZR_BLEND_ADDITIVE;
            // The colour itself in the picture's shape: the picture's own
            // colours times red would add next to nothing to a dark blue.
            state.m_bFlatColour = true;
            state.m_fColorR = afColour[0];
            state.m_fColorG = afColour[1];
            state.m_fColorB = afColour[2];
            pRender->DrawSprite(pTexture, state);
        }
    }
    for (zR_Object* pChild : pObject->GetChildren())
        HighlightTree(pRender, pChild, toPass);
}
