/*
 * Turns a camera's place in the scene and its lens values into the view and projection matrices
 * that the renderers use. Lens setters rebuild the projection at once, while target, held height
 * and mirroring take effect when UpdateView next runs. Apply ties the two together: it publishes
 * the camera as the current one, updates the view, which also advances a running field-of-view
 * fade, hands both matrices to the device manager and stores the frustum planes. The scene has z
 * up, and row vectors are used, so the view stands before the projection in products.
 */
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/MaxNoiseModifier.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/Timers/GlobalTimer.h"

#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kFadeEpsilon = 1.1920929e-7f;

// A copy of the last applied camera's planes, so it outlives that camera; all zero until the first
// Apply.
FrustumPlaneSet g_AppliedFrustumPlanes{};

// A zero vector stays zero.
D3DXVECTOR3 Normalized(const D3DXVECTOR3& v)
{
    const float length = D3DXVec3Length(&v);
    return length > 0.0f ? v * (1.0f / length) : v;
}

D3DXVECTOR3 SwapYZ(const D3DXVECTOR3& v)
{
    return {v.x, v.z, v.y};
}

} // namespace

Camera* Camera::GetAppliedCamera()
{
    return dynamic_cast<Camera*>(GetCurrentView().applied);
}

const FrustumPlaneSet& Camera::GetAppliedFrustumPlanes()
{
    return g_AppliedFrustumPlanes;
}

Camera::Camera(const std::string& name) : Object(name), m_FadeTimer(-1.0f, 0.0, GetGlobalTimer())
{
    // SetDefaults leaves the projection at identity, so UpdateProjection has to follow it.
    SetDefaults();
    UpdateProjection();
}

Camera::Camera(const Camera& source, const std::string& name)
    : Object(source, name), m_FadeTimer(-1.0f, 0.0, GetGlobalTimer())
{
    // The projection is copied, not rebuilt, so a matrix given through SetProjectionMatrix
    // survives the copy.
    CopyFrom(source);
}

Camera::~Camera()
{
    // A destroyed camera must not stay published to the renderers.
    GetCurrentView().Forget(this);
    if (MaxNoiseModifier::GetCamera() == this)
        MaxNoiseModifier::SetCamera(nullptr);
}

// Resets lens, matrices and fade only; target, held height, mirror mode and the y/z exchange keep
// their values.
void Camera::SetDefaults()
{
    D3DXMatrixScaling(&m_MirrorScale, 1.0f, -1.0f, 1.0f);
    const D3DXPLANE ground(0.0f, 0.0f, 1.0f, 0.0f);
    D3DXMatrixReflect(&m_Reflection, &ground);
    D3DXMatrixIdentity(&m_View);
    D3DXMatrixIdentity(&m_Projection);
    m_Up = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    m_Right = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
    m_fFieldOfView = kDefaultFieldOfView;
    m_fNearPlane = kDefaultNearPlane;
    m_fFarPlane = kDefaultFarPlane;
    m_fAspectRatio = kDefaultAspectRatio;
    m_fOrthoWidth = 1.0f;
    m_fOrthoHeight = 1.0f;
    m_bOrthographic = false;
    m_bHorizontalFovMode = false;
    m_fFadeDuration = 0.0f;
    // The negative speed makes the timer count down, so its value can be read as the time a fade
    // has left.
    m_FadeTimer.SetSpeed(-1.0f);
}

void Camera::CopyFrom(const Camera& source)
{
    m_pTargetObject = source.m_pTargetObject;
    m_TargetPoint = source.m_TargetPoint;
    m_bHasTargetPoint = source.m_bHasTargetPoint;
    m_fHeldHeight = source.m_fHeldHeight;
    m_bHoldHeight = source.m_bHoldHeight;
    m_bHeightCaptured = source.m_bHeightCaptured;
    m_FrustumPlanes = source.m_FrustumPlanes;
    m_bMirrorMode = source.m_bMirrorMode;
    m_bOrthographic = source.m_bOrthographic;
    m_MirrorScale = source.m_MirrorScale;
    m_Reflection = source.m_Reflection;
    m_Projection = source.m_Projection;
    m_View = source.m_View;
    m_Up = source.m_Up;
    m_Right = source.m_Right;
    m_fFieldOfView = source.m_fFieldOfView;
    m_fFadeDuration = source.m_fFadeDuration;
    m_FadeTimer = source.m_FadeTimer;
    m_fFadeTarget = source.m_fFadeTarget;
    m_fFadeStart = source.m_fFadeStart;
    m_fNearPlane = source.m_fNearPlane;
    m_fFarPlane = source.m_fFarPlane;
    m_fAspectRatio = source.m_fAspectRatio;
    m_bSwapYZ = source.m_bSwapYZ;
    m_bCursorCaptured = source.m_bCursorCaptured;
    m_SavedCursorX = source.m_SavedCursorX;
    m_SavedCursorY = source.m_SavedCursorY;
    m_bHorizontalFovMode = source.m_bHorizontalFovMode;
    m_fOrthoWidth = source.m_fOrthoWidth;
    m_fOrthoHeight = source.m_fOrthoHeight;
}

