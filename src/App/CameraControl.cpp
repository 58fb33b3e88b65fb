// The tour's set-up: cameras in, camera records built, the tour started, paused and resumed.
#include "App/CameraControl.h"

#include "App/CameraTrack.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Utils/Timers/GlobalTimer.h"
#include "Platform/Win32/Random.h"

#include "BulletCollision/BroadphaseCollision/btDbvtBroadphase.h"
#include "BulletCollision/CollisionDispatch/btCollisionDispatcher.h"
#include "BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h"
#include "BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h"
#include "BulletCollision/CollisionShapes/btTriangleMesh.h"
#include "BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h"
#include "BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h"
#include "BulletDynamics/Dynamics/btRigidBody.h"
#include "LinearMath/btDefaultMotionState.h"

#include <algorithm>
#include <cmath>
#include <regex>

namespace {

// Free cameras: visited now and then through a fade to black.
const std::regex kFreeCameraName("CameraT\\d+_\\d+");
// The noise axes sample apart in time; every rebuild shifts them by up to this much.
constexpr float kNoiseOffsetSpread = 100.0f;
constexpr float kNoiseAxisOffsetY = 500.0f;
constexpr float kNoiseAxisOffsetZ = 1000.0f;
// A camera that already holds this many modifiers has the tour's noise from a build before.
constexpr int kNoiseModifierCount = 2;

float RandomUnit()
{
    return static_cast<float>(crt::rand()) / static_cast<float>(crt::RAND_MAX_VALUE);
}

float RandomNoiseOffset()
{
    return RandomUnit() * 2.0f * kNoiseOffsetSpread - kNoiseOffsetSpread;
}

// A track of no length or no time rides for ever or not at all: such a camera is a
// waypoint, as is one whose factor the move speed makes 0 or negative.
bool Rides(const CameraRecord& record)
{
    return std::isfinite(record.rideSpeedFactor) && record.rideSpeedFactor > 0.0f;
}

} // namespace

CameraControl::CameraControl()
    : m_FreeCameraTimer(1.0f, 0.0, GetGlobalTimer()), m_PhaseTimer(1.0f, 0.0, GetGlobalTimer())
{
    m_FreeCameraTimer.SetSpeed(-1.0f);
    m_PhaseTimer.SetSpeed(-1.0f);
}

CameraControl::~CameraControl()
{
    ForgetTuning();
    ReleaseCollisionWorld();
}

void CameraControl::AddCamera(Camera* camera, int32_t group)
{
    m_InputCameras.push_back({camera, group});
}

void CameraControl::AddStartupCamera(Camera* camera)
{
    m_StartupCameras.push_back(camera);
}

Camera* CameraControl::GetCurrentCamera() const
{
    return m_pCurrent != nullptr ? m_pCurrent->camera : nullptr;
}

void CameraControl::Reset()
{
    ForgetTuning();
    ReleaseCollisionWorld();
    // The cameras may outlive the tour: they forget its noise.
    for (const InputCamera& input : m_InputCameras) {
        input.camera->RemoveModifier(&m_RotationNoise);
        input.camera->RemoveModifier(&m_TranslationNoise);
    }
    m_pCurrent = nullptr;
    m_pNext = nullptr;
    m_Cameras.clear();
    m_FreeCameras = {};
    m_InputCameras.clear();
    m_StartupCameras.clear();
    m_nPhase = kWaitAtStart;
    m_bFreeMode = false;
    m_fBrightness = 1.0f;
}

void CameraControl::AddNoiseModifiers(Camera& camera)
{
    if (camera.GetModifierCount() >= kNoiseModifierCount)
        return;
    camera.AddModifier(&m_RotationNoise);
    camera.AddModifier(&m_TranslationNoise);
}

