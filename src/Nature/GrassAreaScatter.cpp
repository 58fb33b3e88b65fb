// Scattering of blade groups over the surface net and the geometry built from them.
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Nature/GrassArea.h"
#include "Nature/SurfaceNet.h"
#include "Platform/Win32/Random.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kIndex32Size = 4;
// Highest vertex index that an index buffer of 16-bit entries is allowed to reach here.
constexpr DWORD kIndex16Limit = 65535;
// Bounds the random search, so a mostly empty density map cannot keep it running forever.
constexpr int32_t kTriesPerTarget = 10;
constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;
constexpr float kMaxDensityValue = 255.0f;
// The blade layout's third texture coordinate: the blade group's scale.
constexpr size_t kScaleOffset = 20;

// Both 0 and 1 can come out, so a point may fall exactly on the far edge of the net.
float RandomUnit()
{
    return static_cast<float>(crt::rand()) / static_cast<float>(crt::RAND_MAX_VALUE);
}

// Mirrors a coordinate a little outside [0, 1] back into it.
float FoldUnit(float value)
{
    if (value < 0.0f)
        value = std::fabs(value);
    if (value > 1.0f)
        value = 2.0f - value;
    return value;
}

} // namespace

// Maps the point's place within the net to the density image and compares the value with the
// threshold. The value is written to density even when the point is refused. With minHeight 30 the
// limit is about 0.118, so red 40 (0.157) passes and red 20 (0.078) does not.
bool GrassArea::TestDensity(const D3DXVECTOR3& point, float* density) const
{
    const SurfaceNet& net = *m_pSurfaceNet;
    const float sizeX = net.GetMaxX() - net.GetOriginX();
    const float sizeY = net.GetMaxY() - net.GetOriginY();
    const float u = FoldUnit((point.x - net.GetOriginX()) / sizeX);
    // V runs against Y: the net's lowest Y reads the last image row and its highest Y the first.
    const float v = FoldUnit(1.0f - (point.y - net.GetOriginY()) / sizeY);
    const float d = m_Params.DensityAt(u, v);
    if (density != nullptr)
        *density = d;
    // The separate zero test keeps black texels bare even when minHeight is 0.
    return d != 0.0f && d >= static_cast<float>(m_Params.minHeight) / kMaxDensityValue;
}

// Turns cells times density into a group count, then lowers it to what the device can index and
// draw. It may also switch the area to 32-bit indices, so it must run before the index buffer is
// sized. For example, 10 by 10 cells at 3 per cell ask for 300 groups.
int32_t GrassArea::TargetBladeGroups()
{
    auto target = static_cast<int32_t>(static_cast<float>(m_Params.widthCells) * m_Params.grassPerCell *
                                       static_cast<float>(m_Params.heightCells));
    const DWORD maxIndex = m_pCaps->MaxVertexIndex;
    const auto verticesPerGroup = static_cast<DWORD>(m_VerticesPerBladeGroup);
    // With 8 vertices per group and a limit of 65535 this gives 8191 groups, whose highest vertex
    // index is 65527.
    const auto limit16 = static_cast<int32_t>(std::min(maxIndex, kIndex16Limit) / verticesPerGroup);
    if (target > limit16) {
        // A device without larger indices gets fewer groups; otherwise the index size grows and
        // the device's own limit applies.
        if (maxIndex <= kIndex16Limit) {
            target = limit16;
        } else {
            m_IndexFormat = D3DFMT_INDEX32;
            m_IndexSize = kIndex32Size;
            target = std::min(target,
                              static_cast<int32_t>(std::min<DWORD>(maxIndex / verticesPerGroup, INT32_MAX)));
        }
    }
    // Multiplied in 64 bits, since the product can exceed the range of int32_t.
    const auto primitives = static_cast<int64_t>(target) * m_PrimitivesPerBladeGroup;
    if (static_cast<int64_t>(m_pCaps->MaxPrimitiveCount) < primitives)
        target =
            static_cast<int32_t>(m_pCaps->MaxPrimitiveCount / static_cast<DWORD>(m_PrimitivesPerBladeGroup));
    return target;
}

