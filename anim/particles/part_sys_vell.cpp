/*
 * Simulates particles in two passes per step and draws them as one batch per emitter. LoadXml
 * fills the emitter list and calls Start, which resets timers and may run Update several times to
 * warm the effect up. Update first lets due emitters take particles from the pool through Emit,
 * then moves, fades and ages the living ones and gives the dead back. Draw reads the result and
 * skips emitters whose texture LoadResources has not supplied. Emit, ClearParticles and Update
 * must keep m_nLiveParticles equal to the summed sizes of the emitters' particle lists.
 */
#include "anim/particles/part_sys_vell.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>

#include "anim/particles/particle_limits.h"
#include "anim/particles/particle_quad.h"
#include "anim/particles/particle_random.h"
#include "anim/particles/particle_system.h"
#include "core/res_hub.h"
#include "scene/render/render.h"
#include "scene/render/vertex_list.h"

namespace {

// Shared by every attribute-driven player for its room; drawing is not re-entrant.
zR_VertexList& SharedVertices()
{
    static zR_VertexList s_vertices;
    return s_vertices;
}

constexpr float kPi = 3.141592f;
// The length of one frame for motion: Update divides dt by it to get a number of frames. Frame
// counts from the XML are turned into seconds with kFrameSeconds, a slightly different value, so
// the two constants are not interchangeable.
constexpr float kFramePeriod = 0.01667f;

float Jitter(float fDelta)
{
    return zR_ParticleRandom::Jitter(fDelta);
}

// Reads attributes and converts their units while loading. It keeps a bare pointer, so it must not
// outlive the element. A missing or unparsable number reads as 0, which replaces the default in
// SVellEmitter.
class Attributes {
public:
    explicit Attributes(const tinyxml2::XMLElement* pElement) : m_pElement(pElement) {}
    float Real(const char* szName) const { return m_pElement->FloatAttribute(szName, 0.0f); }
    int Int(const char* szName) const { return m_pElement->IntAttribute(szName, 0); }
    // Frames to seconds: 60 becomes 60 * 0.017 = 1.02.
    float Frames(const char* szName) const { return Real(szName) * zR_PartSysImpl_Vell::kFrameSeconds; }
    float Degrees(const char* szName) const { return Real(szName) * kPi / 180.0f; }
    float Colour(const char* szName) const { return Real(szName) / 255.0f; }
    // Tells a missing or empty attribute from an explicit 0, which Int and Real cannot do.
    bool Has(const char* szName) const
    {
        const char* szValue = m_pElement->Attribute(szName);
        return szValue && *szValue;
    }

private:
    const tinyxml2::XMLElement* m_pElement;
};

SVellEmitter ReadEmitter(const tinyxml2::XMLElement* pElement)
{
    const Attributes a(pElement);
    SVellEmitter e;
    e.fLifetime = a.Frames("lifetime");
    e.fLifetimeDelta = a.Frames("lifetime_delta");
    e.fDelay = a.Frames("delay");
    e.fDelayDelta = a.Frames("delay_delta");
    e.fFirstDelay = a.Frames("delay_init");
    e.fBornCount = a.Real("born_count");
    e.fBornCountDelta = a.Real("born_count_delta");
    e.nDirectionMode = a.Int("gflag");
    e.nFaceDirection = a.Int("course");
    e.bFree = a.Has("free") && a.Int("free") == 1;
    e.fPosX = a.Real("pos_x");
    e.fPosY = a.Real("pos_y");
    e.fPosDeltaX = a.Real("pos_x_delta");
    e.fPosDeltaY = a.Real("pos_y_delta");
    e.fSpeedX = a.Real("speed_x");
    e.fSpeedY = a.Real("speed_y");
    e.fSpeedDeltaX = a.Real("speed_x_delta");
    e.fSpeedDeltaY = a.Real("speed_y_delta");
    // Decay factors have no default of 1. A missing one reads as 0, and Update then brings the
    // matching speed to zero after its first step of non-zero length.
    e.fSpeedFactorX = a.Real("speed_xf");
    e.fSpeedFactorY = a.Real("speed_yf");
    e.fGravity = a.Real("grav");
    e.fGravityFactor = a.Real("gravf");
    e.fDirection = a.Degrees("grotate");
    e.fDirectionDelta = a.Degrees("grotate_delta");
    e.fDirectionSpeed = a.Degrees("grotate_speed");
    e.fDirectionSpeedDelta = a.Degrees("grotate_speed_delta");
    e.fDirectionSpeedFactor = a.Real("grotatef");
    e.nScaleMode = a.Int("scale_mode");
    e.fScaleX = a.Real("scale_x");
    e.fScaleY = a.Real("scale_y");
    e.fScaleDeltaX = a.Real("scale_x_delta");
    e.fScaleDeltaY = a.Real("scale_y_delta");
    e.fScaleSpeedX = a.Real("scale_x_speed");
    e.fScaleSpeedY = a.Real("scale_y_speed");
    e.fScaleSpeedDeltaX = a.Real("scale_x_speed_delta");
    e.fScaleSpeedDeltaY = a.Real("scale_y_speed_delta");
    e.fScaleFactorX = a.Real("scale_xf");
    // Any non-zero scale mode uses the x factor for both axes and ignores "scale_yf".
    e.fScaleFactorY = e.nScaleMode != 0 ? e.fScaleFactorX : a.Real("scale_yf");
    e.fRotation = a.Degrees("rotate");
    e.fRotationDelta = a.Degrees("rotate_delta");
    e.fRotationSpeed = a.Degrees("rotate_speed");
    e.fRotationSpeedDelta = a.Degrees("rotate_speed_delta");
    e.fRotationFactor = a.Real("rotatef");
    // Alpha values are taken as written, unlike the colours below, which are divided by 255.
    e.fAlpha = a.Real("alpha");
    e.fAlphaDelta = a.Real("alpha_delta");
    e.fAlphaSpeed = a.Real("alpha_speed");
    e.fAlphaSpeedDelta = a.Real("alpha_speed_delta");
    e.fAlphaPeak = a.Real("alpha_peak");
    e.nAlphaMode = a.Int("alpha_mode");
    e.fRed = a.Colour("color_r");
    e.fRedDelta = a.Colour("color_r_delta");
    e.fRedSpeed = a.Colour("color_r_speed");
    e.fRedSpeedDelta = a.Colour("color_r_speed_delta");
    e.fGreen = a.Colour("color_g");
    e.fGreenDelta = a.Colour("color_g_delta");
    e.fGreenSpeed = a.Colour("color_g_speed");
    e.fGreenSpeedDelta = a.Colour("color_g_speed_delta");
    e.fBlue = a.Colour("color_b");
    e.fBlueDelta = a.Colour("color_b_delta");
    e.fBlueSpeed = a.Colour("color_b_speed");
    e.fBlueSpeedDelta = a.Colour("color_b_speed_delta");
    e.nPreprocessSteps = a.Has("preproc") ? a.Int("preproc") : 0;
    // A missing "autooff" becomes -1, which means no limit on bursts.
    e.nBurstLimit = a.Has("autooff") ? a.Int("autooff") : -1;
    e.nBlendMode = a.Int("blend");
    const char* szRes = pElement->Attribute("res");
    e.sRes = szRes ? szRes : "";
    return e;
}

} // namespace

