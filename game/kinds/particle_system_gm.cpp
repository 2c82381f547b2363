/*
 * Holds back a particle system's update and drawing by comparing two integers: the mode loaded
 * with the object and the mode last received by message. Both start at 0, so a system with default
 * values runs until a message brings a higher mode.
 */
#include "game/kinds/particle_system_gm.h"

#include "core/data/data_table.h"
#include "core/messages/message_names.h"

zA_ParticleSystemGm::zA_ParticleSystemGm()
{
    Init();
    InitializeListener();
}

zA_ParticleSystemGm::~zA_ParticleSystemGm()
{
    DestroyListener();
}

void zA_ParticleSystemGm::Load(const zR_DataTable& table)
{
    zR_ParticleSystem::Load(table);
    table.ReadInt("game_mode", m_nGameMode);
}

void zA_ParticleSystemGm::Save(zR_DataTable& table, bool bWithRuntime)
{
    zR_ParticleSystem::Save(table, bWithRuntime);
    table.WriteInt("game_mode", m_nGameMode, 0);
}

std::string zA_ParticleSystemGm::GetTypeName() const
{
    return "partsys_gm";
}

void zA_ParticleSystemGm::Init()
{
    zR_ParticleSystem::Init();
    m_nGameMode = 0;
    m_nCurrentMode = 0;
}

void zA_ParticleSystemGm::Process(const zR_FrameTime& frameTime)
{
    // The comparison includes equality: with a game_mode of 1, an announced 1 still runs and a 2
    // stops it.
    if (IsRunning())
        zR_ParticleSystem::Process(frameTime);
}

void zA_ParticleSystemGm::DrawSelf(zR_Render* pRender, const zR_DrawState& state)
{
    if (IsRunning())
        zR_ParticleSystem::DrawSelf(pRender, state);
}

void zA_ParticleSystemGm::OnMessage(const zR_MessageId& id, zR_DataTable* pTable)
{
    // A message without a table carries no mode, so the last one stays in force.
    if (HandlesMessage(id, zA_Msg::Command_Interface_UpdateGameMode) && pTable)
        pTable->ReadInt("mode", m_nCurrentMode);
}