void GrassArea::MakeSubAreas()
{
    const SurfaceNet& net = *m_pSurfaceNet;
    const float subWidth = (net.GetMaxX() - net.GetOriginX()) / static_cast<float>(m_Params.widthSubAreas);
    const float subHeight = (net.GetMaxY() - net.GetOriginY()) / static_cast<float>(m_Params.heightSubAreas);
    for (int32_t i = 0; i < m_Params.widthSubAreas; ++i)
        for (int32_t j = 0; j < m_Params.heightSubAreas; ++j) {
            // Both edges of a sub area use the same formula, so the far edge of one equals the
            // near edge of the next and no gap opens from rounding. A net 30 wide with 3 sub areas
            // puts the middle one at 10 to 20 from the origin.
            const float minX = net.GetOriginX() + static_cast<float>(i) * subWidth;
            const float minY = net.GetOriginY() + static_cast<float>(j) * subHeight;
            m_SubAreas.push_back(std::make_unique<GrassSubArea>(
                m_pScene, this, minX, minY, net.GetOriginX() + static_cast<float>(i + 1) * subWidth,
                net.GetOriginY() + static_cast<float>(j + 1) * subHeight));
        }
}

// Draws random points and keeps those that lie on the surface, pass the density test and fall in a
// sub area. Refused points still use up an attempt, so a target of 300 allows 3000 tries and the
// returned count may be below the target.
int32_t GrassArea::PlaceBlades(int32_t target)
{
    const SurfaceNet& net = *m_pSurfaceNet;
    const float sizeX = net.GetMaxX() - net.GetOriginX();
    const float sizeY = net.GetMaxY() - net.GetOriginY();
    int32_t placed = 0;
    const int64_t tries = static_cast<int64_t>(kTriesPerTarget) * target;
    for (int64_t attempt = 0; attempt < tries && placed < target; ++attempt) {
        const float x = RandomUnit() * sizeX + net.GetOriginX();
        const float y = RandomUnit() * sizeY + net.GetOriginY();
        D3DXVECTOR3 point(x, y, 0.0f);
        if (!net.GetSurfacePoint(x, y, &point))
            continue;
        float density = 0.0f;
        if (!TestDensity(point, &density))
            continue;
        GrassSubArea* subArea = FindSubArea(point);
        if (subArea == nullptr)
            continue;
        // Denser spots grow larger blades, and the random part only shrinks them. Density 0.5,
        // maxScaleDelta 0.2 and totalScale 1 give a scale between 0.4 and 0.5.
        const float scale = (density - RandomUnit() * m_Params.maxScaleDelta * density) * m_Params.totalScale;
        subArea->AddBlade(scale, point);
        ++placed;
    }
    return placed;
}

// Copies the sample mesh, places the groups, then writes one transformed copy of the sample per
// group. Buffers are sized after placement because the final count is not known earlier. Returns
// false when nothing could be placed.
bool GrassArea::Scatter()
{
    Mesh* mesh = m_Params.grassSample->GetMesh(0);
    m_SampleVertexBytes = m_VerticesPerBladeGroup * m_VertexSize;
    m_SampleVertices.assign(static_cast<size_t>(m_SampleVertexBytes), 0);
    mesh->GetVertices(m_SampleVertices.data(), static_cast<UINT>(m_SampleVertices.size()), m_BladeFVF);
    const std::vector<uint16_t>& meshIndices = mesh->GetIndexData();
    // The copy never reads past the mesh's index list; if that list is short, the remaining
    // entries of each group stay zero.
    const size_t indexCount = std::min(static_cast<size_t>(m_IndicesPerBladeGroup), meshIndices.size());
    m_SampleIndexBytes = static_cast<int32_t>(indexCount * sizeof(uint16_t));
    m_SampleIndices.resize(static_cast<size_t>(m_SampleIndexBytes));
    std::memcpy(m_SampleIndices.data(), meshIndices.data(), m_SampleIndices.size());
    m_BladeVertices.clear();
    m_BladeIndices.clear();

    const int32_t target = TargetBladeGroups();
    // Sub areas must exist before placement, which looks up the one that contains each point.
    MakeSubAreas();
    // The lock has to span PlaceBlades; without it DensityAt would return 1 and the map would have
    // no effect.
    m_Params.LockDensityMap();
    const int32_t placed = target > 0 ? PlaceBlades(target) : 0;
    m_BladeVertices.assign(static_cast<size_t>(placed) * m_VerticesPerBladeGroup * m_VertexSize, 0);
    m_BladeIndices.assign(static_cast<size_t>(placed) * m_IndicesPerBladeGroup * m_IndexSize, 0);
    m_Params.UnlockDensityMap();

    std::erase_if(m_SubAreas, [](const auto& subArea) { return subArea->GetBladeCount() == 0; });
    const float h = SampleHalfSize();
    const float sampleHeight = SampleHeight();
    int32_t group = 0;
    // Groups are numbered sub area by sub area, so each sub area owns one unbroken run of indices.
    // SortTriangles relies on this order.
    for (const auto& subArea : m_SubAreas) {
        subArea->ComputeCorners(h, sampleHeight);
        for (int32_t b = 0; b < subArea->GetBladeCount(); ++b)
            BuildBladeGroup(group++, *subArea->GetBlade(b));
    }
    if (placed == 0) {
        LogPrintf("Error while generating grass. No grass were added to surface \"%s\". \n",
                  m_Params.grassSurface->GetName().c_str());
        return false;
    }
    m_TotalIndexBytes = placed * m_IndicesPerBladeGroup * m_IndexSize;
    m_TotalVertexBytes = placed * m_VerticesPerBladeGroup * m_VertexSize;
    m_TotalPrimitives = placed * m_PrimitivesPerBladeGroup;
    m_TotalVertices = placed * m_VerticesPerBladeGroup;
    return true;
}

