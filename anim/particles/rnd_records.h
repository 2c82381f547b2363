// The records of a curve-driven particle effect: keyed curves, emitters, emit
// links and masks, as read from XML or from the object stream of a ".prst"
// file, plus the run-time state the simulation keeps in them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/maths/matrix4.h"
#include "core/streams/serializable_object.h"
#include "scene/textures/texture.h"

class zR_ParticleReadLimits;
class zR_SerializableResObjectGroup;

// Curves of an emitter; the first 16 run over the emitter's age, the rest
// over each particle's age.
enum zR_RndCurve : int {
    RndCurve_PosX, RndCurve_PosY, RndCurve_EmitterSpeedX, RndCurve_EmitterSpeedY,
    RndCurve_EmitterAccelerationX, RndCurve_EmitterAccelerationY, RndCurve_EmitterDirection,
    RndCurve_EmitterTorsion, RndCurve_ScopeX, RndCurve_ScopeY, RndCurve_Direction, RndCurve_Spread,
    RndCurve_PartCount, RndCurve_PartLifetime, RndCurve_Torsion, RndCurve_Delay,
    RndCurve_SpeedX, RndCurve_SpeedY, RndCurve_AccelerationX, RndCurve_AccelerationY, RndCurve_Gravity,
    RndCurve_ScaleX, RndCurve_ScaleY, RndCurve_Angle, RndCurve_RotateSpeed, RndCurve_Alpha,
    RndCurve_ColorR, RndCurve_ColorG, RndCurve_ColorB,
    RndCurve_Count,
    RndCurve_FirstParticle = RndCurve_SpeedX,
};

// Spreads shared by a group of curves.
enum zR_RndSpread : int {
    RndSpread_Pos, RndSpread_Scope, RndSpread_Speed, RndSpread_Acceleration, RndSpread_Scale,
    RndSpread_EmitterSpeed, RndSpread_EmitterAcceleration,
    RndSpread_Count,
};

// Per-particle spreads, in the order of the particle record.
enum zR_RndParticleSpread : int {
    RndPart_SpeedX, RndPart_SpeedY, RndPart_AccelerationX, RndPart_AccelerationY, RndPart_Gravity,
    RndPart_Torsion, RndPart_ScaleX, RndPart_ScaleY, RndPart_Angle, RndPart_RotateSpeed, RndPart_Alpha,
    RndPart_ColorR, RndPart_ColorG, RndPart_ColorB,
    RndPart_Count,
};

// The XML element names of the curves and of the shared spreads.
extern const char* const kRndCurveNames[RndCurve_Count];
extern const char* const kRndSpreadNames[RndSpread_Count];
// Whether a curve of the binary form defaults to 1 (scales, alpha, colours).
bool IsRndCurveDefaultOne(int nCurve);

// A handle of a point while it is read from a stream.
class DSParticlePointMarkerBuf : public zR_SerializableObjectImpl<DSParticlePointMarkerBuf> {
public:
    DSParticlePointMarkerBuf();
    static zR_SerializableObject* Create(zR_ByteReader* pReader, zR_SerializableObject* pOwner);

    float m_fT = 0.0f;
    float m_fV = 0.0f;
};

class SPoint : public zR_SerializableObjectImpl<SPoint> {
public:
    explicit SPoint(float fCreatedWith = 0.0f);
    SPoint(const SPoint& other);
    SPoint& operator=(const SPoint& other);
    ~SPoint() override;

    void BeginReadChild(std::uint8_t id, zR_SerializableObject* pChild) override;
    void EndRead() override;

    float m_fT = 0.0f;
    float m_fV = 0.0f;
    float m_fMfV = 0.0f;
    float m_fMfT = 0.0f;
    float m_fMbV = 0.0f;
    float m_fMbT = 0.0f;
    float m_fCreatedWith = 0.0f;
    // Owned; exist only while the point is read.
    zR_SerializableObject* m_pForward = nullptr;
    zR_SerializableObject* m_pBackward = nullptr;

private:
    void DropMarkers();
};

