// Tangent space of a mesh: the split vertex list from the tangent generator, the
// vertex, index and bone ranges rebuilt for it, and the 32-byte tangent stream.
#include "Engine/Scene/Mesh.h"

#include "Engine/Effects/Material.h"
#include "Engine/Graphics/ManagedBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Two four-float texture-coordinate sets: tangent and 1, binormal and the extra value.
constexpr DWORD kTangentFormatCheck = D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE4(0) | D3DFVF_TEXCOORDSIZE4(1);
// Stops the build if the format written out here and the constant in the class drift apart. Two
// sets of four floats make the 32 bytes that CreateTangentBuffer writes per vertex.
static_assert(kTangentFormatCheck == Mesh::kTangentFormat);
constexpr size_t kNormalOffset = 12;
// The offsets assume a fixed layout: position at 0, normal at 12, then texture-coordinate pairs of
// 8 bytes at 24 and 32.
constexpr size_t kTexCoord0Offset = 24;
constexpr size_t kTexCoord1Offset = 32;
// A normal no longer than this has no direction; the generator gets +z instead.
constexpr float kShortestNormal = 1.1920929e-7f;

} // namespace

// 16-bit indices cannot name the split vertices: each vertex keeps one frame (its first
// faces') and the triangles stay as they were, rather than drawing wrapped indices.
void Mesh::KeepUnsplit(size_t loaded, std::vector<TangentVertex>& vertices, std::vector<uint32_t>& sources)
{
    // Cutting the lists back relies on the loaded vertices coming first, in their old order, with
    // the split ones behind them.
    vertices.resize(loaded);
    sources.resize(loaded);
    for (size_t j = 0; j < loaded; ++j)
        sources[j] = static_cast<uint32_t>(j);
    // The list went through the generator and may name split vertices that were just dropped, so
    // it is taken afresh from m_Indices.
    m_WideIndices.assign(m_Indices->begin(),
                         m_Indices->begin() +
                             std::min<size_t>(m_Indices->size(), size_t{m_TriangleCount} * 3));
}

uint32_t Mesh::GetOriginalVertexIndex(uint32_t vertex) const
{
    // An empty mapping means that no tangent space has renumbered the vertices. Otherwise the
    // vertex must be below the mapping's size; it is not checked here.
    return m_VertexMapping.empty() ? vertex : m_VertexMapping[vertex];
}

void Mesh::EnsureTangentSpace()
{
    if (m_TangentBuffer != nullptr || m_SmoothedTangentBuffer != nullptr || m_pMaterial == nullptr)
        return;
    // The effect is brought up to date before it is asked about tangents, so the answer fits the
    // current material. When it needs none, nothing is stored and the next call asks again.
    if (m_pMaterial->IsDirty())
        m_pMaterial->UpdateEffect();
    if (m_pMaterial->NeedsTangents())
        BuildTangentSpace();
}

std::vector<TangentVertex> Mesh::FillMenderVertices(bool smoothed, const std::vector<uint32_t>& sources) const
{
    const std::vector<BYTE>& source = smoothed ? m_SmoothedVertices : *m_Vertices;
    // Any nonzero coordinate index of the bump map selects the second set at byte 32.
    const bool secondSet =
        m_pMaterial != nullptr && m_pMaterial->GetEffect().GetBumpMap().GetTexCoordIndex() != 0;
    const size_t uvOffset = secondSet ? kTexCoord1Offset : kTexCoord0Offset;
    std::vector<TangentVertex> vertices(m_VertexCount, TangentVertex{});
    for (uint32_t j = 0; j < m_VertexCount; ++j) {
        // After a cache read m_VertexCount already counts the split vertices while the array is
        // still as loaded, so the source is looked up: sources[5] = 2 with 32-byte vertices reads
        // from byte 64. Without sources, vertex j reads itself.
        const size_t from = size_t{sources.empty() ? j : sources[j]} * m_VertexSize;
        // Vertex formats too short for a field leave it zero.
        if (from + m_VertexSize > source.size())
            continue;
        const BYTE* vertex = source.data() + from;
        TangentVertex& out = vertices[j];
        std::memcpy(out.position, vertex, sizeof(out.position));
        if (m_VertexSize >= kNormalOffset + sizeof(out.normal))
            std::memcpy(out.normal, vertex + kNormalOffset, sizeof(out.normal));
        const float length = std::sqrt(out.normal[0] * out.normal[0] + out.normal[1] * out.normal[1] +
                                       out.normal[2] * out.normal[2]);
        // The negated test also catches NaN, which fails every comparison, and the zero normal of
        // a format too short to have one.
        if (!(length > kShortestNormal)) {
            out.normal[0] = 0.0f;
            out.normal[1] = 0.0f;
            out.normal[2] = 1.0f;
        }
        if (m_VertexSize >= uvOffset + 2 * sizeof(float)) {
            std::memcpy(&out.s, vertex + uvOffset, sizeof(float));
            std::memcpy(&out.t, vertex + uvOffset + sizeof(float), sizeof(float));
        }
    }
    return vertices;
}

