/*
 * Checks how a camera turns its lens, world matrix and optional target into view, projection and
 * frustum planes. Most tests write the world matrix through the reference the camera returns, call
 * UpdateView and compare the result with matrices built by D3DX or written out by hand. Other
 * tests feed in serialized records, or move a test clock and the global timer to follow a fade.
 * The device tests go through Apply, which also publishes the camera and its planes as static
 * state shared by all cameras.
 */
#include "Engine/Scene/Camera.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/Timers/GlobalTimer.h"
#include "Platform/Win32/TestClock.h"
#include "SceneTestSupport.h"
#include "support/GraphicsTestDevice.h"

#include "Scene.pb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using SceneTest::ExpectMatrixNear;
using SceneTest::Translation;

// Deletion goes through the base class Object, which needs a virtual destructor there for the
// camera's own to run.
struct Deleter {
    void operator()(Object* object) const { delete object; }
};
using CameraPtr = std::unique_ptr<Camera, Deleter>;

CameraPtr MakeCamera(const std::string& name = "Camera01")
{
    return CameraPtr(new Camera(name));
}

// Builds the expected projection with D3DX from a vertical field of view in radians, so the
// comparison does not lean on the camera's own arithmetic.
D3DXMATRIX Perspective(float fov, float aspect, float zNear, float zFar)
{
    D3DXMATRIX m;
    D3DXMatrixPerspectiveFovLH(&m, fov, aspect, zNear, zFar);
    return m;
}

// Makes a serialized camera with just a name and a projection. The 16 values go in row by row:
// index 6 is row 1, column 2.
ScenePack::Camera CameraRecord(const std::string& name, const D3DXMATRIX& projection)
{
    ScenePack::Camera record;
    record.mutable_object()->set_name(name);
    for (int i = 0; i < 16; ++i)
        record.mutable_projectionmatrix()->add_values(projection.m[i / 4][i % 4]);
    return record;
}

TEST(Camera, DefaultsOfACameraMadeByName)
{
    CameraPtr camera = MakeCamera();
    EXPECT_EQ(camera->GetType(), Object::kTypeCamera);
    EXPECT_FLOAT_EQ(camera->GetFieldOfView(), 1.5707964f);
    EXPECT_FLOAT_EQ(camera->GetAspectRatio(), 1.3333334f);
    EXPECT_FLOAT_EQ(camera->GetNearPlane(), 10.0f);
    EXPECT_FLOAT_EQ(camera->GetFarPlane(), 10000.0f);
    EXPECT_FALSE(camera->IsOrthographic());
    ExpectMatrixNear(camera->GetProjectionMatrix(), Perspective(1.5707964f, 1.3333334f, 10, 10000));
}

// The view maps a point at z -5 to depth 5, in front of a left-handed projection. That takes one
// mirrored axis, hence the negative determinant.
TEST(Camera, IdentityCameraLooksDownNegativeZ)
{
    CameraPtr camera = MakeCamera();
    camera->UpdateView();
    const D3DXMATRIX expected(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1);
    ExpectMatrixNear(camera->GetViewMatrix(), expected);
    EXPECT_LT(D3DXMatrixDeterminant(&camera->GetViewMatrix()), 0.0f) << "one reflection";
    const D3DXVECTOR3 direction = camera->GetDirection();
    SceneTest::ExpectVectorNear(direction, {0, 0, -1});
}

TEST(Camera, OrthographicTwoByTwoPlanes)
{
    CameraPtr camera = MakeCamera();
    // A size of 2 by 2 with depth 0 to 1 makes the orthographic projection the identity, so with
    // an identity view the planes can be read directly in world units.
    camera->SetOrthoSize(2, 2);
    camera->SetNearPlane(0);
    camera->SetFarPlane(1);
    camera->SetOrthographic(true);
    // The identity view: the world matrix with its third row negated back.
    camera->GetWorldMatrix()._33 = -1.0f;
    camera->UpdateView();
    // The planes come in the order left, right, top, bottom, near, far, with normals pointing
    // inwards. For the point at x -1.001 the left plane gives -1.001 + 1 = -0.001, and a negative
    // value means outside.
    const FrustumPlaneSet& planes = camera->UpdateFrustumPlanes();
    const FrustumPlaneSet expected{
        {{1, 0, 0, 1}, {-1, 0, 0, 1}, {0, -1, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 0}, {0, 0, -1, 1}}};
    for (int p = 0; p < 6; ++p)
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(planes[p][i], expected[p][i], 1e-6) << "plane " << p << " component " << i;

    // A point exactly on a plane is inside; just beyond it is not.
    const float onLeft[3] = {-1, 0, 0.5f}, beyondLeft[3] = {-1.001f, 0, 0.5f}, onNear[3] = {0, 0, 0};
    EXPECT_TRUE(IsPointInFrustum(planes, onLeft));
    EXPECT_TRUE(IsPointInFrustum(planes, onNear));
    EXPECT_FALSE(IsPointInFrustum(planes, beyondLeft));
}