// --- projection ---------------------------------------------------------------------------

void Camera::UpdateProjection()
{
    float fieldOfView = m_fFieldOfView;
    // Keeps the horizontal view constant at tan(angle / 2) * 4/3 and derives the vertical angle
    // from the aspect ratio. A 90 degree setting stays 90 at 4:3, but at 16:9 it becomes 2 *
    // atan(1.3333 / 1.7778) = 2 * atan(0.75), about 73.7 degrees.
    if (m_bHorizontalFovMode)
        fieldOfView = 2.0f * std::atan2(std::tan(fieldOfView / 2.0f) * 1.3333334f, m_fAspectRatio);
    if (m_bOrthographic)
        D3DXMatrixOrthoLH(&m_Projection, m_fOrthoWidth, m_fOrthoHeight, m_fNearPlane, m_fFarPlane);
    else
        D3DXMatrixPerspectiveFovLH(&m_Projection, fieldOfView, m_fAspectRatio, m_fNearPlane, m_fFarPlane);
}

// The lens values are not derived from the matrix, so it lasts only until a lens setter or a fade
// step calls UpdateProjection.
void Camera::SetProjectionMatrix(const D3DXMATRIX& projection)
{
    m_Projection = projection;
}

void Camera::SetFieldOfView(float radians)
{
    m_fFieldOfView = radians;
    UpdateProjection();
}

void Camera::SetFieldOfView(float radians, float seconds)
{
    if (seconds < kFadeEpsilon) {
        SetFieldOfView(radians);
        return;
    }
    // Starting from the current angle lets a new fade take over from an unfinished one without a
    // jump.
    m_fFadeStart = m_fFieldOfView;
    m_fFadeTarget = radians;
    m_FadeTimer.SetTime(seconds);
    m_fFadeDuration = seconds;
    UpdateProjection();
}

// Eases in and out from the start value and ends exactly on the target.
void Camera::UpdateFieldOfViewFade()
{
    if (m_fFadeDuration <= kFadeEpsilon)
        return;
    const float remaining = static_cast<float>(m_FadeTimer.GetTime());
    if (remaining > 0.0f) {
        // x falls from 1 to 0, and c is the weight of the start value. With 0.5 of 2 seconds left,
        // x is 0.25 and c is 0.5 - 0.5 * 0.707 = 0.146, so the angle is about 85 percent of the
        // way to the target.
        const float x = remaining / m_fFadeDuration;
        const float c = 0.5f - 0.5f * std::cos(kPi * x);
        m_fFieldOfView = (1.0f - c) * m_fFadeTarget + c * m_fFadeStart;
    } else {
        m_fFieldOfView = m_fFadeTarget;
        // A zero duration marks the fade as finished, so later updates leave the projection alone.
        m_fFadeDuration = 0.0f;
    }
    UpdateProjection();
}

void Camera::SetNearPlane(float distance)
{
    m_fNearPlane = distance;
    UpdateProjection();
}

void Camera::SetFarPlane(float distance)
{
    m_fFarPlane = distance;
    UpdateProjection();
}

void Camera::SetAspectRatio(float aspect)
{
    m_fAspectRatio = aspect;
    UpdateProjection();
}

void Camera::SetOrthoSize(float width, float height)
{
    m_fOrthoWidth = width;
    m_fOrthoHeight = height;
    UpdateProjection();
}

void Camera::SetOrthographic(bool on)
{
    m_bOrthographic = on;
    UpdateProjection();
}

void Camera::SetHorizontalFovMode(bool on)
{
    m_bHorizontalFovMode = on;
    UpdateProjection();
}

