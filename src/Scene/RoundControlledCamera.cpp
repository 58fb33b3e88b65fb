/*
 * Runs a camera that orbits a centre point, driven by a Windows timer instead of the frame loop.
 * Each tick reads the cursor and keys and changes the position, the view axis and the angle;
 * UpdateView turns those three into matrices. The single instance lives in one owning slot that
 * the timer, the getters and SetInstance share. Numbered records hold whole camera states, and a
 * restored one also rebuilds the projection.
 */
#include "Engine/Scene/RoundControlledCamera.h"

#include "CameraInput.h"

#include <cmath>
#include <cstring>
#include <memory>

using namespace CameraInput;

namespace {

constexpr float kKeyTurn = 0.01f;
constexpr float kZoomStep = 100.0f;
constexpr float kAngleStep = 0.01f;
constexpr float kCarriedPointDistance = 1000.0f;
constexpr float kCursorYaw = -0.002f;
constexpr float kCursorPitch = -0.0003f;
constexpr LONG kCursorLow = 10;
constexpr LONG kCursorHigh = 400;
constexpr LONG kCursorHome = 200;
constexpr int kStartRecord = 1;

struct RoundDeleter {
    void operator()(CRoundControlledCamera* camera) const { delete camera; }
};

std::unique_ptr<CRoundControlledCamera, RoundDeleter>& RoundSlot()
{
    // Called first so that any function-local static behind it is constructed before the slot, and
    // therefore destroyed after the camera in the slot.
    GetCurrentView();
    static std::unique_ptr<CRoundControlledCamera, RoundDeleter> instance;
    return instance;
}

void RoundTimerProcedure(HWND, UINT, UINT_PTR, DWORD)
{
    // The timer is never stopped while SetInstance can empty or replace the slot, so each tick
    // looks the camera up again.
    if (CRoundControlledCamera* camera = RoundSlot().get())
        camera->ProcessInput();
}

D3DXVECTOR3 Turned(const D3DXVECTOR3& v, const D3DXVECTOR3& axis, float radians)
{
    D3DXMATRIX rotation;
    D3DXMatrixRotationAxis(&rotation, &axis, radians);
    D3DXVECTOR3 result;
    // TransformNormal applies the rotation alone. A direction is simply turned; a point passed in
    // swings round the world origin.
    D3DXVec3TransformNormal(&result, &v, &rotation);
    return result;
}

} // namespace

CRoundControlledCamera::CRoundControlledCamera()
{
    m_Position = D3DXVECTOR3(0.0f, 0.0f, kStartDistance);
}

CRoundControlledCamera::~CRoundControlledCamera() = default;

CRoundControlledCamera* CRoundControlledCamera::GetInstance(bool saveStates)
{
    auto& slot = RoundSlot();
    // An existing camera is returned as it is: saveStates counts only for the call that creates
    // one.
    if (slot)
        return slot.get();
    slot.reset(new CRoundControlledCamera);
    CRoundControlledCamera& camera = *slot;
    camera.SetSaveStates(saveStates);
    if (saveStates) {
        camera.LoadStates(kStatesFile);
        // Has no effect if the record was never saved, so the constructor's start position then
        // stays.
        camera.RestoreRoundState(kStartRecord);
    }
    // One timer serves every later camera; a second one would double the speed of all input. The
    // flag is set only on success, so a failed SetTimer is tried again at the next creation. With
    // no window given, ticks arrive through the message loop of the thread that made this call.
    static bool timerStarted = false;
    if (!timerStarted)
        timerStarted = SetTimer(nullptr, 0, kInputIntervalMs, &RoundTimerProcedure) != 0;
    return &camera;
}

CRoundControlledCamera* CRoundControlledCamera::GetInstancePointer()
{
    return RoundSlot().get();
}

void CRoundControlledCamera::SetInstance(CRoundControlledCamera* camera)
{
    // The slot takes ownership and deletes the camera it held, so pointers obtained earlier become
    // invalid. Null just empties the slot.
    RoundSlot().reset(camera);
}

const float* CRoundControlledCamera::GetPosition()
{
    // The caller gets a pointer to a copy, which stays still while input moves the camera and
    // changes at the next call.
    m_ReportedPosition = m_Position;
    return m_ReportedPosition;
}

D3DXVECTOR3 CRoundControlledCamera::TurnedDirection() const
{
    // The unit direction from the centre to the camera, rolled about the view axis by m_fAngle. At
    // angle 0 it is the outward direction itself. The position must differ from the centre, or
    // there is no direction to turn.
    return Turned(Normalized(m_Position - m_Centre), m_Axis, m_fAngle);
}

