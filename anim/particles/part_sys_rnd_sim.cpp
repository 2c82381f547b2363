// The per-frame work of the curve-driven player: moving emitters, emitting,
// moving and colouring particles, starting linked emitters, drawing.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "anim/particles/part_sys_rnd.h"
#include "anim/particles/particle_limits.h"
#include "anim/particles/particle_quad.h"
#include "anim/particles/particle_random.h"
#include "scene/render/render.h"
#include "scene/render/vertex_list.h"

namespace {

// int() of a value that may be out of range or not a number.
int TruncateToInt(double fValue)
{
    // The negated test also catches a value that is not a number, since every comparison with one
    // is false: it ends up at the smallest int. Together with the upper test, the cast below sees
    // only values that an int can hold.
    if (!(fValue > -2147483648.0))
        return std::numeric_limits<int>::min();
    if (!(fValue < 2147483647.0))
        return std::numeric_limits<int>::max();
    return static_cast<int>(fValue);
}

// Shared by every curve-driven player; drawing is not re-entrant.
zR_VertexList& SharedVertices()
{
    static zR_VertexList s_vertices;
    return s_vertices;
}

} // namespace

// Runs one frame: pending instances join, each active emitter moves and emits, then its particles
// advance. Emitting comes first, so a particle born this frame gets its first step, and with it
// its scale and colour, before it can be drawn. A zero step or a pause changes nothing, not even
// the pending list.
void zR_PartSysImpl_Rnd::Update(const zR_FrameTime& frameTime)
{
    const float dt = frameTime.dt;
    if (m_bPause || dt == 0.0f)
        return;
    // Instances spawned during the loop below go to the pending list, so the active list keeps its
    // length while it is walked and a new instance takes its first step in the next call. Splicing
    // moves the list nodes and leaves the pending list empty.
    m_lActive.splice(m_lActive.end(), m_lPending);
    // Counted afresh in every call, then kept up to date by EmitParticle and UpdateParticles, so
    // the limit covers the particles of all active emitters together and changes made between
    // frames cannot make the count drift.
    m_nLiveParticles = 0;
    for (const SEmitter* pEmitter : m_lActive)
        m_nLiveParticles += static_cast<int>(pEmitter->m_vParticles.size());
    // True from version 1.3 on: 1.2 fails, 1.3 and 2.0 pass.
    const bool bLoopingSnapshots = m_nVersionMajor > 1 || (m_nVersionMajor == 1 && m_nVersionMinor >= 3);
    for (SEmitter* pEmitter : m_lActive) {
        SEmitter& emitter = *pEmitter;
        UpdateEmitter(emitter, frameTime);
        UpdateParticles(emitter, dt);
        // The loop timer is below dt just after UpdateEmitter wrapped it. With a lifetime of 2 and
        // dt 0.04, a timer of 1.99 becomes 2.03 and wraps to 0.03, which passes; one frame later
        // it is 0.07 and fails. The snapshot thus holds the state at the start of a new pass, with
        // the particles already advanced.
        if (bLoopingSnapshots && emitter.m_bLoop && emitter.m_fPreprocessTime > 0.0f &&
            emitter.m_fAge >= emitter.m_fLifetime && dt > emitter.m_fLoopTimer)
            TakeSnapshot(pEmitter, true);
    }
    // Has to wait until the loop is over, because it removes list entries and destroys the
    // emitters they point at.
    DropFinishedInstances();
    m_fElapsed += dt;
}

// A spawned instance whose lifetime is over and whose particles are all gone
// can never emit again: it leaves the lists and gives its place in the
// instance limit back. One that a snapshot brings back at Start stays.
void zR_PartSysImpl_Rnd::DropFinishedInstances()
{
    if (m_vInstances.empty())
        return;
    // Definitions lie in the one block of m_vEmitters, while instances are allocated singly, so an
    // address outside the block marks an instance. A finished definition therefore stays in the
    // active list.
    const SEmitter* pBegin = m_vEmitters.data();
    const SEmitter* pEnd = pBegin + m_vEmitters.size();
    auto isFinished = [&](const SEmitter* pEmitter) {
        return (pEmitter < pBegin || pEmitter >= pEnd) && !pEmitter->m_bActive && pEmitter->m_vParticles.empty() &&
               !IsHeldBySnapshot(pEmitter);
    };
    std::vector<const SEmitter*> vFinished;
    m_lActive.remove_if([&](SEmitter* pEmitter) {
        if (!isFinished(pEmitter))
            return false;
        vFinished.push_back(pEmitter);
        return true;
    });
    if (vFinished.empty())
        return;
    // The list entries are gone by now, so destroying the owners leaves no dangling pointer in the
    // active list. Sorting is what binary_search needs, and it spares a full scan of the finished
    // ones for every instance.
    std::sort(vFinished.begin(), vFinished.end());
    m_vInstances.erase(std::remove_if(m_vInstances.begin(), m_vInstances.end(),
                                      [&](const std::unique_ptr<SEmitter>& p) {
                                          return std::binary_search(vFinished.begin(), vFinished.end(), p.get());
                                      }),
                       m_vInstances.end());
}