void CameraControl::BuildCameraRecords()
{
    for (CNoiseCoord* noise :
         {static_cast<CNoiseCoord*>(&m_RotationNoise), static_cast<CNoiseCoord*>(&m_TranslationNoise)}) {
        // Drawn x, y, z in this order, so that a seed gives the same tour everywhere.
        const float x = RandomNoiseOffset();
        const float y = kNoiseAxisOffsetY + RandomNoiseOffset();
        const float z = kNoiseAxisOffsetZ + RandomNoiseOffset();
        noise->SetOffset(x, y, z);
    }
    // A ride in progress ends with the tour it belongs to.
    if (m_pCurrent != nullptr && m_pCurrent->camera->IsAnimationStarted(true))
        m_pCurrent->camera->StopAnimation(true, false);
    m_pCurrent = nullptr;
    m_pNext = nullptr;
    m_Cameras.clear();
    m_FreeCameras = {};
    for (const InputCamera& input : m_InputCameras) {
        CameraRecord record;
        record.group = input.group;
        record.camera = input.camera;
        const float length = CameraTrack::Length(*input.camera);
        const float duration = CameraTrack::Duration(*input.camera);
        record.rideSpeedFactor = m_fMoveSpeed / (length / duration);
        AddNoiseModifiers(*input.camera);
        if (std::regex_match(input.camera->GetName(), kFreeCameraName))
            m_FreeCameras.Add(record);
        else
            m_Cameras.push_back(std::move(record));
    }
    StartTour();
}

void CameraControl::StartTour()
{
    std::vector<CameraRecord*> candidates;
    for (CameraRecord& record : m_Cameras)
        if (std::find(m_StartupCameras.begin(), m_StartupCameras.end(), record.camera) !=
            m_StartupCameras.end())
            candidates.push_back(&record);
    m_pNext = nullptr;
    m_bFreeMode = false;
    m_fBrightness = 1.0f;
    if (!candidates.empty())
        m_pCurrent = candidates[static_cast<size_t>(crt::rand()) % candidates.size()];
    else if (!m_Cameras.empty())
        m_pCurrent = &m_Cameras[static_cast<size_t>(crt::rand()) % m_Cameras.size()];
    else
        m_pCurrent = nullptr; // only free cameras: nothing to start from
    m_nPhase = kWaitAtStart;
    StartWait();
    SetNoiseLevel(1.0f);
    if (m_pCurrent != nullptr)
        m_pCurrent->camera->SetLocalMatrix(CameraTrack::FirstKeyMatrix(*m_pCurrent->camera));
}

void CameraControl::StartWait()
{
    m_PhaseTimer.SetSpeed(-1.0f);
    m_PhaseTimer.SetTime(RandomUnit() * (m_fMaxWait - m_fMinWait) + m_fMinWait);
}

void CameraControl::Pause()
{
    if (m_pCurrent == nullptr)
        return;
    m_fPausedTimerSpeed = m_PhaseTimer.GetSpeed();
    m_PhaseTimer.SetSpeed(0.0f);
    m_RotationNoise.SetSpeed(0.0f);
    m_TranslationNoise.SetSpeed(0.0f);
    if (m_pCurrent->camera->IsAnimationStarted(true))
        m_pCurrent->camera->SetAnimationSpeed(0.0f);
}

void CameraControl::Resume()
{
    if (m_pCurrent == nullptr)
        return;
    m_PhaseTimer.SetSpeed(m_fPausedTimerSpeed);
    m_RotationNoise.SetSpeed(m_fRotationFrequency);
    m_TranslationNoise.SetSpeed(m_fTranslationFrequency);
    if (m_pCurrent->camera->IsAnimationStarted(true))
        m_pCurrent->camera->SetAnimationSpeed(m_pCurrent->rideSpeedFactor);
}

void CameraControl::UpdateWaitAtStart(Camera& camera)
{
    if (m_PhaseTimer.GetTime() > 0.0)
        return;
    if (camera.GetAnimationKeyCount() <= 1 || !Rides(*m_pCurrent)) {
        if (m_bFreeMode)
            EndFreeVisit();
        m_nPhase = kMove;
        ChooseNextCamera();
        PrepareMove();
    } else {
        m_nPhase = kRide;
        float speed = m_pCurrent->rideSpeedFactor;
        if (m_bFreeMode && m_fMoveSpeed > 0.0f)
            speed *= m_fFreeCameraMoveSpeed / m_fMoveSpeed;
        camera.StartAnimation(static_cast<uint32_t>(camera.GetAnimationTimeStart()),
                              static_cast<uint32_t>(camera.GetAnimationTimeEnd()), 0.0f, speed, 1, true,
                              false);
    }
    m_PhaseTimer.SetSpeed(1.0f);
    m_PhaseTimer.SetTime(0.0f);
}
