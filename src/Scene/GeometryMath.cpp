/*
 * Works out vertex layouts, tests rays and spheres against boxes, classifies floats and takes a
 * table-based square root. The functions share no changing state. The ray test narrows one
 * interval axis by axis, and the oriented sphere test moves the sphere into the box's space to
 * reuse the axis-aligned one.
 */
#include "Engine/Scene/GeometryMath.h"

#include "Engine/Utils/System/SqrtMantissaTable.h"
#include "Platform/D3D9.h"

#include <bit>
#include <cfloat>
#include <cmath>

VertexLayout GetVertexLayout(uint32_t fvf)
{
    VertexLayout layout{};
    layout.normalOffset = 12;
    layout.hasNormal = (fvf & D3DFVF_NORMAL) != 0 ? 1 : 0;
    // Three position floats take 12 bytes, and so does a normal. With a normal, a diffuse colour
    // and one texture set, diffuse is at 24 and texture coordinates at 28.
    const uint8_t afterNormal = layout.hasNormal ? 24 : 12;
    layout.diffuseOffset = afterNormal;
    layout.hasDiffuse = 0;
    layout.texCoordCount = static_cast<uint8_t>((fvf >> 8) & 0xF);
    layout.texCoordOffset = afterNormal;
    // Colours are looked at only for formats with texture coordinates.
    if (layout.texCoordCount != 0) {
        if (fvf & D3DFVF_DIFFUSE) {
            layout.hasDiffuse = 1;
            layout.texCoordOffset += 4;
        }
        if (fvf & D3DFVF_SPECULAR)
            layout.texCoordOffset += 4;
    }
    return layout;
}

// Cuts the interval from entry to exit down to the part of the ray between two parallel planes.
// From origin 0 with direction 2, the slab 4 to 6 gives 2 to 3. False means the interval is empty
// or wholly behind the origin.
bool ClipRaySlab(float& entry, float& exit, float origin, float direction, float slabMin, float slabMax)
{
    if (std::fabs(direction) < 0.00001f)
        return slabMin <= origin && origin <= slabMax;
    if ((origin < slabMin && direction < 0.0f) || (origin > slabMax && direction > 0.0f))
        return false;
    float t1 = (slabMin - origin) / direction;
    float t2 = (slabMax - origin) / direction;
    if (t1 > t2)
        std::swap(t1, t2);
    entry = std::fmax(entry, t1);
    exit = std::fmin(exit, t2);
    return !(entry > exit || exit < 0.0f);
}

bool RayIntersectsBox(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXVECTOR3& boxMin,
                      const D3DXVECTOR3& boxMax)
{
    // Each axis narrows what the one before left, so x giving 2 to 3 and y giving 5 to 6 is a
    // miss.
    float entry = -FLT_MAX;
    float exit = FLT_MAX;
    return ClipRaySlab(entry, exit, origin.x, direction.x, boxMin.x, boxMax.x) &&
           ClipRaySlab(entry, exit, origin.y, direction.y, boxMin.y, boxMax.y) &&
           ClipRaySlab(entry, exit, origin.z, direction.z, boxMin.z, boxMax.z);
}

bool BoxIntersectsSphere(const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax, float radius,
                         const D3DXVECTOR3& centre)
{
    // Squared distance from the centre to the nearest box point. For a box from 0 to 1 and centre
    // (4, 5, 0.5) it is 9 + 16 = 25, which a radius of 5 just touches.
    float squared = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const float c = centre[axis];
        if (c < boxMin[axis])
            squared += (c - boxMin[axis]) * (c - boxMin[axis]);
        else if (c > boxMax[axis])
            squared += (c - boxMax[axis]) * (c - boxMax[axis]);
    }
    return squared <= radius * radius;
}

bool OrientedBoxIntersectsSphere(const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax, float radius,
                                 const D3DXMATRIX& boxWorld, const D3DXVECTOR3& centre)
{
    static const D3DXVECTOR3 unitZ(0.0f, 0.0f, 1.0f);
    D3DXMATRIX inverse;
    D3DXMatrixInverse(&inverse, nullptr, &boxWorld);
    D3DXVECTOR3 boxCentre;
    D3DXVec3TransformCoord(&boxCentre, &centre, &inverse);
    // A rim point goes through the same inverse to find the radius in box space: if boxWorld
    // scales by 2, radius 4 becomes 2. The scale is measured along world z.
    const D3DXVECTOR3 rim = centre + unitZ * radius;
    D3DXVECTOR3 boxRim;
    D3DXVec3TransformCoord(&boxRim, &rim, &inverse);
    const D3DXVECTOR3 spoke = boxRim - boxCentre;
    return BoxIntersectsSphere(boxMin, boxMax, D3DXVec3Length(&spoke), boxCentre);
}

bool IsNaN(double value)
{
    return std::isnan(value);
}

bool IsNaN(float value)
{
    return std::isnan(value);
}

int16_t ClassifyFloat(float value)
{
    switch (std::fpclassify(value)) {
    case FP_ZERO:
        return kFloatClassZero;
    case FP_SUBNORMAL:
        return kFloatClassSubnormal;
    case FP_NORMAL:
        return kFloatClassNormal;
    case FP_INFINITE:
        return kFloatClassInfinite;
    default:
        return kFloatClassNaN;
    }
}

float FastSqrt(float x)
{
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    // The bit steps below would turn zero into a small non-zero value.
    if (bits == 0)
        return 0.0f;
    // Halves the exponent around its bias: 16 is 0x41800000 and gives 0x40800000, the bits of 4.
    const uint32_t exponent = (((bits - 0x3F800000u) >> 1) + 0x3F800000u) & 0x7F800000u;
    // The index holds the exponent's lowest bit, because odd and even exponents need different
    // roots, and the top 15 mantissa bits.
    const uint32_t mantissa = SqrtMantissaTable[(bits >> 8) & 0xFFFFu];
    return std::bit_cast<float>(exponent | mantissa);
}
