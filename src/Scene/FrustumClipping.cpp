/*
 * Clips an indexed triangle mesh on the CPU against a camera's frustum and leaves the result in
 * separate vertex and index buffers. Init must run first: it sizes those buffers and keeps a copy
 * of the source indices. Each Clip copies the source vertices to the front of the output, so
 * source indices stay valid there, and passes the triangles one by one to a ClipRun. The run
 * appends new corner vertices behind the copies and advances the owner's two output counts, which
 * tell how much of the buffers is in use.
 */
#include "Engine/Scene/FrustumClipping.h"

#include "Engine/Graphics/FrustumPlanes.h"
#include "Engine/Scene/Camera.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

// A triangle clipped by six planes has at most nine corners; room for more is kept.
constexpr size_t kPolygonCapacity = 30;
// Output indices are 16-bit.
constexpr uint32_t kIndexLimit = 65536;

using Polygon = std::vector<uint16_t>;

} // namespace

// One run of Clip over the output buffers: appends triangles and new vertices while
// there is room and stops adding anything once a triangle does not fit.
class FrustumClipping::ClipRun {
public:
    // The vertex limit is the smaller of the buffer capacity and 65536, so the highest index
    // handed out, 65535, still fits in 16 bits.
    ClipRun(FrustumClipping& owner, BYTE* vertices, uint16_t* indices, const FrustumPlaneSet& planes)
        : m_Owner(owner), m_Vertices(vertices), m_Indices(indices), m_Planes(planes),
          m_VertexLimit(std::min(owner.m_VertexCapacity, kIndexLimit))
    {
        m_Input.reserve(kPolygonCapacity);
        m_Output.reserve(kPolygonCapacity);
    }

    // False when the output is full.
    bool AddTriangle(const uint16_t* triangle)
    {
        // A triangle with all corners inside keeps its own indices and needs no new vertices.
        if (IsInside(triangle[0]) && IsInside(triangle[1]) && IsInside(triangle[2]))
            return Append(triangle, 3);
        // Remembered so that a triangle that does not fit can give back the vertices it has
        // already added.
        const uint32_t vertexMark = m_Owner.m_OutputVertexCount;
        if (!ClipPolygon(triangle)) {
            m_Owner.m_OutputVertexCount = vertexMark;
            return false;
        }
        // Fewer than three corners means nothing of the triangle is visible. That counts as
        // success, so the run goes on with the next one.
        if (m_Input.size() < 3)
            return true;
        const size_t triangles = m_Input.size() - 2;
        // Room for the whole fan is checked before anything is written, so the Append calls below
        // cannot fail halfway through a polygon.
        if (m_Owner.m_OutputIndexCount + triangles * 3 > m_Owner.m_IndexCapacity) {
            m_Owner.m_OutputVertexCount = vertexMark;
            return false;
        }
        // The clipped polygon is convex, so a fan from its first corner covers it. Five corners
        // give three triangles: (0,1,2), (0,2,3) and (0,3,4).
        for (size_t i = 0; i < triangles; ++i) {
            const uint16_t fan[3] = {m_Input[0], m_Input[i + 1], m_Input[i + 2]};
            Append(fan, 3);
        }
        return true;
    }

private:
    const float* Position(uint16_t index) const
    {
        // The position is read from the very start of a vertex, as Intersect also assumes with its
        // offset of 0.
        return reinterpret_cast<const float*>(m_Vertices + size_t{index} * m_Owner.m_VertexSize);
    }

    bool IsInside(uint16_t index) const { return IsPointInFrustum(m_Planes, Position(index)); }

    // All or nothing: when the indices do not fit, neither the buffer nor the count changes.
    bool Append(const uint16_t* indices, uint32_t count)
    {
        if (m_Owner.m_OutputIndexCount + count > m_Owner.m_IndexCapacity)
            return false;
        std::memcpy(m_Indices + m_Owner.m_OutputIndexCount, indices, count * sizeof(uint16_t));
        m_Owner.m_OutputIndexCount += count;
        return true;
    }

    // Sutherland-Hodgman over the six planes; the result is left in m_Input. False when
    // the output vertices ran out.
    bool ClipPolygon(const uint16_t* triangle)
    {
        // m_Input is the polygon going into a plane and m_Output the one coming out. The swap
        // after each plane makes the result the next input without copying it.
        m_Input.assign(triangle, triangle + 3);
        for (const FrustumPlane& plane : m_Planes) {
            m_Output.clear();
            for (size_t i = 0; i < m_Input.size(); ++i) {
                const uint16_t a = m_Input[i];
                // The modulo closes the polygon: the last corner is paired with the first.
                const uint16_t b = m_Input[(i + 1) % m_Input.size()];
                const float distanceA = PlaneDistance(plane, Position(a));
                const float distanceB = PlaneDistance(plane, Position(b));
                // On the plane counts as outside here.
                const bool aInside = distanceA > 0.0f;
                const bool bInside = distanceB > 0.0f;
                if (aInside)
                    m_Output.push_back(a);
                // An edge that crosses the plane gets one new corner, pushed after a, which keeps
                // the winding order. Vertices are not shared between triangles: two neighbours cut
                // along a common edge each add their own.
                if (aInside != bInside) {
                    if (m_Owner.m_OutputVertexCount >= m_VertexLimit)
                        return false;
                    m_Output.push_back(Intersect(a, b, distanceA, distanceB));
                }
            }
            std::swap(m_Input, m_Output);
            if (m_Input.empty())
                break;
        }
        return true;
    }