// An instance's anchor is a copy of a particle position, which already contains the system's
// origin, so the origin must not be added again. With the system at 100 and the parent particle at
// 130, the instance is based at 130, not 230.
float zR_PartSysImpl_Rnd::BaseX(const SEmitter& emitter) const
{
    const float fAnchor = emitter.m_pAnchor ? emitter.m_pAnchor->fX : 0.0f;
    return emitter.m_pOrigin ? fAnchor : m_fPosX + fAnchor;
}

float zR_PartSysImpl_Rnd::BaseY(const SEmitter& emitter) const
{
    const float fAnchor = emitter.m_pAnchor ? emitter.m_pAnchor->fY : 0.0f;
    return emitter.m_pOrigin ? fAnchor : m_fPosY + fAnchor;
}

// Ages the emitter, moves it along its own path and emits what is due. An emitter that is over
// returns at once, while Update still advances its remaining particles. In the frame where a
// non-looping lifetime ends, the rest of the method still runs with u at 1, so a last emission is
// possible.
void zR_PartSysImpl_Rnd::UpdateEmitter(SEmitter& emitter, const zR_FrameTime& frameTime)
{
    if (!m_bPlaying || !emitter.m_bActive)
        return;
    const float dt = frameTime.dt;
    const SParam* c = emitter.Curves();
    emitter.m_fAge += dt;
    emitter.m_fLoopTimer += dt;
    bool bWrapped = false;
    // The age of a looping emitter is never wound back, only its loop timer: after 5 seconds with
    // a lifetime of 2, u is 2.5. Code that needs the phase within a pass must take the fraction,
    // as UpdateParticles does.
    if (emitter.m_fLifetime <= emitter.m_fAge) {
        if (!emitter.m_bLoop) {
            emitter.m_fAge = emitter.m_fLifetime;
            emitter.m_bActive = false;
        } else if (emitter.m_fLifetime <= emitter.m_fLoopTimer) {
            bWrapped = true;
            emitter.m_fLoopTimer -= emitter.m_fLifetime;
        }
    }
    const float u = emitter.m_fAge / emitter.m_fLifetime;

    // Position, scope, particle lifetime and direction are read here without their spread, because
    // EmitParticle adds it for each particle. The curve helper below is for quantities that are
    // spread once per emitter and frame.
    const float fPx = c[RndCurve_PosX].Evaluate(u) + BaseX(emitter);
    const float fPy = c[RndCurve_PosY].Evaluate(u) + BaseY(emitter);
    const float s1 = zR_ParticleRandom::Jitter(emitter.m_afSpreads[RndSpread_EmitterSpeed]);
    const float s2 = zR_ParticleRandom::Jitter(emitter.m_afSpreads[RndSpread_EmitterAcceleration]);
    auto curve = [&](int nCurve) {
        return c[nCurve].Evaluate(u) + zR_ParticleRandom::Jitter(c[nCurve].m_fDelta);
    };
    // Both axes share the jitters s1 and s2. The speed is read before this frame's acceleration is
    // added, so acceleration shows in the movement one frame later.
    const float fVx = emitter.m_fSpeedX + curve(RndCurve_EmitterSpeedX) + s1;
    emitter.m_fSpeedX += (curve(RndCurve_EmitterAccelerationX) + s2) * dt;
    const float fVy = emitter.m_fSpeedY + curve(RndCurve_EmitterSpeedY) + s1;
    emitter.m_fSpeedY += (curve(RndCurve_EmitterAccelerationY) + s2) * dt;
    const float d = curve(RndCurve_EmitterDirection) + emitter.m_fDirection;
    emitter.m_fOffsetX += dt * std::cos(d) * fVx;
    // The sine is negated, so a direction of a quarter turn with a positive speed moves the
    // emitter towards negative y.
    emitter.m_fOffsetY += dt * (-std::sin(d)) * fVy;
    emitter.m_fDirection += curve(RndCurve_EmitterTorsion) * dt;

    const float fEx = emitter.m_fOffsetX + fPx;
    const float fEy = emitter.m_fOffsetY + fPy;
    const float fSx = c[RndCurve_ScopeX].Evaluate(u);
    const float fSy = c[RndCurve_ScopeY].Evaluate(u);

    // Without a lifetime there is no time to spread the count over.
    if (!(emitter.m_fLifetime > 0.0f))
        return;
    // Emission goes on only in frames where the timer has reached the delay, and the excess is
    // kept. With a delay of 0.5 and steps of 0.04, the thirteenth step reaches 0.52, passes and
    // leaves 0.02. With no delay every frame passes.
    emitter.m_fEmissionTimer += dt;
    const float fDelay = curve(RndCurve_Delay);
    if (fDelay > emitter.m_fEmissionTimer)
        return;
    emitter.m_fEmissionTimer -= fDelay;

    // One particle is taken off the count because it is emitted at once at the start of a pass: a
    // count of 10 gives one immediately and 9 spread over the lifetime. Setting the accumulator to
    // 1 replaces any fraction left from the previous pass.
    float n = c[RndCurve_PartCount].Evaluate(u);
    if (n > 0.0f) {
        n = std::max(0.0f, n - 1.0f);
        // The first of the lifetime's particles comes at once.
        if (bWrapped || emitter.m_fAge == dt)
            emitter.m_fAccumulator = 1.0f;
    }
    // With 9 particles left to spread, a lifetime of 3 and dt 0.1, each frame adds 0.3, so a
    // particle falls due every third or fourth frame.
    emitter.m_fAccumulator +=
        (zR_ParticleRandom::Jitter(c[RndCurve_PartCount].m_fDelta) + n) * dt / emitter.m_fLifetime;
    if (!(emitter.m_fAccumulator >= 1.0f))
        return;

    for (SEmitterLink& link : emitter.m_vLinks) {
        link.m_fEmitted += emitter.m_fAccumulator;
        // The wanted total is rounded to the nearest whole number, and what is already linked or
        // waiting is taken off. With a fraction of 0.5 and a tally of 3 the total is 2; if one is
        // linked and none waits, one more is requested. LinkParticle later uses up the waiting
        // ones.
        const int k = TruncateToInt(link.m_fFraction * link.m_fEmitted + 0.5f) - link.m_nLinked - link.m_nWaiting;
        if (k > 0)
            link.m_nWaiting += k;
    }

    const float fLife = c[RndCurve_PartLifetime].Evaluate(u);
    const float fDir = c[RndCurve_Direction].Evaluate(u);
    const float fHalf = c[RndCurve_Spread].Evaluate(u) * 0.5f;
    while (emitter.m_fAccumulator >= 1.0f) {
        if (!HasRoomForParticle()) {
            // At the limit the whole particles due are discarded and only the fraction stays, 3.4
            // becoming 0.4. Otherwise the backlog would grow and burst out as soon as there is
            // room.
            emitter.m_fAccumulator -= std::floor(emitter.m_fAccumulator);
            break;
        }
        EmitParticle(emitter, fEx, fEy, fSx, fSy, fLife, fDir, fHalf);
        emitter.m_fAccumulator -= 1.0f;
    }
}

