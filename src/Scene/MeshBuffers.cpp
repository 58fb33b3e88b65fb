// The mesh's ranges of the shared vertex and index buffers: creation with the
// vertex-cache reordering, the usage switch, uploads and clones.
#include "Engine/Scene/Mesh.h"

#include "Engine/Scene/GeomObject.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/System/FormatString.h"
#include "Platform/D3DX9Mesh.h"
#include "Platform/Win32/ErrorNames.h"

#include <algorithm>
#include <cstring>

namespace {

// An empty vector may hand out a null pointer, which memcpy does not allow even for zero bytes.
void CopyBytes(BYTE* target, const BYTE* source, size_t count)
{
    if (count != 0)
        std::memcpy(target, source, count);
}

// A new range like `range` but of another usage, holding its bytes.
std::shared_ptr<CManagedVertexBuffer> WithUsage(CManagedVertexBuffer& range, DWORD usage,
                                                const std::string& name)
{
    // Pool, format and separateness carry over from the old range. That range stays alive during
    // the copy because the caller still holds it.
    auto moved = CVertexBufferManager::GetInstance()->Allocate(
        range.GetSize(), range.GetFormat(), usage, range.GetPool(), range.IsSeparate(), name.c_str());
    CopyBytes(moved->GetData(true), range.GetData(false), range.GetSize());
    return moved;
}

} // namespace

std::string Mesh::BufferName(const char* suffix) const
{
    // The owner's name is an argument, never part of the format.
    const std::string name = m_pOwner != nullptr ? m_pOwner->GetName() : std::string();
    // With owner "door", suffix "_mesh" and index 3 the name is "door_mesh03".
    return FormatString("%s%s%02u", name.c_str(), suffix, m_MeshIndex);
}

// A usage set through SetVertexBufferUsage wins, even when it is 0, which is why a separate flag
// records it. Otherwise skinned meshes get a dynamic buffer and the rest a static one.
DWORD Mesh::ChooseVertexUsage() const
{
    const DWORD usage = m_bUsageOverrideSet ? m_UsageOverride : (m_BlendData.empty() ? 0 : D3DUSAGE_DYNAMIC);
    return usage | D3DUSAGE_WRITEONLY;
}

// Indices come first, because OptimizeVertices works from the new triangle order and then rewrites
// the index range. The parameter is reused as a result: after the index part it tells whether the
// triangles really were reordered, and if not, both arrays are copied unchanged.
void Mesh::CreateBuffers(bool optimize)
{
    const std::string name = BufferName("_mesh");
    const UINT indexBytes = static_cast<UINT>(m_Indices->size() * sizeof(uint16_t));
    m_IndexBuffer = CIndexBufferManager::GetInstance()->Allocate(
        indexBytes, D3DFMT_INDEX16, D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, false, name.c_str());
    BYTE* indexRange = m_IndexBuffer->GetData(true);
    // Nothing to reorder without triangles.
    if (optimize && m_TriangleCount != 0)
        optimize = OptimizeFaces(indexRange);
    else
        optimize = false;
    if (!optimize)
        CopyBytes(indexRange, reinterpret_cast<const BYTE*>(m_Indices->data()), indexBytes);

    const UINT vertexBytes = m_VertexSize * m_VertexCount;
    m_VertexBuffer = CVertexBufferManager::GetInstance()->Allocate(
        vertexBytes, m_VertexFormat, ChooseVertexUsage(), D3DPOOL_DEFAULT, false, name.c_str());
    BYTE* vertexRange = m_VertexBuffer->GetData(true);
    if (optimize)
        OptimizeVertices(vertexRange, indexRange);
    else
        CopyBytes(vertexRange, m_Vertices->data(), vertexBytes);
}

// Triangles in vertex-cache order into the index range, and back into the index array.
bool Mesh::OptimizeFaces(BYTE* indexRange)
{
    // Entry k names the old triangle that becomes triangle k. With {2, 0, 1} the third triangle is
    // drawn first. FALSE tells D3DX that the indices are 16-bit.
    std::vector<DWORD> remap(m_TriangleCount);
    const HRESULT hr =
        D3DXOptimizeFaces(m_Indices->data(), m_TriangleCount, m_VertexCount, FALSE, remap.data());
    if (FAILED(hr)) {
        LogPrintf("FAILED to optimize mesh (parent object %s) index buffer: %s\n",
                  m_pOwner != nullptr ? m_pOwner->GetName().c_str() : "", DXGetErrorStringA(hr));
        // Nothing has been written to the range yet; CreateBuffers then copies the indices in
        // their old order.
        return false;
    }
    auto* target = reinterpret_cast<uint16_t*>(indexRange);
    for (uint32_t k = 0; k < m_TriangleCount; ++k)
        std::copy_n(m_Indices->data() + size_t{remap[k]} * 3, 3, target + size_t{k} * 3);
    // OptimizeVertices reads the index array, so the new order has to be there before it runs.
    CopyBytes(reinterpret_cast<BYTE*>(m_Indices->data()), indexRange, m_Indices->size() * sizeof(uint16_t));
    return true;
}

