/*
 * Produces the particle players' random numbers from a shared generator state or, while one is
 * set, from a replacement source.
 */
#include "anim/particles/particle_random.h"

#include <utility>

namespace {

std::uint32_t g_nState = 1;
std::function<int()> g_source;

} // namespace

int zR_ParticleRandom::Next()
{
    if (g_source) {
        const int value = g_source();
        // The second modulo lifts negative values into range: -1 gives -1 + 32768 = 32767.
        return ((value % (kMax + 1)) + (kMax + 1)) % (kMax + 1);
    }
    g_nState = g_nState * 1103515245u + 12345u;
    return static_cast<int>((g_nState >> 16) & 0x7FFFu);
}

float zR_ParticleRandom::Jitter(float fDelta)
{
    const float r = static_cast<float>(Next() % 10000);
    // With fDelta 2, r = 0 gives -2 and r = 5000 gives 0.
    return r * (2.0f * fDelta) / 10000.0f - fDelta;
}

void zR_ParticleRandom::Seed(std::uint32_t nSeed)
{
    g_nState = nSeed;
}

void zR_ParticleRandom::SetSource(std::function<int()> source)
{
    g_source = std::move(source);
}