bool zR_PartSysImpl_Rnd::HasRoomForParticle()
{
    if (m_nLiveParticles < zR_ParticleLimits::kMaxParticles)
        return true;
    WarnParticleLimit(m_bWarnedParticles, LimitName(), zR_ParticleLimits::kMaxParticles, "particles");
    return false;
}

// Draws all of a particle's random offsets once, at birth. UpdateParticles adds the same stored
// offsets to the curves in every frame, so a particle keeps its own character instead of
// flickering. Speed, acceleration, scale, scope and position each have a further jitter shared by
// both axes.
void zR_PartSysImpl_Rnd::EmitParticle(SEmitter& emitter, float fEx, float fEy, float fSx, float fSy, float fLife,
                                      float fDir, float fHalf)
{
    using R = zR_ParticleRandom;
    const SParam* c = emitter.Curves();
    const float* s = emitter.m_afSpreads;
    SParticle particle;
    particle.fLifetime = fLife + R::Jitter(c[RndCurve_PartLifetime].m_fDelta);
    particle.fDirection = fDir + R::Jitter(c[RndCurve_Direction].m_fDelta) + R::Jitter(fHalf);

    float* spread = particle.afSpread;
    const float fSpeed = R::Jitter(s[RndSpread_Speed]);
    spread[RndPart_SpeedX] = R::Jitter(c[RndCurve_SpeedX].m_fDelta) + fSpeed;
    spread[RndPart_SpeedY] = R::Jitter(c[RndCurve_SpeedY].m_fDelta) + fSpeed;
    const float fAcceleration = R::Jitter(s[RndSpread_Acceleration]);
    spread[RndPart_AccelerationX] = R::Jitter(c[RndCurve_AccelerationX].m_fDelta) + fAcceleration;
    spread[RndPart_AccelerationY] = R::Jitter(c[RndCurve_AccelerationY].m_fDelta) + fAcceleration;
    spread[RndPart_Gravity] = R::Jitter(c[RndCurve_Gravity].m_fDelta);
    spread[RndPart_Torsion] = R::Jitter(c[RndCurve_Torsion].m_fDelta);
    spread[RndPart_Angle] = R::Jitter(c[RndCurve_Angle].m_fDelta);
    spread[RndPart_RotateSpeed] = R::Jitter(c[RndCurve_RotateSpeed].m_fDelta);
    spread[RndPart_Alpha] = R::Jitter(c[RndCurve_Alpha].m_fDelta);
    spread[RndPart_ColorR] = R::Jitter(c[RndCurve_ColorR].m_fDelta);
    spread[RndPart_ColorG] = R::Jitter(c[RndCurve_ColorG].m_fDelta);
    spread[RndPart_ColorB] = R::Jitter(c[RndCurve_ColorB].m_fDelta);
    const float fScale = R::Jitter(s[RndSpread_Scale]);
    spread[RndPart_ScaleX] = R::Jitter(c[RndCurve_ScaleX].m_fDelta) + fScale;
    spread[RndPart_ScaleY] = R::Jitter(c[RndCurve_ScaleY].m_fDelta) + fScale;

    float fOx = 0.0f;
    float fOy = 0.0f;
    // A mask replaces the scope area. If no point can be sampled from it, the offset stays zero
    // and the particle is born at the emitter's position plus the position jitter.
    if (emitter.m_mask.m_bPresent) {
        emitter.m_bMasked = false;
        float fMx = 0.0f;
        float fMy = 0.0f;
        if (SampleMaskPoint(emitter.m_mask.m_pTexture, fMx, fMy)) {
            const zR_Vector3 point = emitter.m_mask.GetMatrix().TransformPoint(zR_Vector3(fMx, fMy, 0.0f));
            fOx = point.x;
            fOy = point.y;
            emitter.m_bMasked = true;
        }
    } else {
        const float fScope = R::Jitter(s[RndSpread_Scope]);
        fOx = R::Jitter(fSx) + R::Jitter(c[RndCurve_ScopeX].m_fDelta) + fScope;
        fOy = R::Jitter(fSy) + R::Jitter(c[RndCurve_ScopeY].m_fDelta) + fScope;
        emitter.m_bMasked = false;
    }
    const float fPos = R::Jitter(s[RndSpread_Pos]);
    particle.fX = R::Jitter(c[RndCurve_PosX].m_fDelta) + fEx + fPos + fOx;
    particle.fY = R::Jitter(c[RndCurve_PosY].m_fDelta) + fEy + fPos + fOy;
    // The system's scale is frozen into the particle, so a later SetScale affects only particles
    // born after it. It changes their size, not their position or path.
    particle.fBirthScaleX = m_fScaleX;
    particle.fBirthScaleY = m_fScaleY;
    emitter.m_vParticles.push_back(particle);
    ++m_nLiveParticles;
}

