/*
 * Checks the manager's transforms, lights and user clip plane against the device. Transforms are
 * cached and forwarded, and a near-plane factor alters only the projection that the device
 * receives. Light slots follow the device, so the manager's copy changes only when the device call
 * succeeds. The clip plane is given in world space; while a vertex shader is bound it is carried
 * into clip space with the cached view and projection, and that result is kept until one of its
 * inputs changes.
 */
#include "support/GraphicsTestDevice.h"

#include "Platform/D3DX9Math.h"

#include <array>
#include <cmath>
#include <cstring>

using namespace GraphicsTest;

namespace {

using TransformTest = DeviceLayerTest;

// Returns the matrix by value, so that an expected projection can be built inside a comparison.
D3DXMATRIX Perspective(float fieldOfView, float aspect, float zNear, float zFar)
{
    D3DXMATRIX matrix;
    D3DXMatrixPerspectiveFovLH(&matrix, fieldOfView, aspect, zNear, zFar);
    return matrix;
}

// Reads the matrix from the device and not from the manager's cache, which lets a test tell the
// two apart.
D3DMATRIX DeviceTransform(IDirect3DDevice9* device, D3DTRANSFORMSTATETYPE type)
{
    D3DMATRIX matrix{};
    device->GetTransform(type, &matrix);
    return matrix;
}

// With the default tolerance of 0 the elements must be equal. A tolerance is needed where the two
// matrices were computed in different ways.
bool SameMatrix(const D3DMATRIX& a, const D3DMATRIX& b, float tolerance = 0.0f)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if (std::fabs(a.m[row][column] - b.m[row][column]) > tolerance)
                return false;
    return true;
}

TEST_F(TransformTest, UncachedTypesShareTheScratchMatrix)
{
    D3DXMATRIX translation;
    D3DXMatrixTranslation(&translation, 1, 2, 3);
    // D3DTS_WORLD3 is 259, so 260 is the first world matrix without a cache slot of its own.
    const auto world4 = static_cast<D3DTRANSFORMSTATETYPE>(260);
    EXPECT_EQ(manager->GetTransform(world4), manager->GetTransform(static_cast<D3DTRANSFORMSTATETYPE>(300)));
    EXPECT_NE(manager->GetTransform(world4), manager->GetTransform(D3DTS_WORLD3));
    EXPECT_NE(manager->GetTransform(D3DTS_TEXTURE7), manager->GetTransform(D3DTS_TEXTURE0));

    manager->SetTransform(world4, &translation);
    // Type 300 was never set. It shows the translation because it shares its storage with 260, so
    // a value read for such a type is whatever was stored last.
    EXPECT_TRUE(SameMatrix(*manager->GetTransform(static_cast<D3DTRANSFORMSTATETYPE>(300)), translation));
    EXPECT_TRUE(SameMatrix(DeviceTransform(device, world4), translation));
}

TEST_F(TransformTest, NearPlaneFactorPushesOutTheNearPlaneOnTheDeviceOnly)
{
    const D3DXMATRIX projection = Perspective(0.8f, 1.5f, 1.0f, 1000.0f);
    manager->SetTransform(D3DTS_PROJECTION, &projection);
    EXPECT_TRUE(SameMatrix(DeviceTransform(device, D3DTS_PROJECTION), projection));

    StartCallLog();
    // With a factor of 0.5 the near distance of 1.0 becomes 1.5, and the far distance stays at
    // 1000.
    manager->SetNearPlaneFactor(0.5f); // applies at once
    EXPECT_EQ(Calls(D3D9Call::SetTransform), 1u);
    EXPECT_TRUE(
        SameMatrix(DeviceTransform(device, D3DTS_PROJECTION), Perspective(0.8f, 1.5f, 1.5f, 1000.0f), 1e-3f));
    // The cache keeps the projection as the caller gave it. If the altered matrix were stored, a
    // later factor would be applied on top of the earlier one.
    EXPECT_TRUE(SameMatrix(*manager->GetTransform(D3DTS_PROJECTION), projection));

    manager->SetNearPlaneFactor(0.5f); // unchanged: no call
    EXPECT_EQ(Calls(D3D9Call::SetTransform), 1u);
    // Going back to 0 must give the exact original, hence the comparison without a tolerance.
    manager->SetNearPlaneFactor(0.0f);
    EXPECT_TRUE(SameMatrix(DeviceTransform(device, D3DTS_PROJECTION), projection));
}