// Vertices in first-use order into the vertex range, the indices renumbered; system
// memory then holds what the ranges hold.
void Mesh::OptimizeVertices(BYTE* vertexRange, BYTE* indexRange)
{
    const size_t vertexBytes = size_t{m_VertexSize} * m_VertexCount;
    std::vector<DWORD> remap(m_VertexCount);
    const HRESULT hr =
        D3DXOptimizeVertices(m_Indices->data(), m_TriangleCount, m_VertexCount, FALSE, remap.data());
    if (FAILED(hr)) {
        LogPrintf("FAILED to optimize mesh (parent object %s) vertex buffer: %s\n",
                  m_pOwner != nullptr ? m_pOwner->GetName().c_str() : "", DXGetErrorStringA(hr));
        // The vertices go in unchanged. The reordered triangles still fit them, because reordering
        // faces does not renumber any vertex.
        CopyBytes(vertexRange, m_Vertices->data(), vertexBytes);
        return;
    }
    // Here entry v is the new place of old vertex v: with {2, 0, 1} vertex 0 moves to slot 2, and
    // each index 0 becomes 2 below. A vertex without a place inside the range is left out.
    for (uint32_t v = 0; v < m_VertexCount; ++v)
        if (remap[v] < m_VertexCount)
            CopyBytes(vertexRange + size_t{remap[v]} * m_VertexSize,
                      m_Vertices->data() + size_t{v} * m_VertexSize, m_VertexSize);
    auto* indices = reinterpret_cast<uint16_t*>(indexRange);
    // Leftover indices after the last whole triangle were not checked at load, so one past the
    // vertices must not be used to look into remap.
    for (size_t k = 0; k < m_Indices->size(); ++k)
        if ((*m_Indices)[k] < m_VertexCount)
            indices[k] = static_cast<uint16_t>(remap[(*m_Indices)[k]]);
    // Without the copy back, a later UploadVertices would put vertices in the old order under
    // renumbered indices.
    CopyBytes(m_Vertices->data(), vertexRange, vertexBytes);
    CopyBytes(reinterpret_cast<BYTE*>(m_Indices->data()), indexRange, m_Indices->size() * sizeof(uint16_t));
}

// Moves the data into new ranges when the usage differs, so buffer pointers and offsets fetched
// earlier no longer belong to this mesh. Other meshes sharing the old range keep it. Of the
// tangents, only the set for the current kind of normals is moved.
void Mesh::SetVertexBufferUsage(DWORD usage)
{
    const std::string name = BufferName("_mesh");
    if (m_VertexBuffer != nullptr && m_VertexBuffer->GetUsage() != usage)
        m_VertexBuffer = WithUsage(*m_VertexBuffer, usage, name);
    // A reference to the member itself, so the assignment below replaces the mesh's own range.
    std::shared_ptr<CManagedVertexBuffer>& tangents =
        m_bSmoothedNormals ? m_SmoothedTangentBuffer : m_TangentBuffer;
    if (tangents != nullptr && tangents->GetUsage() != usage)
        tangents = WithUsage(*tangents, usage, name);
    // Remembered even if nothing was moved, so that ChooseVertexUsage gives a clone the same
    // usage.
    m_bUsageOverrideSet = true;
    m_UsageOverride = usage;
}

DWORD Mesh::GetVertexBufferUsage() const
{
    return m_VertexBuffer != nullptr ? m_VertexBuffer->GetUsage() : 0;
}

// Does nothing when this mode is already in the range, so Render can call it on each draw at
// little cost.
void Mesh::UploadVertices(uint8_t mode)
{
    if (mode == m_UploadedMode || m_VertexBuffer == nullptr || m_VertexBuffer->GetSize() == 0)
        return;
    // Smoothed normals are computed on the first upload that needs them and kept.
    if (m_bSmoothedNormals && !m_bSmoothedNormalsComputed)
        ComputeSmoothNormals();
    const std::vector<BYTE>& source = m_bSmoothedNormals ? m_SmoothedVertices : *m_Vertices;
    // The smallest of the three sizes, so the copy neither reads past the source nor writes past
    // the range.
    const size_t bytes =
        std::min<size_t>({size_t{m_VertexSize} * m_VertexCount, source.size(), m_VertexBuffer->GetSize()});
    CopyBytes(m_VertexBuffer->GetData(true), source.data(), bytes);
    m_UploadedMode = mode;
}

void Mesh::ReleaseBuffers()
{
    // Gives up this mesh's share only; copies still holding the ranges keep them. The arrays in
    // system memory stay, and the drawing methods test for the null pointers left here.
    m_VertexBuffer.reset();
    m_IndexBuffer.reset();
}

IDirect3DVertexBuffer9* Mesh::GetVertexBuffer() const
{
    return m_VertexBuffer != nullptr ? m_VertexBuffer->GetBuffer() : nullptr;
}

// Gives the clone its own vertex array and vertex range, so moving its vertices leaves the source
// untouched; the indices stay shared. The caller receives a newly allocated object.
Mesh* Mesh::CloneWithOwnVertices() const
{
    auto* clone = new Mesh(*this);
    clone->m_Vertices = std::make_shared<std::vector<BYTE>>(*m_Vertices);
    const UINT bytes = m_VertexSize * m_VertexCount;
    const std::string name = BufferName("_mesh") + "_clone";
    clone->m_VertexBuffer = CVertexBufferManager::GetInstance()->Allocate(
        bytes, m_VertexFormat, ChooseVertexUsage(), D3DPOOL_DEFAULT, false, name.c_str());
    // Copied from the current range rather than from m_Vertices, so positions written straight
    // into the range carry over to the clone.
    if (m_VertexBuffer != nullptr)
        CopyBytes(clone->m_VertexBuffer->GetData(true), m_VertexBuffer->GetData(false),
                  std::min(bytes, m_VertexBuffer->GetSize()));
    return clone;
}
