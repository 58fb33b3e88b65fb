// Smoothed normals: every vertex at one position (to 1/10000 of a unit) gets the
// normalised sum of the face normals of every triangle corner at that position, so that
// normals across texture seams match.
#include "Engine/Scene/Mesh.h"

#include "Engine/Scene/GeometryMath.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

namespace {

constexpr float kPositionScale = 10000.0f;
constexpr size_t kNormalOffset = 12;

// Truncated toward zero; coordinates beyond the int32 range saturate, NaN counts as 0.
int32_t Quantise(float coordinate)
{
    const float scaled = coordinate * kPositionScale;
    if (!(scaled == scaled))
        return 0;
    if (scaled >= 2147483647.0f)
        return INT32_MAX;
    if (scaled <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(scaled);
}

D3DXVECTOR3 PositionAt(const BYTE* vertices, uint32_t vertexSize, uint16_t index)
{
    D3DXVECTOR3 position;
    std::memcpy(&position, vertices + size_t{index} * vertexSize, sizeof(position));
    return position;
}

} // namespace

PositionKey::PositionKey(const float* position)
    : x(Quantise(position[0])), y(Quantise(position[1])), z(Quantise(position[2]))
{
}

bool PositionKey::operator<(const PositionKey& other) const
{
    return std::tie(x, y, z) < std::tie(other.x, other.y, other.z);
}

void Mesh::ComputeSmoothNormals()
{
    m_SmoothedVertices = *m_Vertices;
    m_bSmoothedNormalsComputed = true;
    // Only a layout with a normal after the position has one to replace.
    if (!GetVertexLayout(m_VertexFormat).hasNormal || m_VertexSize < kNormalOffset + sizeof(D3DXVECTOR3))
        return;
    BYTE* vertices = m_SmoothedVertices.data();

    std::map<PositionKey, std::vector<uint32_t>> verticesAt;
    for (uint32_t v = 0; v < m_VertexCount; ++v) {
        float position[3];
        std::memcpy(position, vertices + size_t{v} * m_VertexSize, sizeof(position));
        verticesAt[PositionKey(position)].push_back(v);
    }

    std::map<PositionKey, D3DXVECTOR3> normalSums;
    const std::vector<uint16_t>& indices = *m_Indices;
    for (uint32_t triangle = 0; triangle < m_TriangleCount; ++triangle) {
        const uint16_t* corner = indices.data() + size_t{triangle} * 3;
        const D3DXVECTOR3 p[3] = {PositionAt(vertices, m_VertexSize, corner[0]),
                                  PositionAt(vertices, m_VertexSize, corner[1]),
                                  PositionAt(vertices, m_VertexSize, corner[2])};
        const D3DXVECTOR3 toSecond = p[2] - p[0];
        const D3DXVECTOR3 toFirst = p[1] - p[0];
        D3DXVECTOR3 normal;
        D3DXVec3Cross(&normal, &toSecond, &toFirst);
        D3DXVec3Normalize(&normal, &normal);
        for (const D3DXVECTOR3& point : p) {
            // Each face counts once per corner, whatever its area.
            auto [entry, added] = normalSums.try_emplace(PositionKey(&point.x), 0.0f, 0.0f, 0.0f);
            entry->second += normal;
        }
    }

    for (auto& [key, sum] : normalSums) {
        D3DXVECTOR3 normal;
        D3DXVec3Normalize(&normal, &sum);
        const auto listed = verticesAt.find(key);
        if (listed == verticesAt.end())
            continue;
        for (uint32_t v : listed->second)
            std::memcpy(vertices + size_t{v} * m_VertexSize + kNormalOffset, &normal, sizeof(normal));
    }
}