TEST_F(TransformTest, LightSlotsFollowTheDevice)
{
    StartCallLog();
    // The slot is off already, so the manager answers S_OK by itself.
    EXPECT_EQ(manager->LightEnable(3, FALSE), S_OK);
    EXPECT_EQ(AllCalls(), 0u);
    EXPECT_EQ(manager->GetEnabledLightCount(), 0u);

    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_POINT;
    light.Range = 10.0f;
    light.Diffuse = {1, 0.5f, 0.25f, 1};
    EXPECT_EQ(manager->SetLight(3, &light), S_OK);
    D3DLIGHT9 copy{};
    EXPECT_EQ(manager->GetLight(3, &copy), E_FAIL); // copied, but not enabled
    EXPECT_EQ(copy.Diffuse.g, 0.5f);

    EXPECT_EQ(manager->LightEnable(3, TRUE), S_OK);
    EXPECT_EQ(manager->LightEnable(3, TRUE), S_OK);
    // The second enable found the slot on and was not forwarded, and the slot counts once.
    EXPECT_EQ(Calls(D3D9Call::LightEnable), 1u);
    EXPECT_EQ(manager->GetEnabledLightCount(), 1u);
    EXPECT_EQ(manager->GetLight(3, &copy), S_OK);

    Hooks().FailNext(D3D9Call::LightEnable, D3DERR_INVALIDCALL);
    EXPECT_EQ(manager->LightEnable(3, FALSE), D3DERR_INVALIDCALL);
    // The device refused the change, so the slot stays marked as enabled and the count stays at 1.
    EXPECT_TRUE(manager->IsLightEnabled(3));
    EXPECT_EQ(manager->GetEnabledLightCount(), 1u);

    Hooks().FailNext(D3D9Call::SetLight, D3DERR_INVALIDCALL);
    D3DLIGHT9 other = light;
    other.Range = 99.0f;
    EXPECT_EQ(manager->SetLight(3, &other), D3DERR_INVALIDCALL);
    manager->GetLight(3, &copy);
    // The refused light with range 99 did not replace the stored one.
    EXPECT_EQ(copy.Range, 10.0f);

    EXPECT_EQ(manager->LightEnable(3, FALSE), S_OK);
    EXPECT_EQ(manager->GetEnabledLightCount(), 0u);
}

// Adds a minimal vertex shader, because the form in which the plane is sent depends on whether one
// is bound.
class ClipPlaneTest : public DeviceLayerTest {
protected:
    void SetUp() override
    {
        DeviceLayerTest::SetUp();
        // vs_1_1 with nothing but the end token.
        static const DWORD kTokens[] = {0xFFFE0101, 0x0000FFFF};
        ASSERT_EQ(device->CreateVertexShader(kTokens, &shader), D3D_OK);
    }
    void TearDown() override
    {
        // The pointer is still null when SetUp failed before the shader was created. The shader
        // must go before the base class takes the device down.
        if (shader != nullptr)
            shader->Release();
        DeviceLayerTest::TearDown();
    }

    // Reads plane 0 from the device, in whichever form was sent last.
    std::array<float, 4> DevicePlane() const
    {
        std::array<float, 4> plane{};
        device->GetClipPlane(0, plane.data());
        return plane;
    }

    IDirect3DVertexShader9* shader = nullptr;
};

TEST_F(ClipPlaneTest, DisabledPlaneMakesNoCall)
{
    const float plane[4] = {0, 1, 0, -2};
    manager->SetClipPlane(plane);
    StartCallLog();
    // D3DRS_CLIPPLANEENABLE is still 0 here, so neither call has work to do, although a plane has
    // been set.
    EXPECT_FALSE(manager->UpdateClipPlane());
    EXPECT_FALSE(manager->ApplyClipSpacePlane());
    EXPECT_EQ(AllCalls(), 0u);
}