// The emitters hold bare pointers to pooled particles, so these must be given back before the
// vectors are destroyed.
zR_PartSysImpl_Vell::~zR_PartSysImpl_Vell()
{
    Stop(true);
    ReleaseResources();
}

bool zR_PartSysImpl_Vell::LoadBinary(zR_ByteReader* /*pReader*/)
{
    return false;
}

// Emitters are added to those already present, not put in their place. Start runs even when the
// emitter limit cut the list short, and the warm-up inside it needs no textures.
void zR_PartSysImpl_Vell::LoadXml(const tinyxml2::XMLElement* pRoot)
{
    if (!pRoot)
        return;
    for (const tinyxml2::XMLElement* pEmit = pRoot->FirstChildElement("emit"); pEmit;
         pEmit = pEmit->NextSiblingElement("emit")) {
        if (m_vEmitters.size() >= static_cast<std::size_t>(zR_ParticleLimits::kMaxDefinitionEmitters)) {
            LogDefinitionLimit(m_pOwner ? m_pOwner->GetName() : std::string(),
                               zR_ParticleLimits::kMaxDefinitionEmitters, "emitters");
            break;
        }
        m_vEmitters.push_back(ReadEmitter(pEmit));
    }
    Start();
}

// The texture ends up null when there is no hub or when the image is not a zR_Texture. Such an
// emitter is still simulated, only not drawn.
void zR_PartSysImpl_Vell::LoadResources()
{
    zR_ResHub* pHub = zR_ResHub::GetInstance();
    for (SVellEmitter& emitter : m_vEmitters)
        emitter.pTexture = pHub ? std::dynamic_pointer_cast<zR_Texture>(pHub->GetImageTexture(emitter.sRes)) : nullptr;
}

