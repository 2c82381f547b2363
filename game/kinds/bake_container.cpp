/*
 * Shows one child, the content, either live or through a texture rendered from it. m_bakeState
 * holds the mode and the texture, while this class decides when the texture is stale: new or
 * removed content, unloaded graphics and a texture update all release it. PostDraw bakes whenever
 * mode 1 has no valid texture, and until then the content is drawn live. PreDraw bakes only on the
 * request that UpdateTextures leaves.
 */
#include "game/kinds/bake_container.h"

#include "core/data/data_table.h"
#include "core/engine/zerova.h"
#include "scene/render/render.h"

namespace {
const char* const kKind = "zA_BakeContainer";
}

zA_BakeContainer::zA_BakeContainer()
{
    Init();
    // Registered after Init, so the engine's draw callbacks meet a state that has been reset.
    zA_BakeState::Register(this);
}

zA_BakeContainer::~zA_BakeContainer()
{
    m_bakeState.ReleaseBake();
    zA_BakeState::Unregister(this);
}

void zA_BakeContainer::Load(const zR_DataTable& table)
{
    zR_Object::Load(table);
    m_bakeState.Load(table);
}

void zA_BakeContainer::Save(zR_DataTable& table, bool bWithRuntime)
{
    zR_Object::Save(table, bWithRuntime);
    table.WriteInt("bake", m_bakeState.m_nBake, 0);
    if (bWithRuntime && m_pContent) {
        // The content's own rectangle, because GetRect would answer with the baked texture's in
        // mode 1.
        const zR_Rect rect = m_pContent->GetRect();
        table.WriteFloat("bake_draw_width", rect.w);
        table.WriteFloat("bake_draw_height", rect.h);
    }
}

void zA_BakeContainer::Attach(zR_Object* pChild)
{
    zR_Object::Attach(pChild);
    // The base refuses null, this object and its ancestors.
    if (!pChild || pChild->GetParent() != this)
        return;
    // The newest child becomes the content, and earlier ones stay attached but undrawn. Attaching
    // the current content again keeps its bake.
    if (m_pContent && pChild != m_pContent)
        m_bakeState.ReleaseBake();
    m_pContent = pChild;
}

zR_Object* zA_BakeContainer::Detach(zR_Object* pChild, bool bRecursive)
{
    zR_Object* pDetached = zR_Object::Detach(pChild, bRecursive);
    if (pDetached && pDetached == m_pContent) {
        // Falls back to the first child in the list, not to the one that was the content before.
        m_pContent = m_vChildren.empty() ? nullptr : m_vChildren.front();
        m_bakeState.ReleaseBake();
    }
    return pDetached;
}

std::string zA_BakeContainer::GetTypeName() const
{
    return "bakecontainer";
}

zR_Rect zA_BakeContainer::GetRect()
{
    zR_Rect rect;
    if (m_bakeState.GetBakedRect(m_drawState.m_nFrame, rect))
        return rect;
    return m_pContent ? m_pContent->GetRect() : zR_Object::GetRect();
}

bool zA_BakeContainer::ContainsPoint(float fX, float fY, const zR_DrawState& state)
{
    if (!m_bInputRectInit && m_bakeState.m_nBake == 1 && m_bakeState.m_pBakeTexture)
        return m_bakeState.m_pBakeTexture->HitTest(fX, fY, state);
    return zR_Object::ContainsPoint(fX, fY, state);
}

void zA_BakeContainer::UpdateTextures(bool bRecursive)
{
    zR_Object::UpdateTextures(bRecursive);
    UpdateTextures();
}

void zA_BakeContainer::UpdateTextures()
{
    m_bakeState.ReleaseBake();
    // The request lets PreDraw rebuild the texture before the scene is drawn, instead of waiting
    // for PostDraw.
    m_bakeState.m_bPending = true;
}

void zA_BakeContainer::Init()
{
    zR_Object::Init();
    m_bakeState.Reset();
    m_pContent = nullptr;
}

void zA_BakeContainer::LoadGraphic()
{
    if (m_bGraphicLoaded)
        return;
    if (m_bakeState.m_bPending)
        m_bakeState.m_bPending = m_bakeState.m_nBake == 1;
    zR_Object::LoadGraphic();
}

void zA_BakeContainer::UnloadGraphic()
{
    if (!m_bGraphicLoaded)
        return;
    m_bakeState.ReleaseBake();
    zR_Object::UnloadGraphic();
}

void zA_BakeContainer::Process(const zR_FrameTime& frameTime)
{
    // A mode change read by Load reaches the input flag here, before the base class processes the
    // object.
    m_bakeState.Apply(*this);
    zR_Object::Process(frameTime);
}

void zA_BakeContainer::DrawSelf(zR_Render* pRender, const zR_DrawState& state)
{
    if (m_bakeState.DrawsBake()) {
        if (pRender)
            pRender->DrawSprite(m_bakeState.m_pBakeTexture, state);
    } else if (m_pContent) {
        m_pContent->Draw(pRender, state);
    }
}

void zA_BakeContainer::DrawChildren(zR_Render* /*pRender*/, const zR_DrawState& /*state*/)
{
    // Only the content is drawn, from DrawSelf.
}

bool zA_BakeContainer::PreDraw(zR_Render* pRender)
{
    if (m_bakeState.TakePendingBake(m_bGraphicLoaded))
        CreateBakeTexture(pRender);
    return true;
}

void zA_BakeContainer::PostDraw(zR_Render* pRender)
{
    if (m_bakeState.NeedsBake(m_bGraphicLoaded))
        CreateBakeTexture(pRender);
}

void zA_BakeContainer::CreateBakeTexture(zR_Render* pRender)
{
    m_bakeState.DropBeforeBake(kKind, m_sName);
    Zerova* pEngine = Zerova::GetInstance();
    // Both callers arrive with m_bValid false, so returning here leaves the bake wanted and
    // PostDraw tries again after a later frame.
    if (!m_pContent || !pRender || !pEngine)
        return;
    const int nWidth = pEngine->GetWidth();
    const int nHeight = pEngine->GetHeight();
    pRender->BeginRenderTarget(nWidth, nHeight);
    // The content's origin lands in the middle of the target.
    zR_DrawState state;
    // For an engine size of 1024 by 768 the origin goes to (512, 384); content reaching further
    // than that from its origin is cut off.
    state.m_matWorld.Translate(static_cast<float>(nWidth) / 2.0f, static_cast<float>(nHeight) / 2.0f);
    m_pContent->Draw(pRender, state);
    m_bakeState.TakeBake(pRender->EndRenderTarget(), kKind, m_sName);
}
