// The debug drawing of a node into the debug overlay: its axes, its name on the screen
// (held at the screen's edge when the node is off screen) and the path of its keys.
#include "Engine/Scene/Object.h"

#include "Engine/Graphics/DXUtil.h"
#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeometryMath.h"

#include <algorithm>
#include <cmath>

namespace {

// In world units: directions are normalised before this length is applied, so a node's scale does
// not change the arrows.
constexpr float kAxisLength = 10.0f;
constexpr float kEdgeProbeDistance = 1000.0f;
// Projections beyond this are no screen positions.
constexpr float kFarOff = 1.0e9f;

// Also rejects NaN, since a comparison with NaN is false. Passing here keeps the later truncation
// and conversion to UINT within sensible numbers.
bool OnScreenScale(const D3DXVECTOR3& projected)
{
    return std::fabs(projected.x) < kFarOff && std::fabs(projected.y) < kFarOff;
}

} // namespace

void Object::DrawDebug()
{
    CDebugInfo* overlay = CDebugInfo::GetInstance();
    const D3DXVECTOR3 position(m_WorldMatrix._41, m_WorldMatrix._42, m_WorldMatrix._43);
    D3DXMATRIX turn = m_WorldMatrix;
    // With the translation row cleared, transforming a unit vector gives a pure direction;
    // otherwise the node's position would be added to it.
    turn._41 = turn._42 = turn._43 = 0.0f;
    const D3DXVECTOR3 units[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const D3DXCOLOR colours[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    for (int axis = 0; axis < 3; ++axis) {
        D3DXVECTOR3 direction;
        D3DXVec3TransformCoord(&direction, &units[axis], &turn);
        D3DXVec3Normalize(&direction, &direction);
        overlay->DrawArrow(position, position + direction * kAxisLength, colours[axis]);
    }
    DrawDebugLabel(position);
    DrawDebugKeyPath(position);
}

// A name that projects into the viewport is drawn there and the method returns. Otherwise x is
// picked from the first projection and y from a second one, of a probe point near the view's edge.
void Object::DrawDebugLabel(const D3DXVECTOR3& position)
{
    IDirect3DDevice9* device = CDeviceManager::GetInstance()->GetDevice();
    if (device == nullptr)
        return;
    D3DVIEWPORT9 viewport{};
    device->GetViewport(&viewport);
    const float width = static_cast<float>(viewport.Width);
    const float height = static_cast<float>(viewport.Height);
    const D3DXVECTOR3 screen = DXUtil::ProjectToScreen(position);
    if (!OnScreenScale(screen))
        return;
    CDebugInfo* overlay = CDebugInfo::GetInstance();
    float x = std::trunc(screen.x);
    float y = std::trunc(screen.y);
    // The depth test is needed because a point behind the camera can still project to coordinates
    // inside the viewport. Truncation comes first, so 639.7 counts as 639 and fits a width of 640.
    if (x >= 0.0f && x < width && y >= 0.0f && y < height && screen.z > 0.0f) {
        overlay->DrawText(static_cast<UINT>(x), static_cast<UINT>(y), m_Name.c_str(), D3DXCOLOR(1, 1, 1, 1),
                          true);
        return;
    }
    Camera* camera = Camera::GetAppliedCamera();
    if (camera == nullptr)
        return;
    // The label's height: a point far along the direction to the node, turned towards the
    // edge of the view it lies beyond.
    camera->UpdateView();
    const float* eyeValues = camera->GetPosition();
    const D3DXVECTOR3 eye(eyeValues[0], eyeValues[1], eyeValues[2]);
    D3DXVECTOR3 toNode = position - eye;
    D3DXVec3Normalize(&toNode, &toNode);
    const D3DXMATRIX& view = camera->GetViewMatrix();
    float cameraYaw = 0.0f, nodeYaw = 0.0f;
    // The third column of the view matrix is the camera's viewing direction in world space.
    DirectionToYawPitch(D3DXVECTOR3(view._13, view._23, view._33), &cameraYaw, nullptr);
    DirectionToYawPitch(toNode, &nodeYaw, nullptr);
    D3DXMATRIX rotation;
    // The yaw difference cancels the node's offset from the view direction, and the second term
    // adds half the horizontal extent. With a field of view of 0.8 and an aspect ratio of 1.5 that
    // term is 0.6 radians.
    D3DXMatrixRotationZ(&rotation,
                        (cameraYaw - nodeYaw) + camera->GetFieldOfView() * camera->GetAspectRatio() * 0.5f);
    D3DXVECTOR3 turned;
    D3DXVec3TransformNormal(&turned, &toNode, &rotation);
    const D3DXVECTOR3 probe = DXUtil::ProjectToScreen(eye + turned * kEdgeProbeDistance);
    if (!OnScreenScale(probe))
        return;
    y = std::trunc(probe.y);

    const float textWidth = static_cast<float>(overlay->GetTextWidth(m_Name.c_str()));
    // Behind the camera the projection is mirrored, so the sides swap. With width 800, a 60 wide
    // name, x = 200 and negative depth, the label goes to 740, the right edge.
    if ((x + textWidth > width && screen.z > 0.0f) || (x < width / 2 && screen.z < 0.0f))
        x = width - textWidth;
    else if ((x < 0.0f && screen.z > 0.0f) || (x >= width / 2 && screen.z < 0.0f))
        x = 0.0f;
    y = std::clamp(y, 0.0f, height);
    // Near the bottom the vertical alignment switches to 1: with height 600, y = 590 and a line
    // height of 16, 606 exceeds 600.
    const float alignY = y + static_cast<float>(overlay->GetLineHeight()) > height ? 1.0f : 0.0f;
    // Kept on the screen whatever the projection gave.
    x = std::clamp(x, 0.0f, width);
    // Both coordinates have been clamped to zero or more, which the casts need: converting a
    // negative float to UINT is undefined. A name wider than the viewport therefore starts at x =
    // 0.
    overlay->DrawTextAligned(static_cast<UINT>(x), static_cast<UINT>(y), 0.0f, alignY, m_Name.c_str(),
                             D3DXCOLOR(1.0f, 0.7f, 0.7f, 1.0f), true);
}

void Object::DrawDebugKeyPath(const D3DXVECTOR3& position)
{
    // One key makes no path, and without a parent there is no matrix to place the keys with.
    if (m_KeyMatrices->size() < 2 || m_pParent == nullptr)
        return;
    CDebugInfo* overlay = CDebugInfo::GetInstance();
    const D3DXMATRIX& parentWorld = m_pParent->GetWorldMatrix();
    // The first segment joins the node's current position to the first key, so n keys give n
    // lines.
    D3DXVECTOR3 previous = position;
    for (const D3DXMATRIXA16& key : *m_KeyMatrices) {
        D3DXMATRIX placed;
        // Keys are relative to the parent, so the parent's present world matrix is applied last;
        // the path moves along with the parent.
        D3DXMatrixMultiply(&placed, &key, &parentWorld);
        const D3DXVECTOR3 point(placed._41, placed._42, placed._43);
        overlay->DrawLine(previous, point, D3DXCOLOR(1.0f, 1.0f, 1.0f, 0.5f));
        previous = point;
    }
}
