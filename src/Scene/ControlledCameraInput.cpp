/*
 * Turns mouse and keyboard state into changes of a camera's position and rotation, one step per
 * ProcessInput call. ProcessInput compares the running mouse totals with those kept from the
 * previous call, then applies look or orbit, panning, movement keys and digit keys in that order,
 * so each stage works on the rotation left by the one before. The kept totals must be refreshed on
 * every path, or the next call would see a jump.
 */
#include "Engine/Scene/ControlledCamera.h"

#include "CameraInput.h"
#include "Engine/Utils/Input/DirectInputMouse.h"

#include <cmath>

using namespace CameraInput;

namespace {

constexpr float kSlowFactor = 0.2f;
constexpr float kLookRadiansPerCount = 0.002f;
constexpr float kPanFactor = 0.3f;
constexpr float kWheelFactor = 0.05f;
// Polar angles are measured from the up axis, so the allowed span stops 0.01 radians short of
// straight up and of straight down.
constexpr float kMinimumPolarAngle = 0.01f;
constexpr float kMaximumPolarAngle = 3.1315928f;

// The low bit of GetKeyState is the toggle state: for Caps Lock it tells whether the lock is on,
// not whether the key is held.
bool KeyToggled(int virtualKey)
{
    return (GetKeyState(virtualKey) & 1) != 0;
}

// Transforms the local +Z axis as a normal, so any translation in the matrix has no effect.
D3DXVECTOR3 Forward(const D3DXMATRIX& rotation)
{
    const D3DXVECTOR3 z(0.0f, 0.0f, 1.0f);
    D3DXVECTOR3 forward;
    D3DXVec3TransformNormal(&forward, &z, &rotation);
    return forward;
}

const D3DXVECTOR3 kUp(0.0f, 1.0f, 0.0f);

} // namespace

// The letter keys count only while the alternative key set is active; the digits are accepted with
// either set.
bool CControlledCamera::HandlesKey(int virtualKey)
{
    switch (virtualKey) {
    case VK_LBUTTON:
    case VK_RBUTTON:
    case VK_MBUTTON:
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_CAPITAL:
    case 255:
    case VK_END:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_INSERT:
        return true;
    case 'A':
    case 'D':
    case 'F':
    case 'R':
    case 'S':
    case 'W':
        return m_bAlternativeKeys;
    default:
        return virtualKey >= '0' && virtualKey <= '9';
    }
}

CControlledCamera::MovementKeys CControlledCamera::ReadMovementKeys() const
{
    if (m_bAlternativeKeys)
        return {KeyDown('A'), KeyDown('D'), KeyDown('W'), KeyDown('S'), KeyDown('R'), KeyDown('F')};
    return {KeyDown(VK_LEFT), KeyDown(VK_RIGHT), KeyDown(VK_UP),
            KeyDown(VK_DOWN), KeyDown(VK_END),   KeyDown(VK_INSERT)};
}

// Without a window, or when a query fails, the cursor counts as inside, so input keeps working.
bool CControlledCamera::CursorInsideWindow() const
{
    if (m_hWindow == nullptr)
        return true;
    POINT cursor{};
    RECT rect{};
    if (!GetCursorPos(&cursor) || !GetWindowRect(m_hWindow, &rect))
        return true;
    return cursor.x >= rect.left && cursor.x <= rect.right && cursor.y >= rect.top && cursor.y <= rect.bottom;
}