void zR_PartSysImpl_Vell::ReleaseResources()
{
    for (SVellEmitter& emitter : m_vEmitters)
        emitter.pTexture.reset();
}

// The live count must be lowered before clear(), while the vector still knows its size.
void zR_PartSysImpl_Vell::ClearParticles(SVellEmitter& emitter)
{
    for (SVellParticle* pParticle : emitter.vParticles)
        zR_ParticlePool::Give(pParticle);
    m_nLiveParticles -= static_cast<int>(emitter.vParticles.size());
    emitter.vParticles.clear();
}

// Does nothing while already playing, so a restart needs Stop first or a player whose emitters
// have all finished. Particles left over from the previous run are given back here.
void zR_PartSysImpl_Vell::Start()
{
    if (m_bPlaying)
        return;
    m_bPlaying = true;
    for (SVellEmitter& emitter : m_vEmitters) {
        ClearParticles(emitter);
        emitter.fTimer = emitter.fFirstDelay;
        // Update reads 0 as finished and a negative number as endless, so a limit of 0 has to
        // become -1. A limit of 3 gives three bursts.
        emitter.nBurstsLeft = emitter.nBurstLimit == 0 ? -1 : emitter.nBurstLimit;
    }
    // front() below is undefined on an empty vector.
    if (m_vEmitters.empty())
        return;
    // The first emitter's step count warms up the whole effect; the counts of the other emitters
    // are not used.
    int nSteps = m_vEmitters.front().nPreprocessSteps;
    if (nSteps > zR_ParticleLimits::kMaxPreprocessSteps) {
        WarnParticleLimit(m_bWarnedPreprocess, m_pOwner ? m_pOwner->GetName() : std::string(),
                          zR_ParticleLimits::kMaxPreprocessSteps, "warm-up steps");
        nSteps = zR_ParticleLimits::kMaxPreprocessSteps;
    }
    // Ten steps simulate 1.7 seconds. An emitter fires at most once per Update, so a delay shorter
    // than 0.17 gives fewer bursts here than in normal play. A paused player gets no warm-up, as
    // Update returns at once.
    const zR_FrameTime step(kPreprocessStep, kPreprocessStep, 0.0f);
    for (int i = 0; i < nSteps; ++i)
        Update(step);
}

// With bClear false only emission ends. Update goes on moving living particles until they die of
// age.
void zR_PartSysImpl_Vell::Stop(bool bClear)
{
    m_bPlaying = false;
    if (!bClear)
        return;
    for (SVellEmitter& emitter : m_vEmitters)
        ClearParticles(emitter);
}

// Sums the lists instead of returning m_nLiveParticles; both agree because each birth and removal
// changes them together.
int zR_PartSysImpl_Vell::GetParticleCount() const
{
    int nCount = 0;
    for (const SVellEmitter& emitter : m_vEmitters)
        nCount += static_cast<int>(emitter.vParticles.size());
    return nCount;
}

