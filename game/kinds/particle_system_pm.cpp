/*
 * Skips the update and drawing of a particle system while the settings report a performance value
 * other than 0.
 */
#include "game/kinds/particle_system_pm.h"

#include "game/state/settings.h"

zA_ParticleSystemPm::~zA_ParticleSystemPm() = default;

std::string zA_ParticleSystemPm::GetTypeName() const
{
    return "partsys_pm";
}

bool zA_ParticleSystemPm::IsRunning()
{
    const zA_Settings* pSettings = zA_Settings::GetInstance();
    // Nothing is stored per object, so a changed setting takes effect at the next call.
    return !pSettings || pSettings->GetPerformance() == 0;
}

void zA_ParticleSystemPm::Process(const zR_FrameTime& frameTime)
{
    if (IsRunning())
        zR_ParticleSystem::Process(frameTime);
}

void zA_ParticleSystemPm::DrawSelf(zR_Render* pRender, const zR_DrawState& state)
{
    if (IsRunning())
        zR_ParticleSystem::DrawSelf(pRender, state);
}
