// Bounds that keep a particle definition from exhausting memory or time,
// whatever its numbers say. A system that reaches one logs one warning.
#pragma once

#include <cstddef>
#include <string>

#include "core/maths/draw_state.h"
#include "scene/textures/texture.h"

class zR_Object;

namespace zR_ParticleLimits {

// Live particles of one system.
constexpr int kMaxParticles = 100000;
// Emitter instances of one system (spawned by links or by scripts).
constexpr int kMaxEmitters = 10000;
// Simulation steps of one warm-up.
constexpr int kMaxPreprocessSteps = 1440;
// Emitter definitions of one effect file (any player), emit links of one
// emitter and keys of one curve, as read from a file. A file past one of
// them is cut there with one "Error:" line (XML) or refused (".prst").
constexpr int kMaxDefinitionEmitters = 256;
constexpr int kMaxEmitterLinks = 64;
constexpr int kMaxCurveKeys = 1024;
// Keys of all curves of one effect file together.
constexpr int kMaxDefinitionKeys = 65536;
// Instructions of one call from the engine into a system's scripts (with the
// scripts its natives run), and bytes its script state holds. Past either the
// system stops with one "Error:" line.
constexpr long long kMaxScriptInstructions = 100000000;
constexpr std::size_t kMaxScriptBytes = std::size_t(64) << 20;

} // namespace zR_ParticleLimits

// What one read of a curve-driven effect has taken against the file limits.
// The XML and the ".prst" readers both ask it, so they hold the same bounds
// and say the same line; each limit is said once per read.
class zR_ParticleReadLimits {
public:
    // The name is looked at when a line is said: a stream may hold it
    // before its emitters.
    explicit zR_ParticleReadLimits(const std::string& sName) : m_sName(sName) {}

    // Whether one more emitter, link or key fits beside the n already read;
    // a key that fits is counted.
    bool AllowEmitter(std::size_t nEmitters);
    bool AllowLink(std::size_t nLinks);
    bool AllowKey(std::size_t nCurveKeys);

private:
    bool Allow(bool bWithin, bool& bSaid, int nLimit, const char* szWhat);

    const std::string& m_sName;
    int m_nKeys = 0;
    bool m_bEmitters = false;
    bool m_bLinks = false;
    bool m_bCurveKeys = false;
    bool m_bKeys = false;
};

// Logs "Error: particle definition '<name>' has more than <n> <what>"
// ("Error: a particle definition has ..." without a name).
void LogDefinitionLimit(const std::string& sName, int nLimit, const char* szWhat);

// Logs "Warning: particle system '<name>' reached its limit of <n> <what>"
// the first time for each flag.
void WarnParticleLimit(bool& bWarned, const std::string& sName, int nLimit, const char* szWhat);

// A random point of the texture that passes its hit test, relative to the
// texture's centre, uniform over the solid pixels: one random pixel is tried,
// and after a miss the point is chosen among the solid pixels, which are
// found once per texture. False, with (0, 0), for a texture narrower or
// lower than one pixel or without a solid pixel.
bool SampleMaskPoint(const zR_TexturePtr& pTexture, float& fX, float& fY);

// A mask point of an object's picture placed by the object's own transform
// (its draw state against an identity parent). (0, 0) without a picture or
// without a solid pixel found; the answer tells whether a point was found.
bool SampleMaskObjectPoint(zR_Object* pObject, float& fX, float& fY);

inline float ClampUnit(float fValue)
{
    // Not-a-number becomes 0.
    return fValue > 0.0f ? (fValue < 1.0f ? fValue : 1.0f) : 0.0f;
}