// From the cache, the vertex mapping and wide indices read stand for the generator's
// results; the arrays are then still in their loaded order.
void Mesh::ComputeTangentSpace(bool smoothed, bool fromCache)
{
    // Must precede FillMenderVertices, which reads m_SmoothedVertices when smoothed is set.
    if (smoothed && !m_bSmoothedNormalsComputed)
        ComputeSmoothNormals();
    if (!fromCache)
        m_WideIndices.assign(m_Indices->begin(),
                             m_Indices->begin() +
                                 std::min<size_t>(m_Indices->size(), size_t{m_TriangleCount} * 3));
    // Per new vertex, the vertex of the current array it copies. The cached mapping can serve
    // directly because the array is still in loaded order.
    std::vector<uint32_t> sources = fromCache ? m_VertexMapping : std::vector<uint32_t>();
    std::vector<TangentVertex> vertices = FillMenderVertices(smoothed, sources);
    if (!fromCache) {
        // Taken before the generator can lengthen the list; KeepUnsplit needs the old length to
        // cut back to.
        const size_t loaded = vertices.size();
        GenerateTangents(vertices, m_WideIndices, sources);
        if (sources.size() > kMaxIndexedVertices)
            KeepUnsplit(loaded, vertices, sources);
        // A mesh split before (for its other normals) already holds split vertices; the
        // mapping keeps naming the loaded ones.
        std::vector<uint32_t> mapping(sources.size());
        // Chains two splits: if current vertex 10 came from loaded vertex 4, a new vertex with
        // source 10 maps to 4. The result is collected in a local because the old mapping is still
        // being read.
        for (size_t j = 0; j < sources.size(); ++j)
            mapping[j] = GetOriginalVertexIndex(sources[j]);
        m_VertexMapping = std::move(mapping);
    }
    // The sources number the vertices as they were before this split, so the buffer is filled
    // while the arrays still have that order. RemapVertexArray replaces the arrays only
    // afterwards; swapping the two would apply the sources twice.
    RebuildVertexBuffer(smoothed, sources);
    RebuildIndexBuffer();
    m_VertexCount = static_cast<uint32_t>(sources.size());
    m_TriangleCount = static_cast<uint32_t>(m_WideIndices.size() / 3);
    RemapVertexArray(sources);
    // On the cache path ReadTangentCache has already allocated and filled the tangent range.
    if (!fromCache)
        CreateTangentBuffer(smoothed, vertices);
}

