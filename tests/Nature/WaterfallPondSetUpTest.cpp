// The pond's set-up operations: the surface copy, the cases it refuses, the
// reflection-depth pass and the projection shift's own tuning keys.
#include "WaterfallPondFixture.h"

#include "Engine/Graphics/ManagedBuffer.h"
#include "Engine/Scene/Mesh.h"
#include "Platform/D3D9/D3D9TestHooks.h"

using namespace WaterTest;

namespace {

class WaterfallPondSetUpTest : public PondFixture {
protected:
    uint64_t IndexedDraws() { return Platform::GetDeviceStats(device).indexedDrawCalls; }
};

TEST_F(WaterfallPondSetUpTest, TheSurfaceIsTheFirstMeshPlacedInTheWorld)
{
    D3DXMATRIX moved;
    D3DXMatrixTranslation(&moved, 10.0f, -20.0f, 4.0f);
    water->SetLocalMatrix(moved);
    water->UpdateTransform(*D3DXMatrixIdentity(&moved));
    pond->SetWaterObject(water);
    const CWaterSurfaceObject& surface = pond->GetWaterSurface();
    EXPECT_EQ(surface.GetPosition(), D3DXVECTOR3(10.0f, -20.0f, 4.0f));
    EXPECT_EQ(surface.GetFVF(), 0x212u);
    EXPECT_EQ(surface.GetVertexCount(), 25u);
    EXPECT_EQ(surface.GetTriangleCount(), 32u);
    ASSERT_NE(surface.GetVertexRange(), nullptr);
    EXPECT_EQ(surface.GetVertexRange()->GetName(), "WaterSurfaceObject_Vertices");
    EXPECT_EQ(surface.GetIndexRange()->GetName(), "WaterSurfaceObject_Indices");
    EXPECT_EQ(surface.GetIndexRange()->GetSize(), 32u * 6u);
    // Positions moved, the rest of the vertex as the mesh has it.
    const BYTE* copy = surface.GetVertexRange()->GetData(false);
    const std::vector<BYTE>& source = water->GetMesh(0)->GetVertexData();
    const auto* position = reinterpret_cast<const float*>(copy);
    const auto* original = reinterpret_cast<const float*>(source.data());
    EXPECT_EQ(position[0], original[0] + 10.0f);
    EXPECT_EQ(position[1], original[1] - 20.0f);
    EXPECT_EQ(position[2], original[2] + 4.0f);
    EXPECT_EQ(std::memcmp(copy + 12, source.data() + 12, surface.GetStride() - 12), 0);
    // The depth pass cuts at the new water level.
    EXPECT_EQ(pond->GetClipPlane(), D3DXPLANE(0.0f, 0.0f, -1.0f, 4.0f));
}

TEST_F(WaterfallPondSetUpTest, WithoutACameraNothingIsDrawn)
{
    SetUpPond("MarlowenWater.fx", true, flat);
    pond->SetCamera(nullptr);
    const uint64_t before = IndexedDraws();
    EXPECT_EQ(RenderFrame(), S_OK);
    EXPECT_EQ(IndexedDraws(), before);
    // The build still ran: a camera later draws at once.
    EXPECT_NE(pond->GetEffect(), nullptr);
    pond->SetCamera(camera);
    EXPECT_EQ(RenderFrame(), S_OK);
    EXPECT_GT(IndexedDraws(), before);
}

TEST_F(WaterfallPondSetUpTest, ABumpIndexOutsideTheLayersIsIgnored)
{
    SetUpPond("MarlowenWater.fx", false, flat);
    ASSERT_EQ(RenderFrame(), S_OK);
    pond->SetBumpTexture(waves, -1);
    pond->SetBumpTexture(waves, 3);
    for (const EWaterParameter bump :
         {EWaterParameter::TextureBump, EWaterParameter::TextureBump1, EWaterParameter::TextureBump2}) {
        IDirect3DBaseTexture9* bound = nullptr;
        pond->GetEffect()->GetTexture(pond->GetParameterHandle(bump), &bound);
        EXPECT_EQ(bound, flat);
        if (bound != nullptr)
            bound->Release();
    }
}

// An effect without a technique compiles, but its Begin fails: the water is not drawn.
TEST_F(WaterfallPondSetUpTest, AFailedBeginDrawsNothing)
{
    WriteStorageFile("water.fx", "float4 fogColor : FogColor;\n");
    SetUpPond("water.fx", false, flat);
    const uint64_t before = IndexedDraws();
    EXPECT_EQ(RenderFrame(), S_OK);
    ASSERT_NE(pond->GetEffect(), nullptr) << pond->GetCompileErrors();
    EXPECT_EQ(IndexedDraws(), before);
    EXPECT_EQ(pond->GetEffect()->Begin(nullptr, 0), D3DERR_INVALIDCALL); // and it was left unbegun
}

TEST_F(WaterfallPondSetUpTest, TheReflectionDepthPassDrawsTheObjectsAboveWithTheMirroredCamera)
{
    SetUpPond("MarlowenWater.fx", true, flat);
    pond->SetUseReflectionDepth(true);
    pond->AddReflectionDepthObject(post);
    EXPECT_EQ(pond->GetReflectionDepthTexture(), nullptr); // not initialised yet
    const uint64_t before = IndexedDraws();
    ASSERT_EQ(RenderFrame(), S_OK);
    ASSERT_NE(pond->GetEffect(), nullptr) << pond->GetCompileErrors();
    EXPECT_NE(pond->GetReflectionDepthTexture(), nullptr);
    EXPECT_FALSE(camera->IsMirrorMode());
    // Post (mirrored), rock and post (depth), the water.
    EXPECT_EQ(IndexedDraws() - before, 4u);
    // The depth pass runs last: the plane keeps what is below the water.
    EXPECT_EQ(pond->GetClipPlane(), D3DXPLANE(0.0f, 0.0f, -1.0f, 0.0f));
}

TEST_F(WaterfallPondSetUpTest, TheProjectionShiftHasKeysOfItsOwn)
{
    pond->RegisterTuning("Water", &tuning, true);
    EXPECT_FALSE(tuning.HasParameter("Water.ProjectionShift.X"));
    pond->RegisterProjectionShiftTuning("Water", &tuning);
    EXPECT_EQ(*tuning.GetValuePtr("Water.ProjectionShift.X"), 0.0f);
    *tuning.GetValuePtr("Water.ProjectionShift.Y") = 0.2f;
    tuning.NotifyChange("Water.ProjectionShift.Y", 0.2f);
    EXPECT_EQ(pond->GetProjectionShift(), D3DXVECTOR4(0.0f, 0.2f, 0.0f, 0.0f));
    // Registering the pond's keys again keeps the shift's binding.
    pond->RegisterTuning("Water", &tuning, true);
    EXPECT_EQ(tuning.CountHandlers("Water.ProjectionShift.X"), 1u);
}

} // namespace