void CControlledCamera::ProcessInput()
{
    DirectInputMouse& mouse = DirectInputMouse::GetInstance();
    if (!CursorInsideWindow()) {
        // Movement outside the window is not applied later.
        const DirectInputMouse::Totals& totals = mouse.Update();
        m_LastMouseTotals[0] = totals.x;
        m_LastMouseTotals[1] = totals.y;
        m_LastMouseTotals[2] = totals.wheel;
        m_LastMouseTotals[3] = totals.spare;
        return;
    }

    // The speed is a distance per call, with no elapsed time in it: 10 moves 10 units a call, or 2
    // with Caps Lock on.
    const float speed = KeyToggled(VK_CAPITAL) ? m_fMoveSpeed * kSlowFactor : m_fMoveSpeed;
    const MovementKeys keys = ReadMovementKeys();

    const DirectInputMouse::Totals& totals = mouse.Update();
    const int dx = totals.x - m_LastMouseTotals[0];
    const int dy = totals.y - m_LastMouseTotals[1];
    const int dz = totals.wheel - m_LastMouseTotals[2];
    m_LastMouseTotals[0] = totals.x;
    m_LastMouseTotals[1] = totals.y;
    m_LastMouseTotals[2] = totals.wheel;
    m_LastMouseTotals[3] = totals.spare;
    // Tested only after the totals are stored, so mouse movement made while input is disabled is
    // dropped, not applied on re-enabling.
    if (m_bInputDisabled)
        return;

    const bool left = KeyDown(VK_LBUTTON);
    const bool middle = KeyDown(VK_MBUTTON);
    if (left || middle)
        LookAndOrbit(dx, dy, middle);
    // Also called with no button held, because that call is what ends a capture.
    PinCursor(left || middle);

    if (KeyDown(VK_RBUTTON)) {
        const D3DXVECTOR3 forward = Forward(m_Rotation);
        const D3DXVECTOR3 right = Normalized(Cross(kUp, forward));
        // With forward (0,0,1), right is (1,0,0) and this vector is (0,-1,0), so a positive dy
        // lowers the camera.
        const D3DXVECTOR3 vertical = Normalized(Cross(right, forward));
        m_Position += right * (speed * static_cast<float>(dx) * kPanFactor) +
                      vertical * (speed * static_cast<float>(dy) * kPanFactor);
    }

    const D3DXVECTOR3 forward = Normalized(Forward(m_Rotation));
    if (keys.left || keys.right) {
        const float direction = keys.left ? -1.0f : 1.0f;
        m_Position += Normalized(Cross(kUp, forward)) * (speed * direction);
    }
    // Wheel movement takes precedence over the forward and back keys in the same call. At speed 1
    // a change of 120 moves 120 * 0.05 = 6 units.
    if (std::abs(dz) >= 1)
        m_Position += forward * (speed * static_cast<float>(dz) * kWheelFactor);
    else if (keys.forward || keys.back)
        m_Position += forward * (speed * (keys.forward ? 1.0f : -1.0f));
    // Up and down follow the world Y axis whatever the view direction, and cancel out when both
    // are held.
    if (keys.up)
        m_Position.y += speed;
    if (keys.down)
        m_Position.y -= speed;

    // Comes last, so a state saved now is taken after this call's movement, and a restored one is
    // not shifted by it.
    HandleDigitKeys();
}

void CControlledCamera::LookAndOrbit(int dx, int dy, bool orbit)
{
    const float yaw = static_cast<float>(dx) * kLookRadiansPerCount;
    float pitch = static_cast<float>(dy) * kLookRadiansPerCount;
    const D3DXVECTOR3 forward = Normalized(Forward(m_Rotation));
    // A pitch that would look straight up or down (or beyond) is dropped; the yaw stays.
    const float polar = std::acos(std::fmax(-1.0f, std::fmin(1.0f, forward.y))) + pitch;
    if (polar < kMinimumPolarAngle || polar > kMaximumPolarAngle)
        pitch = 0.0f;
    const D3DXVECTOR3 axis = Normalized(Cross(kUp, forward));
    D3DXMATRIX pitchRotation;
    D3DXMATRIX yawRotation;
    D3DXMatrixRotationAxis(&pitchRotation, &axis, pitch);
    D3DXMatrixRotationY(&yawRotation, yaw);
    // The axis was computed from the forward vector before the yaw, so the pitch has to be applied
    // first. The yaw about world Y leaves the polar angle checked above unchanged.
    const D3DXMATRIX turn = pitchRotation * yawRotation;
    m_Rotation = m_Rotation * turn;
    if (orbit) {
        // About the scene origin.
        D3DXVECTOR3 turned;
        // Position and view direction get the same turn, so the distance to the origin stays and a
        // camera facing the origin keeps facing it.
        D3DXVec3TransformNormal(&turned, &m_Position, &turn);
        m_Position = turned;
    }
}

// The first call with a button down saves the cursor position and later calls put the cursor back
// there, so a drag is not stopped by the screen edge. Releasing restores it once more and ends the
// capture.
void CControlledCamera::PinCursor(bool buttonDown)
{
    if (buttonDown) {
        if (!m_bCursorCaptured) {
            POINT cursor{};
            GetCursorPos(&cursor);
            m_SavedCursorX = cursor.x;
            m_SavedCursorY = cursor.y;
            m_bCursorCaptured = true;
        }
        SetCursorPos(m_SavedCursorX, m_SavedCursorY);
    } else if (m_bCursorCaptured) {
        m_bCursorCaptured = false;
        SetCursorPos(m_SavedCursorX, m_SavedCursorY);
    }
}

void CControlledCamera::HandleDigitKeys()
{
    CameraInput::HandleStateKeys(
        m_States, [this](int index) { SaveState(index); }, [this](int index) { RestoreState(index); });
}
