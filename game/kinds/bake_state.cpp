/*
 * Tracks whether a baked texture is wanted, present and valid. Load only records a new mode; Apply
 * carries it to the object later. A pass is bracketed by DropBeforeBake and TakeBake, and
 * ReleaseBake makes NeedsBake ask for another while mode 1 lasts.
 */
#include "game/kinds/bake_state.h"

#include "core/data/data_table.h"
#include "core/engine/zerova.h"
#include "core/log.h"
#include "scene/objects/object.h"

void zA_BakeState::Reset()
{
    m_nBake = 0;
    m_bApplied = true;
    m_bValid = false;
    m_bPending = false;
    m_pBakeTexture.reset();
    m_bFailureLogged = false;
}

void zA_BakeState::Load(const zR_DataTable& table)
{
    int32_t nBake = 0;
    // An unchanged mode is not applied again, so the object's input flag is left alone.
    if (table.ReadInt("bake", nBake) && nBake != m_nBake) {
        m_nBake = nBake;
        m_bApplied = false;
    }
    int32_t nClear = 0;
    // Cancels the early bake as well as the texture; in mode 1 PostDraw then makes a new one.
    if (table.ReadInt("clear_bake", nClear) && nClear != 0) {
        m_bPending = false;
        ReleaseBake();
    }
}

void zA_BakeState::ReleaseBake()
{
    m_pBakeTexture.reset();
    m_bValid = false;
    m_bFailureLogged = false;
}

void zA_BakeState::Apply(zR_Object& object)
{
    if (m_bApplied)
        return;
    // Children take input only in mode 0. Any other value shuts them off, though only mode 1 draws
    // a texture.
    object.SetInputChildren(m_nBake == 0);
    m_bApplied = true;
    if (m_nBake != 0 && !m_pBakeTexture)
        m_bValid = false;
}

bool zA_BakeState::GetBakedRect(int nFrame, zR_Rect& rect) const
{
    if (m_nBake != 1 || !m_pBakeTexture)
        return false;
    rect = m_pBakeTexture->GetFrameRect(nFrame);
    return true;
}

void zA_BakeState::DropBeforeBake(const char* szKind, const std::string& sName)
{
    if (!m_pBakeTexture)
        return;
    LogPrintf("Warning: %s::CreateBakeTexture call m_pBakeTexture.reset m_sName = %s", szKind, sName.c_str());
    m_pBakeTexture.reset();
}

void zA_BakeState::TakeBake(const zR_TexturePtr& pTexture, const char* szKind, const std::string& sName)
{
    m_pBakeTexture = pTexture;
    if (pTexture) {
        m_bValid = true;
        m_bFailureLogged = false;
        return;
    }
    // The pass is tried again after every frame; one line tells the story.
    if (!m_bFailureLogged)
        LogPrintf("Error: m_pBakeTexture isn't created (%s::CreateBakeTexture) m_sName = %s", szKind, sName.c_str());
    m_bFailureLogged = true;
}

bool zA_BakeState::TakePendingBake(bool bGraphicLoaded)
{
    // A request that cannot be met yet, for instance with the graphics unloaded, stays pending.
    if (!m_bPending || !bGraphicLoaded || m_nBake != 1)
        return false;
    m_bPending = false;
    // The request is spent even when a valid texture already exists, in which case no pass is
    // needed.
    return !m_bValid;
}

void zA_BakeState::Register(zR_DrawListener* pListener)
{
    if (Zerova* pEngine = Zerova::GetInstance())
        pEngine->AddDrawListener(pListener);
}

void zA_BakeState::Unregister(zR_DrawListener* pListener)
{
    // The shutdown deletes the engine before the object tree.
    if (Zerova* pEngine = Zerova::GetInstance())
        pEngine->RemoveDrawListener(pListener);
}
