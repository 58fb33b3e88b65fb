#include "Engine/Graphics/DXUtil.h"

#include "Engine/Scene/Camera.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct ObjectDeleter {
    void operator()(Object* object) const { delete object; }
};

// A camera whose frustum is the box x and y in -1..1, z in 0..1.
std::unique_ptr<Camera, ObjectDeleter> BoxCamera()
{
    std::unique_ptr<Camera, ObjectDeleter> camera(new Camera("Box"));
    camera->SetOrthoSize(2, 2);
    camera->SetNearPlane(0);
    camera->SetFarPlane(1);
    camera->SetOrthographic(true);
    camera->GetWorldMatrix()._33 = -1.0f;
    camera->UpdateView();
    return camera;
}

TEST(DXUtilCulling, CubeIsVisibleWhenACornerIsInsideTheFrustum)
{
    auto camera = BoxCamera();
    struct Case {
        const char* what;
        D3DXVECTOR3 centre;
        float halfSize;
        bool visible;
    };
    const Case cases[] = {
        {"inside", {0, 0, 0.5f}, 0.1f, true},
        {"overlapping the right side", {1.2f, 0, 0.5f}, 0.4f, true},
        {"overlapping the far side", {-0.5f, 0.5f, 1.3f}, 0.4f, true},
        {"beside", {5, 0, 0.5f}, 1.0f, false},
        {"behind the near plane", {0, 0, -2}, 0.5f, false},
        // Every corner outside some plane although the cube holds the whole frustum.
        {"enclosing", {0, 0, 0.5f}, 10.0f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DXUtil::IsCubeVisible(camera->UpdateFrustumPlanes(), c.centre, c.halfSize), c.visible)
            << c.what;
}

} // namespace
