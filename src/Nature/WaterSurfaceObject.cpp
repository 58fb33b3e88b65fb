/*
 * Build copies an object's first mesh into ranges of shared buffers, and Draw issues the call from
 * those ranges with the counts Build stored. The copy is a snapshot: if the object moves, the
 * surface stays put until the next Build. Release drops the ranges, after which Draw fails until
 * Build has run again.
 */
#include "Nature/WaterSurfaceObject.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr UINT kIndexBytesPerTriangle = 3 * sizeof(uint16_t);

} // namespace

bool CWaterSurfaceObject::FetchDevice()
{
    // The manager is looked up once, but the device is asked for on each call, so a replaced
    // device is picked up.
    if (m_pDeviceManager == nullptr)
        m_pDeviceManager = CDeviceManager::GetInstance();
    m_pDevice = m_pDeviceManager->GetDevice();
    return m_pDevice != nullptr;
}

HRESULT CWaterSurfaceObject::Build(GeomObject& object)
{
    const float* position = object.GetPosition();
    // Stored before anything can fail, because CWaterfallPond::SetWaterObject reads the position
    // without looking at the result.
    m_Position = D3DXVECTOR3(position[0], position[1], position[2]);
    if (!FetchDevice() || object.GetMeshCount() == 0)
        return E_FAIL;
    const Mesh& mesh = *object.GetMesh(0);
    m_Stride = mesh.GetVertexSize();
    m_VertexCount = mesh.GetVertexCount();
    // Whole triangles only: 10 indices give 3 triangles, and the last index is not drawn.
    m_TriangleCount = mesh.GetIndexCount() / 3;
    m_FVF = mesh.GetVertexFormat();

    m_VertexRange = CVertexBufferManager::GetInstance()->Allocate(
        m_Stride * m_VertexCount, m_FVF, D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, false, kVertexRangeName);
    m_IndexRange = CIndexBufferManager::GetInstance()->Allocate(m_TriangleCount * kIndexBytesPerTriangle,
                                                                D3DFMT_INDEX16, D3DUSAGE_WRITEONLY,
                                                                D3DPOOL_DEFAULT, false, kIndexRangeName);

    const std::vector<BYTE>& vertices = mesh.GetVertexData();
    BYTE* vertexData = m_VertexRange->GetData();
    std::memcpy(vertexData, vertices.data(), std::min<size_t>(vertices.size(), m_VertexRange->GetSize()));
    const D3DXMATRIX& world = object.GetWorldMatrix();
    // The position has to be the first element of the vertex. With a stride of 32, vertex 2 is
    // changed at byte 64; the bytes after its position, such as a normal, stay in the object's own
    // space.
    for (UINT i = 0; i < m_VertexCount; ++i) {
        auto* vertex = reinterpret_cast<D3DXVECTOR3*>(vertexData + size_t{i} * m_Stride);
        const D3DXVECTOR3 local = *vertex;
        D3DXVec3TransformCoord(vertex, &local, &world);
    }
    const std::vector<uint16_t>& indices = mesh.GetIndexData();
    std::memcpy(m_IndexRange->GetData(), indices.data(),
                std::min<size_t>(indices.size() * sizeof(uint16_t), m_IndexRange->GetSize()));
    return S_OK;
}

HRESULT CWaterSurfaceObject::Draw()
{
    if (!FetchDevice() || m_VertexRange == nullptr || m_IndexRange == nullptr)
        return E_FAIL;
    // The byte offset makes the range's first vertex number 0, so the mesh's indices work
    // unchanged with base vertex 0. SetIndices takes no offset, so the index range's start goes
    // into the draw call instead. Vertex format, shaders and textures are left to the caller.
    m_pDevice->SetStreamSource(0, m_VertexRange->GetBuffer(), m_VertexRange->GetOffset(), m_Stride);
    m_pDevice->SetIndices(m_IndexRange->GetBuffer());
    return m_pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, m_VertexCount,
                                           m_IndexRange->GetStartIndex(), m_TriangleCount);
}

void CWaterSurfaceObject::Release()
{
    // Stride, counts, format and position keep the values of the last Build.
    m_VertexRange.reset();
    m_IndexRange.reset();
}
