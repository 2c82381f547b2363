/*
 * Draws a sprite and its children as one baked texture while baking is on. CreateBakeTexture makes
 * the texture from PreDraw or PostDraw, outside the object's own drawing; DrawSelf then shows it,
 * and DrawChildren draws nothing while it is valid. Detaching a child, updating textures or
 * unloading the graphic releases the bake, and m_bakeState tracks whether a new one is due.
 */
#include "game/kinds/sprite_gm.h"

#include "core/data/data_table.h"
#include "core/engine/zerova.h"
#include "scene/render/render.h"

namespace {
const char* const kKind = "zA_SpriteGm";
}

zA_SpriteGm::zA_SpriteGm()
{
    Init();
    // Registration hands out a raw pointer to this object, so the destructor has to withdraw it.
    zA_BakeState::Register(this);
}

zA_SpriteGm::~zA_SpriteGm()
{
    m_bakeState.ReleaseBake();
    zA_BakeState::Unregister(this);
}

void zA_SpriteGm::Load(const zR_DataTable& table)
{
    zR_Sprite::Load(table);
    m_bakeState.Load(table);
}

void zA_SpriteGm::Save(zR_DataTable& table, bool bWithRuntime)
{
    zR_Sprite::Save(table, bWithRuntime);
    table.WriteInt("bake", m_bakeState.m_nBake, 0);
}

zR_Object* zA_SpriteGm::Detach(zR_Object* pChild, bool bRecursive)
{
    zR_Object* pDetached = zR_Sprite::Detach(pChild, bRecursive);
    // The baked texture still shows the detached child; a failed detach changes nothing and keeps
    // the bake.
    if (pDetached)
        m_bakeState.ReleaseBake();
    return pDetached;
}

std::string zA_SpriteGm::GetTypeName() const
{
    return "spr_gm";
}

zR_Rect zA_SpriteGm::GetRect()
{
    zR_Rect rect;
    if (m_bakeState.GetBakedRect(m_drawState.m_nFrame, rect))
        return rect;
    return zR_Sprite::GetRect();
}

bool zA_SpriteGm::ContainsPoint(float fX, float fY, const zR_DrawState& state)
{
    // With a bake, the hit test covers the children drawn into it too, unless an input rectangle
    // was set.
    if (!m_bInputRectInit && m_bakeState.m_nBake == 1 && m_bakeState.m_pBakeTexture)
        return m_bakeState.m_pBakeTexture->HitTest(fX, fY, state);
    return zR_Sprite::ContainsPoint(fX, fY, state);
}

void zA_SpriteGm::UpdateTextures(bool bRecursive)
{
    zR_Sprite::UpdateTextures(bRecursive);
    // Calls the draw listener's overload, so both ways of updating textures release the bake and
    // mark a new one as pending.
    UpdateTextures();
}

void zA_SpriteGm::UpdateTextures()
{
    m_bakeState.ReleaseBake();
    m_bakeState.m_bPending = true;
}

void zA_SpriteGm::Init()
{
    zR_Sprite::Init();
    m_bakeState.Reset();
}

void zA_SpriteGm::LoadGraphic()
{
    if (m_bGraphicLoaded)
        return;
    // A pending mark survives only with a bake value of 1; otherwise no bake is wanted and it is
    // cleared.
    if (m_bakeState.m_bPending)
        m_bakeState.m_bPending = m_bakeState.m_nBake == 1;
    zR_Sprite::LoadGraphic();
}

void zA_SpriteGm::UnloadGraphic()
{
    if (!m_bGraphicLoaded)
        return;
    m_bakeState.ReleaseBake();
    zR_Sprite::UnloadGraphic();
}

void zA_SpriteGm::Process(const zR_FrameTime& frameTime)
{
    m_bakeState.Apply(*this);
    zR_Sprite::Process(frameTime);
}

void zA_SpriteGm::DrawSelf(zR_Render* pRender, const zR_DrawState& state)
{
    if (m_bakeState.DrawsBake()) {
        if (pRender)
            pRender->DrawSprite(m_bakeState.m_pBakeTexture, state);
        return;
    }
    zR_Sprite::DrawSelf(pRender, state);
}

void zA_SpriteGm::DrawChildren(zR_Render* pRender, const zR_DrawState& state)
{
    // The children are already part of the texture and would otherwise be drawn twice.
    if (m_bakeState.m_nBake == 1 && m_bakeState.m_bValid)
        return;
    zR_Sprite::DrawChildren(pRender, state);
}

bool zA_SpriteGm::PreDraw(zR_Render* pRender)
{
    if (m_bakeState.TakePendingBake(m_bGraphicLoaded))
        CreateBakeTexture(pRender);
    return true;
}

void zA_SpriteGm::PostDraw(zR_Render* pRender)
{
    if (m_bakeState.NeedsBake(m_bGraphicLoaded))
        CreateBakeTexture(pRender);
}

void zA_SpriteGm::CreateBakeTexture(zR_Render* pRender)
{
    m_bakeState.DropBeforeBake(kKind, m_sName);
    Zerova* pEngine = Zerova::GetInstance();
    if (!pRender || !pEngine)
        return;
    // The bake is made unscaled and unrotated at the middle of the screen, (512, 384) at 1024 by
    // 768. The real transform is saved here and put back at the end, since it applies when the
    // finished texture is drawn; a return added in between would lose it.
    const float fX = m_fPosX;
    const float fY = m_fPosY;
    const float fZ = m_fPosZ;
    const float fScaleX = m_fScaleX;
    const float fScaleY = m_fScaleY;
    const float fAngle = m_fAngle;

    const int nWidth = pEngine->GetWidth();
    const int nHeight = pEngine->GetHeight();
    SetPos(static_cast<float>(nWidth) / 2.0f, static_cast<float>(nHeight) / 2.0f, fZ);
    SetScale(1.0f, 1.0f);
    SetAngle(0.0f);

    pRender->BeginRenderTarget(nWidth, nHeight);
    // A fresh state keeps the transforms of parent objects out of the texture.
    zR_DrawState state;
    state.m_matWorld.Translate(m_fPosX, m_fPosY);
    // The base versions are named explicitly because this class's overrides may draw the bake or
    // skip the children.
    zR_Sprite::DrawSelf(pRender, state);
    if (m_bDrawChildren)
        zR_Sprite::DrawChildren(pRender, state);
    m_bakeState.TakeBake(pRender->EndRenderTarget(), kKind, m_sName);

    SetPos(fX, fY, fZ);
    SetScale(fScaleX, fScaleY);
    SetAngle(fAngle);
}
