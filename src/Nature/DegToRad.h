// Degrees to radians as the tuning values of the nature renderers are converted.
#pragma once

inline constexpr float kRadiansPerDegree = 0.017453292f;

inline constexpr float DegToRad(float degrees)
{
    return degrees * kRadiansPerDegree;
}
