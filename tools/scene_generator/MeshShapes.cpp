/*
 * Builds meshes from numbers alone: height grids, boxes, tapering tubes, rings, lathed surfaces
 * and upright cards. The shape functions fill a local MeshDesc with vertices through AddVertex,
 * join them four at a time through AddQuad and return it by value, so nothing is shared between
 * calls. AppendMesh then merges finished meshes into one. A mesh's vertexFormat must be set before
 * its first vertex, as it decides how many floats each vertex gets.
 */
#include "MeshShapes.h"

namespace SceneGen {

namespace {

// The count sits in bits 8 to 11: 0x212 >> 8 is 2, so two sets.
int TexCoordSets(int vertexFormat)
{
    return (vertexFormat >> 8) & 0xF;
}

// Set 1 takes (u1, v1); every other set (u, v).
void AddVertex(MeshDesc& mesh, Vec3 p, Vec3 n, double u, double v, double u1, double v1)
{
    // Position, normal, then one u, v pair per set, so a format with two sets gives 10 floats.
    // AppendMesh relies on the position coming first.
    std::vector<float> vertex{float(p.x), float(p.y), float(p.z), float(n.x), float(n.y), float(n.z)};
    for (int set = 0; set < TexCoordSets(mesh.vertexFormat); ++set) {
        vertex.push_back(float(set == 1 ? u1 : u));
        vertex.push_back(float(set == 1 ? v1 : v));
    }
    mesh.vertices.push_back(std::move(vertex));
}

void AddVertex(MeshDesc& mesh, Vec3 p, Vec3 n, double u, double v)
{
    AddVertex(mesh, p, n, u, v, u, v);
}

// The corners a, b, c, d go round the quad anticlockwise seen from its front (the side its
// normals point to). The scene's cameras show the z-up world unmirrored and the device culls
// the triangles it sees anticlockwise by default, so each triangle is written the other way
// round: clockwise from the front.
void AddQuad(MeshDesc& mesh, uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    // Both triangles share the diagonal a-c. Swapping any two corners of one of them turns it to
    // face the other way.
    mesh.indices.insert(mesh.indices.end(), {a, c, b, a, d, c});
}

} // namespace

// Makes (cells + 1) squared vertices centred on the origin; cells must be above zero. With cells 2
// and size 4 the step is 2, x and y take -2, 0 and 2, and the first quad joins vertices 0, 1, 4
// and 3.
MeshDesc GridMesh(int cells, double size, const HeightField& height, double tiles, int vertexFormat)
{
    MeshDesc mesh;
    mesh.vertexFormat = vertexFormat;
    const double step = size / cells;
    const double half = size / 2;
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i) {
            const double x = -half + i * step, y = -half + j * step;
            // Central differences, so at the border `height` is asked for points one step outside
            // the grid and must answer there too.
            const double dx = height(x + step, y) - height(x - step, y);
            const double dy = height(x, y + step) - height(x, y - step);
            // The slope's normal (-dx / 2step, -dy / 2step, 1) multiplied by 2step. A rise of 1
            // per unit along x with step 2 gives (-4, 0, 4), leaning back at 45 degrees.
            const Vec3 normal = Normalize({-dx, -dy, 2 * step});
            // v is flipped, 0 at the +y edge. Set 1 spans the whole grid once while the other sets
            // repeat `tiles` times.
            const double u = double(i) / cells, v = double(cells - j) / cells;
            AddVertex(mesh, {x, y, height(x, y)}, normal, tiles * u, tiles * v, u, v);
        }
    const auto row = uint32_t(cells + 1);
    for (uint32_t j = 0; j < uint32_t(cells); ++j)
        for (uint32_t i = 0; i < uint32_t(cells); ++i)
            AddQuad(mesh, j * row + i, j * row + i + 1, (j + 1) * row + i + 1, (j + 1) * row + i);
    return mesh;
}

