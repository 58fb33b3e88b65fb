// Draw calls of the reference device: validated in constant time against what is
// bound and counted. A lost device accepts draws and drops them.
#include "Platform/D3D9/D3D9Device.h"

#include "Platform/D3D9/D3D9DrawValidation.h"

namespace Platform {

// All four draw methods run these checks first, before they look at streams, indices or user
// memory. vertexCount comes back as the number of elements the primitives consume: vertices for a
// plain draw, indices for an indexed one. It is set even when the check fails, so callers use it
// only after success.
HRESULT ReferenceDevice::CheckDraw(D3DPRIMITIVETYPE type, UINT primitiveCount, UINT& vertexCount) const
{
    // Two triangles need 6 elements as a list but 4 as a strip.
    vertexCount = ElementsForPrimitives(type, primitiveCount);
    // A draw outside a scene is refused, and so is one that would consume no elements.
    if (!m_inScene || vertexCount == 0 || primitiveCount > m_caps.MaxPrimitiveCount)
        return D3DERR_INVALIDCALL;
    // Without a declaration or an FVF code the layout of a vertex is unknown. CheckStreams relies
    // on this check: when it finds no declaration, it takes the FVF path.
    if (!m_declaration && m_state.fvf == 0)
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

// Each stream the vertex input reads must be bound and hold the vertices
// first .. first + count - 1 (instance streams only need to be bound).
HRESULT ReferenceDevice::CheckStreams(INT baseVertex, UINT firstVertex, UINT vertexCount) const
{
    // The sum is made in 64 bits because a negative base is legal as long as the result is not.
    // Base -10 with first vertex 4 gives -6 and is refused; in 32-bit unsigned arithmetic it would
    // wrap to 4294967290.
    const int64_t first = static_cast<int64_t>(baseVertex) + firstVertex;
    if (first < 0)
        return D3DERR_INVALIDCALL;
    // An FVF layout reads everything from stream 0, so the other streams and the stream
    // frequencies play no part.
    if (!m_declaration) {
        const StreamBinding& stream = m_streams[0];
        const UINT vertexBytes = m_fvfVertexBytes;
        if (!stream.buffer || stream.stride < vertexBytes ||
            !StreamRangeFits(stream.buffer->Desc().Size, stream.offset, stream.stride, vertexBytes,
                             static_cast<uint64_t>(first), vertexCount))
            return D3DERR_INVALIDCALL;
        return D3D_OK;
    }
    // Bit n of the mask stands for stream n: a mask of 5 checks streams 0 and 2 and lets the rest
    // be unbound.
    const DWORD mask = m_declaration->StreamMask();
    for (UINT index = 0; index < kMaxStreams; ++index) {
        if ((mask & (1u << index)) == 0)
            continue;
        const StreamBinding& stream = m_streams[index];
        if (!stream.buffer)
            return D3DERR_INVALIDCALL;
        // Instance data advances per instance, not per vertex, so the vertex range says nothing
        // about how much of it is read.
        if ((m_state.streamFrequencies[index] & D3DSTREAMSOURCE_INSTANCEDATA) != 0)
            continue;
        if (!StreamRangeFits(stream.buffer->Desc().Size, stream.offset, stream.stride,
                             m_declaration->StreamVertexBytes(index), static_cast<uint64_t>(first),
                             vertexCount))
            return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

// Runs after validation and before ExecuteDraw, so rejected draws are not in these totals but
// draws the backend later skips are.
void ReferenceDevice::CountDraw(UINT primitiveCount)
{
    ++m_stats.drawCalls;
    m_stats.primitives += primitiveCount;
}

void ReferenceDevice::ExecuteDraw(const DrawCall& call)
{
    // Nothing leaves a draw: a backend that fails (out of memory building a
    // program) skips the draw.
    try {
        // The backend receives the statistics by reference and can add to them itself.
        m_backend->Draw(*this, call, m_stats);
    } catch (...) {
        ++m_stats.skippedDrawCalls;
    }
}

HRESULT ReferenceDevice::DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::DrawPrimitive, this, PrimitiveType, StartVertex,
                                                    PrimitiveCount))
        return hr;
    // A device that is not operational reports success before validation, so even invalid
    // arguments return D3D_OK here and no counter changes.
    if (!Operational())
        return D3D_OK;
    UINT vertexCount = 0;
    // The order matters: CheckDraw fills vertexCount, which CheckStreams then takes as the length
    // of the range.
    if (FAILED(CheckDraw(PrimitiveType, PrimitiveCount, vertexCount)) ||
        FAILED(CheckStreams(0, StartVertex, vertexCount))) {
        ++m_stats.rejectedDrawCalls;
        return D3DERR_INVALIDCALL;
    }
    CountDraw(PrimitiveCount);
    DrawCall call;
    call.type = PrimitiveType;
    call.primitiveCount = PrimitiveCount;
    call.elementCount = vertexCount;
    call.firstVertex = StartVertex;
    call.vertexCount = vertexCount;
    ExecuteDraw(call);
    return D3D_OK;
}

HRESULT ReferenceDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex,
                                              UINT MinVertexIndex, UINT NumVertices, UINT startIndex,
                                              UINT primCount)
{
    if (const HRESULT hr =
            GetD3D9TestHooks().Enter(D3D9Call::DrawIndexedPrimitive, this, PrimitiveType, BaseVertexIndex,
                                     MinVertexIndex, NumVertices, startIndex, primCount))
        return hr;
    if (!Operational())
        return D3D_OK;
    UINT indexCount = 0;
    // The tests depend on their order: indexCount is filled first, and m_indices is tested before
    // it is dereferenced. With 36 indices bound, two listed triangles may start at index 30 but
    // not at 31. Index values are not read here; the range given by MinVertexIndex and NumVertices
    // is what must fit the streams.
    if (FAILED(CheckDraw(PrimitiveType, primCount, indexCount)) || !m_indices || NumVertices == 0 ||
        !IndexRangeFits(m_indices->IndexCount(), startIndex, indexCount) ||
        FAILED(CheckStreams(BaseVertexIndex, MinVertexIndex, NumVertices))) {
        ++m_stats.rejectedDrawCalls;
        return D3DERR_INVALIDCALL;
    }
    CountDraw(primCount);
    ++m_stats.indexedDrawCalls;
    DrawCall call;
    call.type = PrimitiveType;
    call.primitiveCount = primCount;
    call.elementCount = indexCount;
    call.indexed = true;
    call.baseVertex = BaseVertexIndex;
    call.firstVertex = MinVertexIndex;
    call.vertexCount = NumVertices;
    call.startIndex = startIndex;
    ExecuteDraw(call);
    return D3D_OK;
}

