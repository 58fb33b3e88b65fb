// Reading a mesh's vertices and indices out, in its own or another vertex format, and
// the morph between two software frames into the vertex range.
#include "Engine/Scene/Mesh.h"

#include "Engine/Scene/GeometryMath.h"
#include "Engine/Scene/SoftwareMesh.h"
#include "Platform/D3D9/D3D9Fvf.h"

#include <algorithm>
#include <cstring>

namespace {

// Byte sizes of the fields FieldCopy moves. A colour is one packed 32-bit value, and each texture
// coordinate set counts as two floats.
constexpr uint32_t kPositionBytes = 12;
constexpr uint32_t kNormalBytes = 12;
constexpr uint32_t kColorBytes = 4;
constexpr uint32_t kTexCoordBytes = 8;
// Sets beyond these are not converted.
constexpr uint8_t kConvertedTexCoordSets = 3;

// One field of a vertex, copied when it lies inside both vertices.
struct FieldCopy {
    const BYTE* source;
    uint32_t sourceSize;
    BYTE* target;
    uint32_t targetSize;

    void operator()(uint32_t sourceOffset, uint32_t targetOffset, uint32_t bytes) const
    {
        // The limits are those of a single vertex, so a field that would run past either one is
        // left out and the target keeps its zeros. With a 20-byte source vertex, a set at offset
        // 20 is skipped because 20 + 8 exceeds 20.
        if (sourceOffset + bytes <= sourceSize && targetOffset + bytes <= targetSize)
            std::memcpy(target + targetOffset, source + sourceOffset, bytes);
    }
};

} // namespace

// The mesh's own format, or 0, takes a raw copy cut at the shorter length, and output past the
// copied bytes is left untouched. Another FVF is converted vertex by vertex, copying the fields
// both layouts have.
void Mesh::GetVertices(void* out, UINT length, DWORD fvf) const
{
    const std::vector<BYTE>& vertices = *m_Vertices;
    if (fvf == 0 || fvf == m_VertexFormat) {
        const size_t bytes = std::min<size_t>(length, vertices.size());
        if (bytes != 0)
            std::memcpy(out, vertices.data(), bytes);
        return;
    }
    const uint32_t size = D3DXGetFVFVertexSize(fvf);
    auto* target = static_cast<BYTE*>(out);
    // Cleared before converting, so fields the mesh lacks, the tail after the last whole vertex
    // and a format of size zero all read as zeros.
    if (length != 0)
        std::memset(target, 0, length);
    if (size == 0)
        return;
    const VertexLayout from = GetVertexLayout(m_VertexFormat);
    const VertexLayout to = GetVertexLayout(fvf);
    const uint8_t sets = std::min({from.texCoordCount, to.texCoordCount, kConvertedTexCoordSets});
    // Only the whole vertices that fit the output.
    const uint32_t count = std::min<uint32_t>(m_VertexCount, length / size);
    // With a size of 20 and a length of 50, at most two vertices are written and the last 10 bytes
    // stay zero.
    for (uint32_t v = 0; v < count; ++v) {
        const FieldCopy copy{vertices.data() + size_t{v} * m_VertexSize, m_VertexSize,
                             target + size_t{v} * size, size};
        copy(0, 0, kPositionBytes);
        if (from.hasNormal && to.hasNormal)
            copy(from.normalOffset, to.normalOffset, kNormalBytes);
        if (from.hasDiffuse && to.hasDiffuse)
            copy(from.diffuseOffset, to.diffuseOffset, kColorBytes);
        for (uint8_t set = 0; set < sets; ++set)
            copy(from.texCoordOffset + set * kTexCoordBytes, to.texCoordOffset + set * kTexCoordBytes,
                 kTexCoordBytes);
    }
}

void Mesh::FillVertexBuffer(IDirect3DVertexBuffer9* buffer) const
{
    void* data = nullptr;
    // Offset 0 with size 0 locks the whole buffer. If the lock fails, the buffer is left as it
    // was.
    if (FAILED(buffer->Lock(0, 0, &data, 0)))
        return;
    D3DVERTEXBUFFER_DESC desc{};
    buffer->GetDesc(&desc);
    // A buffer created without an FVF reports 0 here and so receives the mesh's own layout
    // unconverted.
    GetVertices(data, desc.Size, desc.FVF);
    buffer->Unlock();
}

void Mesh::FillIndexBuffer(IDirect3DIndexBuffer9* buffer) const
{
    void* data = nullptr;
    if (FAILED(buffer->Lock(0, 0, &data, 0)))
        return;
    D3DINDEXBUFFER_DESC desc{};
    buffer->GetDesc(&desc);
    GetIndices(data, desc.Size);
    buffer->Unlock();
}

void Mesh::GetIndices(void* out, UINT length) const
{
    // The length is in bytes: 300 indices take 600, and a shorter output gets just the first ones.
    const size_t bytes = std::min<size_t>(length, m_Indices->size() * sizeof(uint16_t));
    if (bytes != 0)
        std::memcpy(out, m_Indices->data(), bytes);
}

void Mesh::Morph(const SoftwareMesh& a, const SoftwareMesh& b, float t)
{
    // A whole SoftwareMesh::Vertex is written at the start of each vertex, so a smaller vertex
    // would spill into the next. The test also keeps the division below from dividing by zero.
    if (m_VertexBuffer == nullptr || m_VertexSize < sizeof(SoftwareMesh::Vertex))
        return;
    BYTE* range = m_VertexBuffer->GetData(true);
    const uint32_t inRange = m_VertexBuffer->GetSize() / m_VertexSize;
    const uint32_t count = std::min(m_VertexCount, inRange);
    // Vertices whose source lies beyond the shorter frame keep their present contents.
    const uint32_t frameVertices = std::min(a.GetVertexCount(), b.GetVertexCount());
    const SoftwareMesh::Vertex* from = a.GetVertices();
    const SoftwareMesh::Vertex* to = b.GetVertices();
    const float keep = 1.0f - t;
    // The frames hold the vertices as loaded; after the tangent generator split them,
    // every copy follows the vertex it was made from, so split edges stay closed.
    for (uint32_t v = 0; v < count; ++v) {
        const uint32_t source = GetOriginalVertexIndex(v);
        if (source >= frameVertices)
            continue;
        SoftwareMesh::Vertex blended;
        blended.position = from[source].position * keep + to[source].position * t;
        blended.normal = from[source].normal * keep + to[source].normal * t;
        // Bytes of the vertex after the blended part stay as they are.
        std::memcpy(range + size_t{v} * m_VertexSize, &blended, sizeof(blended));
    }
}
