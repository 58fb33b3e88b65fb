#include "Units/UnitMath.h"

#include <algorithm>
#include <cmath>

namespace UnitMath {

D3DXVECTOR3 Normalised(const D3DXVECTOR3& v)
{
    const float length = D3DXVec3Length(&v);
    return length > 0.0f ? v / length : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
}

D3DXVECTOR3 Horizontal(const D3DXVECTOR3& v)
{
    return {v.x, v.y, 0.0f};
}

float HorizontalDistance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR3 d = b - a;
    return D3DXVec3Length(&d);
}

float AngleBetween(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    D3DXVECTOR3 cross;
    D3DXVec3Cross(&cross, &a, &b);
    return std::atan2(D3DXVec3Length(&cross), D3DXVec3Dot(&a, &b));
}

float Heading(const D3DXVECTOR3& direction)
{
    const float length = std::hypot(direction.x, direction.y);
    if (!(length > 0.0f))
        return kHalfPi;
    float h = std::asin(std::fmax(-1.0f, std::fmin(1.0f, direction.y / length)));
    if (direction.x < 0.0f)
        h = kPi - h;
    float heading = h + kHalfPi;
    if (heading < 0.0f)
        heading += kTwoPi;
    // Rounding can land a heading just below the seam on 2pi itself, which turns would
    // never reach once wrapped to 0.
    return heading >= kTwoPi ? heading - kTwoPi : heading;
}

float WrapOnce(float angle)
{
    if (angle >= kTwoPi)
        return angle - kTwoPi;
    if (angle < 0.0f)
        return angle + kTwoPi;
    return angle;
}

float WrapAngle(float angle)
{
    if (!std::isfinite(angle))
        return angle;
    while (angle < -kPi)
        angle += kTwoPi;
    while (angle > kPi)
        angle -= kTwoPi;
    return angle;
}

D3DXVECTOR3 RotatedAboutZ(const D3DXVECTOR3& v, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

D3DXVECTOR3 EulerAngles(const D3DXMATRIX& world)
{
    // From this first angle on the second is read with the other sign.
    constexpr float kQuarterTurn = 1.5707964f;
    // Rounding may carry the sine a hair past 1, where asin has no answer.
    const float pitch = std::asin(std::clamp(world._13, -1.0f, 1.0f));
    const float turn = std::atan2(world._21, world._22);
    return {pitch, pitch < kQuarterTurn ? -turn : turn, 0.0f};
}

} // namespace UnitMath