// Emission depends on m_bPlaying but the movement pass does not, so a stopped effect fades out
// naturally. Particles born in this call also go through the movement pass, with the full dt.
void zR_PartSysImpl_Vell::Update(const zR_FrameTime& frameTime)
{
    if (m_bPause)
        return;
    const float dt = frameTime.dt;
    if (m_bPlaying && !m_vEmitters.empty()) {
        bool bAllFinished = true;
        for (SVellEmitter& emitter : m_vEmitters) {
            if (emitter.nBurstsLeft == 0)
                continue;
            emitter.fTimer -= dt;
            if (emitter.fTimer <= 0.0f) {
                // The timer is set afresh, so time past zero is lost and one call gives at most
                // one burst: a delay of 0.1 and a dt of 0.25 give one, not two.
                emitter.fTimer = emitter.fDelay + Jitter(emitter.fDelayDelta);
                const float n = emitter.fBornCount + Jitter(emitter.fBornCountDelta);
                // At least one particle is born per burst: 2.7 gives 2 and 0.4 gives 1. The upper
                // bound is applied to the float because casting one too large for int is
                // undefined.
                const float fCount = std::min(static_cast<float>(zR_ParticleLimits::kMaxParticles),
                                              std::max(1.0f, std::floor(n)));
                const int nCount = fCount >= 1.0f ? static_cast<int>(fCount) : 1;
                for (int i = 0; i < nCount; ++i) {
                    // The cap covers all emitters of this player together. A burst cut short or
                    // left empty by it still counts against nBurstsLeft.
                    if (m_nLiveParticles >= zR_ParticleLimits::kMaxParticles) {
                        WarnParticleLimit(m_bWarnedParticles, m_pOwner ? m_pOwner->GetName() : std::string(),
                                          zR_ParticleLimits::kMaxParticles, "particles");
                        break;
                    }
                    Emit(emitter);
                }
                // The last burst takes the counter from 1 to 0 and skips the line below, so this
                // emitter no longer keeps the player running. Endless emitters stay at -1 and
                // always reach that line.
                if (emitter.nBurstsLeft > 0 && --emitter.nBurstsLeft == 0)
                    continue;
            }
            bAllFinished = false;
        }
        if (bAllFinished)
            m_bPlaying = false;
    }

    // Speeds are per frame, so they are multiplied by f, while decay factors are raised to it.
    // With dt 0.03334, f is 2: a speed of 3 moves 6, and a factor of 0.9 becomes 0.81.
    const float f = dt / kFramePeriod;
    for (SVellEmitter& emitter : m_vEmitters) {
        const float fSpeedFactorX = std::pow(emitter.fSpeedFactorX, f);
        const float fSpeedFactorY = std::pow(emitter.fSpeedFactorY, f);
        const float fGravityFactor = std::pow(emitter.fGravityFactor, f);
        const float fScaleFactorX = std::pow(emitter.fScaleFactorX, f);
        const float fScaleFactorY = std::pow(emitter.fScaleFactorY, f);
        const float fDirectionFactor = std::pow(emitter.fDirectionSpeedFactor, f);
        const float fRotationFactor = std::pow(emitter.fRotationFactor, f);
        // Survivors are packed to the front of the same vector in their old order. nWrite never
        // passes the reading position, and the resize drops the leftover pointers at the end.
        std::size_t nWrite = 0;
        for (SVellParticle* p : emitter.vParticles) {
            // In mode 1 the speeds are lengths along the direction angle: 0 points along positive
            // y, and a quarter turn along positive x. Otherwise they are plain x and y speeds.
            if (emitter.nDirectionMode == 1) {
                p->fX += p->fSpeedX * std::sin(p->fDirection) * f;
                p->fY += p->fSpeedY * std::cos(p->fDirection) * f;
            } else {
                p->fX += p->fSpeedX * f;
                p->fY += p->fSpeedY * f;
            }
            p->fSpeedX *= fSpeedFactorX;
            p->fSpeedY *= fSpeedFactorY;
            // Gravity shifts the position itself and leaves the speed alone: a value of 2 adds 2
            // to y per frame until its own factor wears it down.
            p->fY += p->fGravity * f;
            p->fGravity *= fGravityFactor;
            p->fScaleX += p->fScaleSpeedX * f;
            p->fScaleY += p->fScaleSpeedY * f;
            p->fScaleSpeedX *= fScaleFactorX;
            p->fScaleSpeedY *= fScaleFactorY;
            p->fDirection += p->fDirectionSpeed * f;
            p->fDirectionSpeed *= fDirectionFactor;
            p->fRotation += p->fRotationSpeed * f;
            p->fRotationSpeed *= fRotationFactor;
            // The drawn angle is kept apart from fRotation, so the direction offset is applied
            // afresh each step and does not pile up in the spin.
            p->fDrawnRotation = emitter.nFaceDirection == 1 ? p->fRotation - (kPi - p->fDirection) : p->fRotation;
            if (emitter.fAlphaPeak == 0.0f) {
                p->fAlpha += p->fAlphaSpeed * f;
            } else {
                // The peak is a percentage of the lifetime. With lifetime 2 and peak 25, fPeak is
                // 0.5: alpha climbs from 0 to its initial value by age 0.5, then falls in a line,
                // reaching half at age 1.25. fAlphaSpeed plays no part in this branch.
                const float fPeak = p->fLifetime * emitter.fAlphaPeak / 100.0f;
                if (fPeak > p->fAge)
                    p->fAlpha = p->fAlphaInitial * p->fAge / fPeak;
                else
                    p->fAlpha = p->fAlphaInitial + (p->fAge - fPeak) * (0.0f - p->fAlphaInitial) / (p->fLifetime - fPeak);
            }
            p->fRed += p->fRedSpeed * f;
            p->fGreen += p->fGreenSpeed * f;
            p->fBlue += p->fBlueSpeed * f;
            p->fAlpha = ClampUnit(p->fAlpha);
            p->fRed = ClampUnit(p->fRed);
            p->fGreen = ClampUnit(p->fGreen);
            p->fBlue = ClampUnit(p->fBlue);
            p->fAge += dt;
            // A lifetime of zero or less, which a large random range can produce, ends the
            // particle in the same Update that created it.
            if (p->fAge >= p->fLifetime) {
                zR_ParticlePool::Give(p);
                --m_nLiveParticles;
                continue;
            }
            emitter.vParticles[nWrite++] = p;
        }
        emitter.vParticles.resize(nWrite);
    }
}

