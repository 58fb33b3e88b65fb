// The six clip planes of a transform and the plane helpers around them.
//
// A plane is (a, b, c, d); a point p lies on its inner side when a p.x + b p.y + c p.z + d
// is 0 or more. A plane set holds left, right, top, bottom, near, far, not normalised.
#pragma once

#include "Platform/D3DX9Math.h"

#include <array>

using FrustumPlane = std::array<float, 4>;
using FrustumPlaneSet = std::array<FrustumPlane, 6>;

enum FrustumPlaneIndex { kPlaneLeft, kPlaneRight, kPlaneTop, kPlaneBottom, kPlaneNear, kPlaneFar };

// For M = view x projection the planes are in world space; for world x view x projection
// in the object's own space.
void ExtractFrustumPlanes(FrustumPlaneSet& planes, const D3DXMATRIX& matrix);
// Scales the plane so that (a, b, c) has unit length.
void NormalizePlane(FrustumPlane& plane);
float PlaneDistance(const FrustumPlane& plane, const float* point);
// True when the point is on the inner side of all six planes (a point on a plane counts inside).
bool IsPointInFrustum(const FrustumPlaneSet& planes, const float* point);
