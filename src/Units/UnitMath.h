// The plane geometry of units: z is up, headings are angles about z in [0, 2pi), and a
// vector of three FLT_MAX components stands for "no point".
#pragma once

#include "Platform/D3DX9Math.h"

#include <cfloat>

namespace UnitMath {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kTwoPi = 2.0f * kPi;
inline constexpr float kHalfPi = 0.5f * kPi;
// Degrees to radians and back as the scripts have always been turned.
inline constexpr float kRadiansPerDegree = 0.017453294f;
inline constexpr float kDegreesPerRadian = 57.295776f;
// Below this a time stamp counts as not set, and destination coordinates as equal.
inline constexpr float kEpsilon = 1.1920929e-7f;

inline D3DXVECTOR3 NoPoint()
{
    return {FLT_MAX, FLT_MAX, FLT_MAX};
}
inline bool IsNoPoint(const D3DXVECTOR3& point)
{
    return point.x == FLT_MAX && point.y == FLT_MAX && point.z == FLT_MAX;
}

// The unit vector of v; the zero vector stays zero.
D3DXVECTOR3 Normalised(const D3DXVECTOR3& v);
D3DXVECTOR3 Horizontal(const D3DXVECTOR3& v);
float HorizontalDistance(const D3DXVECTOR3& a, const D3DXVECTOR3& b);
float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b);
// atan2 of the cross product's length and the dot product: no arc cosine of a value
// that rounding has pushed above 1.
float AngleBetween(const D3DXVECTOR3& a, const D3DXVECTOR3& b);
// The heading of a direction's horizontal part; pi/2 when it has none.
float Heading(const D3DXVECTOR3& direction);
// One addition or subtraction of 2pi toward [0, 2pi).
float WrapOnce(float angle);
// Repeated turns of 2pi into [-pi, pi].
float WrapAngle(float angle);
D3DXVECTOR3 RotatedAboutZ(const D3DXVECTOR3& v, float angle);
// The angles scripts read from an object's world matrix, in radians: (asin of the third
// entry of the first row, the turn about z with its sign by the first angle, 0). Units
// placed on an object face along the second, its yaw.
D3DXVECTOR3 EulerAngles(const D3DXMATRIX& world);
inline float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

} // namespace UnitMath
