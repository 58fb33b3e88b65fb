// The eight corners of a grass area's or sub area's box: corners 0-3 the bottom, 4-7
// the top in the same order.
#pragma once

#include "Engine/Graphics/FrustumPlanes.h"
#include "Platform/D3DX9Math.h"

#include <array>

class CDebugInfo;

using GrassBoxCorners = std::array<D3DXVECTOR3, 8>;

namespace GrassBox {

// Visible when no plane has every corner on its outer side; a corner on a plane is
// outside.
bool IsInFrustum(const GrassBoxCorners& corners, const FrustumPlaneSet& planes);
float NearestCornerDistance(const GrassBoxCorners& corners, const D3DXVECTOR3& eye);
// The twelve edges in white.
void DebugDraw(const GrassBoxCorners& corners, CDebugInfo& overlay);

} // namespace GrassBox
