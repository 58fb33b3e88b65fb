/*
 * Keeps one free-moving camera that is created on first request and then steered by a repeating
 * timer. A new instance loads its saved states and starts from one of them, from the camera it is
 * given, or from default planes. Its position and rotation live in a frame with y up, and
 * UpdateView converts them to the scene's z-up frame for the renderers. The destructor can write
 * the states back to the file, so replacing the instance or leaving the program may save them.
 */
#include "Engine/Scene/ControlledCamera.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr float kPi = 3.14159265f;
// Move speed as a share of the far distance: a far plane at 1000 gives 2.5 here and 5 with the
// factor below.
constexpr float kRecordSpeedFactor = 0.0025f;
constexpr float kTakeOverSpeedFactor = 0.005f;
constexpr float kDefaultStartNear = 100.0f;
constexpr float kDefaultStartFar = 260000.0f;
constexpr int kStartRecord = 1;

struct InstanceDeleter {
    void operator()(CControlledCamera* camera) const { delete camera; }
};

std::unique_ptr<CControlledCamera, InstanceDeleter>& InstanceSlot()
{
    // The view record the camera forgets on destruction must outlive the slot, which is
    // destroyed at exit (writing the state file then).
    GetCurrentView();
    static std::unique_ptr<CControlledCamera, InstanceDeleter> instance;
    return instance;
}

void TimerProcedure(HWND, UINT, UINT_PTR, DWORD)
{
    if (CControlledCamera* camera = InstanceSlot().get())
        camera->ProcessInput();
}

} // namespace

CControlledCamera::CControlledCamera() : Camera(kObjectName)
{
    D3DXMatrixIdentity(&m_Rotation);
    m_fFieldOfView = kFieldOfView;
    m_fNearPlane = kNearPlane;
    m_fFarPlane = kFarPlane;
    // The base constructor built the projection from its own defaults, so it must be rebuilt with
    // the values above.
    UpdateProjection();
}

CControlledCamera::~CControlledCamera()
{
    if (m_bSaveStates)
        SaveStates(kStatesFile);
}

CControlledCamera* CControlledCamera::GetInstance(Camera* source)
{
    auto& slot = InstanceSlot();
    // The source matters only for the call that creates the camera; later calls ignore it.
    if (slot)
        return slot.get();
    slot.reset(new CControlledCamera);
    CControlledCamera& camera = *slot;
    camera.LoadStates(kStatesFile);
    const ControlledCameraState& start = camera.m_States[kStartRecord];
    if (start.valid != 0) {
        camera.RestoreState(kStartRecord);
        camera.m_fMoveSpeed = camera.m_fFarPlane * kRecordSpeedFactor;
    } else if (source != nullptr) {
        camera.TakeOverFrom(*source);
    } else {
        camera.SetNearPlane(kDefaultStartNear);
        camera.SetFarPlane(kDefaultStartFar);
    }
    camera.StartInputTimer();
    return &camera;
}

CControlledCamera* CControlledCamera::GetInstancePointer()
{
    return InstanceSlot().get();
}

void CControlledCamera::SetInstance(CControlledCamera* camera)
{
    // Takes ownership and deletes the previous instance, so the argument must come from new and
    // must not be the camera already held. Null just destroys the current one.
    InstanceSlot().reset(camera);
}

void CControlledCamera::StartInputTimer()
{
    // The timer is never stopped; its procedure does nothing once no instance exists.
    static bool started = false;
    // Without a window, ticks arrive through the calling thread's message loop, so input is
    // processed there and only while messages are dispatched. If SetTimer fails, the flag stays
    // false and the next call tries again.
    if (!started)
        started = SetTimer(nullptr, 0, kInputIntervalMs, &TimerProcedure) != 0;
}

void CControlledCamera::TakeOverFrom(Camera& source)
{
    source.UpdateView();
    m_Projection = source.GetProjectionMatrix();
    const D3DXMATRIX& world = source.GetWorldMatrix();
    // y and z trade places on the way from the scene's frame into the camera's.
    m_Position = D3DXVECTOR3(world._41, world._43, world._42);
    float a = 0.0f;
    float b = 0.0f;
    if (world._13 > -1.0f && world._13 < 1.0f) {
        a = std::atan2(-world._23, world._33);
        b = std::atan2(-world._12, world._11);
    } else if (world._13 <= -1.0f) {
        a = -std::atan2(world._21, world._22);
    } else {
        a = std::atan2(world._21, world._22);
    }
    UpdateView();
    m_Angles[0] = a + kPi / 2.0f;
    m_Angles[1] = b;
    // Read back from the copied projection without rebuilding it.
    m_fNearPlane = -m_Projection._43 / m_Projection._33;
    // Solves _33 = f / (f - n) for f, which holds for a perspective projection and needs the near
    // distance first. With _33 = 1.01 and near 1, far is 1.01 / 0.01 = 101.
    m_fFarPlane = m_Projection._33 * m_fNearPlane / (m_Projection._33 - 1.0f);
    m_fMoveSpeed = m_fFarPlane * kTakeOverSpeedFactor;
}

