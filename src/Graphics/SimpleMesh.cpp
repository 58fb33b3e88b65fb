/*
 * Collects coloured vertices and 32-bit indices in memory and draws them as an indexed list of
 * triangles or lines. The kind fixed at construction selects one of two vertex arrays, and the
 * count, FVF, stride and data pointer all follow that choice. Each Draw copies the whole mesh into
 * ranges obtained from the vertex and index buffer managers, then binds them and issues one call.
 * Clear empties the arrays but keeps those ranges for the next filling.
 */
#include "Engine/Graphics/SimpleMesh.h"

#include "Engine/Graphics/BinaryFont.h"
#include "Engine/Graphics/DeviceManager.h"

#include <cstring>

namespace {

constexpr double kGrowthFactor = 1.2;

} // namespace

SimpleMesh::SimpleMesh(EKind kind) : m_Kind(kind) {}

// Returns the vertex's position in the array, the number to use in the index list. It holds until
// Clear.
uint32_t SimpleMesh::AddVertex(const D3DXVECTOR3& position, const D3DXCOLOR& color)
{
    m_Vertices.push_back({position.x, position.y, position.z, BinaryFont::ToVertexColor(color)});
    return static_cast<uint32_t>(m_Vertices.size() - 1);
}

// Goes into the separate screen array, which is counted and drawn only for the ScreenLines kind.
// Indices from here and from AddVertex therefore must not be mixed.
uint32_t SimpleMesh::AddScreenVertex(float x, float y, const D3DXCOLOR& color)
{
    m_ScreenVertices.push_back({x, y, 0.0f, 1.0f, BinaryFont::ToVertexColor(color)});
    return static_cast<uint32_t>(m_ScreenVertices.size() - 1);
}

size_t SimpleMesh::GetVertexCount() const
{
    return m_Kind == EKind::ScreenLines ? m_ScreenVertices.size() : m_Vertices.size();
}

DWORD SimpleMesh::GetFvf() const
{
    return m_Kind == EKind::ScreenLines ? kScreenVertexFvf : kVertexFvf;
}

UINT SimpleMesh::GetVertexSize() const
{
    return m_Kind == EKind::ScreenLines ? sizeof(TScreenVertex) : sizeof(TVertex);
}

// The pointer holds only until the chosen array is changed; its length is GetVertexCount times
// GetVertexSize.
const void* SimpleMesh::GetVertexData() const
{
    return m_Kind == EKind::ScreenLines ? static_cast<const void*>(m_ScreenVertices.data())
                                        : static_cast<const void*>(m_Vertices.data());
}

// Grows each range separately and never shrinks it. A new range does not receive the old contents,
// which is fine because Upload rewrites everything.
void SimpleMesh::EnsureCapacity(int32_t vertexCount, int32_t indexCount)
{
    if (m_VertexCapacity < vertexCount) {
        // Room to spare avoids a new allocation for each small growth: 100 vertices reserve 120,
        // so the next allocation comes at 121. Truncation cannot go below the request: 4 gives 4.8
        // and stays 4.
        m_VertexCapacity = static_cast<int32_t>(vertexCount * kGrowthFactor);
        m_pVertexRange = CVertexBufferManager::GetInstance()->Allocate(
            static_cast<UINT>(m_VertexCapacity) * GetVertexSize(), GetFvf(),
            D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, true, "SimpleMesh");
    }
    if (m_IndexCapacity < indexCount) {
        m_IndexCapacity = static_cast<int32_t>(indexCount * kGrowthFactor);
        m_pIndexRange = CIndexBufferManager::GetInstance()->Allocate(
            static_cast<UINT>(m_IndexCapacity) * 4, D3DFMT_INDEX32, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
            D3DPOOL_DEFAULT, false, "SimpleMesh");
    }
}

void SimpleMesh::Upload()
{
    const size_t vertexCount = GetVertexCount();
    if (vertexCount == 0 || m_Indices.empty())
        return;
    EnsureCapacity(static_cast<int32_t>(vertexCount), static_cast<int32_t>(m_Indices.size()));
    // Always writes from the start of the range, so EnsureCapacity has to run first.
    std::memcpy(m_pVertexRange->GetData(), GetVertexData(), vertexCount * GetVertexSize());
    std::memcpy(m_pIndexRange->GetData(), m_Indices.data(), m_Indices.size() * sizeof(uint32_t));
}

void SimpleMesh::Draw()
{
    const size_t vertexCount = GetVertexCount();
    // The same test as in Upload, needed here too: for an empty mesh Upload allocates nothing, and
    // the ranges used below could be null.
    if (vertexCount == 0 || m_Indices.empty())
        return;
    // Looked up at the first draw that has something to show, then kept for later ones.
    if (m_pDevice == nullptr) {
        m_pDeviceManager = CDeviceManager::GetInstance();
        m_pDevice = m_pDeviceManager->GetDevice();
    }
    Upload();
    // The place of the vertex range is given as a byte offset of the stream, so the base vertex
    // below stays 0. The index range is placed through its start index instead.
    m_pDevice->SetStreamSource(0, m_pVertexRange->GetBuffer(), m_pVertexRange->GetOffset(), GetVertexSize());
    m_pDevice->SetIndices(m_pIndexRange->GetBuffer());
    m_pDeviceManager->SetVertexShader(nullptr);
    m_pDeviceManager->SetFVF(GetFvf());
    const bool lines = m_Kind != EKind::Triangles;
    // Integer division drops an incomplete last primitive: 12 indices make 6 lines or 4 triangles,
    // and 13 make the same.
    const auto primitives = static_cast<UINT>(m_Indices.size() / (lines ? 2 : 3));
    m_pDevice->DrawIndexedPrimitive(lines ? D3DPT_LINELIST : D3DPT_TRIANGLELIST, 0, 0,
                                    static_cast<UINT>(vertexCount), m_pIndexRange->GetStartIndex(),
                                    primitives);
}

void SimpleMesh::Clear()
{
    m_Vertices.clear();
    m_ScreenVertices.clear();
    m_Indices.clear();
}
