// The line-triangle test, the triangle octree and the distance order of triangles.
#include "Engine/Scene/TriangleOctree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Checks triangle picking and triangle sorting on small shapes whose results can be worked out by
// hand. The line-triangle test is tried alone on the unit triangle below, then through octrees
// built over vertex positions and index triples. The octree cases pass the same position list to
// the build and to each query, since the triangles are only indices into it. The sorting case
// reorders an index buffer in place by distance from a point, after a world matrix has been
// applied.
const D3DXVECTOR3 kP0(0, 0, 0);
const D3DXVECTOR3 kP1(1, 0, 0);
const D3DXVECTOR3 kP2(0, 1, 0);

TEST(IntersectRayTriangleTest, LinesThroughTheTriangleHitOthersMiss)
{
    struct Case {
        const char* name;
        D3DXVECTOR3 origin;
        D3DXVECTOR3 direction;
        bool hit;
        D3DXVECTOR3 point;
    };
    // The direction stands for a whole line, so a triangle behind the origin counts as hit, and so
    // do points on an edge. The outside case fails because u + v = 0.75 + 0.75 = 1.5 exceeds 1.
    // The nearly parallel line starts inside the triangle and has a determinant of size 1e-8, so
    // only the limit on the determinant turns it into a miss.
    const Case cases[] = {
        {"in front", {0.25f, 0.25f, 5}, {0, 0, -1}, true, {0.25f, 0.25f, 0}},
        {"behind the origin", {0.25f, 0.25f, 5}, {0, 0, 1}, true, {0.25f, 0.25f, 0}},
        {"on the edge u = 0", {0, 0.5f, 1}, {0, 0, -1}, true, {0, 0.5f, 0}},
        {"on the edge u + v = 1", {0.5f, 0.5f, 1}, {0, 0, -1}, true, {0.5f, 0.5f, 0}},
        {"outside", {0.75f, 0.75f, 1}, {0, 0, -1}, false, {}},
        {"parallel to the plane", {0.25f, 0.25f, 1}, {1, 0, 0}, false, {}},
        {"nearly parallel (det below the limit)", {0.25f, 0.25f, 0}, {1, 0, 1e-8f}, false, {}},
    };
    for (const Case& c : cases) {
        D3DXVECTOR3 out(9, 9, 9);
        EXPECT_EQ(IntersectRayTriangle(&out, kP0, kP1, kP2, c.origin, c.direction), c.hit) << c.name;
        // The point is compared only for hits; what a miss leaves in the output is not part of the
        // test.
        if (c.hit) {
            EXPECT_NEAR(out.x, c.point.x, 1e-6f) << c.name;
            EXPECT_NEAR(out.y, c.point.y, 1e-6f) << c.name;
            EXPECT_NEAR(out.z, c.point.z, 1e-6f) << c.name;
        }
    }
}

TEST(TriangleOctreeTest, SingleTriangleIsARootLeaf)
{
    const std::vector<D3DXVECTOR3> positions = {{-5, -5, 0}, {5, -5, 0}, {0, 5, 0}};
    // The cube has edge length 10 around the origin, so it spans -5 to 5 and the triangle just
    // fits. The first line below meets the triangle at the origin, while the one at x = y = 20
    // passes outside the cube.
    const TriangleOctree root = TriangleOctree::Build(10, {0, 0, 0}, {{0, 1, 2}}, positions, 0);
    EXPECT_TRUE(root.children.empty());
    ASSERT_EQ(root.triangles.size(), 1u);
    D3DXVECTOR3 hit;
    EXPECT_TRUE(root.IntersectRay({0, 0, 10}, {0, 0, -1}, positions, &hit));
    EXPECT_FALSE(root.IntersectRay({20, 20, 10}, {0, 0, -1}, positions, &hit));
}

