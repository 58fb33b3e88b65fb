// The generator's own random numbers and noise, seeded per asset name, so that every asset
// is the same whatever else the layout holds and on every machine.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

namespace SceneGen {

// FNV-1a of the text, mixed with the layout's seed.
inline uint64_t SeedOf(const std::string& name, uint64_t layoutSeed)
{
    uint64_t hash = 1469598103934665603ull ^ layoutSeed;
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// splitmix64.
class Random {
public:
    explicit Random(uint64_t seed) : m_State(seed) {}
    uint64_t Next()
    {
        uint64_t z = (m_State += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // In [0, 1), from the top 53 bits.
    double Unit() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }
    double Range(double low, double high) { return low + (high - low) * Unit(); }

private:
    uint64_t m_State;
};

// Value noise on the integer lattice, smoothly interpolated; fBm sums octaves of it.
class ValueNoise {
public:
    explicit ValueNoise(uint64_t seed) : m_Seed(seed) {}

    double At(double x, double y) const
    {
        const double fx = std::floor(x), fy = std::floor(y);
        const auto ix = int64_t(fx), iy = int64_t(fy);
        const double tx = Smooth(x - fx), ty = Smooth(y - fy);
        const double a = Lattice(ix, iy), b = Lattice(ix + 1, iy);
        const double c = Lattice(ix, iy + 1), d = Lattice(ix + 1, iy + 1);
        const double top = a + (b - a) * tx, bottom = c + (d - c) * tx;
        return top + (bottom - top) * ty;
    }

    // Roughly in [-1, 1].
    double Fbm(double x, double y, int octaves) const
    {
        double sum = 0, amplitude = 0.5, frequency = 1;
        for (int i = 0; i < octaves; ++i) {
            sum += amplitude * At(x * frequency, y * frequency);
            amplitude *= 0.5;
            frequency *= 2.0;
        }
        return sum;
    }

private:
    static double Smooth(double t) { return t * t * (3.0 - 2.0 * t); }
    double Lattice(int64_t x, int64_t y) const
    {
        Random random(m_Seed ^ (uint64_t(x) * 0x9E3779B185EBCA87ull) ^ (uint64_t(y) * 0xC2B2AE3D27D4EB4Full));
        return random.Unit() * 2.0 - 1.0;
    }
    uint64_t m_Seed;
};

} // namespace SceneGen
