/*
 * Keeps the playing and pause flags common to the particle players, turns a saved state into calls
 * of Start, Stop and SetPause, and pairs the raw mask pointer with a weak life token so that a
 * destroyed mask object reads as null.
 */
#include "anim/particles/part_sys_impl.h"

#include "core/data/data_table.h"
#include "scene/objects/object.h"

void zR_PartSysImpl::LoadState(const zR_DataTable& table)
{
    bool bClear = true;
    table.ReadBool("clear", bClear);
    bool bPlaying = false;
    // The flag is applied through the virtual Start and Stop, so a derived player's own handling
    // runs too. Without "playing" in the table the player keeps its current state.
    if (table.ReadBool("playing", bPlaying)) {
        if (bPlaying)
            Start();
        else
            Stop(bClear);
    }
    bool bPause = false;
    if (table.ReadBool("pause", bPause))
        SetPause(bPause);
}

void zR_PartSysImpl::SaveState(zR_DataTable& table)
{
    table.WriteBool("playing", m_bPlaying);
    table.WriteBool("pause", m_bPause);
}

void zR_PartSysImpl::Start()
{
    m_bPlaying = true;
}

void zR_PartSysImpl::Stop(bool /*bClear*/)
{
    m_bPlaying = false;
}

void zR_PartSysImpl::SetPause(bool bPause)
{
    m_bPause = bPause;
}

bool zR_PartSysImpl::IsPlaying() const
{
    return m_bPlaying;
}

void zR_PartSysImpl::SetMaskObject(zR_Object* pObject)
{
    m_pMaskObject = pObject;
    m_pMaskLife = pObject ? pObject->GetLifeToken() : std::weak_ptr<const void>();
}

zR_Object* zR_PartSysImpl::GetMaskObject() const
{
    if (!m_pMaskObject || m_pMaskLife.expired())
        return nullptr;
    return m_pMaskObject;
}
