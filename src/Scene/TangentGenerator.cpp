// Per-triangle texture axes gathered per vertex into groups of agreeing frames; each
// group beyond a vertex's first becomes a new vertex at the end of the list.
#include "Engine/Scene/TangentGenerator.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace {

using Vec3 = std::array<float, 3>;

Vec3 Sub(const float* a, const float* b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

float Dot(const Vec3& a, const Vec3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Vec3 Normalized(const Vec3& v, const Vec3& fallback)
{
    const float length = std::sqrt(Dot(v, v));
    // Written as a negated comparison so that a NaN length also takes the fallback.
    if (!(length > 1e-20f))
        return fallback;
    return {v[0] / length, v[1] / length, v[2] / length};
}

// The texture's s and t axes over one triangle, scaled by its area.
struct FaceFrame {
    Vec3 tangent{};
    Vec3 binormal{};
};

// Solves e1 = s1 * T + t1 * B and e2 = s2 * T + t2 * B for the axes T and B. With (s1, t1) = (1,
// 0) and (s2, t2) = (0, 1), det is 1, T is e1 and B is e2.
FaceFrame ComputeFaceFrame(const TangentVertex& a, const TangentVertex& b, const TangentVertex& c)
{
    const Vec3 e1 = Sub(b.position, a.position);
    const Vec3 e2 = Sub(c.position, a.position);
    const float s1 = b.s - a.s, t1 = b.t - a.t;
    const float s2 = c.s - a.s, t2 = c.t - a.t;
    const float det = s1 * t2 - s2 * t1;
    FaceFrame frame;
    // Texture coordinates that collapse to a line or point give no axes. The zero frame returned
    // here agrees with every group, so such a triangle never splits a vertex.
    if (std::fabs(det) < 1e-20f)
        return frame;
    const float area = std::sqrt(Dot(Cross(e1, e2), Cross(e1, e2))) * 0.5f;
    Vec3 tangent, binormal;
    for (int k = 0; k < 3; ++k) {
        tangent[k] = (e1[k] * t2 - e2[k] * t1) / det;
        binormal[k] = (e2[k] * s1 - e1[k] * s2) / det;
    }
    // The solved lengths depend on the texture's scale, so they are dropped and only the area
    // weights the sum: a triangle with twice the area pulls twice as hard.
    tangent = Normalized(tangent, {0, 0, 0});
    binormal = Normalized(binormal, {0, 0, 0});
    for (int k = 0; k < 3; ++k) {
        frame.tangent[k] = tangent[k] * area;
        frame.binormal[k] = binormal[k] * area;
    }
    return frame;
}

// The frames around one vertex that agree with each other.
struct FrameGroup {
    uint32_t vertex = 0;
    Vec3 tangent{};
    Vec3 binormal{};
    // Index of the next group of the same input vertex; UINT32_MAX ends the chain.
    uint32_t next = UINT32_MAX;
};

// A zero tangent on either side counts as agreement, which lets the first real face fill an empty
// group. Otherwise both axes must lie within 90 degrees of the group's sums, so a mirrored face,
// with one axis reversed, is refused.
bool Agrees(const FrameGroup& group, const FaceFrame& face)
{
    const bool noFace = Dot(face.tangent, face.tangent) == 0.0f;
    const bool noGroup = Dot(group.tangent, group.tangent) == 0.0f;
    if (noFace || noGroup)
        return true;
    return Dot(group.tangent, face.tangent) > 0.0f && Dot(group.binormal, face.binormal) > 0.0f;
}

void Add(Vec3& sum, const Vec3& value)
{
    for (int k = 0; k < 3; ++k)
        sum[k] += value[k];
}

void WriteFrame(TangentVertex& vertex, const FrameGroup& group)
{
    const Vec3 normal = Normalized({vertex.normal[0], vertex.normal[1], vertex.normal[2]}, {0, 0, 1});
    Vec3 tangent = group.tangent;
    const float along = Dot(tangent, normal);
    for (int k = 0; k < 3; ++k)
        tangent[k] -= normal[k] * along;
    // What is left after removing the part along the normal may be zero. The fallback is then a
    // direction perpendicular to the normal, or the x axis when the normal runs along y and the
    // cross product vanishes.
    tangent = Normalized(tangent, Normalized(Cross({0, 1, 0}, normal), {1, 0, 0}));
    Vec3 binormal = Cross(normal, tangent);
    // The cross product gives one orientation only; the sign turns the binormal to the side of the
    // gathered one, -1 marking mirrored texture.
    const float handedness = Dot(binormal, group.binormal) < 0.0f ? -1.0f : 1.0f;
    for (int k = 0; k < 3; ++k) {
        vertex.tangent[k] = tangent[k];
        vertex.binormal[k] = binormal[k] * handedness;
    }
    vertex.handedness = handedness;
}

} // namespace

// Rewrites indices in place and fills mapping with the input vertex behind each output vertex. If
// vertex 2 of 4 splits, the new vertex is 4, the disagreeing corners point to 4 and mapping[4] is
// 2.
void GenerateTangents(std::vector<TangentVertex>& vertices, std::vector<uint32_t>& indices,
                      std::vector<uint32_t>& mapping)
{
    const size_t inputCount = vertices.size();
    // Group g < inputCount is vertex g's first group; more groups are chained behind it.
    std::vector<FrameGroup> groups(inputCount);
    for (size_t v = 0; v < inputCount; ++v)
        groups[v].vertex = static_cast<uint32_t>(v);
    for (size_t first = 0; first + 2 < indices.size(); first += 3) {
        uint32_t* corner = &indices[first];
        // A triangle with an index out of range adds nothing and keeps its indices as they were.
        if (corner[0] >= inputCount || corner[1] >= inputCount || corner[2] >= inputCount)
            continue;
        const FaceFrame face =
            ComputeFaceFrame(vertices[corner[0]], vertices[corner[1]], vertices[corner[2]]);
        for (int k = 0; k < 3; ++k) {
            uint32_t g = corner[k];
            while (!Agrees(groups[g], face) && groups[g].next != UINT32_MAX)
                g = groups[g].next;
            if (!Agrees(groups[g], face)) {
                FrameGroup split;
                // The group's position in the list is also its output vertex number, so groups
                // must be appended in this order and never removed. Links are indices because
                // push_back may move the list.
                split.vertex = static_cast<uint32_t>(groups.size());
                groups[g].next = split.vertex;
                g = split.vertex;
                groups.push_back(split);
            }
            Add(groups[g].tangent, face.tangent);
            Add(groups[g].binormal, face.binormal);
            corner[k] = groups[g].vertex;
        }
    }
    mapping.resize(groups.size());
    vertices.resize(groups.size());
    for (size_t v = 0; v < inputCount; ++v) {
        mapping[v] = static_cast<uint32_t>(v);
        for (uint32_t g = groups[v].next; g != UINT32_MAX; g = groups[g].next) {
            mapping[g] = static_cast<uint32_t>(v);
            // The copy brings position, normal and texture coordinates; WriteFrame needs that
            // normal, so it runs only after all copies are made.
            vertices[g] = vertices[v];
        }
    }
    for (size_t g = 0; g < groups.size(); ++g)
        WriteFrame(vertices[g], groups[g]);
}