// --- view ---------------------------------------------------------------------------------

void CControlledCamera::UpdateView()
{
    UpdateFieldOfViewFade();
    // Exchanges y and z: the camera's frame has y up, the scene z.
    D3DXMATRIX exchange;
    // The rotation sends y to -z and z to y; negating the third column then leaves a pure
    // exchange, so (1, 2, 3) becomes (1, 3, 2).
    D3DXMatrixRotationX(&exchange, -kPi / 2.0f);
    exchange._13 = -exchange._13;
    exchange._23 = -exchange._23;
    exchange._33 = -exchange._33;
    exchange._43 = -exchange._43;
    D3DXMATRIX translation;
    D3DXMatrixTranslation(&translation, m_Position.x, m_Position.y, m_Position.z);
    // Rotates and moves in the camera's own frame first and exchanges axes last, so the inverse
    // takes scene points to view space.
    const D3DXMATRIX placement = m_Rotation * translation * exchange;
    D3DXMatrixInverse(&m_View, nullptr, &placement);
    if (m_bMirrorMode)
        m_View = m_Reflection * m_View * m_MirrorScale;
    m_Up = D3DXVECTOR3(m_View._12, m_View._22, m_View._32);
    m_Right = D3DXVECTOR3(m_View._11, m_View._21, m_View._31);
    // The world matrix receives the place only; the orientation stays in m_Rotation and the view.
    D3DXMatrixTranslation(&m_WorldMatrix, m_Position.x, m_Position.z, m_Position.y);
}

void CControlledCamera::Apply(IDirect3DDevice9* device)
{
    Camera::Apply(device);
}

const float* CControlledCamera::GetPosition()
{
    // Callers combine the answer with scene positions, so it is in the scene's frame.
    m_ReportedPosition = D3DXVECTOR3(m_Position.x, m_Position.z, m_Position.y);
    return m_ReportedPosition;
}

void CControlledCamera::SetPosition(const D3DXVECTOR3& position)
{
    // Expects the camera's own y-up frame, unlike the answer of GetPosition, and shows at the next
    // UpdateView.
    m_Position = position;
}

void CControlledCamera::GetAngles(float angles[2])
{
    angles[0] = m_Angles[0];
    angles[1] = m_Angles[1];
}

void CControlledCamera::SetAngles(float a, float b)
{
    UpdateView();
    // The angles are only stored here; the view is built from m_Rotation.
    m_Angles[0] = a;
    m_Angles[1] = b;
}

void CControlledCamera::SetRotation(const D3DXMATRIX& rotation)
{
    m_Rotation = rotation;
    UpdateView();
}

void CControlledCamera::SetInputDisabled(bool disabled)
{
    m_bInputDisabled = disabled;
    m_bCursorCaptured = false;
}

// --- states -------------------------------------------------------------------------------

void CControlledCamera::SaveState(int index)
{
    if (index < 0 || index >= kControlledCameraStateCount)
        return;
    ControlledCameraState& state = m_States[index];
    std::memcpy(state.position, &m_Position, sizeof(state.position));
    std::memcpy(state.rotation, &m_Rotation, sizeof(state.rotation));
    state.farPlane = m_fFarPlane;
    state.nearPlane = m_fNearPlane;
    state.fieldOfView = m_fFieldOfView;
    state.valid = 1;
}

void CControlledCamera::RestoreState(int index)
{
    if (index < 0 || index >= kControlledCameraStateCount || m_States[index].valid == 0)
        return;
    const ControlledCameraState& state = m_States[index];
    std::memcpy(&m_Rotation, state.rotation, sizeof(state.rotation));
    UpdateView();
    std::memcpy(&m_Position, state.position, sizeof(state.position));
    // A record without a positive angle keeps the current projection, since a zero angle cannot
    // form one.
    if (state.fieldOfView > 0.0f)
        SetFieldOfView(state.fieldOfView);
}

void CControlledCamera::SaveStates(const char* path)
{
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return;
    // Writes the raw structures, unused slots included, so a record's place in the file is its
    // index. Changing the structure's layout makes existing files unreadable.
    std::fwrite(m_States.data(), sizeof(ControlledCameraState), m_States.size(), file);
    std::fclose(file);
}

void CControlledCamera::LoadStates(const char* path)
{
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return;
    // Only whole records count; a shorter file fills the records it covers.
    StateArray read{};
    // Reading into a temporary keeps a cut-off last record out of m_States.
    const size_t records = std::fread(read.data(), sizeof(ControlledCameraState), read.size(), file);
    std::fclose(file);
    for (size_t i = 0; i < records; ++i)
        m_States[i] = read[i];
}
