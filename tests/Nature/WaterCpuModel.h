// The water's shading and depth worked out on the CPU for single pixels, to check what
// the gl backend drew: rays through pixel centres, the water effect's pixel steps for
// flat bumps, and the depth pass's value.
#pragma once

#include "Platform/D3DX9Math.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace WaterTest {

struct Ray {
    D3DXVECTOR3 origin;
    D3DXVECTOR3 direction; // not normalised
};

// The ray through the centre of pixel (x, y) of a width x height target: pixel centres
// sit at whole coordinates, row 0 at the top.
inline Ray PixelRay(const D3DXMATRIX& view, const D3DXMATRIX& projection, float x, float y, float width,
                    float height)
{
    const float ndcX = 2.0f * x / width - 1.0f;
    const float ndcY = 1.0f - 2.0f * y / height;
    D3DXMATRIX viewProjection = view * projection, inverse;
    D3DXMatrixInverse(&inverse, nullptr, &viewProjection);
    D3DXVECTOR3 nearPoint, farPoint;
    const D3DXVECTOR3 nearNdc(ndcX, ndcY, 0.0f), farNdc(ndcX, ndcY, 1.0f);
    D3DXVec3TransformCoord(&nearPoint, &nearNdc, &inverse);
    D3DXVec3TransformCoord(&farPoint, &farNdc, &inverse);
    return {nearPoint, farPoint - nearPoint};
}

// Where the ray meets the plane z = height.
inline D3DXVECTOR3 HitPlaneZ(const Ray& ray, float height)
{
    const float t = (height - ray.origin.z) / ray.direction.z;
    return ray.origin + ray.direction * t;
}

inline D3DXVECTOR3 Normalized(const D3DXVECTOR3& v)
{
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, &v);
    return n;
}

inline D3DXVECTOR3 Reflect(const D3DXVECTOR3& i, const D3DXVECTOR3& n)
{
    return i - 2.0f * D3DXVec3Dot(&i, &n) * n;
}

inline float Saturate(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

// The face of a cube texture a direction picks (D3DCUBEMAP_FACE_* order).
inline int CubeFace(const D3DXVECTOR3& d)
{
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    if (ax >= ay && ax >= az)
        return d.x >= 0.0f ? 0 : 1;
    if (ay >= az)
        return d.y >= 0.0f ? 2 : 3;
    return d.z >= 0.0f ? 4 : 5;
}

// The depth pass's value for a point of an object under the water.
inline float DepthValue(const D3DXVECTOR3& point, const D3DXVECTOR3& eye, float waterZ, float depthFactor)
{
    const D3DXVECTOR3 e = point - eye;
    const float t = (waterZ - eye.z) / e.z;
    return (1.0f - t) * depthFactor * D3DXVec3Length(&e);
}

inline float HalfToFloat(uint16_t half)
{
    const uint32_t sign = (half >> 15) & 1u, exponent = (half >> 10) & 0x1Fu, mantissa = half & 0x3FFu;
    float value = 0.0f;
    if (exponent == 0)
        value = std::ldexp(static_cast<float>(mantissa), -24);
    else if (exponent == 31)
        value = mantissa == 0 ? INFINITY : NAN;
    else
        value = std::ldexp(static_cast<float>(mantissa | 0x400u), static_cast<int>(exponent) - 25);
    return sign != 0 ? -value : value;
}

} // namespace WaterTest
