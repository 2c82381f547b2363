// The attribute-driven particle player (type "vell"): each emitter is one
// XML element of start values, random ranges, per-frame speeds and decay
// factors. Particles come from the process-wide pool.
#pragma once

#include <string>
#include <vector>

#include "anim/particles/part_sys_impl.h"
#include "anim/particles/particle_pool.h"
#include "scene/textures/texture.h"

// The first four fields change during play or resource loading; the others are set once by
// ReadEmitter. Times are in seconds, angles in radians, colours are scaled so that 255 is 1, and
// speeds are per frame.
struct SVellEmitter {
    // Bare pointers that must go back through zR_ParticlePool::Give exactly once. Copying an
    // emitter with living particles would leave two lists holding the same ones.
    std::vector<SVellParticle*> vParticles;
    zR_TexturePtr pTexture;
    float fTimer = 0.0f;
    // Negative means endless, 0 means finished.
    int nBurstsLeft = -1;
    float fLifetime = 0.0f, fLifetimeDelta = 0.0f;
    float fDelay = 0.0f, fDelayDelta = 0.0f;
    float fFirstDelay = 0.0f;
    float fBornCount = 0.0f, fBornCountDelta = 0.0f;
    int nDirectionMode = 0;
    int nFaceDirection = 0;
    bool bFree = false;
    float fPosX = 0.0f, fPosY = 0.0f, fPosDeltaX = 0.0f, fPosDeltaY = 0.0f;
    float fSpeedX = 0.0f, fSpeedY = 0.0f, fSpeedDeltaX = 0.0f, fSpeedDeltaY = 0.0f;
    // Multiplier per frame: 1 keeps the speed, 0.9 removes a tenth each frame, 0 stops it after
    // one step.
    float fSpeedFactorX = 0.0f, fSpeedFactorY = 0.0f;
    float fGravity = 0.0f, fGravityFactor = 0.0f;
    float fDirection = 0.0f, fDirectionDelta = 0.0f, fDirectionSpeed = 0.0f, fDirectionSpeedDelta = 0.0f;
    float fDirectionSpeedFactor = 0.0f;
    int nScaleMode = 0;
    float fScaleX = 0.0f, fScaleY = 0.0f, fScaleDeltaX = 0.0f, fScaleDeltaY = 0.0f;
    float fScaleSpeedX = 0.0f, fScaleSpeedY = 0.0f, fScaleSpeedDeltaX = 0.0f, fScaleSpeedDeltaY = 0.0f;
    float fScaleFactorX = 0.0f, fScaleFactorY = 0.0f;
    float fRotation = 0.0f, fRotationDelta = 0.0f, fRotationSpeed = 0.0f, fRotationSpeedDelta = 0.0f;
    float fRotationFactor = 0.0f;
    float fAlpha = 0.0f, fAlphaDelta = 0.0f, fAlphaSpeed = 0.0f, fAlphaSpeedDelta = 0.0f;
    // Percentage of the lifetime at which alpha is highest; 0 turns the peak off and lets
    // fAlphaSpeed work.
    float fAlphaPeak = 0.0f;
    int nAlphaMode = 0;
    float fRed = 0.0f, fRedDelta = 0.0f, fRedSpeed = 0.0f, fRedSpeedDelta = 0.0f;
    float fGreen = 0.0f, fGreenDelta = 0.0f, fGreenSpeed = 0.0f, fGreenSpeedDelta = 0.0f;
    float fBlue = 0.0f, fBlueDelta = 0.0f, fBlueSpeed = 0.0f, fBlueSpeedDelta = 0.0f;
    int nPreprocessSteps = 0;
    int nBurstLimit = -1;
    int nBlendMode = 0;
    std::string sRes;
};

class zR_PartSysImpl_Vell : public zR_PartSysImpl {
public:
    static constexpr float kFrameSeconds = 0.017f;
    // Seconds per warm-up step, ten times kFrameSeconds.
    static constexpr float kPreprocessStep = 0.17f;

    zR_PartSysImpl_Vell() = default;
    ~zR_PartSysImpl_Vell() override;
    // A copied player would share particle pointers with the first, and both would give them back
    // to the pool.
    zR_PartSysImpl_Vell(const zR_PartSysImpl_Vell&) = delete;
    zR_PartSysImpl_Vell& operator=(const zR_PartSysImpl_Vell&) = delete;

    bool LoadBinary(zR_ByteReader* pReader) override;
    void LoadXml(const tinyxml2::XMLElement* pRoot) override;
    void LoadResources() override;
    void ReleaseResources() override;
    void Update(const zR_FrameTime& frameTime) override;
    void Draw(zR_Render* pRender, const zR_DrawState& state) override;
    void Start() override;
    void Stop(bool bClear) override;
    int GetParticleCount() const override;

    const std::vector<SVellEmitter>& GetEmitters() const { return m_vEmitters; }

private:
    void Emit(SVellEmitter& emitter);
    void ClearParticles(SVellEmitter& emitter);

    std::vector<SVellEmitter> m_vEmitters;
    // Running total over all emitters, so the cap can be tested at each birth without summing the
    // lists.
    int m_nLiveParticles = 0;
    bool m_bWarnedParticles = false;
    bool m_bWarnedPreprocess = false;
};
