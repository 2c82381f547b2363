// The kind "partsys_gm": a particle system that runs only while the game
// mode the scripts announce does not exceed its own "game_mode", so effects
// meant for an easier mode vanish in harder ones. Shut, it keeps its
// particles as they are; its children still run.
#pragma once

#include <cstdint>

#include "anim/particles/particle_system.h"
#include "core/messages/listener_base.h"

class zA_ParticleSystemGm : public zR_ParticleSystem, public zR_ListenerBase {
public:
    zA_ParticleSystemGm();
    ~zA_ParticleSystemGm() override;

    void Load(const zR_DataTable& table) override;
    void Save(zR_DataTable& table, bool bWithRuntime) override;
    std::string GetTypeName() const override;
    void Init() override;
    void Process(const zR_FrameTime& frameTime) override;
    void DrawSelf(zR_Render* pRender, const zR_DrawState& state) override;

    // zR_Listener: "Command_Interface_UpdateGameMode" with its "mode".
    void OnMessage(const zR_MessageId& id, zR_DataTable* pTable) override;

    int32_t GetGameMode() const { return m_nGameMode; }
    int32_t GetCurrentMode() const { return m_nCurrentMode; }
    bool IsRunning() const { return m_nCurrentMode <= m_nGameMode; }

private:
    int32_t m_nGameMode = 0;
    // Each system keeps the last announcement it heard; one made later starts at 0.
    int32_t m_nCurrentMode = 0;
};
