// The tour's frame: wait, ride, wait, move to the next camera; the noise fade and the
// eased move without roll.
#include "App/CameraControl.h"

#include "App/CameraTrack.h"
#include "Engine/Scene/Camera.h"
#include "Platform/Win32/Random.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Below this an axis has no direction: a view straight up or down, or no roll.
constexpr float kNoAxis = 1e-6f;

const D3DXVECTOR3 kRightAxis(1.0f, 0.0f, 0.0f);
const D3DXVECTOR3 kViewAxis(0.0f, 0.0f, -1.0f);
const D3DXVECTOR3 kUpAxis(0.0f, 0.0f, 1.0f);

// 0 at 0, 1 at 1, flat at both ends.
float Ease(float u)
{
    return 0.5f - 0.5f * std::cos(kPi * u);
}

// A term whose divisor tuning has made 0 or less counts as nothing.
float Quotient(float value, float divisor)
{
    return divisor > 0.0f ? value / divisor : 0.0f;
}

D3DXVECTOR3 Direction(const D3DXMATRIX& matrix, const D3DXVECTOR3& axis)
{
    D3DXVECTOR3 direction;
    D3DXVec3TransformNormal(&direction, &axis, &matrix);
    return direction;
}

// The turn about the view direction that brings the right vector into the horizontal
// plane; the identity when there is no roll or no horizontal to turn to.
D3DXMATRIX RollRemoval(const D3DXMATRIX& rotation)
{
    const D3DXVECTOR3 forward = Direction(rotation, kViewAxis);
    const D3DXVECTOR3 right = Direction(rotation, kRightAxis);
    D3DXVECTOR3 horizontal;
    D3DXVec3Cross(&horizontal, &forward, &kUpAxis);
    D3DXVECTOR3 axis;
    D3DXVec3Cross(&axis, &horizontal, &right);
    D3DXMATRIX turn;
    D3DXMatrixIdentity(&turn);
    const float axisLength = D3DXVec3Length(&axis);
    if (D3DXVec3Length(&horizontal) < kNoAxis || axisLength < kNoAxis)
        return turn;
    const float roll = std::atan(axisLength / D3DXVec3Dot(&horizontal, &right));
    D3DXMatrixRotationAxis(&turn, &axis, -roll);
    return turn;
}

} // namespace

void CameraControl::Update()
{
    if (m_pCurrent == nullptr)
        return;
    Camera& camera = *m_pCurrent->camera;
    switch (m_nPhase) {
    case kWaitAtStart:
        UpdateWaitAtStart(camera);
        break;
    case kRide:
        UpdateRide(camera);
        break;
    case kWaitAtEnd:
        UpdateWaitAtEnd();
        break;
    case kMove:
        UpdateMove();
        break;
    default:
        break;
    }
}

void CameraControl::UpdateRide(Camera& camera)
{
    const float rideTime = CameraTrack::Duration(camera) / camera.GetAnimationSpeed();
    if (!camera.IsAnimationStarted(true)) {
        if (m_bFreeMode)
            EndFreeVisit();
        m_nPhase = kWaitAtEnd;
        StartWait();
        return;
    }
    ApplyNoiseFade(rideTime);
    if (m_bFreeMode) {
        const float t = GetPhaseTime();
        m_fBrightness = m_fBlackTime > 0.0f ? Ease(std::min(1.0f, t / m_fBlackTime)) : 1.0f;
    }
}

void CameraControl::EndFreeVisit()
{
    m_FreeCameraTimer.SetTime(m_fFreeCameraTime);
    // A ride shorter than the black time, or none, must not leave the screen dark.
    m_fBrightness = 1.0f;
}

void CameraControl::UpdateWaitAtEnd()
{
    if (m_PhaseTimer.GetTime() > 0.0)
        return;
    m_nPhase = kMove;
    ChooseNextCamera();
    PrepareMove();
    m_PhaseTimer.SetSpeed(1.0f);
    m_PhaseTimer.SetTime(0.0f);
}

void CameraControl::UpdateMove()
{
    if (!m_bFreeMode)
        ApplyNoiseFade(m_fMoveTime);
    const float t = GetPhaseTime();
    // A move of no time ends where it starts: at the end pose.
    const float u = m_fMoveTime > 0.0f ? t / m_fMoveTime : 1.0f;
    ApplyMove(Ease(u));
    if (t < m_fMoveTime)
        return;
    m_pCurrent = m_pNext;
    m_pCurrent->camera->SetLocalMatrix(CameraTrack::FirstKeyMatrix(*m_pCurrent->camera));
    m_nPhase = kWaitAtStart;
    StartWait();
}

