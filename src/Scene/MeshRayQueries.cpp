// Ray tests of a mesh (every triangle, or the triangle octree when built) and the
// distance order of its triangles.
#include "Engine/Scene/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Finds where a world-space ray meets the mesh and reorders its triangles by distance from a
// point. IntersectRay uses the octree once BuildTriangleOctree has filled it, and otherwise walks
// the index buffer and keeps the nearest hit. The octree works in mesh space on its own copy of
// the positions, while the walk moves each triangle to world space. SortTriangles works on that
// same index buffer.
D3DXVECTOR3 ReadPosition(const BYTE* vertices, uint32_t index, uint32_t vertexSize)
{
    D3DXVECTOR3 position;
    std::memcpy(&position, vertices + size_t(index) * vertexSize, sizeof(position));
    return position;
}

} // namespace

bool Mesh::IntersectRay(D3DXVECTOR3* point, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                        const D3DXMATRIX& world)
{
    uint32_t triangle = 0;
    return IntersectRay(point, &triangle, origin, direction, world);
}

bool Mesh::IntersectOctree(D3DXVECTOR3* point, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                           const D3DXMATRIX& world) const
{
    D3DXMATRIX inverse;
    D3DXMatrixInverse(&inverse, nullptr, &world);
    D3DXMATRIX transposed;
    D3DXMatrixTranspose(&transposed, &world);
    D3DXVECTOR3 localOrigin;
    D3DXVECTOR3 localDirection;
    D3DXVec3TransformCoord(&localOrigin, &origin, &inverse);
    // The transpose stands in for the inverse: for a rotation the two are equal, and a uniform
    // scale changes only the length of the direction. Translation plays no part in transforming a
    // direction.
    D3DXVec3TransformNormal(&localDirection, &direction, &transposed);
    D3DXVECTOR3 hit;
    if (!m_TriangleOctree.IntersectRay(localOrigin, localDirection, m_TriangleOctreePositions, &hit))
        return false;
    D3DXVec3TransformCoord(point, &hit, &world);
    return true;
}

bool Mesh::IntersectRay(D3DXVECTOR3* point, uint32_t* triangle, const D3DXVECTOR3& origin,
                        const D3DXVECTOR3& direction, const D3DXMATRIX& world)
{
    if (!m_TriangleOctree.IsEmpty())
        return IntersectOctree(point, origin, direction, world);
    if (m_VertexBuffer == nullptr || m_IndexBuffer == nullptr || m_VertexSize < sizeof(D3DXVECTOR3))
        return false;
    const BYTE* vertices = m_VertexBuffer->GetData(false);
    const uint32_t vertexCount = m_VertexBuffer->GetSize() / m_VertexSize;
    const auto* indices = reinterpret_cast<const uint16_t*>(m_IndexBuffer->GetData(false));
    // Bounded by both the index array and the buffer, so a buffer shorter than the array is not
    // read past its end.
    const size_t indexCount =
        std::min<size_t>(m_Indices->size(), m_IndexBuffer->GetSize() / sizeof(uint16_t));
    bool found = false;
    float nearest = 0.0f;
    // Written as k + 2 < indexCount because subtracting from an unsigned count below 2 would wrap.
    // With 7 indices, k takes 0 and 3, and the last index is ignored.
    for (size_t k = 0; k + 2 < indexCount; k += 3) {
        D3DXVECTOR3 corners[3];
        bool inside = true;
        for (int c = 0; c < 3; ++c) {
            const uint16_t index = indices[k + c];
            // One index out of range drops the whole triangle, and the break comes before its
            // vertex would be read.
            inside = inside && index < vertexCount;
            if (!inside)
                break;
            const D3DXVECTOR3 local = ReadPosition(vertices, index, m_VertexSize);
            D3DXVec3TransformCoord(&corners[c], &local, &world);
        }
        D3DXVECTOR3 hit;
        if (!inside || !IntersectRayTriangle(&hit, corners[0], corners[1], corners[2], origin, direction))
            continue;
        const D3DXVECTOR3 between = hit - origin;
        const float distance = D3DXVec3Length(&between);
        // The strict comparison keeps the earlier triangle when two hits are equally far away. The
        // found flag lets the first hit in, since nearest starts at 0.
        if (!found || distance < nearest) {
            found = true;
            nearest = distance;
            *point = hit;
            *triangle = static_cast<uint32_t>(k / 3);
        }
    }
    return found;
}

void Mesh::BuildTriangleOctree()
{
    // The octree gets a packed copy, so replacing m_Vertices later leaves its indices and
    // positions consistent with each other.
    m_TriangleOctreePositions.resize(m_VertexCount);
    for (uint32_t v = 0; v < m_VertexCount; ++v)
        m_TriangleOctreePositions[v] = ReadPosition(m_Vertices->data(), v, m_VertexSize);
    // The drawn triangles, whose indices were checked against the vertex count at load.
    std::vector<TriangleOctree::Triangle> triangles(std::min<size_t>(m_TriangleCount, m_Indices->size() / 3));
    for (size_t t = 0; t < triangles.size(); ++t)
        triangles[t] = {(*m_Indices)[t * 3], (*m_Indices)[t * 3 + 1], (*m_Indices)[t * 3 + 2]};
    // Largest absolute coordinate of the corners. Coordinates from -3 to 5 give a reach of 5, and
    // an edge of 10 is then just enough for a cube centred on the origin to hold them.
    float reach = 0.0f;
    for (const D3DXVECTOR3& corner : m_Corners)
        reach = std::max({reach, std::abs(corner.x), std::abs(corner.y), std::abs(corner.z)});
    m_TriangleOctree = TriangleOctree::Build(2.0f * reach, D3DXVECTOR3(0.0f, 0.0f, 0.0f), triangles,
                                             m_TriangleOctreePositions, 0);
}

void Mesh::DebugDrawTriangleOctree(const D3DXMATRIX& matrix) const
{
    m_TriangleOctree.DebugDraw(matrix);
}

void Mesh::SortTriangles(const D3DXVECTOR3& point, const D3DXMATRIX& matrix, bool farFirst)
{
    if (m_VertexBuffer == nullptr || m_IndexBuffer == nullptr || m_VertexSize == 0)
        return;
    const uint32_t vertexCount = std::min<uint32_t>(m_VertexCount, m_VertexBuffer->GetSize() / m_VertexSize);
    // A triangle takes 3 x 2 = 6 bytes, so a 100-byte index buffer admits at most 16 triangles.
    const uint32_t triangleCount =
        std::min<uint32_t>(m_TriangleCount, m_IndexBuffer->GetSize() / (3 * sizeof(uint16_t)));
    if (vertexCount < m_VertexCount)
        return; // indices could address vertices the range does not hold
    // The indices handed over are those of the buffer; m_Indices keeps its order. Triangle numbers
    // from the IntersectRay walk therefore count positions in the buffer, not in m_Indices.
    auto* triangles = reinterpret_cast<uint16_t*>(m_IndexBuffer->GetData(true));
    SortTrianglesByDistance(point, matrix, farFirst, m_VertexBuffer->GetData(false), vertexCount,
                            m_VertexSize, triangles, triangleCount, m_SortDistances);
}