// --- view ---------------------------------------------------------------------------------

void Camera::UpdateView()
{
    UpdateFieldOfViewFade();
    // The first update after EnableHoldHeight records the world height; later ones write it back
    // before the view is built from the matrix.
    if (m_bHoldHeight) {
        if (m_bHeightCaptured) {
            m_WorldMatrix._43 = m_fHeldHeight;
        } else {
            m_fHeldHeight = m_WorldMatrix._43;
            m_bHeightCaptured = true;
        }
    }

    // The camera looks along its negative local z axis.
    D3DXMATRIX lookingBack = m_WorldMatrix;
    lookingBack._31 = -lookingBack._31;
    lookingBack._32 = -lookingBack._32;
    lookingBack._33 = -lookingBack._33;
    lookingBack._34 = -lookingBack._34;
    D3DXMatrixInverse(&m_View, nullptr, &lookingBack);

    if (m_pTargetObject != nullptr || m_bHasTargetPoint) {
        const D3DXVECTOR3 target = GetTargetPosition();
        // Built with x and y exchanged, then exchanged back, which keeps the one
        // reflection every view of this camera has.
        const D3DXVECTOR3 eye(m_WorldMatrix._42, m_WorldMatrix._41, m_WorldMatrix._43);
        const D3DXVECTOR3 at(target.y, target.x, target.z);
        const D3DXVECTOR3 up(0.0f, 0.0f, 1.0f);
        D3DXMatrixLookAtLH(&m_View, &eye, &at, &up);
        // Swapping the first two rows puts the x/y exchange in front of the view, so it takes
        // ordinary world points again. The fourth column is 0 in both rows and needs no swap.
        for (int column = 0; column < 3; ++column)
            std::swap(m_View.m[0][column], m_View.m[1][column]);
    }

    // The reflection acts on world points before the view, the y flip after it. Together they
    // cancel in handedness, so triangle winding stays as in the unmirrored view.
    if (m_bMirrorMode)
        m_View = m_Reflection * m_View * m_MirrorScale;

    // The view's first two columns are the right and up axes in world space; normalising removes
    // any scale of the world matrix.
    m_Up = Normalized(D3DXVECTOR3(m_View._12, m_View._22, m_View._32));
    m_Right = Normalized(D3DXVECTOR3(m_View._11, m_View._21, m_View._31));
}

void Camera::Apply(IDirect3DDevice9*)
{
    GetCurrentView().applied = this;
    UpdateView();
    CDeviceManager* deviceManager = CDeviceManager::GetInstance();
    deviceManager->SetTransform(D3DTS_VIEW, &m_View);
    deviceManager->SetTransform(D3DTS_PROJECTION, &m_Projection);
    g_AppliedFrustumPlanes = UpdateFrustumPlanes();
}

const FrustumPlaneSet& Camera::UpdateFrustumPlanes()
{
    const D3DXMATRIX viewProjection = m_View * m_Projection;
    ExtractFrustumPlanes(m_FrustumPlanes, viewProjection);
    return m_FrustumPlanes;
}

// --- position and directions --------------------------------------------------------------

const float* Camera::GetPosition()
{
    // The returned pointer refers to this member, so the next call overwrites what it points to.
    m_ReportedPosition = D3DXVECTOR3(m_WorldMatrix._41, m_WorldMatrix._42, m_WorldMatrix._43);
    if (m_bSwapYZ)
        m_ReportedPosition = SwapYZ(m_ReportedPosition);
    return m_ReportedPosition;
}

void Camera::SetPosition(const D3DXVECTOR3& position)
{
    // The position goes into the local matrix, whereas GetPosition reads the world matrix.
    const D3DXVECTOR3 local = m_bSwapYZ ? SwapYZ(position) : position;
    m_LocalMatrix._41 = local.x;
    m_LocalMatrix._42 = local.y;
    m_LocalMatrix._43 = local.z;
    UpdateHierarchy();
}

D3DXVECTOR3 Camera::GetDirection()
{
    UpdateView();
    return {m_View._13, m_View._23, m_View._33};
}

D3DXVECTOR3 Camera::GetUp()
{
    UpdateView();
    return m_bSwapYZ ? SwapYZ(m_Up) : m_Up;
}

// --- targets, reflection, hold height -----------------------------------------------------

