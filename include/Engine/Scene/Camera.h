// The scene node that turns a position into the device's view and projection.
//
// A camera looks along its node's negative local z axis (scene z is up). Apply builds
// the view, hands view and projection to the device-state cache, computes the six frustum
// planes and records the camera as the applied one of the current-view record, and its
// planes process-wide.
#pragma once

#include "Engine/Graphics/CurrentView.h"
#include "Engine/Graphics/FrustumPlanes.h"
#include "Engine/Scene/Object.h"
#include "Platform/D3D9.h"

namespace ScenePack {
class Camera;
}

class Camera : public Object, public IViewSource {
public:
    static constexpr float kDefaultFieldOfView = 1.5707964f;
    static constexpr float kDefaultNearPlane = 10.0f;
    static constexpr float kDefaultFarPlane = 10000.0f;
    static constexpr float kDefaultAspectRatio = 1.3333334f;

    explicit Camera(const std::string& name);
    explicit Camera(const ScenePack::Camera& record);
    Camera(const Camera& source, const std::string& name);

    int GetType() override { return kTypeCamera; }
    ~Camera() override;
    const float* GetPosition() override;
    void OnMatrixChanged() override { UpdateView(); }

    // The device argument is not used; the device-state cache is.
    virtual void Apply(IDirect3DDevice9* device);
    virtual void SetPosition(const D3DXVECTOR3& position);
    void UpdateView() override;

    void CopyFrom(const Camera& source);

    // Takes aspect ratio, field of view and near and far planes from a left-handed
    // projection (_44 above 0: orthographic). A matrix these cannot be read from
    // (_11, _22 or _33 zero, or _33 one) leaves the defaults of a camera made by name.
    // False then.
    bool SetProjectionFromMatrix(const D3DXMATRIX& projection);
    void UpdateProjection();
    // Kept until the next UpdateProjection (which every lens setter runs); Apply hands it
    // to the device and publishes its planes.
    void SetProjectionMatrix(const D3DXMATRIX& projection);
    void UpdateFieldOfViewFade();

    const D3DXMATRIX& GetViewMatrix() const override { return m_View; }
    const D3DXMATRIX& GetProjectionMatrix() const { return m_Projection; }
    D3DXVECTOR3 GetDirection() override;
    D3DXVECTOR3 GetUp();
    D3DXVECTOR3 GetRight() const { return m_Right; }

    void SetFieldOfView(float radians);
    void SetFieldOfView(float radians, float seconds);
    float GetFieldOfView() const { return m_fFieldOfView; }
    void SetNearPlane(float distance);
    float GetNearPlane() const { return m_fNearPlane; }
    void SetFarPlane(float distance);
    float GetFarPlane() const { return m_fFarPlane; }
    void SetAspectRatio(float aspect);
    float GetAspectRatio() const { return m_fAspectRatio; }
    void SetOrthoSize(float width, float height);
    float GetOrthoWidth() const { return m_fOrthoWidth; }
    float GetOrthoHeight() const { return m_fOrthoHeight; }
    void SetOrthographic(bool on);
    bool IsOrthographic() const { return m_bOrthographic; }
    void SetHorizontalFovMode(bool on);

    void SetTargetObject(Object* object);
    void SetTargetPoint(const D3DXVECTOR3& point);
    void ClearTarget();
    Object* GetTargetObject() const { return m_pTargetObject; }
    D3DXVECTOR3 GetTargetPosition();

    void SetReflectionPlane(const D3DXPLANE& plane);
    void SetMirrorMode(bool on) { m_bMirrorMode = on; }
    bool IsMirrorMode() const { return m_bMirrorMode; }
    void SetSwapYZ(bool on) { m_bSwapYZ = on; }
    void EnableHoldHeight();
    void DisableHoldHeight() { m_bHoldHeight = false; }

    bool GetEulerAngles(float* x, float* y, float* z) const;
    // x and y run from 0 to 1 across the viewport, y downwards.
    void GetRayDirection(float x, float y, D3DXVECTOR3* direction);

    // Computes the planes of the stored view x projection into the camera.
    const FrustumPlaneSet& UpdateFrustumPlanes();
    const FrustumPlaneSet& GetFrustumPlanes() const { return m_FrustumPlanes; }

    // The camera applied last (null before the first Apply) and its planes.
    static Camera* GetAppliedCamera();
    static const FrustumPlaneSet& GetAppliedFrustumPlanes();

protected:
    void SetDefaults();

    Object* m_pTargetObject = nullptr;
    D3DXVECTOR3 m_TargetPoint{0.0f, 0.0f, 0.0f};
    bool m_bHasTargetPoint = false;
    float m_fHeldHeight = 0.0f;
    bool m_bHoldHeight = false;
    bool m_bHeightCaptured = false;
    FrustumPlaneSet m_FrustumPlanes{};
    bool m_bMirrorMode = false;
    bool m_bOrthographic = false;
    D3DXMATRIXA16 m_MirrorScale;
    D3DXMATRIXA16 m_Reflection;
    D3DXMATRIXA16 m_Projection;
    D3DXMATRIXA16 m_View;
    D3DXVECTOR3 m_Up{0.0f, 0.0f, 1.0f};
    D3DXVECTOR3 m_Right{1.0f, 0.0f, 0.0f};
    float m_fFieldOfView = kDefaultFieldOfView;
    float m_fFadeDuration = 0.0f;
    CLocalTimer m_FadeTimer;
    float m_fFadeTarget = 0.0f;
    float m_fFadeStart = 0.0f;
    float m_fNearPlane = kDefaultNearPlane;
    float m_fFarPlane = kDefaultFarPlane;
    float m_fAspectRatio = kDefaultAspectRatio;
    bool m_bSwapYZ = false;
    bool m_bCursorCaptured = false;
    int32_t m_SavedCursorX = 0;
    int32_t m_SavedCursorY = 0;
    bool m_bHorizontalFovMode = false;
    float m_fOrthoWidth = 1.0f;
    float m_fOrthoHeight = 1.0f;
    // GetPosition's answer with the axis exchange.
    D3DXVECTOR3 m_ReportedPosition{0.0f, 0.0f, 0.0f};
};

// Small helpers kept with the camera code.
inline D3DXVECTOR3& VecSubtract(D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return a -= b;
}
inline int AbsInt(int i)
{
    return i < 0 ? -i : i;
}
inline D3DXMATRIX& MatrixMultiplyInPlace(D3DXMATRIX& a, const D3DXMATRIX& b)
{
    return a *= b;
}
float TanF(float x);
float Atan2F(float y, float x);
// The angle between two vectors, exact also near 0 and pi.
float AngleBetween(const D3DXVECTOR3& a, const D3DXVECTOR3& b);
inline float LerpF(float t, float a, float b)
{
    return (1.0f - t) * b + t * a;
}
D3DXMATRIX ViewFromBasis(const D3DXVECTOR3& right, const D3DXVECTOR3& up, const D3DXVECTOR3& forward,
                         const D3DXVECTOR3& position);
