// The random source of the particle players: one process-wide generator of
// 15-bit values (0..32767), the range the spread formulas were tuned for.
// Tests replace the source to fix the sequence.
#pragma once

#include <cstdint>
#include <functional>

class zR_ParticleRandom {
public:
    static constexpr int kMax = 32767;

    // A value in 0..32767 from the current source.
    static int Next();
    // (r mod 10000) x 2d / 10000 - d in 32-bit floats: an offset in [-d, d).
    static float Jitter(float fDelta);

    // A fresh linear-congruential sequence from the seed.
    static void Seed(std::uint32_t nSeed);
    // Replaces the source (values are taken modulo 32768); an empty function
    // restores the built-in generator.
    static void SetSource(std::function<int()> source);
};
