// The generator's own maths: a sine of fixed polynomial form, vectors and row-vector
// matrices (translation in the last row). The library sine may differ between C
// libraries; IEEE square roots, sums and products do not (the tools build without
// contraction into fused multiply-adds).
#pragma once

#include <array>
#include <cmath>

namespace SceneGen {

constexpr double kPi = 3.14159265358979323846;

// Sine by reduction to [-pi/2, pi/2] and its Taylor series to the 15th power.
inline double Sin(double x)
{
    const double twoPi = 2.0 * kPi;
    x = x - twoPi * std::floor(x / twoPi + 0.5);
    if (x > kPi / 2)
        x = kPi - x;
    else if (x < -kPi / 2)
        x = -kPi - x;
    const double x2 = x * x;
    double term = x;
    double sum = x;
    for (int n = 1; n <= 7; ++n) {
        term = -term * x2 / double((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

inline double Cos(double x)
{
    return Sin(x + kPi / 2);
}

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(Vec3 a, double s)
{
    return {a.x * s, a.y * s, a.z * s};
}
inline double Dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 Cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(Vec3 a)
{
    return std::sqrt(Dot(a, a));
}
inline Vec3 Normalize(Vec3 a)
{
    const double length = Length(a);
    return length > 0 ? a * (1.0 / length) : Vec3{0, 0, 1};
}

// Row-vector 4x4 matrix, 16 numbers row by row: rows 0-2 the local axes, row 3 the position.
using Matrix = std::array<double, 16>;

inline Matrix FromAxes(Vec3 x, Vec3 y, Vec3 z, Vec3 position)
{
    return {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, position.x, position.y, position.z, 1};
}

inline Matrix Translation(Vec3 position)
{
    return FromAxes({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, position);
}

// Turned by `angle` about the vertical (z) axis, then moved.
inline Matrix TurnedAt(double angle, Vec3 position)
{
    const double c = Cos(angle), s = Sin(angle);
    return FromAxes({c, s, 0}, {-s, c, 0}, {0, 0, 1}, position);
}

// Local +Y along `heading` (not vertical), +Z as near to up as it allows.
inline Matrix Heading(Vec3 heading, Vec3 position)
{
    const Vec3 y = Normalize(heading);
    const Vec3 x = Normalize(Cross(y, {0, 0, 1}));
    return FromAxes(x, y, Cross(x, y), position);
}

// A camera at `eye` looking at `target`: it looks along its negative local z axis.
inline Matrix LookAt(Vec3 eye, Vec3 target)
{
    const Vec3 forward = Normalize(target - eye);
    const Vec3 right = Normalize(Cross(forward, {0, 0, 1}));
    return FromAxes(right, Cross(right, forward), forward * -1.0, eye);
}

inline Vec3 Transform(const Matrix& m, Vec3 p)
{
    return {p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
            p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]};
}

} // namespace SceneGen