void Mesh::RebuildVertexBuffer(bool smoothed, const std::vector<uint32_t>& sources)
{
    const size_t count = sources.size();
    // Blend records run parallel to the vertices, so each split vertex needs a copy of its
    // source's weights and indices. Unskinned meshes have none.
    if (!m_BlendData.empty()) {
        std::vector<BlendRecord> remapped(count);
        for (size_t j = 0; j < count; ++j)
            remapped[j] = m_BlendData[sources[j]];
        m_BlendData = std::move(remapped);
    }
    const std::string name = BufferName("_mesh");
    m_VertexBuffer = CVertexBufferManager::GetInstance()->Allocate(static_cast<UINT>(m_VertexSize * count),
                                                                   m_VertexFormat, ChooseVertexUsage(),
                                                                   D3DPOOL_DEFAULT, false, name.c_str());
    const std::vector<BYTE>& source = smoothed ? m_SmoothedVertices : *m_Vertices;
    // A failed or short allocation skips the copy, while the caller still goes on to remap the
    // arrays and counts.
    if (m_VertexBuffer != nullptr && m_VertexBuffer->GetSize() >= m_VertexSize * count) {
        BYTE* out = m_VertexBuffer->GetData(true);
        for (size_t j = 0; j < count; ++j)
            std::memcpy(out + j * m_VertexSize, source.data() + size_t{sources[j]} * m_VertexSize,
                        m_VertexSize);
    }
    // The bone stream is read vertex by vertex alongside the main one, so it is made again at the
    // new length. Clearing the flag makes the next ApplyBones resolve the bones.
    if (!m_BlendData.empty()) {
        CreateBoneInfoBuffer();
        m_bBonesResolved = false;
    }
}

void Mesh::RebuildIndexBuffer()
{
    const std::string name = BufferName("_mesh");
    m_IndexBuffer = CIndexBufferManager::GetInstance()->Allocate(
        static_cast<UINT>(m_WideIndices.size() * sizeof(uint16_t)), D3DFMT_INDEX16, D3DUSAGE_WRITEONLY,
        D3DPOOL_DEFAULT, false, name.c_str());
    if (m_IndexBuffer == nullptr || m_IndexBuffer->GetSize() < m_WideIndices.size() * sizeof(uint16_t))
        return;
    auto* out = reinterpret_cast<uint16_t*>(m_IndexBuffer->GetData(true));
    // Narrowing relies on the vertex cap: ComputeTangentSpace falls back to the loaded 16-bit
    // indices above kMaxIndexedVertices, and the cache reader refuses larger counts.
    for (size_t k = 0; k < m_WideIndices.size(); ++k)
        out[k] = static_cast<uint16_t>(m_WideIndices[k]);
}

// Other meshes sharing the vertex array keep the old one.
void Mesh::RemapVertexArray(const std::vector<uint32_t>& sources)
{
    // Sources {0, 1, 2, 1} give four vertices, the last a copy of vertex 1.
    const auto remap = [this, &sources](const std::vector<BYTE>& source) {
        std::vector<BYTE> out(sources.size() * m_VertexSize);
        for (size_t j = 0; j < sources.size(); ++j)
            std::memcpy(out.data() + j * m_VertexSize, source.data() + size_t{sources[j]} * m_VertexSize,
                        m_VertexSize);
        return out;
    };
    m_Vertices = std::make_shared<std::vector<BYTE>>(remap(*m_Vertices));
    // The smoothed copy must follow the same numbering, because its computed flag stays set and a
    // later smoothed pass would reuse it as it is.
    if (!m_SmoothedVertices.empty())
        m_SmoothedVertices = remap(m_SmoothedVertices);
}

void Mesh::CreateTangentBuffer(bool smoothed, const std::vector<TangentVertex>& vertices)
{
    const std::string name = BufferName("_mesh");
    // A reference to the member for this kind of normals, so the assignment below stores the new
    // range in the mesh.
    std::shared_ptr<CManagedVertexBuffer>& range = TangentRangeOf(smoothed);
    range = CVertexBufferManager::GetInstance()->Allocate(
        static_cast<UINT>(vertices.size() * kTangentRecordSize), kTangentFormat, ChooseVertexUsage(),
        D3DPOOL_DEFAULT, false, name.c_str());
    if (range == nullptr || range->GetSize() < vertices.size() * kTangentRecordSize)
        return;
    BYTE* out = range->GetData(true);
    // Records go out in vertex order, so one index addresses the same vertex in this stream and in
    // the rebuilt vertex buffer.
    for (const TangentVertex& vertex : vertices) {
        const float record[8] = {
            vertex.tangent[0],  vertex.tangent[1],  vertex.tangent[2],  1.0f,
            vertex.binormal[0], vertex.binormal[1], vertex.binormal[2], vertex.handedness};
        std::memcpy(out, record, sizeof(record));
        out += kTangentRecordSize;
    }
}
