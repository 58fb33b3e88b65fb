/*
 * Sets the aspect ratio of cameras only; null and objects of other types are left alone.
 */
#include "Engine/D3DApplication/WidescreenCameras.h"

#include "Engine/Scene/Camera.h"

void SetCameraAspectRatio(Object* object, float aspectRatio)
{
    if (object == nullptr || object->GetType() != Object::kTypeCamera)
        return;
    if (auto* camera = dynamic_cast<Camera*>(object))
        camera->SetAspectRatio(aspectRatio);
}