// Ages, kills, links and moves the particles of one emitter. It also runs for emitters that have
// stopped, so their last particles can live out their time.
void zR_PartSysImpl_Rnd::UpdateParticles(SEmitter& emitter, float dt)
{
    const SParam* c = emitter.Curves();
    std::vector<SParticle>& particles = emitter.m_vParticles;
    const float fCycle = emitter.m_fAge / emitter.m_fLifetime;
    const float fFrac = fCycle - std::floor(fCycle);
    // Dead particles are dropped by compacting in place, so the survivors keep
    // their birth order.
    std::size_t nWrite = 0;
    for (std::size_t nRead = 0; nRead < particles.size(); ++nRead) {
        SParticle& p = particles[nRead];
        // A particle's first update mixes units: it takes the emitter's
        // normalised phase as its age in seconds.
        if (p.fAge == 0.0f && emitter.m_bActive && (dt > fFrac || (emitter.m_fAge - dt == 0.0f && fFrac != dt)))
            p.fAge = fFrac;
        else
            p.fAge += dt;
        // Without links and not linked, LinkParticle has nothing to do.
        const bool bLinks = p.bLinked || !emitter.m_vLinks.empty();
        // Death is handled before movement, so an instance started here gets the position the
        // particle reached in the previous frame. Skipping the write index is what drops the
        // particle.
        if (p.fAge >= p.fLifetime) {
            if (bLinks)
                LinkParticle(emitter, p, true);
            --m_nLiveParticles;
            continue;
        }
        if (bLinks)
            LinkParticle(emitter, p, false);
        const float t = p.fAge / p.fLifetime;
        const float sx = c[RndCurve_SpeedX].Evaluate(t) + p.afSpread[RndPart_SpeedX] + p.fSpeedX;
        p.fSpeedX += (c[RndCurve_AccelerationX].Evaluate(t) + p.afSpread[RndPart_AccelerationX]) * dt;
        const float sy = c[RndCurve_SpeedY].Evaluate(t) + p.afSpread[RndPart_SpeedY] + p.fSpeedY;
        p.fSpeedY += (c[RndCurve_AccelerationY].Evaluate(t) + p.afSpread[RndPart_AccelerationY]) * dt;
        const float d = p.fDirection;
        // Sine and cosine are recomputed only when the direction has changed, which saves the work
        // for particles without torsion. Torsion is applied after this point and so bends the path
        // from the next frame on.
        if (d != p.fTrigDirection) {
            p.fTrigDirection = d;
            p.fCosDirection = std::cos(d);
            p.fSinDirection = std::sin(d);
        }
        const float wy = -p.fSinDirection * sy;
        p.fDirection += (c[RndCurve_Torsion].Evaluate(t) + p.afSpread[RndPart_Torsion]) * dt;
        // Gravity builds up a separate speed straight along y, independent of the particle's
        // direction. It is added before the position changes, so it already counts in this frame.
        p.fFallSpeed += (c[RndCurve_Gravity].Evaluate(t) + p.afSpread[RndPart_Gravity]) * dt;
        p.fX += p.fCosDirection * sx * dt;
        p.fY += (p.fFallSpeed + wy) * dt;
        p.fScaleX = (c[RndCurve_ScaleX].Evaluate(t) + p.afSpread[RndPart_ScaleX]) * p.fBirthScaleX;
        p.fScaleY = (c[RndCurve_ScaleY].Evaluate(t) + p.afSpread[RndPart_ScaleY]) * p.fBirthScaleY;
        p.fSpin += (c[RndCurve_RotateSpeed].Evaluate(t) + p.afSpread[RndPart_RotateSpeed]) * dt;
        p.fRotation = c[RndCurve_Angle].Evaluate(t) + p.afSpread[RndPart_Angle] + p.fSpin;
        const float a = p.afSpread[RndPart_Alpha];
        // The alpha spread fades out linearly over the particle's life: a spread of 0.2 still adds
        // 0.1 at half life and approaches nothing at the end, where the curve alone decides.
        p.fAlpha = ClampUnit(c[RndCurve_Alpha].Evaluate(t) + a - (t > 0.0f ? a * t : 0.0f));
        p.fRed = ClampUnit(c[RndCurve_ColorR].Evaluate(t) + p.afSpread[RndPart_ColorR]);
        p.fGreen = ClampUnit(c[RndCurve_ColorG].Evaluate(t) + p.afSpread[RndPart_ColorG]);
        p.fBlue = ClampUnit(c[RndCurve_ColorB].Evaluate(t) + p.afSpread[RndPart_ColorB]);
        // Instances that follow this particle share the anchor and read it in BaseX and BaseY. As
        // ownership is shared, they keep the last position after the particle has died.
        if (p.pAnchor) {
            p.pAnchor->fX = p.fX;
            p.pAnchor->fY = p.fY;
        }
        if (nWrite != nRead)
            particles[nWrite] = std::move(p);
        ++nWrite;
    }
    particles.resize(nWrite);
}

