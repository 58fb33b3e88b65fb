/*
 * Derives the six planes of a view frustum from a matrix and tests points against them. A plane is
 * stored as (a, b, c, d), and a point is inside when a*x + b*y + c*z + d is not negative.
 * Extraction leaves the planes unscaled, which is enough for the inside test because only the sign
 * matters there. PlaneDistance gives a true distance only for a plane that has been through
 * NormalizePlane first.
 */
#include "Engine/Graphics/FrustumPlanes.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

FrustumPlane Column(const D3DXMATRIX& m, int column)
{
    return {m.m[0][column], m.m[1][column], m.m[2][column], m.m[3][column]};
}

FrustumPlane Sum(const FrustumPlane& a, const FrustumPlane& b, float sign)
{
    return {a[0] + sign * b[0], a[1] + sign * b[1], a[2] + sign * b[2], a[3] + sign * b[3]};
}

// A reciprocal good to about 12 bits, like the processor's estimate instruction.
float ReciprocalEstimate(float x)
{
    // Clears the low 12 of the 23 mantissa bits, while sign and exponent stay exact.
    return std::bit_cast<float>(std::bit_cast<uint32_t>(1.0f / x) & 0xFFFFF000u);
}

} // namespace

void ExtractFrustumPlanes(FrustumPlaneSet& planes, const D3DXMATRIX& matrix)
{
    const FrustumPlane c1 = Column(matrix, 0);
    const FrustumPlane c2 = Column(matrix, 1);
    const FrustumPlane c3 = Column(matrix, 2);
    const FrustumPlane c4 = Column(matrix, 3);
    planes[kPlaneLeft] = Sum(c4, c1, 1.0f);
    planes[kPlaneRight] = Sum(c4, c1, -1.0f);
    planes[kPlaneTop] = Sum(c4, c2, -1.0f);
    planes[kPlaneBottom] = Sum(c4, c2, 1.0f);
    // Direct3D clip space keeps z between 0 and w, so the near plane is the third column alone,
    // without the fourth.
    planes[kPlaneNear] = c3;
    planes[kPlaneFar] = Sum(c4, c3, -1.0f);
}

void NormalizePlane(FrustumPlane& plane)
{
    // The normal must not be zero. For (0, 0, 2, 6) the length is 2 and the reciprocal 0.5, giving
    // (0, 0, 1, 3): d is scaled too but does not count in the length.
    const float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
    const float estimate = ReciprocalEstimate(length);
    // One Newton step brings the estimate to single precision.
    const float reciprocal = 2.0f * estimate - estimate * estimate * length;
    for (float& component : plane)
        component *= reciprocal;
}

float PlaneDistance(const FrustumPlane& plane, const float* point)
{
    return plane[0] * point[0] + plane[1] * point[1] + plane[2] * point[2] + plane[3];
}

bool IsPointInFrustum(const FrustumPlaneSet& planes, const float* point)
{
    for (const FrustumPlane& plane : planes)
        if (PlaneDistance(plane, point) < 0.0f)
            return false;
    return true;
}
