// CameraControl: the camera tour that flies the view through the scene without a user.
//
// The tour rides one tour camera along its own keyframed track, waits, then moves the view
// smoothly from the end of that ride to the start of another camera's ride, and so on for
// ever. The next camera is a least-used random choice among the cameras reachable from the
// current one without passing through an obstacle: a collision world of the obstacle
// objects decides which flights are free (the camera graph). Two noise modifiers shared by
// all tour cameras add a slow wobble whose strength falls to a minimum in the middle of a
// ride or move. Cameras named "CameraT<n>_<m>" are visited now and then through a fade to
// black (the free-camera mode).
//
// The scene owns the cameras and the obstacle objects it still holds; the tour owns its
// collision world and the obstacles handed to it. Main thread only.
#pragma once

#include "App/BulletDebugDraw.h"
#include "App/RandomPicker.h"
#include "Engine/Scene/NoiseRotation.h"
#include "Engine/Scene/NoiseTranslation.h"
#include "Engine/Utils/Timers/LocalTimer.h"
#include "Platform/D3DX9Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Camera;
class GeomObject;
class TuningControl;
class btBvhTriangleMeshShape;
class btCollisionDispatcher;
class btDbvtBroadphase;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btRigidBody;
class btSequentialImpulseConstraintSolver;
class btTriangleMesh;
struct btDefaultMotionState;

// One tour camera.
struct CameraRecord {
    int32_t group = 0; // from the camera's name; 0: no group
    Camera* camera = nullptr;
    // The regular cameras reachable from the end of this camera's ride.
    CRandomPicker<CameraRecord*> successors;
    // The animation speed at which the camera's own track runs at the move speed.
    float rideSpeedFactor = 0.0f;
};

class CameraControl {
public:
    enum EPhase : int32_t { kWaitAtStart = 0, kRide = 1, kWaitAtEnd = 2, kMove = 3 };

    struct InputCamera {
        Camera* camera = nullptr;
        int32_t group = 0;
    };

    CameraControl();
    ~CameraControl();
    CameraControl(const CameraControl&) = delete;
    CameraControl& operator=(const CameraControl&) = delete;

    // ---- Set-up ----
    void AddCamera(Camera* camera, int32_t group);
    void AddStartupCamera(Camera* camera);
    // Reads and binds the tour's parameters under the prefix ("." is appended when
    // missing). The tree must outlive the tour, or the tour's Reset run first.
    void RegisterTuning(TuningControl& tuning, const std::string& prefix);
    // Forgets the scene: cameras (which lose the tour's noise), records, start-up cameras,
    // tuning bindings and the collision world with the obstacles it owns. The tour is idle
    // afterwards. Runs before the scene goes; the destructor touches no camera.
    void Reset();

    // ---- The tour ----
    // The frame's step; nothing while the tour has no current camera.
    void Update();
    // Null before the tour has started.
    Camera* GetCurrentCamera() const;
    // 0 black, 1 normal.
    float GetBrightness() const { return m_fBrightness; }
    void Pause();
    void Resume();

    // ---- Camera graph ----
    void CreateCollisionWorld();
    // The object's meshes become static bodies at the object's world matrix.
    void AddObstacle(GeomObject* object);
    // An obstacle the scene no longer holds; deleted with the collision world.
    void AdoptObstacle(std::unique_ptr<GeomObject> object);
    // Rebuilds the records and successor lists and restarts the tour; nothing without a
    // collision world or without cameras.
    void RebuildCameraGraph();
    // Whether a tunnel of the radius from one point to the other touches no obstacle;
    // false beyond the next-camera radius.
    bool IsTunnelFree(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float radius) const;
    void ReleaseCollisionWorld();
    // The tour's state, tracks and graph into the debug overlay.
    void DrawDebugInfo();

    // ---- Inspection ----
    int32_t GetPhase() const { return m_nPhase; }
    float GetPhaseTime() { return static_cast<float>(m_PhaseTimer.GetTime()); }
    float GetMoveTime() const { return m_fMoveTime; }
    bool IsFreeMode() const { return m_bFreeMode; }
    const CameraRecord* GetCurrentRecord() const { return m_pCurrent; }
    const CameraRecord* GetNextRecord() const { return m_pNext; }
    const std::vector<CameraRecord>& GetCameras() const { return m_Cameras; }
    const CRandomPicker<CameraRecord>& GetFreeCameras() const { return m_FreeCameras; }
    const std::vector<InputCamera>& GetInputCameras() const { return m_InputCameras; }
    const std::vector<Camera*>& GetStartupCameras() const { return m_StartupCameras; }
    CNoiseRotation& GetRotationNoise() { return m_RotationNoise; }
    CNoiseTranslation& GetTranslationNoise() { return m_TranslationNoise; }
    btDiscreteDynamicsWorld* GetWorld() const { return m_pWorld.get(); }
    const std::vector<std::unique_ptr<GeomObject>>& GetAdoptedObstacles() const { return m_AdoptedObstacles; }
    BulletDebugDraw& GetDebugDraw() { return m_DebugDraw; }
    float GetTunnelRadius() const { return m_fTunnelRadius; }
    float GetNextCameraRadius() const { return m_fNextCameraRadius; }

private:
    // The tour.
    void BuildCameraRecords();
    void StartTour();
    void StartWait();
    void UpdateWaitAtStart(Camera& camera);
    void UpdateRide(Camera& camera);
    void UpdateWaitAtEnd();
    // The free camera's visit is over: the countdown to the next starts, the screen is lit.
    void EndFreeVisit();
    void UpdateMove();
    void BeginMove();
    void ChooseNextCamera();
    void PrepareMove();
    void ApplyMove(float a);
    void ApplyNoiseFade(float duration);
    void SetNoiseLevel(float level);
    void AddNoiseModifiers(Camera& camera);