// Starts a linked emitter from a particle. A particle is tied to at most one link; later calls can
// only repeat that link's start. Returns true only when the tie is made, not for a repeat.
bool zR_PartSysImpl_Rnd::LinkParticle(SEmitter& emitter, SParticle& particle, bool bAtDeath)
{
    if (particle.bLinked) {
        // fNextLinkTime holds the time of the latest start. With a lifetime of 4, a start at 0.25
        // and a period of 0.5, the first start is due at 1 second and the repeat at 3; the next
        // would be at 5, after death. A period of zero means no repeat.
        if (!bAtDeath && particle.fAge < particle.fLifetime && particle.fLinkPeriod != 0.0f &&
            particle.pLinkTarget && particle.fNextLinkTime + particle.fLinkPeriod <= particle.fAge) {
            particle.fNextLinkTime += particle.fLinkPeriod;
            SpawnInstance(*particle.pLinkTarget, particle);
        }
        return false;
    }
    // Mode 1 links fire at death and mode 0 links once the particle has lived the given share of
    // its lifetime. A link with nothing waiting is passed over.
    auto isCandidate = [&](const SEmitterLink& link) {
        const bool bMode = bAtDeath ? link.m_nStartupMode == 1 : link.m_nStartupMode == 0;
        if (!bMode || link.m_nWaiting == 0)
            return false;
        return link.m_nStartupMode != 0 || link.m_fStartTime * particle.fLifetime <= particle.fAge;
    };
    const int nCandidates = static_cast<int>(std::count_if(emitter.m_vLinks.begin(), emitter.m_vLinks.end(), isCandidate));
    if (nCandidates == 0)
        return false;
    int k = 0;
    if (nCandidates > 1) {
        // The first and last candidates are half as likely as the others.
        const float r = static_cast<float>(zR_ParticleRandom::Next() % 10000);
        // With three candidates, r below 2500 picks the first, 2500 to 7499 the second and the
        // rest the third.
        k = std::min(nCandidates - 1, std::max(0, TruncateToInt(r * (nCandidates - 1) / 10000.0f + 0.5f)));
    }
    SEmitterLink* pLink = nullptr;
    for (SEmitterLink& candidate : emitter.m_vLinks) {
        // The counter drops only for candidates, thanks to the short circuit, and k is below their
        // number, so pLink is set when the loop ends.
        if (isCandidate(candidate) && k-- == 0) {
            pLink = &candidate;
            break;
        }
    }
    SEmitterLink& link = *pLink;
    SEmitter* pTarget = FindDefinition(link.m_nTargetIndex, link.m_sTargetName);
    // Nothing has been changed yet, so the particle stays unlinked and the waiting count stays
    // available for a later attempt.
    if (!pTarget || !pTarget->m_bPlaying)
        return false;
    particle.bLinked = true;
    if (link.m_nStartupMode == 0) {
        particle.fNextLinkTime = link.m_fStartTime * particle.fLifetime;
        particle.fLinkPeriod = link.m_fPeriodTime * particle.fLifetime;
        particle.pLinkTarget = pTarget;
    }
    SpawnInstance(*pTarget, particle);
    // Moving one from waiting to linked keeps their sum, so UpdateEmitter does not request the
    // same start again.
    link.m_nWaiting -= 1;
    link.m_nLinked += 1;
    return true;
}

