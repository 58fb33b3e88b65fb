// The orbiting variant of the controlled camera: it circles an orbit centre in scene
// coordinates, turned by the Windows cursor while the left button is held and by keys,
// with its own accessor and the same state file. Main thread only.
#pragma once

#include "Engine/Scene/ControlledCamera.h"

class CRoundControlledCamera : public CControlledCamera {
public:
    static constexpr float kStartDistance = 20000.0f;

    CRoundControlledCamera();
    ~CRoundControlledCamera() override;

    // The instance, created on first use; with saveStates the state file is read (record 1
    // may start the camera) and written at destruction.
    static CRoundControlledCamera* GetInstance(bool saveStates);
    static CRoundControlledCamera* GetInstancePointer();
    static void SetInstance(CRoundControlledCamera* camera);

    const float* GetPosition() override;
    void UpdateView() override;
    void ProcessInput() override;
    bool HandlesKey(int virtualKey) override;

    void SetAngleLimits(float minimum, float maximum);
    void SetPositionAndAxis(const D3DXVECTOR3& position, const D3DXVECTOR3& axis);
    void SetDistance(float distance);
    const D3DXVECTOR3& GetAxis() const { return m_Axis; }
    float GetAngle() const { return m_fAngle; }
    void SetOptions(bool rotateOnlyWithLeftButton, bool angleKeys, bool zoomKeys, bool angleLimits);

    void SaveRoundState(int index);
    void RestoreRoundState(int index);

private:
    // The direction from the centre, turned about the axis by the angle.
    D3DXVECTOR3 TurnedDirection() const;
    void AimAxisBetweenLimits();
    void TurnAboutOrigin(const D3DXVECTOR3& about, float radians);
    void TurnByCursor();
    void HandleRoundDigitKeys();

    D3DXVECTOR3 m_Centre{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_Axis{0.0f, 1.0f, 0.0f};
    float m_fAngle = 0.0f;
    float m_fMinimumAngle = 0.52359879f;
    float m_fMaximumAngle = 2.0943952f;
    bool m_bRotateOnlyWithLeftButton = true;
    bool m_bAngleKeys = true;
    bool m_bZoomKeys = true;
    bool m_bAngleLimits = false;
    bool m_bCursorHidden = false;
};