void CRoundControlledCamera::UpdateView()
{
    const D3DXVECTOR3 p = TurnedDirection();
    const D3DXVECTOR3 side = Normalized(Cross(m_Axis, p));
    // This leaves p without its part along m_Axis, so "up" on screen points away from the centre.
    // If m_Axis is parallel to p, both cross products vanish and there is no basis.
    const D3DXVECTOR3 up = Normalized(Cross(side, m_Axis));
    D3DXMatrixIdentity(&m_View);
    const D3DXVECTOR3* columns[3] = {&side, &up, &m_Axis};
    for (int c = 0; c < 3; ++c) {
        m_View.m[0][c] = columns[c]->x;
        m_View.m[1][c] = columns[c]->y;
        m_View.m[2][c] = columns[c]->z;
        // Moves the camera to the origin of view space. The axis column is used as it stands, so
        // m_Axis has to be of unit length.
        m_View.m[3][c] = -D3DXVec3Dot(&m_Position, columns[c]);
    }
    m_Up = up;
    m_Right = side;
    D3DXMatrixTranslation(&m_WorldMatrix, m_Position.x, m_Position.y, m_Position.z);
}

bool CRoundControlledCamera::HandlesKey(int virtualKey)
{
    switch (virtualKey) {
    case VK_LBUTTON:
    case VK_CONTROL:
    case VK_CAPITAL:
    case 255:
        return true;
    case 'A':
    case 'D':
    case 'F':
    case 'R':
    case 'S':
    case 'W':
        // The letter keys and the navigation keys exclude each other: with the flag set 'W' is
        // handled and VK_UP is not. Digits count in both modes.
        return m_bAlternativeKeys;
    case VK_NEXT:
    case VK_END:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_INSERT:
    case VK_DELETE:
        return !m_bAlternativeKeys;
    default:
        return virtualKey >= '0' && virtualKey <= '9';
    }
}

void CRoundControlledCamera::TurnAboutOrigin(const D3DXVECTOR3& about, float radians)
{
    // The axis travels as a point 1000 units along it.
    const D3DXVECTOR3 carried = m_Position + m_Axis * kCarriedPointDistance;
    // The carried point is computed above from the old position; both ends have to turn from the
    // same place. Their difference is the turned axis, 1000 units long, which Normalized brings
    // back to length 1.
    m_Position = Turned(m_Position, Normalized(about), radians);
    m_Axis = Normalized(Turned(carried, Normalized(about), radians) - m_Position);
}

void CRoundControlledCamera::TurnByCursor()
{
    const bool allowed = !m_bRotateOnlyWithLeftButton || KeyDown(VK_LBUTTON);
    POINT cursor{};
    GetCursorPos(&cursor);
    if (!allowed) {
        if (m_bCursorHidden) {
            SetCursorPos(m_SavedCursorX, m_SavedCursorY);
            // ShowCursor counts its calls, so m_bCursorHidden pairs each hide with exactly one
            // show.
            ShowCursor(TRUE);
            m_bCursorHidden = false;
        }
        return;
    }
    // The first permitted tick only hides the cursor and notes where it is. Without that, the
    // first movement would be measured from a stale point and the view would jump.
    if (!m_bCursorHidden) {
        ShowCursor(FALSE);
        m_bCursorHidden = true;
        m_SavedCursorX = cursor.x;
        m_SavedCursorY = cursor.y;
        return;
    }
    const int dx = cursor.x - m_SavedCursorX;
    const int dy = cursor.y - m_SavedCursorY;
    m_SavedCursorX = cursor.x;
    m_SavedCursorY = cursor.y;
    // Each coordinate outside 10 to 400 returns to 200, so a hidden cursor never runs out of
    // screen. Going from 395 to 405 still gives dx = 10, and the next tick measures from 200, so
    // the jump back is not taken for movement.
    if (cursor.x < kCursorLow || cursor.x > kCursorHigh)
        m_SavedCursorX = kCursorHome;
    if (cursor.y < kCursorLow || cursor.y > kCursorHigh)
        m_SavedCursorY = kCursorHome;
    if (m_SavedCursorX != cursor.x || m_SavedCursorY != cursor.y)
        SetCursorPos(m_SavedCursorX, m_SavedCursorY);

    const D3DXVECTOR3 p0 = Normalized(m_Position - m_Centre);
    const D3DXVECTOR3 p = TurnedDirection();
    m_Axis = Turned(m_Axis, p, static_cast<float>(dx) * kCursorYaw);
    // Taken after the yaw, so a pitch beyond the limits is undone while the yaw stays.
    const D3DXVECTOR3 before = m_Axis;
    m_Axis = Turned(m_Axis, Normalized(Cross(m_Axis, p)), static_cast<float>(dy) * kCursorPitch);
    if (m_bAngleLimits) {
        m_Axis = Normalized(m_Axis);
        // The angle between the axis and the direction to the centre: 0 looks straight at it.
        // Rounding can push the dot product just past 1, where acos gives NaN, and NaN would pass
        // both limit tests; hence the clamp.
        const float angle = std::acos(std::fmax(-1.0f, std::fmin(1.0f, -D3DXVec3Dot(&p0, &m_Axis))));
        if (angle < m_fMinimumAngle || angle > m_fMaximumAngle)
            m_Axis = before;
    }
}

