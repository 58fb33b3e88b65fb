/*
 * Turns a direction into a yaw about the z axis and a pitch about the y axis and back, and blends
 * two directions by way of these angles. LerpDirection normalizes both ends, takes the angles of
 * each, moves both angles along the shorter arc and builds a vector from the result.
 */
#include "Engine/Scene/GeometryMath.h"

#include <cmath>

namespace {
constexpr float kPi = 3.1415927410125732f;
constexpr float kTwoPi = 6.2831855f;
} // namespace

void DirectionToYawPitch(const D3DXVECTOR3& direction, float* yaw, float* pitch)
{
    if (yaw != nullptr) {
        // Straight up or down the ratio is 0 / 0: yaw 0.
        float angle =
            std::asin(direction.y / std::sqrt(direction.x * direction.x + direction.y * direction.y));
        if (std::isnan(angle))
            angle = 0.0f;
        // The arcsine covers just the right half circle, so the left half is mirrored: (-1, 0, 0)
        // gives 0, then pi.
        if (direction.x < 0.0f)
            angle = kPi - angle;
        *yaw = angle;
    }
    if (pitch != nullptr) {
        // Takes z as a sine, so the direction must have unit length. The minus matches
        // YawPitchToDirection, where a positive pitch turns the x axis towards negative z.
        float angle = -std::asin(direction.z);
        if (std::isnan(angle))
            angle = 0.0f;
        *pitch = angle;
    }
}

D3DXVECTOR3 YawPitchToDirection(float yaw, float pitch)
{
    D3DXMATRIX aroundY, aroundZ, rotation;
    D3DXMatrixRotationY(&aroundY, pitch);
    D3DXMatrixRotationZ(&aroundZ, yaw);
    D3DXMatrixMultiply(&rotation, &aroundY, &aroundZ);
    const D3DXVECTOR3 unitX(1.0f, 0.0f, 0.0f);
    D3DXVECTOR3 direction;
    D3DXVec3TransformCoord(&direction, &unitX, &rotation);
    return direction;
}

float LerpAngle(float a, float b, float t)
{
    float d = b - a;
    if (std::fabs(d) > kPi) {
        // Goes the other way round when the plain difference exceeds half a turn: from 3.0 to -3.0
        // d is -6.0, which becomes +0.283. The result is not wrapped back into a fixed range.
        const float sign = (b - a < 0.0f) ? 1.0f : -1.0f;
        d = sign * (kTwoPi - std::fabs(d));
    }
    return a + d * t;
}

D3DXVECTOR3 LerpDirection(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float t)
{
    D3DXVECTOR3 unitA, unitB;
    D3DXVec3Normalize(&unitA, &a);
    D3DXVec3Normalize(&unitB, &b);
    float yawA, pitchA, yawB, pitchB;
    DirectionToYawPitch(unitA, &yawA, &pitchA);
    DirectionToYawPitch(unitB, &yawB, &pitchB);
    return YawPitchToDirection(LerpAngle(yawA, yawB, t), LerpAngle(pitchA, pitchB, t));
}