// The caller must check the particle cap first, as nothing here does. Each field that Update and
// Draw read is set below, so a particle taken from the pool carries nothing over from earlier use.
void zR_PartSysImpl_Vell::Emit(SVellEmitter& e)
{
    SVellParticle* p = zR_ParticlePool::Take();
    float fMx = 0.0f;
    float fMy = 0.0f;
    zR_Object* pMask = GetMaskObject();
    SampleMaskObjectPoint(pMask, fMx, fMy);
    p->fX = e.fPosX + fMx + Jitter(e.fPosDeltaX);
    p->fY = e.fPosY + fMy + Jitter(e.fPosDeltaY);
    // A free particle stores the owner's offset at birth, and Draw then uses the parent's matrix
    // instead of the owner's. That way it stays where it was born when the owner moves. Only the
    // translation row is added, not rotation or scale.
    if (e.bFree && !pMask && m_pOwner) {
        zR_DrawState own;
        m_pOwner->ComputeDrawState(own, zR_DrawState(), 0);
        p->fX += own.m_matWorld.m[3][0];
        p->fY += own.m_matWorld.m[3][1];
    }
    p->fSpeedX = e.fSpeedX + Jitter(e.fSpeedDeltaX);
    p->fSpeedY = e.fSpeedY + Jitter(e.fSpeedDeltaY);
    p->fScaleX = e.fScaleX + Jitter(e.fScaleDeltaX);
    p->fScaleY = e.fScaleY + Jitter(e.fScaleDeltaY);
    // Kept in a variable because mode 2 adds the same random amount to both axes. With speeds 0.1
    // and 0.2 and j 0.05, mode 2 gives 0.15 and 0.25, while mode 1 copies x and gives 0.15 twice.
    const float j = Jitter(e.fScaleSpeedDeltaX);
    p->fScaleSpeedX = e.fScaleSpeedX + j;
    p->fScaleSpeedY = e.fScaleSpeedY + Jitter(e.fScaleSpeedDeltaY);
    if (e.nScaleMode == 1) {
        p->fScaleY = p->fScaleX;
        p->fScaleSpeedY = p->fScaleSpeedX;
    } else if (e.nScaleMode == 2) {
        p->fScaleSpeedY = e.fScaleSpeedY + j;
    }
    p->fGravity = e.fGravity;
    p->fDirection = e.fDirection + Jitter(e.fDirectionDelta);
    p->fDirectionSpeed = e.fDirectionSpeed + Jitter(e.fDirectionSpeedDelta);
    p->fRotation = e.fRotation + Jitter(e.fRotationDelta);
    p->fDrawnRotation = p->fRotation;
    p->fRotationSpeed = e.fRotationSpeed + Jitter(e.fRotationSpeedDelta);
    p->fLifetime = e.fLifetime + Jitter(e.fLifetimeDelta);
    p->fAge = 0.0f;
    p->fAlpha = e.fAlpha + Jitter(e.fAlphaDelta);
    p->fAlphaSpeed = e.fAlphaSpeed + Jitter(e.fAlphaSpeedDelta);
    p->fAlphaInitial = p->fAlpha;
    // Picks the per-frame speed that reaches the target at the end of life. A lifetime of 1.7 is
    // 100 frames, so mode 1 takes alpha 1 down by 0.01 per frame, and mode 2 raises 0.2 by 0.008
    // towards 1. It has an effect only when the emitter's alpha peak is 0.
    if (e.nAlphaMode == 1)
        p->fAlphaSpeed = -p->fAlpha / (p->fLifetime / kFrameSeconds);
    else if (e.nAlphaMode == 2)
        p->fAlphaSpeed = (1.0f - p->fAlpha) / (p->fLifetime / kFrameSeconds);
    p->fRed = e.fRed + Jitter(e.fRedDelta);
    p->fRedSpeed = e.fRedSpeed + Jitter(e.fRedSpeedDelta);
    p->fGreen = e.fGreen + Jitter(e.fGreenDelta);
    p->fGreenSpeed = e.fGreenSpeed + Jitter(e.fGreenSpeedDelta);
    p->fBlue = e.fBlue + Jitter(e.fBlueDelta);
    p->fBlueSpeed = e.fBlueSpeed + Jitter(e.fBlueSpeedDelta);
    e.vParticles.push_back(p);
    ++m_nLiveParticles;
}