SEmitter* zR_PartSysImpl_Rnd::SpawnInstance(SEmitter& definition, SParticle& particle)
{
    if (m_vInstances.size() >= static_cast<std::size_t>(zR_ParticleLimits::kMaxEmitters)) {
        WarnParticleLimit(m_bWarnedEmitters, LimitName(), zR_ParticleLimits::kMaxEmitters, "emitters");
        return nullptr;
    }
    std::unique_ptr<SEmitter> pInstance = definition.Clone();
    // Mode 1 shares the particle's anchor, created on first need, so the instance follows the
    // particle. Mode 0 gets an anchor of its own that stays at the place of the spawn.
    if (definition.m_nPosMode == 1) {
        if (!particle.pAnchor)
            particle.pAnchor = std::make_shared<SAnchor>(SAnchor{particle.fX, particle.fY});
        pInstance->m_pAnchor = particle.pAnchor;
    } else if (definition.m_nPosMode == 0) {
        pInstance->m_pAnchor = std::make_shared<SAnchor>(SAnchor{particle.fX, particle.fY});
    }
    pInstance->m_pOrigin = &definition;
    pInstance->m_bActive = definition.m_bPlaying;
    // The list keeps a raw pointer while m_vInstances owns the object. Growth of that vector moves
    // only the owning pointers, so the listed address stays valid.
    m_lPending.push_back(pInstance.get());
    m_vInstances.push_back(std::move(pInstance));
    return m_vInstances.back().get();
}

