// Small helpers of the particle code: the uniform random value of the runtime library's
// generator, a value within a range, and normalising that leaves a zero vector alone.
#pragma once

#include "Platform/D3DX9Math.h"
#include "Platform/Win32/Random.h"

#include <cmath>

namespace Particles {

inline constexpr float kTwoPi = 6.2831855f;

// rand() / 32767: uniform in [0, 1], both ends included.
inline float RandomUnit()
{
    return static_cast<float>(crt::rand()) / static_cast<float>(crt::RAND_MAX_VALUE);
}

// from + r() x (to - from), with a fresh random value.
inline float RandomInRange(float from, float to)
{
    return RandomUnit() * (to - from) + from;
}

// The vector scaled to length 1; a zero vector stays zero (it has no direction to keep).
inline D3DXVECTOR3 NormalizedOrZero(const D3DXVECTOR3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length == 0.0f)
        return {0.0f, 0.0f, 0.0f};
    return {v.x / length, v.y / length, v.z / length};
}

inline float Length(const D3DXVECTOR3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

} // namespace Particles