class SParam : public zR_SerializableObjectImpl<SParam> {
public:
    SParam();
    static zR_SerializableObject* NewPoint(zR_SerializableObject* pOwner);

    void EndRead() override;
    // Inline for the one-key curves every particle reads each frame.
    float Evaluate(float t) const
    {
        if (m_vPoints.empty())
            return 0.0f;
        if (m_bConstant)
            return m_vPoints[0].m_fV;
        return EvaluateKeys(t);
    }
    // One key of the default value (what an empty binary curve becomes).
    void ResetToDefault();

    float m_fDelta = 0.0f;
    bool m_bLoop = false;
    bool m_bConstant = true;
    float m_fDefault = 0.0f;
    std::vector<SPoint> m_vPoints;
    // The counts of the effect read this curve is part of, only while it is read.
    zR_ParticleReadLimits* m_pReadLimits = nullptr;

private:
    // Evaluate of a curve of more than one key.
    float EvaluateKeys(float t) const;

    std::uint8_t m_nRawLoop = 0;
};

class SEmitterLink : public zR_SerializableObjectImpl<SEmitterLink> {
public:
    SEmitterLink();
    void EndRead() override;

    int m_nTargetIndex = -1;
    std::string m_sTargetName;
    float m_fFraction = 0.0f;
    float m_fStartTime = 0.0f;
    float m_fPeriodTime = 0.0f;
    int m_nStartupMode = 0;
    // Run-time.
    float m_fEmitted = 0.0f;
    int m_nLinked = 0;
    int m_nWaiting = 0;

private:
    std::uint16_t m_nRawTarget = 0xFFFF;
    std::uint8_t m_nRawStartupMode = 0;
};

class SEmitterMask : public zR_SerializableObjectImpl<SEmitterMask> {
public:
    SEmitterMask();
    void EndRead() override;
    // Scale then rotation, rebuilt only after a change.
    const zR_Matrix4& GetMatrix();

    bool m_bPresent = false;
    std::string m_sRes;
    int m_nResIndex = 0xFFFF;
    float m_fScaleX = 1.0f;
    float m_fScaleY = 1.0f;
    float m_fAngle = 0.0f;
    int m_nBlendMode = 0;
    int m_nFrameIndex = 0;
    zR_TexturePtr m_pTexture;
    zR_SerializableResObjectGroup* m_pResGroup = nullptr;
    bool m_bMatrixDirty = true;
    zR_Matrix4 m_matMask;

private:
    std::uint16_t m_nRawResIndex = 0xFFFF;
    std::uint16_t m_nRawFrame = 0;
    std::uint8_t m_nRawBlend = 0;
};

// Where a spawned emitter is anchored. A particle that others follow writes
// its position here after every move, so a follower never points into the
// particle vector; once the particle is gone its last position stays.
struct SAnchor {
    float fX = 0.0f;
    float fY = 0.0f;
};

class SEmitter;

struct SParticle {
    float fAge = 0.0f;
    float fLifetime = 0.0f;
    float fDirection = 0.0f;
    float fFallSpeed = 0.0f;
    float fX = 0.0f;
    float fY = 0.0f;
    float fScaleX = 1.0f;
    float fScaleY = 1.0f;
    float fRotation = 0.0f;
    float fSpin = 0.0f;
    float fSpeedX = 0.0f;
    float fSpeedY = 0.0f;
    // cos and sin of fTrigDirection, kept while the direction stays.
    float fTrigDirection = 0.0f;
    float fCosDirection = 1.0f;
    float fSinDirection = 0.0f;
    float fAlpha = 1.0f;
    float fRed = 1.0f;
    float fGreen = 1.0f;
    float fBlue = 1.0f;
    float afSpread[RndPart_Count] = {};
    float fBirthScaleX = 1.0f;
    float fBirthScaleY = 1.0f;
    bool bLinked = false;
    float fNextLinkTime = 0.0f;
    float fLinkPeriod = 0.0f;
    SEmitter* pLinkTarget = nullptr;
    // Set only while an emitter follows this particle.
    std::shared_ptr<SAnchor> pAnchor;
};