// `h` holds half sizes and `c` the centre. The faces share no vertices, since a corner needs a
// different normal on each of its three faces.
MeshDesc BoxMesh(Vec3 h, Vec3 c)
{
    MeshDesc mesh;
    // Each face: its normal and two axes spanning it.
    const Vec3 faces[6][3] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
                              {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                              {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}};
    for (const auto& face : faces) {
        const auto base = uint32_t(mesh.vertices.size());
        // In every row of the table u x v equals n; that is what makes the corner order below
        // anticlockwise from outside.
        const Vec3 n = face[0], u = face[1], v = face[2];
        auto corner = [&](double su, double sv) {
            const Vec3 local = n + u * su + v * sv;
            return Vec3{c.x + local.x * h.x, c.y + local.y * h.y, c.z + local.z * h.z};
        };
        AddVertex(mesh, corner(-1, -1), n, 0, 1);
        AddVertex(mesh, corner(1, -1), n, 1, 1);
        AddVertex(mesh, corner(1, 1), n, 1, 0);
        AddVertex(mesh, corner(-1, 1), n, 0, 0);
        AddQuad(mesh, base, base + 1, base + 2, base + 3);
    }
    return mesh;
}

// An open tube without end caps, standing on `base`. `height` and `segments` must not be zero, as
// both are divisors.
MeshDesc CylinderMesh(double bottomRadius, double topRadius, double height, int segments, Vec3 base)
{
    MeshDesc mesh;
    // Tilts the normals to stay square to a tapering side: radii 2 and 1 over height 1 give slope
    // 1, so the normal rises at 45 degrees. Equal radii give level normals.
    const double slope = (bottomRadius - topRadius) / height;
    // The last column repeats the first one's position with u = 1; sharing the vertices would run
    // the texture backwards across the last segment.
    for (int i = 0; i <= segments; ++i) {
        const double angle = 2 * kPi * i / segments;
        const double c = Cos(angle), s = Sin(angle);
        const Vec3 normal = Normalize({c, s, slope});
        AddVertex(mesh, base + Vec3{c * bottomRadius, s * bottomRadius, 0}, normal, double(i) / segments, 1);
        AddVertex(mesh, base + Vec3{c * topRadius, s * topRadius, height}, normal, double(i) / segments, 0);
    }
    // Column i holds its bottom vertex at 2i and its top one at 2i + 1.
    for (uint32_t i = 0; i < uint32_t(segments); ++i)
        AddQuad(mesh, 2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1);
    return mesh;
}

MeshDesc CrossedQuadsMesh(double width, double height, int vertexFormat)
{
    MeshDesc mesh;
    mesh.vertexFormat = vertexFormat;
    const double w = width / 2;
    for (int quad = 0; quad < 2; ++quad) {
        // For both quads across x up equals the normal, so the triangles face the way the normals
        // point.
        const Vec3 across = quad == 0 ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        const Vec3 normal = quad == 0 ? Vec3{0, -1, 0} : Vec3{1, 0, 0};
        const auto base = uint32_t(mesh.vertices.size());
        AddVertex(mesh, across * -w, normal, 0, 1);
        AddVertex(mesh, across * w, normal, 1, 1);
        AddVertex(mesh, across * w + Vec3{0, 0, height}, normal, 1, 0);
        AddVertex(mesh, across * -w + Vec3{0, 0, height}, normal, 0, 0);
        AddQuad(mesh, base, base + 1, base + 2, base + 3);
    }
    return mesh;
}

// A wall seen from inside. `high` is asked at angle 0 and again at 2 pi, and must agree there for
// the top edge to close.
MeshDesc RingMesh(double radius, double low, const std::function<double(double angle)>& high, int segments)
{
    MeshDesc mesh;
    for (int i = 0; i <= segments; ++i) {
        const double angle = 2 * kPi * i / segments;
        const double c = Cos(angle), s = Sin(angle);
        const Vec3 inward{-c, -s, 0};
        AddVertex(mesh, {c * radius, s * radius, low}, inward, 4.0 * i / segments, 1);
        AddVertex(mesh, {c * radius, s * radius, high(angle)}, inward, 4.0 * i / segments, 0);
    }
    // Goes up before it goes along, the reverse of CylinderMesh's order, so the front is the inner
    // side.
    for (uint32_t i = 0; i < uint32_t(segments); ++i)
        AddQuad(mesh, 2 * i, 2 * i + 1, 2 * i + 3, 2 * i + 2);
    return mesh;
}

