/*
 * Draws and hit-tests a texture that is fetched from the resource hub on LoadGraphic and dropped
 * on UnloadGraphic. The frame number lives in the local draw state, so it can be set before any
 * texture exists. Both LoadGraphic and SetFrame refresh the input rectangle, whichever comes last.
 */
#include "scene/objects/sprite.h"

#include <memory>

#include "core/data/data_table.h"
#include "core/res_hub.h"
#include "scene/render/render.h"

zR_Sprite::zR_Sprite()
{
    Init();
}

zR_Sprite::zR_Sprite(const std::string& sName) : zR_Object(sName)
{
    Init();
}

zR_Sprite::~zR_Sprite() = default;

zR_TexturePtr zR_Sprite::GetTexture()
{
    return m_pTexture;
}

void zR_Sprite::Load(const zR_DataTable& table)
{
    // Must run first: it loads "inputrect_init", which SetFrame checks before it replaces the
    // input rectangle.
    zR_Object::Load(table);
    int32_t nFrame = 0;
    if (table.ReadInt("frame", nFrame))
        SetFrame(nFrame);
}

void zR_Sprite::Save(zR_DataTable& table, bool bWithRuntime)
{
    zR_Object::Save(table, bWithRuntime);
    table.WriteInt("frame", GetFrame());
}

std::string zR_Sprite::GetTypeName() const
{
    return "spr";
}

zR_Rect zR_Sprite::GetRect()
{
    return m_pTexture ? m_pTexture->GetFrameRect(GetFrame()) : zR_Rect();
}

bool zR_Sprite::ContainsPoint(float fX, float fY, const zR_DrawState& state)
{
    // An explicit rectangle, or the lack of a texture, leaves the test to the base class.
    if (m_bInputRectInit || !m_pTexture)
        return zR_Object::ContainsPoint(fX, fY, state);
    return m_pTexture->HitTest(fX, fY, state);
}

void zR_Sprite::LoadGraphic()
{
    if (m_bGraphicLoaded)
        return;
    // Set before the fetch, so a missing hub or texture is not tried again until UnloadGraphic
    // clears the flag.
    m_bGraphicLoaded = true;
    zR_ResHub* pHub = zR_ResHub::GetInstance();
    if (!pHub)
        return;
    // The cast leaves the pointer empty if the hub's object is not a zR_Texture.
    m_pTexture = std::dynamic_pointer_cast<zR_Texture>(pHub->GetTexture(m_sRes));
    if (m_pTexture && !m_bInputRectInit)
        SetInputRect(m_pTexture->GetFrameRect(GetFrame()));
}

void zR_Sprite::UnloadGraphic()
{
    if (!m_bGraphicLoaded)
        return;
    m_pTexture.reset();
    m_bGraphicLoaded = false;
}

void zR_Sprite::DrawSelf(zR_Render* pRender, const zR_DrawState& state)
{
    if (pRender)
        pRender->DrawSprite(m_pTexture, state);
}

void zR_Sprite::SetTexture(const zR_TexturePtr& pTexture)
{
    m_pTexture = pTexture;
}

void zR_Sprite::SetFrame(int nFrame)
{
    // Without a texture only the number is kept: after SetFrame(3), LoadGraphic asks for the
    // rectangle of frame 3.
    m_drawState.m_nFrame = nFrame;
    if (m_pTexture && !m_bInputRectInit)
        SetInputRect(m_pTexture->GetFrameRect(nFrame));
}

int zR_Sprite::GetFrame() const
{
    return m_drawState.m_nFrame;
}
