/*
 * Turns a primitive count into the vertices or indices it consumes, and tests whether such a range
 * lies inside a stream or an index buffer. Sums and products are widened to 64 bits so that large
 * 32-bit arguments do not wrap into a range that seems to fit.
 */
#include "Platform/D3D9/D3D9DrawValidation.h"

namespace Platform {

UINT ElementsForPrimitives(D3DPRIMITIVETYPE type, UINT primitiveCount)
{
    if (primitiveCount == 0)
        return 0;
    // In 32 bits, 0x80000000 lines times 2 would wrap to 0.
    const uint64_t count = primitiveCount;
    uint64_t elements = 0;
    switch (type) {
    case D3DPT_POINTLIST:
        elements = count;
        break;
    case D3DPT_LINELIST:
        elements = count * 2;
        break;
    case D3DPT_LINESTRIP:
        elements = count + 1;
        break;
    case D3DPT_TRIANGLELIST:
        elements = count * 3;
        break;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        elements = count + 2;
        break;
    default:
        return 0;
    }
    // A total beyond 32 bits gives 0, the same result as an unknown type.
    return elements > 0xFFFFFFFFu ? 0 : static_cast<UINT>(elements);
}

bool StreamRangeFits(UINT bufferLength, UINT offset, UINT stride, UINT vertexBytes, uint64_t first,
                     UINT count)
{
    // Returning here also keeps first + count - 1 from wrapping when both are 0.
    if (count == 0)
        return true;
    // The last vertex read starts at offset + (first + count - 1) * stride and
    // needs vertexBytes from there.
    const uint64_t lastStart = offset + (first + count - 1) * static_cast<uint64_t>(stride);
    // The last vertex needs only vertexBytes, not a full stride: three vertices of 12 bytes at
    // stride 16 end at 32 + 12 = 44, not 48.
    return lastStart + vertexBytes <= bufferLength;
}

bool IndexRangeFits(UINT indexCount, UINT first, UINT count)
{
    // An empty range passes only while first is at most indexCount.
    return static_cast<uint64_t>(first) + count <= indexCount;
}

} // namespace Platform