void zR_PartSysImpl_Vell::Draw(zR_Render* pRender, const zR_DrawState& state)
{
    if (!pRender)
        return;
    for (const SVellEmitter& emitter : m_vEmitters) {
        if (!emitter.pTexture || emitter.vParticles.empty())
            continue;
        // A copy for each emitter, so its blend mode does not leak into the next batch.
        zR_DrawState batch = state;
        batch.m_nBlendMode = emitter.nBlendMode;
        const zR_Rect rect = emitter.pTexture->GetFrameRect(state.m_nFrame);
        const zR_Rect uv = emitter.pTexture->GetUVRect(state.m_nFrame);
        // Texture coordinates run from 0, not from the frame's corner, as
        // the definitions were authored against.
        const zR_Rect uvFromZero(0.0f, 0.0f, uv.x + uv.w, uv.y + uv.h);
        zR_Matrix4 world = state.m_matWorld;
        // The counterpart of the offset added in Emit: using the owner's own matrix here would
        // count its position twice.
        if (emitter.bFree && m_pOwner) {
            zR_Object* pParent = m_pOwner->GetParent();
            world = pParent ? pParent->GetWorldMatrix() : zR_Matrix4();
        }
        zR_VertexList& vertices = SharedVertices();
        vertices.Clear();
        for (const SVellParticle* p : emitter.vParticles) {
            const zR_ParticlePlace place =
                zR_ParticlePlace::Of(p->fX, p->fY, p->fDrawnRotation, p->fScaleX, p->fScaleY).Then(world);
            // Particle colour and alpha are multiplied by the owner's, so 0.5 under an owner at
            // 0.5 is drawn at 0.25.
            const float fR = p->fRed * state.m_fColorR;
            const float fG = p->fGreen * state.m_fColorG;
            const float fB = p->fBlue * state.m_fColorB;
            const float fA = p->fAlpha * state.m_fAlpha;
            float aRows[6][4];
            MakeParticleQuad(rect, uvFromZero,
                             [&place](float fCx, float fCy, float* pOut) { place.Corner(fCx, fCy, pOut); }, aRows);
            vertices.AddVertices(aRows, 6, fR, fG, fB, fA);
        }
        pRender->AddTriangles(emitter.pTexture, vertices, batch);
        vertices.Clear();
    }
}
