/*
 * Checks the clipping of triangles against a box-shaped view frustum by comparing the output
 * buffers with results worked out by hand. Each test hands a small mesh to Clip, which fills
 * managed source buffers, sets up a new clipper with them and runs it; OutputIndices and
 * OutputVertex read the result back. Source vertices stay at the front of the output and cut
 * points are appended after them. The output ranges hold 1.5 times the source counts, which
 * decides how many cut triangles fit.
 */
#include "Engine/Scene/FrustumClipping.h"
#include "Engine/Graphics/ManagedBuffer.h"
#include "Engine/Scene/Camera.h"
#include "support/GraphicsTestDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Position, normal and three texture-coordinate pairs: 48 bytes.
constexpr DWORD kFormat = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX3;
struct Vertex {
    float position[3];
    float normal[3];
    float uv[6];
};
// Clip copies the vertices as raw bytes into a buffer of kFormat, so the struct must be exactly 12
// + 12 + 24 bytes without padding.
static_assert(sizeof(Vertex) == 48);

Vertex At(float x, float y, float z)
{
    return {{x, y, z}, {0, 0, 1}, {x, y, 0, 0, 0, 0}};
}

struct Deleter {
    void operator()(Object* object) const { delete object; }
};

class FrustumClippingTest : public GraphicsTest::DeviceLayerTest {
protected:
    void SetUp() override
    {
        DeviceLayerTest::SetUp();
        // The box x, y in [-1, 1], z in [0, 1] of an orthographic 2 x 2 camera.
        camera.reset(new Camera("ClipCamera"));
        camera->SetOrthoSize(2, 2);
        camera->SetNearPlane(0);
        camera->SetFarPlane(1);
        camera->SetOrthographic(true);
        // An unturned camera looks along -z; negating its z axis makes it look along +z, so depths
        // 0 to 1 lie inside. The matrix is written directly, hence the UpdateView call after it.
        camera->GetWorldMatrix()._33 = -1.0f;
        camera->UpdateView();
        D3DXMatrixIdentity(&world);
    }
    void TearDown() override
    {
        // The clipper was given a bare pointer to the camera and works with buffers, so it goes
        // before both the camera and the device layer.
        clipping.reset();
        camera.reset();
        DeviceLayerTest::TearDown();
    }

    void Clip(const std::vector<Vertex>& vertices, const std::vector<uint16_t>& indices)
    {
        auto vertexRange = CVertexBufferManager::GetInstance()->Allocate(
            static_cast<UINT>(vertices.size() * sizeof(Vertex)), kFormat, 0, D3DPOOL_MANAGED, false, "mesh");
        std::memcpy(vertexRange->GetData(), vertices.data(), vertices.size() * sizeof(Vertex));
        auto indexRange = CIndexBufferManager::GetInstance()->Allocate(
            static_cast<UINT>(indices.size() * 2), D3DFMT_INDEX16, 0, D3DPOOL_MANAGED, false, "mesh");
        std::memcpy(indexRange->GetData(), indices.data(), indices.size() * 2);
        clipping = std::make_unique<FrustumClipping>();
        clipping->SetCamera(camera.get());
        clipping->Init(vertexRange, indexRange);
        clipping->Clip(world);
    }

    std::vector<uint16_t> OutputIndices() const
    {
        const auto* data = reinterpret_cast<const uint16_t*>(clipping->GetIndexBuffer()->GetData(false));
        return std::vector<uint16_t>(data, data + clipping->GetOutputIndexCount());
    }
    Vertex OutputVertex(uint32_t index) const
    {
        Vertex vertex;
        std::memcpy(&vertex, clipping->GetVertexBuffer()->GetData(false) + index * sizeof(Vertex),
                    sizeof(Vertex));
        return vertex;
    }

    std::unique_ptr<Camera, Deleter> camera;
    std::unique_ptr<FrustumClipping> clipping;
    D3DXMATRIX world;
};

TEST_F(FrustumClippingTest, OutputRangesAreDynamicSystemMemoryOfTheirOwn)
{
    Clip({At(0, 0, 0.5f), At(0.5f, 0, 0.5f), At(0, 0.5f, 0.5f), At(0.1f, 0.1f, 0.5f)}, {0, 1, 2, 1, 2, 3});
    auto vertices = clipping->GetVertexBuffer();
    auto indices = clipping->GetIndexBuffer();
    EXPECT_EQ(vertices->GetSize(), 6u * sizeof(Vertex)) << "1.5 times the source vertices";
    EXPECT_EQ(indices->GetSize(), 9u * 2);
    EXPECT_EQ(vertices->GetUsage(), DWORD{D3DUSAGE_DYNAMIC});
    EXPECT_EQ(vertices->GetPool(), D3DPOOL_SYSTEMMEM);
    EXPECT_TRUE(vertices->IsSeparate());
    EXPECT_EQ(vertices->GetFormat(), kFormat);
    EXPECT_EQ(indices->GetFormat(), D3DFMT_INDEX16);
    EXPECT_EQ(vertices->GetName(), "FrustumClipping");
}

