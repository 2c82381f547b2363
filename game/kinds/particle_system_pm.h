// The kind "partsys_pm": a particle system that runs only while the player's
// performance setting is off, so decorative effects disappear on slow
// machines. The setting is read every frame; shut, the system keeps its
// particles as they are and its children still run.
#pragma once

#include "anim/particles/particle_system.h"

class zA_ParticleSystemPm : public zR_ParticleSystem {
public:
    zA_ParticleSystemPm() = default;
    ~zA_ParticleSystemPm() override;

    std::string GetTypeName() const override;
    void Process(const zR_FrameTime& frameTime) override;
    void DrawSelf(zR_Render* pRender, const zR_DrawState& state) override;

    // Without the settings (outside the game application) nothing is shut.
    static bool IsRunning();
};