TEST(TriangleOctreeTest, ManyTrianglesSplitDownToTheDeepestLevelAndStillHit)
{
    // A fan of thin triangles around the origin: they all touch the centre cubes.
    std::vector<D3DXVECTOR3> positions = {{0, 0, 0}};
    std::vector<TriangleOctree::Triangle> triangles;
    // Each triangle adds two rim points of its own and shares only vertex 0: i = 0 gives {0, 1, 2}
    // and i = 15 gives {0, 31, 32}.
    for (uint32_t i = 0; i < 16; ++i) {
        const float a = float(i) / 16 * 6.2831855f;
        const float b = float(i + 1) / 16 * 6.2831855f;
        positions.push_back({4 * std::cos(a), 4 * std::sin(a), 0});
        positions.push_back({4 * std::cos(b), 4 * std::sin(b), 0});
        triangles.push_back({0, 2 * i + 1, 2 * i + 2});
    }
    const TriangleOctree root = TriangleOctree::Build(10, {0, 0, 0}, triangles, positions, 0);
    ASSERT_EQ(root.children.size(), 8u);
    // Halving the cube of size 10 gives children of size 5 with centres 2.5 from the origin along
    // each axis; index 7 is the one on the positive side of all three.
    EXPECT_EQ(root.children[7].centre, D3DXVECTOR3(2.5f, 2.5f, 2.5f));
    EXPECT_EQ(root.children[7].size, 5.0f);
    // The cubes with a corner at the origin: octant (+, +, +), then always (-, -, -).
    int depth = 0;
    // The child is picked before depth is raised, so the first step takes child 7 and later steps
    // take child 0, and depth ends as the number of levels below the root.
    for (const TriangleOctree* node = &root; !node->children.empty(); ++depth)
        node = &node->children[depth == 0 ? 7 : 0];
    EXPECT_EQ(depth, TriangleOctree::kMaxDepth) << "the origin's cube splits down to the limit";
    D3DXVECTOR3 hit;
    // The point (1, 0.5) lies at about 26.6 degrees, inside the second triangle of the fan, which
    // covers 22.5 to 45 degrees.
    ASSERT_TRUE(root.IntersectRay({1, 0.5f, 3}, {0, 0, -1}, positions, &hit));
    EXPECT_NEAR(hit.x, 1, 1e-5f);
    EXPECT_NEAR(hit.y, 0.5f, 1e-5f);
    EXPECT_NEAR(hit.z, 0, 1e-5f);
}

TEST(SortTrianglesByDistanceTest, FarFirstAndNearFirst)
{
    // Vertex positions along x at 0..5, stride 16 (position and 4 spare bytes).
    struct Vertex {
        float position[3];
        float spare;
    };
    std::vector<Vertex> vertices;
    for (int i = 0; i < 6; ++i)
        vertices.push_back({{float(i), 0, 0}, 0});
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // The three triangles cover x = 0 to 2, 3 to 5 and 1 to 3, with mean distances 1, 4 and 2 from
    // the origin.
    const std::vector<uint16_t> triangles = {0, 1, 2, 3, 4, 5, 1, 2, 3};
    std::vector<float> distances;

    std::vector<uint16_t> sorted = triangles;
    SortTrianglesByDistance({0, 0, 0}, identity, true, reinterpret_cast<const uint8_t*>(vertices.data()), 6,
                            sizeof(Vertex), sorted.data(), 3, distances);
    EXPECT_EQ(sorted, (std::vector<uint16_t>{3, 4, 5, 1, 2, 3, 0, 1, 2}));
    // The scratch buffer holds one distance per vertex, six here, and not one per triangle.
    EXPECT_EQ(distances.size(), 6u);

    D3DXMATRIX shift;
    D3DXMatrixTranslation(&shift, -10, 0, 0); // every vertex now lies at -10..-5: the order turns round
    // After the shift the mean distances are 9, 6 and 8 for the triangles starting at 0, 3 and 1,
    // so near first gives the same sequence as far first did before.
    SortTrianglesByDistance({0, 0, 0}, shift, false, reinterpret_cast<const uint8_t*>(vertices.data()), 6,
                            sizeof(Vertex), sorted.data(), 3, distances);
    EXPECT_EQ(sorted, (std::vector<uint16_t>{3, 4, 5, 1, 2, 3, 0, 1, 2}));
    // This call starts from the order the previous one left, which is exactly the reverse of the
    // one expected now.
    SortTrianglesByDistance({0, 0, 0}, identity, false, reinterpret_cast<const uint8_t*>(vertices.data()), 6,
                            sizeof(Vertex), sorted.data(), 3, distances);
    EXPECT_EQ(sorted, (std::vector<uint16_t>{0, 1, 2, 1, 2, 3, 3, 4, 5}));
}

} // namespace
