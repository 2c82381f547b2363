#include "anim/particles/particle_limits.h"

#include "anim/particles/particle_random.h"
#include "core/log.h"
#include "scene/objects/object.h"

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

bool SampleMaskObjectPoint(zR_Object* pObject, float& fX, float& fY)
{
    fX = 0.0f;
    fY = 0.0f;
    const zR_TexturePtr pTexture = pObject ? pObject->GetTexture() : nullptr;
    if (!pTexture || !SampleMaskPoint(*pTexture, fX, fY))
        return false;
    zR_DrawState own;
    pObject->ComputeDrawState(own, zR_DrawState(), 0);
    const zR_Vector3 point = own.m_matWorld.TransformPoint(zR_Vector3(fX, fY, 0.0f));
    fX = point.x;
    fY = point.y;
    return true;
}