    // Tuning.
    void RegisterNoiseTuning(TuningControl& tuning, const std::string& prefix);
    void RegisterMoveTuning(TuningControl& tuning, const std::string& prefix);
    void RegisterFreeCameraTuning(TuningControl& tuning, const std::string& prefix);
    void ForgetTuning();

    // The camera graph.
    void AddObstacleMesh(GeomObject& object, int meshIndex);
    void AddSuccessors(CameraRecord& record);

    // ---- Members, in the order of the tour's member table ----
    std::vector<CameraRecord> m_Cameras;
    CRandomPicker<CameraRecord> m_FreeCameras;
    std::vector<InputCamera> m_InputCameras;
    CNoiseRotation m_RotationNoise;
    CNoiseTranslation m_TranslationNoise;
    CLocalTimer m_FreeCameraTimer;
    CLocalTimer m_PhaseTimer;
    CameraRecord* m_pCurrent = nullptr;
    CameraRecord* m_pNext = nullptr;
    int32_t m_nPhase = kWaitAtStart;
    D3DXVECTOR3 m_MoveStartScale{1.0f, 1.0f, 1.0f};
    D3DXVECTOR3 m_MoveEndScale{1.0f, 1.0f, 1.0f};
    D3DXVECTOR3 m_MoveStartPosition{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_MoveEndPosition{0.0f, 0.0f, 0.0f};
    D3DXQUATERNION m_MoveStartRotation{0.0f, 0.0f, 0.0f, 1.0f};
    D3DXQUATERNION m_MoveEndRotation{0.0f, 0.0f, 0.0f, 1.0f};
    float m_fMoveStartFieldOfView = 0.0f;
    float m_fMoveEndFieldOfView = 0.0f;
    float m_fFreeCameraMoveSpeed = 0.0f;
    float m_fFreeCameraTime = 0.0f;
    float m_fBlackTime = 0.0f;
    float m_fBrightness = 1.0f;
    bool m_bFreeMode = false;

    // The collision world; released world first, then the obstacles' parts, then the
    // world's helpers.
    std::unique_ptr<btDiscreteDynamicsWorld> m_pWorld;
    BulletDebugDraw m_DebugDraw;
    std::unique_ptr<btDbvtBroadphase> m_pBroadphase;
    std::unique_ptr<btDefaultCollisionConfiguration> m_pConfiguration;
    std::unique_ptr<btCollisionDispatcher> m_pDispatcher;
    std::unique_ptr<btSequentialImpulseConstraintSolver> m_pSolver;
    std::vector<std::unique_ptr<btTriangleMesh>> m_ObstacleMeshes;
    std::vector<std::unique_ptr<btBvhTriangleMeshShape>> m_ObstacleShapes;
    std::vector<std::unique_ptr<btDefaultMotionState>> m_ObstacleMotionStates;
    std::vector<std::unique_ptr<btRigidBody>> m_ObstacleBodies;
    std::vector<std::unique_ptr<GeomObject>> m_AdoptedObstacles;

    float m_fFadeTime = 0.0f;
    float m_fMinNoiseLevel = 0.0f;
    float m_fMinWait = 0.0f;
    float m_fMaxWait = 0.0f;
    D3DXVECTOR3 m_RotationStrength{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_TranslationStrength{0.0f, 0.0f, 0.0f};
    float m_fRotationFrequency = 0.0f;
    float m_fTranslationFrequency = 0.0f;
    float m_fMoveTime = 0.0f;
    float m_fMoveSpeed = 0.0f;
    float m_fMaxAngleSpeed = 0.0f;
    float m_fTunnelRadius = 0.0f;
    float m_fNextCameraRadius = 0.0f;
    float m_fPausedTimerSpeed = -1.0f;
    std::vector<Camera*> m_StartupCameras;

    // Where the tour's handlers are bound, so that they leave with the tour.
    TuningControl* m_pTuning = nullptr;
    std::string m_TuningPrefix;
};