void Camera::SetTargetObject(Object* object)
{
    m_pTargetObject = object;
    m_bHasTargetPoint = false;
}

void Camera::SetTargetPoint(const D3DXVECTOR3& point)
{
    m_TargetPoint = point;
    m_bHasTargetPoint = true;
    m_pTargetObject = nullptr;
}

void Camera::ClearTarget()
{
    m_TargetPoint = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    m_bHasTargetPoint = false;
    m_pTargetObject = nullptr;
}

D3DXVECTOR3 Camera::GetTargetPosition()
{
    // The object is asked on each call, so the view follows it as it moves.
    if (m_pTargetObject != nullptr)
        return D3DXVECTOR3(m_pTargetObject->GetPosition());
    if (m_bHasTargetPoint)
        return m_TargetPoint;
    return {0.0f, 0.0f, 0.0f};
}

void Camera::SetReflectionPlane(const D3DXPLANE& plane)
{
    D3DXMatrixReflect(&m_Reflection, &plane);
}

void Camera::EnableHoldHeight()
{
    m_bHoldHeight = true;
    m_bHeightCaptured = false;
}

// --- angles and rays ----------------------------------------------------------------------

bool Camera::GetEulerAngles(float* x, float* y, float* z) const
{
    const D3DXMATRIX& w = m_WorldMatrix;
    // Away from plus or minus 90 degrees about y, cos(y) is a common positive factor in both atan2
    // pairs and cancels. The rows must have unit length for asin to give the true angle.
    if (w._13 > -1.0f && w._13 < 1.0f) {
        *x = std::atan2(-w._23, w._33);
        *y = std::asin(w._13);
        *z = std::atan2(-w._12, w._11);
        return true;
    }
    // Here x and z turn about the same axis and only their combination can be recovered. It is all
    // put into x, z becomes 0, and false tells the caller that the split is arbitrary.
    if (w._13 <= -1.0f) {
        *x = -std::atan2(w._21, w._22);
        *y = -kPi / 2.0f;
    } else {
        *x = std::atan2(w._21, w._22);
        *y = kPi / 2.0f;
    }
    *z = 0.0f;
    return false;
}

void Camera::GetRayDirection(float x, float y, D3DXVECTOR3* direction)
{
    const D3DXMATRIX viewProjection = m_View * m_Projection;
    D3DXMATRIX inverse;
    D3DXMatrixInverse(&inverse, nullptr, &viewProjection);
    // Maps screen fractions with the origin at the top left to clip space: (0, 0) gives (-1, 1)
    // and (0.5, 0.5) the centre. With a perspective projection, depth -100 lies just in front of
    // the eye, at about 1/101 of the near distance, so the line from the eye through that point is
    // the wanted ray.
    const D3DXVECTOR3 screenPoint(2.0f * x - 1.0f, 1.0f - 2.0f * y, -100.0f);
    D3DXVECTOR3 worldPoint;
    D3DXVec3TransformCoord(&worldPoint, &screenPoint, &inverse);
    *direction = Normalized(worldPoint - D3DXVECTOR3(GetPosition()));
}

// --- helpers ------------------------------------------------------------------------------

float TanF(float x)
{
    return std::tan(x);
}

float Atan2F(float y, float x)
{
    return std::atan2(y, x);
}

float AngleBetween(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    D3DXVECTOR3 cross;
    D3DXVec3Cross(&cross, &a, &b);
    // Gives 0 to pi without needing unit vectors, because both arguments scale by the same
    // lengths: (1, 0, 0) and (1, 1, 0) give atan2(1, 1), 45 degrees. A zero vector gives 0.
    return std::atan2(D3DXVec3Length(&cross), D3DXVec3Dot(&a, &b));
}

D3DXMATRIX ViewFromBasis(const D3DXVECTOR3& right, const D3DXVECTOR3& up, const D3DXVECTOR3& forward,
                         const D3DXVECTOR3& position)
{
    // This is the inverse of the camera's placement only if the three axes are orthogonal and of
    // unit length; position then maps to the origin.
    return D3DXMATRIX(right.x, up.x, forward.x, 0.0f, right.y, up.y, forward.y, 0.0f, right.z, up.z,
                      forward.z, 0.0f, -D3DXVec3Dot(&position, &right), -D3DXVec3Dot(&position, &up),
                      -D3DXVec3Dot(&position, &forward), 1.0f);
}
