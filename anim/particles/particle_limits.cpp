#include "anim/particles/particle_limits.h"

#include "anim/particles/particle_random.h"
#include "core/log.h"

void WarnParticleLimit(bool& bWarned, const std::string& sName, int nLimit, const char* szWhat)
{
    if (bWarned)
        return;
    bWarned = true;
    LogPrintf("Warning: particle system '%s' reached its limit of %d %s", sName.c_str(), nLimit, szWhat);
}

bool SampleMaskPoint(const zR_Texture& texture, float& fX, float& fY)
{
    fX = 0.0f;
    fY = 0.0f;
    const float fWidth = texture.GetWidth();
    const float fHeight = texture.GetHeight();
    if (!(fWidth >= 1.0f) || !(fHeight >= 1.0f) || fWidth > 1.0e9f || fHeight > 1.0e9f)
        return false;
    const int nWidth = static_cast<int>(fWidth);
    const int nHeight = static_cast<int>(fHeight);
    const zR_DrawState identity;
    for (int i = 0; i < zR_ParticleLimits::kMaxMaskAttempts; ++i) {
        const float fx = static_cast<float>(zR_ParticleRandom::Next() % nWidth) - fWidth * 0.5f;
        const float fy = static_cast<float>(zR_ParticleRandom::Next() % nHeight) - fHeight * 0.5f;
        if (texture.HitTest(fx, fy, identity)) {
            fX = fx;
            fY = fy;
            return true;
        }
    }
    return false;
}
