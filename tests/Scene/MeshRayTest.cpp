// Ray tests of meshes (every triangle or the triangle octree) and the distance order of
// their triangles in the index range.
#include "Engine/Scene/Mesh.h"
#include "MeshTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace MeshTest;

// Triangle 0 at z = 0, triangle 1 at z = 5, both over the unit corner at the origin.
std::vector<Vertex112> TwoLayers()
{
    // The layers share no vertices, so indices 0 to 2 belong to the lower triangle and 3 to 5 to
    // the upper one, and a reordered index list shows directly which layer comes first.
    return {{{0, 0, 0}, {0, 0, 1}, {0, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 0}}, {{0, 1, 0}, {0, 0, 1}, {0, 0}},
            {{0, 0, 5}, {0, 0, 1}, {0, 0}}, {{1, 0, 5}, {0, 0, 1}, {0, 0}}, {{0, 1, 5}, {0, 0, 1}, {0, 0}}};
}

class MeshRayTest : public MeshFixture {
protected:
    Mesh* Build(const std::vector<Vertex112>& vertices, const std::vector<uint16_t>& indices)
    {
        return Hold(new Mesh(Record112(vertices, indices), scene.get(), owner.get(), 0, false));
    }

    static D3DXMATRIX Translation(float x, float y, float z)
    {
        D3DXMATRIX m;
        D3DXMatrixTranslation(&m, x, y, z);
        return m;
    }
};

TEST_F(MeshRayTest, EveryTriangleTestedAndTheNearestHitWins)
{
    Mesh* mesh = Build(TwoLayers(), {0, 1, 2, 3, 4, 5});
    D3DXVECTOR3 point;
    // No triangle has this number, so a call that fails to write the result is noticed.
    uint32_t triangle = 99;
    const D3DXMATRIX world = Translation(10, 0, 0);
    // The world moves the mesh by 10 in x, so the ray passes the local point (0.25, 0.25), inside
    // both triangles. From z = 20 the upper layer is 15 away and the lower one 20, so triangle 1
    // wins.
    ASSERT_TRUE(mesh->IntersectRay(&point, &triangle, {10.25f, 0.25f, 20}, {0, 0, -1}, world));
    EXPECT_EQ(triangle, 1u);
    EXPECT_EQ(point, D3DXVECTOR3(10.25f, 0.25f, 5));
    // Both layers now lie behind the origin, at -25 (z = 5) and -20 (z = 0) along the ray. The
    // nearer one by distance wins, triangle 0; the smallest signed value would have picked
    // triangle 1.
    ASSERT_TRUE(mesh->IntersectRay(&point, &triangle, {10.25f, 0.25f, -20}, {0, 0, -1}, world))
        << "a whole line: behind the origin counts";
    EXPECT_EQ(triangle, 0u);
    EXPECT_FALSE(mesh->IntersectRay(&point, {0.25f, 0.25f, 20}, {0, 0, -1}, world)) << "placed by the world";
}

TEST_F(MeshRayTest, OctreeCoversTheCornersAndFindsTheSameTriangles)
{
    Mesh* mesh = Build({{{-5, -5, 0}, {0, 0, 1}, {0, 0}},
                        {{5, -5, 0}, {0, 0, 1}, {0, 0}},
                        {{0, 5, 0}, {0, 0, 1}, {0, 0}},
                        {{0, 0, 3}, {0, 0, 1}, {0, 0}}},
                       {0, 1, 2, 0, 1, 3});
    mesh->BuildTriangleOctree();
    const TriangleOctree& root = mesh->GetTriangleOctree();
    // The largest absolute coordinate is 5 and the cube about the local origin is twice that wide,
    // 10. It is not the centre of the bounds, which would have z = 1.5. The single triangle
    // further down reaches 2 and gets 4.
    EXPECT_EQ(root.size, 10.0f);
    EXPECT_EQ(root.centre, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(root.children.size(), 8u);

    D3DXVECTOR3 point;
    const D3DXMATRIX world = Translation(0, 0, -50);
    // At y = 2 the first triangle spans x from -1.5 to 1.5, so x = 1 hits it, while the second
    // ends at y = 0. The hit at local z = 0 is reported in world space, at -50.
    ASSERT_TRUE(mesh->IntersectRay(&point, {1, 2, 0}, {0, 0, -1}, world));
    EXPECT_NEAR(point.x, 1, 1e-4f);
    EXPECT_NEAR(point.y, 2, 1e-4f);
    EXPECT_NEAR(point.z, -50, 1e-4f);
    EXPECT_FALSE(mesh->IntersectRay(&point, {30, 30, 0}, {0, 0, -1}, world));
}

TEST_F(MeshRayTest, SingleTriangleMeshHasARootLeaf)
{
    Mesh* mesh = Build(
        {{{-1, 0, 0}, {0, 0, 1}, {0, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 0}}, {{0, 2, 0}, {0, 0, 1}, {0, 0}}},
        {0, 1, 2});
    mesh->BuildTriangleOctree();
    // One triangle is not worth splitting: the root keeps it itself, where the two triangles above
    // gave it eight children.
    EXPECT_TRUE(mesh->GetTriangleOctree().children.empty());
    EXPECT_EQ(mesh->GetTriangleOctree().triangles.size(), 1u);
    EXPECT_EQ(mesh->GetTriangleOctree().size, 4.0f);
}

TEST_F(MeshRayTest, FarFirstSortingReordersTheIndexRangeOnly)
{
    Mesh* mesh = Build(TwoLayers(), {0, 1, 2, 3, 4, 5});
    // Seen from z = -10 the layers are 10 and 15 away, and true puts the farther one first.
    mesh->SortTriangles({0, 0, -10}, Translation(0, 0, 0), true);
    const auto range = Values<uint16_t>(mesh->GetIndexRange()->GetData(false), 6);
    EXPECT_EQ(range, (std::vector<uint16_t>{3, 4, 5, 0, 1, 2})) << "the layer at z = 5 is farther";
    EXPECT_FALSE(mesh->GetIndexRange()->IsUploaded()) << "marked for upload";
    // The mesh's own index list must keep the order it was built with; only the copy in the range
    // is sorted.
    EXPECT_EQ(mesh->GetIndexData(), (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));
    // False puts the nearer layer first, which here is also the order the mesh was built with.
    mesh->SortTriangles({0, 0, -10}, Translation(0, 0, 0), false);
    EXPECT_EQ(Values<uint16_t>(mesh->GetIndexRange()->GetData(false), 6),
              (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));
}

} // namespace
