// The process-wide pool of attribute-driven particles: 104-byte nodes cut
// from 64 KB chunks, so a burst of emission costs no heap allocation per
// particle. Chunks stay until exit (or a test's Reset).
#pragma once

#include <cstddef>

struct SVellParticle {
    float fX, fY;
    float fScaleX, fScaleY;
    float fDrawnRotation;
    float fSpeedX, fSpeedY;
    float fGravity;
    float fScaleSpeedX, fScaleSpeedY;
    float fDirection, fDirectionSpeed;
    float fRotationSpeed, fRotation;
    float fAge, fLifetime;
    float fAlpha, fAlphaSpeed, fAlphaInitial;
    float fRed, fRedSpeed, fGreen, fGreenSpeed, fBlue, fBlueSpeed;
    float fSpare;
};
static_assert(sizeof(SVellParticle) == 104, "a pool node is 26 floats");

class zR_ParticlePool {
public:
    static constexpr std::size_t kChunkBytes = 65536;
    static constexpr std::size_t kNodesPerChunk = kChunkBytes / sizeof(SVellParticle);

    // A zeroed node.
    static SVellParticle* Take();
    static void Give(SVellParticle* pNode);

    static std::size_t GetChunkCount();
    static std::size_t GetFreeCount();
    // Frees every chunk; only when no node is in use (tests).
    static void Reset();
};