TEST(Camera, PerspectiveRecordIsReadBack)
{
    const D3DXMATRIX projection = Perspective(0.8f, 1.6f, 5.0f, 5000.0f);
    CameraPtr camera(new Camera(CameraRecord("Camera02", projection)));
    EXPECT_EQ(camera->GetName(), "Camera02");
    EXPECT_NEAR(camera->GetFieldOfView(), 0.8f, 1e-5);
    EXPECT_NEAR(camera->GetAspectRatio(), 1.6f, 1e-5);
    EXPECT_NEAR(camera->GetNearPlane(), 5.0f, 1e-3);
    // The far plane gets a wide tolerance because it depends on how far _33 is from 1, here about
    // 0.001, where a float has few digits left.
    EXPECT_NEAR(camera->GetFarPlane(), 5000.0f, 1.0f);
    ExpectMatrixNear(camera->GetProjectionMatrix(), projection, 1e-4f);
}

TEST(Camera, OrthographicRecordKeepsItsSizeAndFieldOfView)
{
    D3DXMATRIX projection;
    D3DXMatrixOrthoLH(&projection, 400, 300, 1, 101);
    CameraPtr camera(new Camera(CameraRecord("Top", projection)));
    EXPECT_TRUE(camera->IsOrthographic());
    EXPECT_NEAR(camera->GetOrthoWidth(), 400, 1e-3);
    EXPECT_NEAR(camera->GetOrthoHeight(), 300, 1e-3);
    EXPECT_NEAR(camera->GetNearPlane(), 1, 1e-4);
    EXPECT_NEAR(camera->GetFarPlane(), 101, 1e-3);
    // The field of view follows from _22 even without a perspective: _22 is 2 / 300, so the angle
    // is 2 x atan(150), about 3.128.
    EXPECT_NEAR(camera->GetFieldOfView(), 2 * std::atan(1 / projection._22), 1e-6);
    ExpectMatrixNear(camera->GetProjectionMatrix(), projection);
}