void CameraControl::ChooseNextCamera()
{
    if (!m_FreeCameras.GetItems().empty() && m_FreeCameraTimer.GetTime() < 0.0) {
        m_pNext = &m_FreeCameras.PickNextItem();
        m_bFreeMode = true;
    } else {
        if (!m_pCurrent->successors.GetItems().empty())
            m_pNext = m_pCurrent->successors.PickNextItem();
        else
            m_pNext = &m_Cameras[static_cast<size_t>(crt::rand()) % m_Cameras.size()];
        m_bFreeMode = false;
    }
    // The following choice does not lead straight back.
    std::vector<int32_t>& excluded = m_pNext->successors.GetExcludedIndices();
    excluded.clear();
    const std::vector<CameraRecord*>& successors = m_pNext->successors.GetItems();
    const auto back = std::find(successors.begin(), successors.end(), m_pCurrent);
    if (back != successors.end())
        excluded.push_back(static_cast<int32_t>(back - successors.begin()));
}

void CameraControl::PrepareMove()
{
    Camera& next = *m_pNext->camera;
    const D3DXMATRIX end = CameraTrack::FirstKeyMatrix(next);
    next.SetLocalMatrix(end);
    D3DXMatrixDecompose(&m_MoveEndScale, &m_MoveEndRotation, &m_MoveEndPosition, &end);
    m_fMoveEndFieldOfView = next.GetFieldOfView();
    if (m_bFreeMode) {
        m_fMoveTime = m_fBlackTime;
        return;
    }
    Camera& current = *m_pCurrent->camera;
    const D3DXMATRIX start = CameraTrack::LastKeyMatrix(current);
    D3DXMatrixDecompose(&m_MoveStartScale, &m_MoveStartRotation, &m_MoveStartPosition, &start);
    m_fMoveStartFieldOfView = current.GetFieldOfView();

    const D3DXVECTOR3 a = Direction(start, kRightAxis);
    const D3DXVECTOR3 b = Direction(end, kRightAxis);
    D3DXVECTOR3 cross;
    D3DXVec3Cross(&cross, &a, &b);
    const float angle = std::atan2(D3DXVec3Length(&cross), D3DXVec3Dot(&a, &b));
    const D3DXVECTOR3 way = m_MoveEndPosition - m_MoveStartPosition;
    m_fMoveTime = std::max(Quotient(angle, m_fMaxAngleSpeed), Quotient(D3DXVec3Length(&way), m_fMoveSpeed));
}

void CameraControl::ApplyMove(float a)
{
    if (m_bFreeMode) {
        m_fBrightness = Ease(1.0f - a);
        return;
    }
    const float c = 1.0f - a;
    const D3DXVECTOR3 position = a * m_MoveEndPosition + c * m_MoveStartPosition;
    D3DXQUATERNION q;
    D3DXQuaternionSlerp(&q, &m_MoveStartRotation, &m_MoveEndRotation, a);
    D3DXMATRIX rotation;
    D3DXMatrixRotationQuaternion(&rotation, &q);
    D3DXMATRIX translation;
    D3DXMatrixTranslation(&translation, position.x, position.y, position.z);
    Camera& camera = *m_pCurrent->camera;
    camera.SetLocalMatrix(rotation * RollRemoval(rotation) * translation);
    camera.SetFieldOfView(a * m_fMoveEndFieldOfView + c * m_fMoveStartFieldOfView);
}

void CameraControl::ApplyNoiseFade(float duration)
{
    // Without a fade time the noise keeps its full strength.
    if (!(m_fFadeTime > 0.0f)) {
        SetNoiseLevel(1.0f);
        return;
    }
    const float t = GetPhaseTime();
    const float remaining = duration - t;
    float e = 0.0f;
    if (t < m_fFadeTime || remaining < m_fFadeTime)
        e = std::max(1.0f - t / m_fFadeTime, 1.0f - remaining / m_fFadeTime);
    SetNoiseLevel(m_fMinNoiseLevel + (1.0f - m_fMinNoiseLevel) * Ease(e));
}

void CameraControl::SetNoiseLevel(float level)
{
    m_RotationNoise.SetAmplitude(level * m_RotationStrength);
    m_TranslationNoise.SetAmplitude(level * m_TranslationStrength);
}
