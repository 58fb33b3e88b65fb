// Stateless geometry and numeric helpers of the scene model: vertex layouts, triangle,
// box, ray and sphere tests, yaw and pitch, float classification and a table square root.
//
// Left-handed coordinates, row vectors, single precision. A direction (x, y, z) of unit
// length is (cos pitch cos yaw, cos pitch sin yaw, -sin pitch): yaw turns about z from x
// towards y, positive pitch points below the xy plane.
#pragma once

#include "Platform/D3DX9Math.h"

#include <cstdint>

// Offsets in a vertex of a flexible vertex format (position at 0).
struct VertexLayout {
    uint8_t hasNormal;
    uint8_t normalOffset;
    uint8_t hasDiffuse;
    uint8_t diffuseOffset;
    uint8_t texCoordCount;
    uint8_t texCoordOffset;
};

VertexLayout GetVertexLayout(uint32_t fvf);

// 0 when the triangle meets the cube centred at the origin with edges of length 1, 1 when not.
int TriangleCubeTest(const D3DXVECTOR3 triangle[3]);
bool TriangleIntersectsBox(const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax,
                           const D3DXVECTOR3 triangle[3]);
bool TriangleIntersectsBox(const D3DXVECTOR3& boxMax, const D3DXVECTOR3& boxMin, const D3DXVECTOR3& v0,
                           const D3DXVECTOR3& v1, const D3DXVECTOR3& v2);

// One axis of the slab test: narrows [entry, exit]; false when the ray misses.
bool ClipRaySlab(float& entry, float& exit, float origin, float direction, float slabMin, float slabMax);
// True when the ray meets the box at a parameter of 0 or more (an origin inside meets it).
bool RayIntersectsBox(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXVECTOR3& boxMin,
                      const D3DXVECTOR3& boxMax);

bool BoxIntersectsSphere(const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax, float radius,
                         const D3DXVECTOR3& centre);
// The box in its own space, the centre in world space.
bool OrientedBoxIntersectsSphere(const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax, float radius,
                                 const D3DXMATRIX& boxWorld, const D3DXVECTOR3& centre);

// Either output may be null.
void DirectionToYawPitch(const D3DXVECTOR3& direction, float* yaw, float* pitch);
D3DXVECTOR3 YawPitchToDirection(float yaw, float pitch);
// a + t d, d the difference from a to b along the shorter arc; not wrapped.
float LerpAngle(float a, float b, float t);
D3DXVECTOR3 LerpDirection(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float t);

bool IsNaN(double value);
bool IsNaN(float value);
// Float classes as the Windows run-time library's fpclassify numbers them.
inline constexpr int16_t kFloatClassSubnormal = -2;
inline constexpr int16_t kFloatClassNormal = -1;
inline constexpr int16_t kFloatClassZero = 0;
inline constexpr int16_t kFloatClassInfinite = 1;
inline constexpr int16_t kFloatClassNaN = 2;
int16_t ClassifyFloat(float value);
inline bool IsNearZero(float x)
{
    return -0.00001f < x && x < 0.00001f;
}
// Square root of x >= 0 from the mantissa table; relative error below 2^-16.
float FastSqrt(float x);

inline D3DXVECTOR3 Vec3Divide(const D3DXVECTOR3& v, float s)
{
    return v * (1.0f / s);
}
inline D3DXVECTOR3 Vec3Multiply(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
inline D3DXVECTOR3 Vec3Sum(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return a + b;
}
inline void Vec3Copy(D3DXVECTOR3& out, const D3DXVECTOR3& v)
{
    out = v;
}