// Stands on z = 0, centred on x = 0 and facing -y.
MeshDesc QuadMesh(double width, double height)
{
    MeshDesc mesh;
    const double w = width / 2;
    const Vec3 normal{0, -1, 0};
    AddVertex(mesh, {-w, 0, 0}, normal, 0, 1);
    AddVertex(mesh, {w, 0, 0}, normal, 1, 1);
    AddVertex(mesh, {w, 0, height}, normal, 1, 0);
    AddVertex(mesh, {-w, 0, height}, normal, 0, 0);
    AddQuad(mesh, 0, 1, 2, 3);
    return mesh;
}

// `radius` is also asked for angles half a segment below 0 and above 2 pi, so it must repeat every
// full turn or the seam shows in shape and shading.
MeshDesc LatheMesh(int rings, int segments, double height,
                   const std::function<double(double angle, double t)>& radius, double uTiles, double vTiles)
{
    MeshDesc mesh;
    auto at = [&](double angle, double t) {
        const double r = radius(angle, t);
        return Vec3{Cos(angle) * r, Sin(angle) * r, t * height};
    };
    // Half a segment and half a ring, so the differences below span one whole step around each
    // vertex.
    const double da = kPi / segments, dt = 0.5 / rings;
    for (int ring = 0; ring <= rings; ++ring)
        for (int i = 0; i <= segments; ++i) {
            const double angle = 2 * kPi * i / segments, t = double(ring) / rings;
            const Vec3 round = at(angle + da, t) - at(angle - da, t);
            // t is held within 0 to 1, so the end rings use a one-sided difference; its shorter
            // length vanishes in Normalize. With 4 rings the bottom one compares t = 0 with t =
            // 0.125.
            const Vec3 up = at(angle, std::fmin(t + dt, 1.0)) - at(angle, std::fmax(t - dt, 0.0));
            // Round x up points outward. Where the radius is zero all round, the product is zero
            // and Normalize falls back to +z.
            AddVertex(mesh, at(angle, t), Normalize(Cross(round, up)), uTiles * i / segments,
                      vTiles * (1 - t));
        }
    const auto row = uint32_t(segments + 1);
    for (uint32_t ring = 0; ring < uint32_t(rings); ++ring)
        for (uint32_t i = 0; i < uint32_t(segments); ++i)
            AddQuad(mesh, ring * row + i, ring * row + i + 1, (ring + 1) * row + i + 1, (ring + 1) * row + i);
    return mesh;
}

// `base` is the middle of the lower edge. `along` and `up` should be unit vectors, as they are
// scaled directly by the sizes; u0 to u1 picks a strip of the texture's width.
MeshDesc CardMesh(Vec3 base, Vec3 along, Vec3 up, double width, double height, double u0, double u1,
                  int vertexFormat)
{
    MeshDesc mesh;
    mesh.vertexFormat = vertexFormat;
    const Vec3 normal = Normalize(Cross(along, up));
    const Vec3 half = along * (width / 2), top = up * height;
    AddVertex(mesh, base - half, normal, u0, 1);
    AddVertex(mesh, base + half, normal, u1, 1);
    AddVertex(mesh, base + half + top, normal, u1, 0);
    AddVertex(mesh, base - half + top, normal, u0, 0);
    AddQuad(mesh, 0, 1, 2, 3);
    return mesh;
}

// Only moves the part, so its normals stay valid. Vertices are copied as they are, so both meshes
// need the same vertex format, and `part` must not be `mesh` itself, which grows during the loop.
void AppendMesh(MeshDesc& mesh, const MeshDesc& part, Vec3 offset)
{
    // Taken before any vertex is added: with 4 vertices already present, the part's index 2
    // becomes 6.
    const auto base = uint32_t(mesh.vertices.size());
    for (std::vector<float> vertex : part.vertices) {
        vertex[0] += float(offset.x);
        vertex[1] += float(offset.y);
        vertex[2] += float(offset.z);
        mesh.vertices.push_back(std::move(vertex));
    }
    for (uint32_t index : part.indices)
        mesh.indices.push_back(base + index);
}

} // namespace SceneGen