TEST(Camera, RecordsThatWouldDivideByZeroGiveTheDefaults)
{
    struct Case {
        const char* what;
        int row, column;
        float value;
    };
    // The divisors at stake are _11 for the aspect ratio, _22 for the field of view, _33 for the
    // near plane and 1 - _33 for the far plane. An orthographic matrix may well have _33 equal to
    // 1, with near 0 and far 1, so that row speaks of a perspective.
    const Case cases[] = {
        {"_11 zero", 0, 0, 0.0f},
        {"_22 zero", 1, 1, 0.0f},
        {"_33 zero", 2, 2, 0.0f},
        {"_33 one in a perspective", 2, 2, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        D3DXMATRIX projection = Perspective(0.8f, 1.6f, 5.0f, 5000.0f);
        projection.m[c.row][c.column] = c.value;
        // The log is shared and keeps growing, so the search starts at its present end and finds
        // just the message of this camera.
        const size_t start = GetProgramLog().GetText().size();
        // The percent sign in the name shows that it reaches the log as text and is not taken for
        // a format directive.
        CameraPtr camera(new Camera(CameraRecord("Broken%s", projection)));
        EXPECT_FLOAT_EQ(camera->GetFieldOfView(), Camera::kDefaultFieldOfView);
        EXPECT_FLOAT_EQ(camera->GetAspectRatio(), Camera::kDefaultAspectRatio);
        EXPECT_FLOAT_EQ(camera->GetNearPlane(), Camera::kDefaultNearPlane);
        EXPECT_FLOAT_EQ(camera->GetFarPlane(), Camera::kDefaultFarPlane);
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(std::isfinite(camera->GetProjectionMatrix().m[i / 4][i % 4]));
        EXPECT_NE(GetProgramLog().GetText().find("camera Broken%s", start), std::string::npos);
    }
}

TEST(Camera, FieldOfViewFadeEasesToTheTarget)
{
    Platform::TestClock::Scope clock;
    CTimer* timer = GetGlobalTimer();
    timer->Update();
    CameraPtr camera = MakeCamera();
    camera->SetFieldOfView(1.0f, 1e-8f);
    EXPECT_FLOAT_EQ(camera->GetFieldOfView(), 1.0f) << "a fade this short is no fade";

    // The fade runs from 1 to 2 over one second, so after 500 ms the camera is halfway, at 1.5.
    camera->SetFieldOfView(2.0f, 1.0f);
    EXPECT_FLOAT_EQ(camera->GetFieldOfView(), 1.0f) << "unchanged until the next view update";
    Sleep(500);
    // The timer must be updated between the sleep and the view update, so that the camera sees the
    // time that has passed.
    timer->Update();
    camera->UpdateView();
    EXPECT_NEAR(camera->GetFieldOfView(), 1.5f, 1e-4);
    // Setting the angle directly does not cancel the running fade. By the next update 1100 ms have
    // passed, more than its one second, so the angle is exactly the target.
    camera->SetFieldOfView(0.3f); // holds only until the next view update
    Sleep(600);
    timer->Update();
    camera->UpdateView();
    EXPECT_FLOAT_EQ(camera->GetFieldOfView(), 2.0f);
    ExpectMatrixNear(camera->GetProjectionMatrix(), Perspective(2.0f, 1.3333334f, 10, 10000));
}

TEST(Camera, TargetPointViewEqualsLookAtWithItsRightAxisNegated)
{
    CameraPtr camera = MakeCamera();
    camera->GetWorldMatrix() = Translation(10, -20, 5);
    camera->SetTargetPoint(D3DXVECTOR3(0, 0, 0));
    camera->UpdateView();
    D3DXMATRIX expected;
    const D3DXVECTOR3 eye(10, -20, 5), at(0, 0, 0), up(0, 0, 1);
    D3DXMatrixLookAtLH(&expected, &eye, &at, &up);
    // Column 0 holds the x part of the view, translation included, so negating it mirrors the
    // image left to right.
    for (int row = 0; row < 4; ++row)
        expected.m[row][0] = -expected.m[row][0];
    ExpectMatrixNear(camera->GetViewMatrix(), expected);
    SceneTest::ExpectVectorNear(camera->GetTargetPosition(), {0, 0, 0});
    camera->ClearTarget();
    EXPECT_EQ(camera->GetTargetObject(), nullptr);
}

TEST(Camera, SwappedAxesAndHeldHeight)
{
    CameraPtr camera = MakeCamera();
    camera->GetWorldMatrix() = Translation(1, 2, 3);
    camera->SetSwapYZ(true);
    // With the axes swapped, reading exchanges y and z, and SetPosition exchanges them back: (4,
    // 5, 6) is stored as (4, 6, 5).
    SceneTest::ExpectVectorNear(camera->GetPosition(), {1, 3, 2});
    camera->SetPosition(D3DXVECTOR3(4, 5, 6));
    SceneTest::ExpectVectorNear(camera->GetLocalPosition(), {4, 6, 5});

    camera->SetSwapYZ(false);
    // The height held is the 3 in the world matrix, not the local 5 just set. The 99 written to
    // the matrix is replaced by it at the next view update.
    camera->EnableHoldHeight();
    camera->UpdateView();
    camera->GetWorldMatrix()._43 = 99;
    camera->UpdateView();
    EXPECT_EQ(camera->GetWorldMatrix()._43, 3.0f);
}

TEST(Camera, CopyTakesTheCameraFields)
{
    CameraPtr source = MakeCamera("Source");
    source->SetFieldOfView(0.9f);
    source->SetFarPlane(777);
    CameraPtr copy(new Camera(*source, "Copy"));
    EXPECT_EQ(copy->GetName(), "Copy");
    EXPECT_FLOAT_EQ(copy->GetFieldOfView(), 0.9f);
    EXPECT_FLOAT_EQ(copy->GetFarPlane(), 777.0f);
    // The copy must match exactly, with no tolerance, including the changes made to the lens after
    // the source was created.
    EXPECT_EQ(copy->GetProjectionMatrix(), source->GetProjectionMatrix());
}

TEST(Camera, EulerAnglesAndRays)
{
    CameraPtr camera = MakeCamera();
    D3DXMATRIX turn;
    D3DXMatrixRotationX(&turn, 0.4f);
    camera->GetWorldMatrix() = turn;
    float x = 0, y = 0, z = 0;
    EXPECT_TRUE(camera->GetEulerAngles(&x, &y, &z));
    // The sign of the angle is left open; its size is what counts here.
    EXPECT_NEAR(std::fabs(x), 0.4f, 1e-5);
    EXPECT_NEAR(y, 0.0f, 1e-6);

    // A translation by zero is the identity, which undoes the turn before the ray is taken.
    camera->GetWorldMatrix() = Translation(0, 0, 0);
    camera->UpdateView();
    D3DXVECTOR3 ray;
    camera->GetRayDirection(0.5f, 0.5f, &ray);
    // The centre of the viewport looks along the view.
    SceneTest::ExpectVectorNear(ray, {0, 0, -1});
}

class CameraDeviceTest : public GraphicsTest::DeviceLayerTest {};

TEST_F(CameraDeviceTest, ApplySetsViewAndProjectionAndPublishesTheCamera)
{
    CameraPtr camera = MakeCamera();
    camera->GetWorldMatrix() = Translation(0, 0, 50);
    // Logging starts right before Apply, so the count of two SetTransform calls covers the view
    // and the projection and nothing from the setup.
    StartCallLog();
    camera->Apply(device);

    EXPECT_EQ(Camera::GetAppliedCamera(), camera.get());
    D3DMATRIX view{}, projection{};
    device->GetTransform(D3DTS_VIEW, &view);
    device->GetTransform(D3DTS_PROJECTION, &projection);
    ExpectMatrixNear(view, camera->GetViewMatrix());
    ExpectMatrixNear(projection, camera->GetProjectionMatrix());
    ExpectMatrixNear(*manager->GetTransform(D3DTS_VIEW), camera->GetViewMatrix());
    EXPECT_EQ(Calls(Platform::D3D9Call::SetTransform), 2u);
    EXPECT_EQ(Camera::GetAppliedFrustumPlanes(), camera->GetFrustumPlanes());

    // A point in front of the camera is inside, one behind it is not.
    const float ahead[3] = {0, 0, 0}, behind[3] = {0, 0, 60};
    EXPECT_TRUE(IsPointInFrustum(Camera::GetAppliedFrustumPlanes(), ahead));
    EXPECT_FALSE(IsPointInFrustum(Camera::GetAppliedFrustumPlanes(), behind));

    camera.reset();
    EXPECT_EQ(Camera::GetAppliedCamera(), nullptr) << "a destroyed camera is not left published";
}

TEST_F(CameraDeviceTest, AGivenProjectionStaysUntilTheLensIsSetAgain)
{
    CameraPtr camera = MakeCamera();
    camera->GetWorldMatrix() = Translation(0, 0, 50);
    D3DXMATRIX scaling, given;
    // The scaling doubles x and halves y in clip space, giving a projection that the default lens
    // would not produce.
    D3DXMatrixScaling(&scaling, 2.0f, 0.5f, 1.0f);
    given = camera->GetProjectionMatrix() * scaling;
    camera->SetProjectionMatrix(given);
    camera->Apply(device);

    D3DMATRIX projection{};
    device->GetTransform(D3DTS_PROJECTION, &projection);
    ExpectMatrixNear(projection, given);
    ExpectMatrixNear(camera->GetProjectionMatrix(), given);
    FrustumPlaneSet expected{};
    // The expected planes use the given matrix, so culling must agree with what is drawn and not
    // with the lens.
    ExtractFrustumPlanes(expected, camera->GetViewMatrix() * given);
    EXPECT_EQ(Camera::GetAppliedFrustumPlanes(), expected);
    // A view update keeps it; a lens change builds the projection from the lens again.
    camera->UpdateView();
    ExpectMatrixNear(camera->GetProjectionMatrix(), given);
    // The near plane is already 10, so even setting an unchanged value discards the given
    // projection.
    camera->SetNearPlane(10.0f);
    ExpectMatrixNear(camera->GetProjectionMatrix(), Perspective(1.5707964f, 1.3333334f, 10, 10000));
}

TEST_F(CameraDeviceTest, SettingTheLocalMatrixRebuildsTheView)
{
    CameraPtr camera = MakeCamera();
    camera->GetWorldMatrix() = Translation(0, 0, 5);
    camera->SetStatic(true);
    // No UpdateView follows, so the setter itself must refresh the view. World z 5 becomes -5 in
    // the inverse and 5 after the mirroring; the local z of 1 would show up as 1.
    camera->SetLocalMatrix(Translation(1, 1, 1));
    EXPECT_FALSE(camera->IsStatic());
    EXPECT_NEAR(camera->GetViewMatrix()._43, 5.0f, 1e-5) << "the view follows the world matrix";
}

} // namespace
