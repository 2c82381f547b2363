/*
 * Answers whether a definition may grow further and picks random points inside the solid part of a
 * picture. Readers ask zR_ParticleReadLimits before they add an emitter, link or key, and its
 * Allow method refuses past the bound while logging each kind of limit once. SampleMaskPoint tries
 * one random pixel and after a miss draws from SolidPixels, which keeps the scanned pixels of up
 * to 32 textures in one static list. SampleMaskObjectPoint then moves such a point by the object's
 * own transform.
 */
#include "anim/particles/particle_limits.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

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

void LogDefinitionLimit(const std::string& sName, int nLimit, const char* szWhat)
{
    if (sName.empty())
        LogPrintf("Error: a particle definition has more than %d %s", nLimit, szWhat);
    else
        LogPrintf("Error: particle definition '%s' has more than %d %s", sName.c_str(), nLimit, szWhat);
}

// Refuses each time the bound is reached but logs only while bSaid is false, so a curve with
// thousands of extra keys gives one line.
bool zR_ParticleReadLimits::Allow(bool bWithin, bool& bSaid, int nLimit, const char* szWhat)
{
    if (bWithin)
        return true;
    if (!bSaid)
        LogDefinitionLimit(m_sName, nLimit, szWhat);
    bSaid = true;
    return false;
}

bool zR_ParticleReadLimits::AllowEmitter(std::size_t nEmitters)
{
    using namespace zR_ParticleLimits;
    return Allow(nEmitters < static_cast<std::size_t>(kMaxDefinitionEmitters), m_bEmitters, kMaxDefinitionEmitters,
                 "emitters");
}

bool zR_ParticleReadLimits::AllowLink(std::size_t nLinks)
{
    using namespace zR_ParticleLimits;
    return Allow(nLinks < static_cast<std::size_t>(kMaxEmitterLinks), m_bLinks, kMaxEmitterLinks,
                 "links in one emitter");
}

// nCurveKeys is the count before this key: with 1023 read, the new key is the 1024th and fits;
// with 1024 it is refused. The curve bound is asked first, so a key it refuses neither reaches the
// bound on the total nor adds to m_nKeys.
bool zR_ParticleReadLimits::AllowKey(std::size_t nCurveKeys)
{
    using namespace zR_ParticleLimits;
    if (!Allow(nCurveKeys < static_cast<std::size_t>(kMaxCurveKeys), m_bCurveKeys, kMaxCurveKeys,
               "keys in one curve") ||
        !Allow(m_nKeys < kMaxDefinitionKeys, m_bKeys, kMaxDefinitionKeys, "keys"))
        return false;
    ++m_nKeys;
    return true;
}

namespace {

// Pixels a mask scan tests at most; a larger picture is scanned on a grid.
constexpr long long kMaxMaskScan = 1LL << 22;
// Masks whose solid pixels are kept at once.
constexpr std::size_t kMaxKeptMasks = 32;

struct SMaskPixels {
    const zR_Texture* pTexture = nullptr;
    std::weak_ptr<zR_Texture> pLife;
    std::vector<std::pair<float, float>> vSolid;
};

std::vector<SMaskPixels>& KeptMasks()
{
    static std::vector<SMaskPixels> s_vMasks;
    return s_vMasks;
}

// The reference points into the static list and holds only until the next call, which may reorder
// or erase entries.
const std::vector<std::pair<float, float>>& SolidPixels(const zR_TexturePtr& pTexture, int nWidth, int nHeight)
{
    std::vector<SMaskPixels>& vMasks = KeptMasks();
    for (std::size_t i = 0; i < vMasks.size(); ++i) {
        // The address alone could belong to a new texture created where a dead one stood, so the
        // entry's own texture must still be alive.
        if (vMasks[i].pTexture == pTexture.get() && !vMasks[i].pLife.expired()) {
            if (i != 0)
                std::swap(vMasks[i], vMasks[0]);
            return vMasks[0].vSolid;
        }
    }
    vMasks.erase(std::remove_if(vMasks.begin(), vMasks.end(), [](const SMaskPixels& m) { return m.pLife.expired(); }),
                 vMasks.end());
    // Hits and new entries go to the front, so room is made at the back.
    if (vMasks.size() >= kMaxKeptMasks)
        vMasks.pop_back();
    SMaskPixels mask;
    mask.pTexture = pTexture.get();
    mask.pLife = pTexture;
    const long long nArea = static_cast<long long>(nWidth) * nHeight;
    int nStep = 1;
    // 8192 x 8192 is 2^26 pixels: divided by 9 that is still above 2^22, divided by 16 it equals
    // it, so the step becomes 4.
    while (nArea / (static_cast<long long>(nStep) * nStep) > kMaxMaskScan)
        ++nStep;
    const float fHalfW = static_cast<float>(nWidth) * 0.5f;
    const float fHalfH = static_cast<float>(nHeight) * 0.5f;
    for (int y = 0; y < nHeight; y += nStep) {
        for (int x = 0; x < nWidth; x += nStep) {
            const float fx = static_cast<float>(x) - fHalfW;
            const float fy = static_cast<float>(y) - fHalfH;
            if (pTexture->HitTestLocal(fx, fy, 0))
                mask.vSolid.emplace_back(fx, fy);
        }
    }
    vMasks.insert(vMasks.begin(), std::move(mask));
    return vMasks[0].vSolid;
}

} // namespace

