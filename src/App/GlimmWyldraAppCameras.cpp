// The camera set-up: every camera of the scene takes the near and far planes and the
// aspect ratio; the tour cameras, the start-up cameras and the obstacles go to the tour.
#include "App/GlimmWyldraApp.h"

#include "App/StartupCameras.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeomObject.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>

namespace {

// Tour cameras are "Camera<group>_<number>"; group 0 is no group.
const std::regex kTourCameraName("Camera(\\d+)_\\d+");
// The camera that rides its own track beside the tour.
constexpr const char* kTrackCameraName = "Camera_track01";
// Geometry the tour's flights must not pass through; the scene does not draw it.
constexpr const char* kObstaclePattern = "Camera_[Oo]bstacle\\d\\d";
constexpr const char* kTourPrefix = "Camera.Control";
// Read once: later edits do not reach the scene's cameras.
const std::string kNearPlaneName = "ControlledCamera.NearPlane";
const std::string kFarPlaneName = "ControlledCamera.FarPlane";

std::vector<Camera*> SceneCameras(const Scene& scene)
{
    std::vector<Camera*> cameras;
    scene.ForEachObject(".*", [&cameras](Object* object) {
        if (object != nullptr && object->GetType() == Object::kTypeCamera)
            cameras.push_back(static_cast<Camera*>(object));
    });
    return cameras;
}

// The group's decimal number; one too large for a group saturates.
int32_t GroupNumber(const std::string& digits)
{
    const long number = std::strtol(digits.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::min<long>(number, INT32_MAX));
}

} // namespace

void CGlimmWyldraApp::InitCameras()
{
    if (m_pMainScene == nullptr)
        return;
    for (Camera* camera : LoadStartupCameras(*m_pMainScene))
        m_CameraControl.AddStartupCamera(camera);
    PrepareSceneCameras();
    m_CameraControl.RegisterTuning(m_Tuning, kTourPrefix);
    m_CameraControl.CreateCollisionWorld();
    AddTourObstacles();
    // The start camera is the view from now on (the triangle order is sorted from it).
    if (Camera* start = m_CameraControl.GetCurrentCamera())
        m_pMainScene->SetCurrentCamera(start);
}

void CGlimmWyldraApp::PrepareSceneCameras()
{
    for (Camera* camera : SceneCameras(*m_pMainScene)) {
        camera->SetNearPlane(*m_Tuning.GetValuePtr(kNearPlaneName));
        camera->SetFarPlane(*m_Tuning.GetValuePtr(kFarPlaneName));
        std::smatch match;
        if (camera->GetName() != kTrackCameraName &&
            std::regex_match(camera->GetName(), match, kTourCameraName))
            m_CameraControl.AddCamera(camera, GroupNumber(match[1].str()));
        camera->SetAspectRatio(m_fMonitorAspect);
    }
}

void CGlimmWyldraApp::AddTourObstacles()
{
    std::vector<GeomObject*> obstacles;
    m_pMainScene->ForEachObject(kObstaclePattern, [&obstacles](Object* object) {
        if (object != nullptr && object->GetType() == Object::kTypeGeomObject)
            obstacles.push_back(static_cast<GeomObject*>(object));
    });
    for (GeomObject* obstacle : obstacles)
        m_CameraControl.AddObstacle(obstacle);
    m_CameraControl.RebuildCameraGraph();
    // Neither drawn nor found by name any more; the tour keeps them for its world.
    for (GeomObject* obstacle : obstacles) {
        m_pMainScene->RemoveObject(obstacle);
        m_CameraControl.AdoptObstacle(std::unique_ptr<GeomObject>(obstacle));
    }
}

void CGlimmWyldraApp::CleanupScene()
{
    m_CameraControl.Reset();
    ReleaseFlyers();
    ReleaseLeavesAndGrass();
    ReleaseWater();
}