HRESULT ReferenceDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                         const void* pVertexStreamZeroData, UINT VertexStreamZeroStride)
{
    if (const HRESULT hr =
            GetD3D9TestHooks().Enter(D3D9Call::DrawPrimitiveUP, this, PrimitiveType, PrimitiveCount,
                                     pVertexStreamZeroData, VertexStreamZeroStride))
        return hr;
    // Drawing from user memory leaves stream 0 unbound.
    m_streams[0] = StreamBinding{};
    // Stream 0 is already unbound at this point, so a lost device or a rejected draw loses the
    // binding too.
    if (!Operational())
        return D3D_OK;
    UINT vertexCount = 0;
    // The size of user memory cannot be known here; the application must supply vertexCount times
    // the stride in bytes.
    if (FAILED(CheckDraw(PrimitiveType, PrimitiveCount, vertexCount)) || pVertexStreamZeroData == nullptr ||
        VertexStreamZeroStride == 0) {
        ++m_stats.rejectedDrawCalls;
        return D3DERR_INVALIDCALL;
    }
    CountDraw(PrimitiveCount);
    ++m_stats.userPointerDrawCalls;
    // The vertices are copied only while calls are logged, which spares ordinary draws the cost.
    // Six vertices of stride 20 make 120 bytes; size_t keeps the product from being computed in 32
    // bits.
    if (GetD3D9TestHooks().CallLogEnabled()) [[unlikely]] {
        const auto* vertices = static_cast<const uint8_t*>(pVertexStreamZeroData);
        m_lastUserPointerVertices.assign(vertices, vertices + size_t{vertexCount} * VertexStreamZeroStride);
    }
    DrawCall call;
    call.type = PrimitiveType;
    call.primitiveCount = PrimitiveCount;
    call.elementCount = vertexCount;
    call.vertexCount = vertexCount;
    // This is the application's own pointer, not a copy, so it may be used only until the draw
    // returns.
    call.userVertices = pVertexStreamZeroData;
    call.userStride = VertexStreamZeroStride;
    ExecuteDraw(call);
    return D3D_OK;
}

HRESULT ReferenceDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex,
                                                UINT NumVertices, UINT PrimitiveCount, const void* pIndexData,
                                                D3DFORMAT IndexDataFormat, const void* pVertexStreamZeroData,
                                                UINT VertexStreamZeroStride)
{
    if (const HRESULT hr =
            GetD3D9TestHooks().Enter(D3D9Call::DrawIndexedPrimitiveUP, this, PrimitiveType, MinVertexIndex,
                                     NumVertices, PrimitiveCount, pIndexData, pVertexStreamZeroData))
        return hr;
    // Drawing from user memory leaves stream 0 and the indices unbound.
    m_streams[0] = StreamBinding{};
    m_indices.Reset();
    if (!Operational())
        return D3D_OK;
    UINT indexCount = 0;
    // No index buffer supplies a format here, so the caller's must be one of the two index
    // formats.
    if (FAILED(CheckDraw(PrimitiveType, PrimitiveCount, indexCount)) || pIndexData == nullptr ||
        pVertexStreamZeroData == nullptr || VertexStreamZeroStride == 0 || NumVertices == 0 ||
        (IndexDataFormat != D3DFMT_INDEX16 && IndexDataFormat != D3DFMT_INDEX32)) {
        ++m_stats.rejectedDrawCalls;
        return D3DERR_INVALIDCALL;
    }
    CountDraw(PrimitiveCount);
    ++m_stats.userPointerDrawCalls;
    ++m_stats.indexedDrawCalls;
    DrawCall call;
    call.type = PrimitiveType;
    call.primitiveCount = PrimitiveCount;
    call.elementCount = indexCount;
    call.indexed = true;
    call.firstVertex = MinVertexIndex;
    call.vertexCount = NumVertices;
    call.userVertices = pVertexStreamZeroData;
    call.userStride = VertexStreamZeroStride;
    call.userIndices = pIndexData;
    call.userIndexFormat = IndexDataFormat;
    ExecuteDraw(call);
    return D3D_OK;
}

} // namespace Platform
