// Checks of draw calls that take constant time: the primitive count against the
// vertices and indices it needs, and the bound ranges against buffer sizes.
#pragma once

#include "Platform/D3D9Types.h"

namespace Platform {

// Vertices (or indices) that `primitiveCount` primitives of the type use; 0 for
// an unknown type or no primitives.
UINT ElementsForPrimitives(D3DPRIMITIVETYPE type, UINT primitiveCount);

// Whether `count` vertices from `first` fit a stream of `bufferLength` bytes read
// from `offset` with `stride` bytes per vertex, each vertex needing `vertexBytes`.
bool StreamRangeFits(UINT bufferLength, UINT offset, UINT stride, UINT vertexBytes, uint64_t first,
                     UINT count);

// Whether `count` indices from `first` fit an index buffer of `indexCount` indices.
bool IndexRangeFits(UINT indexCount, UINT first, UINT count);

} // namespace Platform