void zR_PartSysImpl_Rnd::Draw(zR_Render* pRender, const zR_DrawState& state)
{
    DrawWith(pRender, state, zR_DrawState(), false);
}

void zR_PartSysImpl_Rnd::DrawWith(zR_Render* pRender, const zR_DrawState& state, const zR_DrawState& extra,
                                  bool bUseExtra)
{
    // A free system takes its origin from the world matrix. The first draw carries existing
    // particles, such as those from warm-up, along with it; later draws move just the origin, so
    // particles trail behind. This comes before the renderer check, so the origin is followed even
    // without one.
    if (m_bFree) {
        const float fX = state.m_matWorld.m[3][0];
        const float fY = state.m_matWorld.m[3][1];
        if (!m_bPositionSet) {
            m_bPositionSet = true;
            SetPosition(fX, fY);
        } else {
            m_fPosX = fX;
            m_fPosY = fY;
        }
    }
    if (!pRender)
        return;
    zR_VertexList& vertices = SharedVertices();
    for (SEmitter* pEmitter : m_lActive) {
        const SEmitter& emitter = *pEmitter;
        const zR_TexturePtr& pTexture = emitter.m_pTexture;
        if (!pTexture || !pTexture->GetDeviceTexture(emitter.m_nFrameIndex) || emitter.m_vParticles.empty())
            continue;
        zR_DrawState batch = state;
        batch.m_nFrame = emitter.m_nFrameIndex;
        batch.m_nBlendMode = emitter.m_nBlendMode;
        const zR_Rect rect = pTexture->GetFrameRect(emitter.m_nFrameIndex);
        const zR_Rect uv = pTexture->GetUVRect(emitter.m_nFrameIndex);
        float a = state.m_fAlpha;
        float r = state.m_fColorR;
        float g = state.m_fColorG;
        float b = state.m_fColorB;
        if (bUseExtra) {
            a *= extra.m_fAlpha;
            r *= extra.m_fColorR;
            g *= extra.m_fColorG;
            b *= extra.m_fColorB;
        }
        vertices.Clear();
        for (const SParticle& p : emitter.m_vParticles) {
            const float fAlpha = p.fAlpha * a;
            if (fAlpha < 0.0001f)
                continue;
            zR_ParticlePlace place = zR_ParticlePlace::Of(p.fX, p.fY, p.fRotation, p.fScaleX, p.fScaleY);
            // Particles of a free system are born around the world origin taken above, so applying
            // the world matrix would move them twice.
            if (!m_bFree) {
                place = place.Then(state.m_matWorld);
                if (bUseExtra) {
                    place = place.Then(extra.m_matWorld);
                    // The translation is overwritten with the particle's position under the first
                    // matrix alone, so the extra matrix shapes the quad but does not shift the
                    // particle.
                    const zR_Vector3 moved = state.m_matWorld.TransformPoint(zR_Vector3(p.fX, p.fY, 0.0f));
                    place.tx = moved.x;
                    place.ty = moved.y;
                }
            }
            float aRows[6][4];
            MakeParticleQuad(rect, uv, [&place](float fCx, float fCy, float* pOut) { place.Corner(fCx, fCy, pOut); },
                             aRows);
            vertices.AddVertices(aRows, 6, p.fRed * r, p.fGreen * g, p.fBlue * b, fAlpha);
        }
        if (!vertices.IsEmpty()) {
            // One batch per emitter, because texture, frame and blend mode belong to the emitter.
            // The shared list is emptied for the next user.
            pRender->AddTriangles(pTexture, vertices, batch);
            vertices.Clear();
        }
    }
}