void CRoundControlledCamera::ProcessInput()
{
    if (m_bInputDisabled)
        return;
    TurnByCursor();
    const MovementKeys keys = ReadMovementKeys();
    // Read after the cursor turn, so the keys act on the new axis. When opposite keys are held,
    // left, forward and up win.
    const D3DXVECTOR3 p = TurnedDirection();
    const D3DXVECTOR3 side = Cross(m_Axis, p);
    if (keys.left || keys.right)
        TurnAboutOrigin(Cross(p, side), keys.left ? -kKeyTurn : kKeyTurn);
    if (keys.forward || keys.back)
        TurnAboutOrigin(side, keys.forward ? -kKeyTurn : kKeyTurn);
    if (m_bZoomKeys && (keys.up || keys.down)) {
        const D3DXVECTOR3 outwards = Normalized(m_Position - m_Centre);
        m_Position += outwards * (keys.up ? kZoomStep : -kZoomStep);
    }
    if (m_bAngleKeys) {
        if (KeyDown(VK_DELETE))
            m_fAngle -= kAngleStep;
        if (KeyDown(VK_NEXT))
            m_fAngle += kAngleStep;
    }
    HandleRoundDigitKeys();
}

void CRoundControlledCamera::HandleRoundDigitKeys()
{
    CameraInput::HandleStateKeys(
        m_States, [this](int index) { SaveRoundState(index); },
        [this](int index) { RestoreRoundState(index); });
}

void CRoundControlledCamera::SaveRoundState(int index)
{
    if (index < 0 || index >= kControlledCameraStateCount)
        return;
    ControlledCameraState& state = m_States[index];
    std::memcpy(state.position, &m_Position, sizeof(state.position));
    std::memcpy(state.orbitCentre, &m_Centre, sizeof(state.orbitCentre));
    std::memcpy(state.lookAxis, &m_Axis, sizeof(state.lookAxis));
    state.orbitAngle = m_fAngle;
    state.nearPlane = m_fNearPlane;
    state.farPlane = m_fFarPlane;
    state.fieldOfView = m_fFieldOfView;
    state.valid = 1;
}

void CRoundControlledCamera::RestoreRoundState(int index)
{
    if (index < 0 || index >= kControlledCameraStateCount || m_States[index].valid == 0)
        return;
    const ControlledCameraState& state = m_States[index];
    std::memcpy(&m_Position, state.position, sizeof(state.position));
    std::memcpy(&m_Centre, state.orbitCentre, sizeof(state.orbitCentre));
    std::memcpy(&m_Axis, state.lookAxis, sizeof(state.lookAxis));
    m_fAngle = state.orbitAngle;
    m_fNearPlane = state.nearPlane;
    m_fFarPlane = state.farPlane;
    m_fFieldOfView = state.fieldOfView;
    // The near and far planes and the field of view have just changed, so the projection must be
    // rebuilt.
    UpdateProjection();
}

void CRoundControlledCamera::AimAxisBetweenLimits()
{
    const D3DXVECTOR3 towardsCentre = Normalized(m_Centre - m_Position);
    const D3DXVECTOR3 p = TurnedDirection();
    // Limits of 0.2 and 1.0 tilt the axis 0.6 radians off the line to the centre, leaving room
    // both ways. The old axis only supplies the plane of the tilt.
    m_Axis = Turned(towardsCentre, Normalized(Cross(m_Axis, p)), (m_fMinimumAngle + m_fMaximumAngle) / 2.0f);
}

void CRoundControlledCamera::SetAngleLimits(float minimum, float maximum)
{
    m_fMinimumAngle = minimum;
    m_fMaximumAngle = maximum;
    // Aims at once, even with limit checking switched off. The minimum must not exceed the
    // maximum, or TurnByCursor would undo every pitch.
    AimAxisBetweenLimits();
}

void CRoundControlledCamera::SetPositionAndAxis(const D3DXVECTOR3& position, const D3DXVECTOR3& axis)
{
    m_Position = position;
    // Kept only for a moment: the next call replaces it, using it just to choose the direction of
    // the tilt.
    m_Axis = axis;
    AimAxisBetweenLimits();
}

void CRoundControlledCamera::SetDistance(float distance)
{
    m_Position = Normalized(m_Position - m_Centre) * distance;
}

void CRoundControlledCamera::SetOptions(bool rotateOnlyWithLeftButton, bool angleKeys, bool zoomKeys,
                                        bool angleLimits)
{
    m_bRotateOnlyWithLeftButton = rotateOnlyWithLeftButton;
    m_bAngleKeys = angleKeys;
    m_bZoomKeys = zoomKeys;
    m_bAngleLimits = angleLimits;
}