TEST_F(FrustumClippingTest, WhollyInsideOrOutside)
{
    Clip({At(0, 0, 0.5f), At(0.5f, 0, 0.5f), At(0, 0.5f, 0.5f)}, {0, 1, 2});
    EXPECT_EQ(OutputIndices(), (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_EQ(clipping->GetOutputVertexCount(), 3u);

    Clip({At(5, 5, 0.5f), At(6, 5, 0.5f), At(5, 6, 0.5f)}, {0, 1, 2});
    EXPECT_EQ(clipping->GetOutputIndexCount(), 0u);
    EXPECT_EQ(clipping->GetOutputVertexCount(), 3u);
}

TEST_F(FrustumClippingTest, OneCornerOutsideGivesAQuadrilateral)
{
    // A second triangle wholly inside gives the output room for the cut.
    Clip({At(0, 0, 0.5f), At(2, 0, 0.5f), At(0, 0.5f, 0.5f), At(-0.5f, 0, 0.5f), At(-0.5f, -0.5f, 0.5f),
          At(0, -0.5f, 0.5f)},
         {0, 1, 2, 3, 4, 5});
    // Corner 1 at x = 2 lies beyond the plane x = 1. Halfway along edges 0-1 and 1-2 the cut
    // creates vertex 6 at (1, 0) and vertex 7 at (1, 0.25), and the quadrilateral 0, 6, 7, 2 is
    // split into two triangles. With the untouched second triangle the nine indices fill the range
    // of 6 * 1.5 exactly.
    EXPECT_EQ(OutputIndices(), (std::vector<uint16_t>{0, 6, 7, 0, 7, 2, 3, 4, 5}));
    EXPECT_EQ(clipping->GetOutputVertexCount(), 8u);
    const Vertex first = OutputVertex(6);
    EXPECT_FLOAT_EQ(first.position[0], 1.0f);
    EXPECT_FLOAT_EQ(first.position[1], 0.0f);
    EXPECT_FLOAT_EQ(first.uv[0], 1.0f) << "texture coordinates are interpolated too";
    EXPECT_FLOAT_EQ(first.normal[2], 1.0f);
    const Vertex second = OutputVertex(7);
    EXPECT_FLOAT_EQ(second.position[0], 1.0f);
    EXPECT_FLOAT_EQ(second.position[1], 0.25f);
}

TEST_F(FrustumClippingTest, ATriangleThatDoesNotFitIsLeftOut)
{
    // One triangle: room for 4 vertices, and the cut needs 5.
    Clip({At(0, 0, 0.5f), At(2, 0, 0.5f), At(0, 0.5f, 0.5f)}, {0, 1, 2});
    // The triangle is dropped whole and no half-finished cut is left behind, so the count stays at
    // the three source vertices.
    EXPECT_EQ(clipping->GetOutputIndexCount(), 0u);
    EXPECT_EQ(clipping->GetOutputVertexCount(), 3u);
}

TEST_F(FrustumClippingTest, ACornerOnAPlaneKeepsTheTriangleWhole)
{
    // The corner at x = 1 lies exactly on the right plane and counts as inside, so no cut vertices
    // appear.
    Clip({At(0, 0, 0.5f), At(1, 0, 0.5f), At(0, 0.5f, 0.5f)}, {0, 1, 2});
    EXPECT_EQ(OutputIndices(), (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_EQ(clipping->GetOutputVertexCount(), 3u);
}

TEST_F(FrustumClippingTest, TheWorldMatrixMovesTheMeshIntoTheFrustum)
{
    D3DXMatrixTranslation(&world, 10, 0, 0);
    Clip({At(-10, 0, 0.5f), At(-9.5f, 0, 0.5f), At(-10, 0.5f, 0.5f)}, {0, 1, 2});
    EXPECT_EQ(clipping->GetOutputIndexCount(), 3u);
}

TEST_F(FrustumClippingTest, OutputStopsAtItsCapacity)
{
    // Four triangles, each cut by the right plane: every one needs two new vertices and
    // six indices, but the ranges hold 18 of each.
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    for (uint16_t t = 0; t < 4; ++t) {
        // Heights run from -0.8 up to 0.6, inside the box, so the right plane is the only one that
        // cuts.
        const float y = -0.8f + 0.4f * t;
        vertices.insert(vertices.end(), {At(0, y, 0.5f), At(2, y, 0.5f), At(0, y + 0.2f, 0.5f)});
        indices.insert(indices.end(), {uint16_t(3 * t), uint16_t(3 * t + 1), uint16_t(3 * t + 2)});
    }
    Clip(vertices, indices);
    // Three triangles use 12 + 3 * 2 = 18 vertices and 3 * 6 = 18 indices, so the fourth is left
    // out.
    EXPECT_EQ(clipping->GetOutputIndexCount(), 18u);
    EXPECT_EQ(clipping->GetOutputVertexCount(), 18u);
    for (uint16_t index : OutputIndices())
        EXPECT_LT(index, 18u);
}

TEST_F(FrustumClippingTest, IndicesPastTheVerticesAreSkipped)
{
    // Index 7 points past the three vertices. It costs only its own triangle; the valid one after
    // it is still output.
    Clip({At(0, 0, 0.5f), At(0.5f, 0, 0.5f), At(0, 0.5f, 0.5f)}, {0, 1, 7, 0, 1, 2});
    EXPECT_EQ(OutputIndices(), (std::vector<uint16_t>{0, 1, 2}));
}

} // namespace