class SEmitter : public zR_SerializableObjectImpl<SEmitter> {
public:
    explicit SEmitter(zR_SerializableResObjectGroup* pGroup = nullptr);
    SEmitter(const SEmitter& other);
    SEmitter& operator=(const SEmitter& other);

    static zR_SerializableObject* NewLink(zR_SerializableObject* pOwner);

    void BeginReadChild(std::uint8_t id, zR_SerializableObject* pChild) override;
    void EndRead() override;

    // A new emitter with this definition and textures and fresh run-time
    // state. It reads this emitter's curves rather than copying them, so the
    // emitter whose curves it reads must outlive it.
    std::unique_ptr<SEmitter> Clone() const;
    // The curves to evaluate: the emitter's own, or for a spawned instance
    // those of its definition, which no instance writes.
    const SParam* Curves() const { return m_pSharedCurves ? m_pSharedCurves : m_aCurves; }
    // Definition lookups of links: by index when it is 0 or more, else by name.
    bool Matches(const SEmitter& other) const;

    // Definition.
    int m_nIndex = -1;
    std::string m_sName;
    int m_nLevel = 0;
    int m_nFrameIndex = 0;
    std::string m_sRes;
    int m_nResIndex = 0xFFFF;
    float m_fLifetime = 0.0f;
    float m_fPreprocessTime = 0.0f;
    bool m_bPlaying = false;
    bool m_bLoop = false;
    int m_nBlendMode = 0;
    int m_nPosMode = 0;
    SParam m_aCurves[RndCurve_Count];
    float m_afSpreads[RndSpread_Count] = {};
    std::vector<SEmitterLink> m_vLinks;
    SEmitterMask m_mask;
    zR_SerializableResObjectGroup* m_pResGroup = nullptr;
    // The counts of the effect read, only while the emitter is read.
    zR_ParticleReadLimits* m_pReadLimits = nullptr;

    // Run-time.
    std::shared_ptr<SAnchor> m_pAnchor;
    float m_fAge = 0.0f;
    float m_fEmissionTimer = 0.0f;
    zR_TexturePtr m_pTexture;
    bool m_bActive = false;
    float m_fAccumulator = 0.0f;
    SEmitter* m_pOrigin = nullptr;
    float m_fOffsetX = 0.0f;
    float m_fOffsetY = 0.0f;
    float m_fSpeedX = 0.0f;
    float m_fSpeedY = 0.0f;
    float m_fDirection = 0.0f;
    std::vector<SParticle> m_vParticles;
    bool m_bMasked = false;
    float m_fLoopTimer = 0.0f;
    // The definition's curves a spawned instance reads; null for a
    // definition. An effect may spawn thousands of instances of a definition
    // of tens of thousands of keys, so they are not copied.
    const SParam* m_pSharedCurves = nullptr;

private:
    struct Raw {
        std::uint16_t nIndex = 0xFFFF;
        std::uint8_t nPosMode = 0;
        std::uint8_t nLevel = 0;
        std::uint16_t nResIndex = 0xFFFF;
        std::uint16_t nFrame = 0;
        std::uint8_t nPlaying = 0;
        std::uint8_t nLoop = 0;
        std::uint8_t nBlend = 0;
    } m_raw;
};

// An emitter's state saved after warm-up (or at a loop wrap), restored at Start.
struct SEmitterSnapshot {
    std::vector<SParticle> vParticles;
    bool bWasActive = true;
    float fAccumulator = 0.0f;
    float fAge = 0.0f;
    float fEmissionTimer = 0.0f;
    SEmitter* pEmitter = nullptr;
};