    // The new vertex a fraction |dA| / (|dA| + |dB|) of the way from a to b; position,
    // normal and three texture-coordinate pairs are interpolated, other bytes left as they are.
    uint16_t Intersect(uint16_t a, uint16_t b, float distanceA, float distanceB)
    {
        // Called only when exactly one distance is above zero, so the divisor is never zero.
        // Distances of 3 and -1 give 3 / 4 = 0.75, three quarters of the way to b.
        const float f = std::fabs(distanceA) / (std::fabs(distanceA) + std::fabs(distanceB));
        // The caller has checked the count against m_VertexLimit, so the cast loses nothing and
        // the new slot lies within the buffer.
        const uint16_t index = static_cast<uint16_t>(m_Owner.m_OutputVertexCount++);
        const size_t size = m_Owner.m_VertexSize;
        const BYTE* from = m_Vertices + a * size;
        const BYTE* to = m_Vertices + b * size;
        BYTE* target = m_Vertices + index * size;
        const VertexLayout& layout = m_Owner.m_VertexLayout;
        Interpolate(target, from, to, 0, 3, f);
        // The normal is blended linearly and not normalised again, so it can come out shorter than
        // its two sources.
        Interpolate(target, from, to, layout.normalOffset, 3, f);
        Interpolate(target, from, to, layout.texCoordOffset, 6, f);
        return index;
    }

    static void Interpolate(BYTE* target, const BYTE* from, const BYTE* to, size_t offset, int count, float f)
    {
        for (int i = 0; i < count; ++i) {
            float a, b;
            // Copying through memcpy avoids any demand on the alignment of the offsets inside a
            // vertex.
            std::memcpy(&a, from + offset + i * sizeof(float), sizeof(float));
            std::memcpy(&b, to + offset + i * sizeof(float), sizeof(float));
            const float value = a + (b - a) * f;
            std::memcpy(target + offset + i * sizeof(float), &value, sizeof(float));
        }
    }

    FrustumClipping& m_Owner;
    BYTE* m_Vertices;
    uint16_t* m_Indices;
    // Held by reference, so the plane set has to outlive the run; in Clip both are locals of the
    // same call.
    const FrustumPlaneSet& m_Planes;
    uint32_t m_VertexLimit;
    Polygon m_Input;
    Polygon m_Output;
};

void FrustumClipping::Init(const std::shared_ptr<CManagedVertexBuffer>& vertices,
                           const std::shared_ptr<CManagedIndexBuffer>& indices)
{
    const DWORD fvf = vertices->GetFormat();
    m_VertexSize = vertices->GetElementSize();
    m_SourceVertexCount = vertices->GetElementCount();
    m_SourceIndexCount = indices->GetElementCount();
    m_VertexLayout = GetVertexLayout(fvf);
    // Both outputs get one and a half times the source size: 300 indices make room for 450, or 50
    // extra triangles. The product is formed in 64 bits so that it cannot overflow before the
    // division.
    m_IndexCapacity = static_cast<uint32_t>(uint64_t{m_SourceIndexCount} * 3 / 2);
    m_VertexCapacity = static_cast<uint32_t>(uint64_t{m_SourceVertexCount} * 3 / 2);
    m_OutputVertices = CVertexBufferManager::GetInstance()->Allocate(
        m_VertexCapacity * m_VertexSize, fvf, D3DUSAGE_DYNAMIC, D3DPOOL_SYSTEMMEM, true, "FrustumClipping");
    m_OutputIndices = CIndexBufferManager::GetInstance()->Allocate(
        m_IndexCapacity * 2, D3DFMT_INDEX16, D3DUSAGE_DYNAMIC, D3DPOOL_SYSTEMMEM, true, "FrustumClipping");
    m_VertexSource = vertices;
    const BYTE* sourceIndices = indices->GetData(false);
    // Zeroed first, so when the index data is unavailable each triangle names vertex 0 three times
    // and has no area.
    m_SourceIndices.assign(m_SourceIndexCount, 0);
    if (sourceIndices != nullptr)
        std::memcpy(m_SourceIndices.data(), sourceIndices, m_SourceIndexCount * sizeof(uint16_t));
}

void FrustumClipping::Clip(const D3DXMATRIX& world)
{
    // Set before any early return, so a Clip that cannot run leaves an index count of zero instead
    // of the previous result.
    m_OutputVertexCount = m_SourceVertexCount;
    m_OutputIndexCount = 0;
    if (m_pCamera == nullptr || m_VertexSource == nullptr || m_OutputVertices == nullptr ||
        m_OutputIndices == nullptr)
        return;

    // The planes come from the full world-view-projection product, so they lie in object space and
    // the source positions are tested without being transformed.
    const D3DXMATRIX transform = world * m_pCamera->GetViewMatrix() * m_pCamera->GetProjectionMatrix();
    FrustumPlaneSet planes;
    ExtractFrustumPlanes(planes, transform);

    const BYTE* source = m_VertexSource->GetData(false);
    BYTE* vertices = m_OutputVertices->GetData();
    auto* indices = reinterpret_cast<uint16_t*>(m_OutputIndices->GetData());
    if (source == nullptr || vertices == nullptr || indices == nullptr)
        return;
    std::memcpy(vertices, source, size_t{m_SourceVertexCount} * m_VertexSize);

    ClipRun run(*this, vertices, indices, planes);
    // A trailing incomplete triangle is ignored: with 8 indices the loop visits 0 and 3 and stops
    // at 6.
    for (uint32_t i = 0; i + 2 < m_SourceIndexCount; i += 3) {
        const uint16_t* triangle = &m_SourceIndices[i];
        // An index past the source vertices names nothing to draw.
        if (triangle[0] >= m_SourceVertexCount || triangle[1] >= m_SourceVertexCount ||
            triangle[2] >= m_SourceVertexCount)
            continue;
        // The first triangle that does not fit ends the run, even if a later one would fit. The
        // triangles already written stay complete.
        if (!run.AddTriangle(triangle))
            break;
    }
}