TEST_F(ClipPlaneTest, VertexShadersGetTheClipSpaceFormOnce)
{
    D3DXMATRIX view, projection;
    const D3DXVECTOR3 eye(0, 5, -10), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    projection = Perspective(0.8f, 1.0f, 1.0f, 100.0f);
    manager->SetTransform(D3DTS_VIEW, &view);
    manager->SetTransform(D3DTS_PROJECTION, &projection);
    // A plane holds a, b, c, d with ax + by + cz + d = 0, so 1 * y - 2 = 0 gives y = 2.
    const float world[4] = {0, 1, 0, -2}; // y = 2
    manager->SetClipPlane(world);
    manager->SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
    device->SetVertexShader(shader);

    // The result tells whether the clip-space form was sent by this call. The second call finds it
    // in place and returns false.
    EXPECT_TRUE(manager->UpdateClipPlane());
    EXPECT_FALSE(manager->UpdateClipPlane());

    // A point on the world plane lies on the clip-space plane after VIEW x PROJECTION.
    D3DXMATRIX viewProjection;
    D3DXMatrixMultiply(&viewProjection, &view, &projection);
    // Its y is 2, so it lies on the plane; x and z are free.
    const D3DXVECTOR3 onPlane(3, 2, 7);
    D3DXVECTOR4 clip;
    D3DXVec3Transform(&clip, &onPlane, &viewProjection);
    const auto plane = DevicePlane();
    EXPECT_NEAR(plane[0] * clip.x + plane[1] * clip.y + plane[2] * clip.z + plane[3] * clip.w, 0.0f, 1e-3f);

    // Without a vertex shader the world form comes back; the next shader draw switches again.
    device->SetVertexShader(nullptr);
    // False although the device plane does change: the result reports only a switch to the
    // clip-space form.
    EXPECT_FALSE(manager->UpdateClipPlane());
    EXPECT_EQ(DevicePlane(), (std::array<float, 4>{0, 1, 0, -2}));
    device->SetVertexShader(shader);
    EXPECT_TRUE(manager->UpdateClipPlane());
}

TEST_F(ClipPlaneTest, OnlyViewAndProjectionChangesTransformThePlaneAgain)
{
    D3DXMATRIX matrix;
    D3DXMatrixTranslation(&matrix, 1, 2, 3);
    EXPECT_TRUE(manager->TransformClipPlane()); // never computed yet
    EXPECT_FALSE(manager->TransformClipPlane());
    manager->SetTransform(D3DTS_WORLD, &matrix);
    // A world matrix plays no part in taking a world-space plane to clip space, so the earlier
    // result still holds.
    EXPECT_FALSE(manager->TransformClipPlane());
    manager->SetTransform(D3DTS_VIEW, &matrix);
    EXPECT_TRUE(manager->TransformClipPlane());
    manager->SetTransform(D3DTS_PROJECTION, &matrix);
    EXPECT_TRUE(manager->TransformClipPlane());
    const float plane[4] = {0, 0, 1, 0};
    manager->SetClipPlane(plane);
    // A new plane makes the kept result stale, just as a new view or projection does.
    EXPECT_TRUE(manager->TransformClipPlane());
}

TEST_F(ClipPlaneTest, UpdateKeepsNoReferenceToTheBoundShader)
{
    const float plane[4] = {1, 0, 0, 0};
    manager->SetClipPlane(plane);
    manager->SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
    device->SetVertexShader(shader);
    // AddRef returns the count after adding one, so one is taken off to get the count without this
    // probe.
    const ULONG before = shader->AddRef() - 1;
    shader->Release();
    // GetVertexShader in Direct3D adds a reference that the caller must release. Over 100 rounds a
    // reference kept per call would raise the count by 100.
    for (int i = 0; i < 100; ++i)
        manager->UpdateClipPlane();
    const ULONG after = shader->AddRef() - 1;
    shader->Release();
    EXPECT_EQ(after, before);
}

} // namespace
