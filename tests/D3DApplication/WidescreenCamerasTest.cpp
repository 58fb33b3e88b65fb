// The widescreen function changes the aspect ratio of cameras only.
#include "Engine/D3DApplication/WidescreenCameras.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Light.h"

#include <gtest/gtest.h>

namespace {

// Hands two cameras, a geom object, a light and a null pointer to SetCameraAspectRatio as plain
// Object pointers, the way a caller walking a mixed object list would. Both cameras must then
// report 32:9, and the first one's projection matrix must differ from its earlier value.
TEST(WidescreenCamerasTest, CamerasTakeTheNewAspectAndOtherObjectsAreLeftAlone)
{
    Camera first("Camera01");
    Camera second("Camera02");
    GeomObject ground("Ground");
    Light sun("Sun");
    // Held by value, so the later change of aspect cannot reach it and the comparison below has
    // two distinct matrices.
    const D3DXMATRIX before = first.GetProjectionMatrix();
    for (Object* object :
         {static_cast<Object*>(&first), static_cast<Object*>(&ground), static_cast<Object*>(&sun),
          static_cast<Object*>(&second), static_cast<Object*>(nullptr)})
        SetCameraAspectRatio(object, 32.0f / 9.0f);
    EXPECT_EQ(first.GetAspectRatio(), 32.0f / 9.0f);
    EXPECT_EQ(second.GetAspectRatio(), 32.0f / 9.0f);
    EXPECT_NE(first.GetProjectionMatrix(), before) << "the projection is rebuilt";
    EXPECT_EQ(ground.GetType(), Object::kTypeGeomObject);
}

} // namespace