void GrassArea::BuildBladeGroup(int32_t group, const GrassSubArea::Blade& blade)
{
    const D3DXMATRIX& world = m_Params.grassSurface->GetWorldMatrix();
    // Vertices are stored relative to the surface's translation: a blade at x 105 on a surface at
    // x 100 gets an offset of 5.
    const D3DXVECTOR3 offset(blade.x - world._41, blade.y - world._42, blade.z - world._43);
    D3DXMATRIX rotation;
    // Turns the group about Z by an angle from -pi to pi; a random value of 0.25 gives -pi/2.
    D3DXMatrixRotationYawPitchRoll(&rotation, 0.0f, 0.0f, RandomUnit() * kTwoPi - kPi);
    D3DXMATRIX scaling;
    D3DXMatrixScaling(&scaling, blade.scale, blade.scale, blade.scale);
    // With row vectors the left matrix acts first, so the sample is scaled, then turned, and moved
    // last by offset.
    const D3DXMATRIX transform = scaling * rotation;

    const size_t vertexStart = static_cast<size_t>(group) * m_VerticesPerBladeGroup * m_VertexSize;
    uint8_t* vertices = m_BladeVertices.data() + vertexStart;
    // The whole sample is copied first; the loop then rewrites just the position and the scale,
    // leaving the other vertex bytes as they were.
    std::memcpy(vertices, m_SampleVertices.data(), m_SampleVertices.size());
    for (int32_t i = 0; i < m_VerticesPerBladeGroup; ++i) {
        uint8_t* vertex = vertices + static_cast<size_t>(i) * m_VertexSize;
        D3DXVECTOR3 position;
        std::memcpy(&position, vertex, sizeof(position));
        D3DXVec3TransformCoord(&position, &position, &transform);
        position += offset;
        std::memcpy(vertex, &position, sizeof(position));
        std::memcpy(vertex + kScaleOffset, &blade.scale, sizeof(blade.scale));
    }

    const size_t count = m_SampleIndices.size() / sizeof(uint16_t);
    // Sample indices start at 0 for each group, so they are shifted past the earlier groups'
    // vertices: in group 2 with 8 vertices each, sample index 3 becomes 19.
    const auto base = static_cast<uint32_t>(group) * static_cast<uint32_t>(m_VerticesPerBladeGroup);
    uint8_t* indices =
        m_BladeIndices.data() + static_cast<size_t>(group) * m_IndicesPerBladeGroup * m_IndexSize;
    for (size_t i = 0; i < count; ++i) {
        uint16_t sampleIndex = 0;
        std::memcpy(&sampleIndex, m_SampleIndices.data() + i * sizeof(uint16_t), sizeof(sampleIndex));
        if (m_IndexSize == static_cast<int32_t>(sizeof(uint16_t))) {
            // The narrowing is covered by the group limit from TargetBladeGroups, provided the
            // sample's indices stay within its own vertices.
            const auto index = static_cast<uint16_t>(sampleIndex + base);
            std::memcpy(indices + i * sizeof(index), &index, sizeof(index));
        } else {
            const uint32_t index = sampleIndex + base;
            std::memcpy(indices + i * sizeof(index), &index, sizeof(index));
        }
    }
}