bool SampleMaskPoint(const zR_TexturePtr& pTexture, float& fX, float& fY)
{
    fX = 0.0f;
    fY = 0.0f;
    if (!pTexture)
        return false;
    const float fWidth = pTexture->GetWidth();
    const float fHeight = pTexture->GetHeight();
    // The negated tests also turn away not-a-number, and the upper bound keeps the casts to int in
    // range.
    if (!(fWidth >= 1.0f) || !(fHeight >= 1.0f) || fWidth > 1.0e9f || fHeight > 1.0e9f)
        return false;
    const int nWidth = static_cast<int>(fWidth);
    const int nHeight = static_cast<int>(fHeight);
    const float fx = static_cast<float>(zR_ParticleRandom::Next() % nWidth) - fWidth * 0.5f;
    const float fy = static_cast<float>(zR_ParticleRandom::Next() % nHeight) - fHeight * 0.5f;
    // The mask is tested in its own space: a hit test through the identity
    // draw state would invert a matrix for every particle.
    if (pTexture->HitTestLocal(fx, fy, 0)) {
        fX = fx;
        fY = fy;
        return true;
    }
    // After a miss the solid pixels take the chance of the pixels that missed,
    // so every solid pixel stays as likely as any other.
    const std::vector<std::pair<float, float>>& vSolid = SolidPixels(pTexture, nWidth, nHeight);
    if (vSolid.empty())
        return false;
    // With 25 solid pixels of 100, each has 1/100 from the first try plus 75/100 x 1/25 from here,
    // together 1/25.
    std::size_t nPick = static_cast<std::size_t>(zR_ParticleRandom::Next());
    // One draw gives 32767 at most, so a longer list combines two into a value from 0 to 2^30 - 1.
    if (vSolid.size() > static_cast<std::size_t>(zR_ParticleRandom::kMax))
        nPick = nPick * (zR_ParticleRandom::kMax + 1) + static_cast<std::size_t>(zR_ParticleRandom::Next());
    const std::pair<float, float>& point = vSolid[nPick % vSolid.size()];
    fX = point.first;
    fY = point.second;
    return true;
}

bool SampleMaskObjectPoint(zR_Object* pObject, float& fX, float& fY)
{
    fX = 0.0f;
    fY = 0.0f;
    const zR_TexturePtr pTexture = pObject ? pObject->GetTexture() : nullptr;
    // A null object gives a null texture, which fails here, so pObject is not null below.
    if (!SampleMaskPoint(pTexture, fX, fY))
        return false;
    zR_DrawState own;
    pObject->ComputeDrawState(own, zR_DrawState(), 0);
    const zR_Vector3 point = own.m_matWorld.TransformPoint(zR_Vector3(fX, fY, 0.0f));
    fX = point.x;
    fY = point.y;
    return true;
}
