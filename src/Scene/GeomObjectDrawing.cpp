// Drawing a geometry object mesh by mesh: render state overrides, light switching, the
// frustum test, the render-queue parts and the debug drawing.
#include "Engine/Scene/GeomObject.h"

#include "Engine/Effects/DrawnObjectName.h"

#include "Engine/Effects/Material.h"
#include "Engine/Graphics/DXUtil.h"
#include "Engine/Graphics/DebugInfo.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/GeomObjectPart.h"
#include "Engine/Scene/GeometryMath.h"
#include "Engine/Scene/Light.h"
#include "Engine/Scene/LightManager.h"
#include "Engine/Scene/Mesh.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// Set by DrawMesh and left in place after the draw; the destructor clears it through
// ForgetDrawnObject.
GeomObject* g_pDrawnObject = nullptr;
float g_fDebugAxisLength = 30.0f;

// Keeps the list free of duplicates, so a light that is both excluded and out of range is switched
// back on once.
void AddOnce(std::vector<Light*>& lights, Light* light)
{
    if (std::find(lights.begin(), lights.end(), light) == lights.end())
        lights.push_back(light);
}

} // namespace

GeomObject* GeomObject::GetDrawnObject()
{
    return g_pDrawnObject;
}

// Materials read the drawn object's name after the draw; neither may outlive the object.
void GeomObject::ForgetDrawnObject(const GeomObject* object)
{
    if (g_pDrawnObject == object) {
        g_pDrawnObject = nullptr;
        SetDrawnObjectName(nullptr);
    }
}

void GeomObject::SetDebugAxisLength(float length)
{
    g_fDebugAxisLength = length;
}

// --- overrides ----------------------------------------------------------------------------

void GeomObject::SetAmbient(DWORD colour)
{
    SetOverride(EOverride::Ambient, colour);
}

void GeomObject::SetDepthBias(float bias)
{
    // Direct3D takes float render states as their raw bits in a DWORD: 1.0f is passed as
    // 0x3F800000, where a plain conversion would pass 1.
    SetOverride(EOverride::DepthBias, std::bit_cast<DWORD>(bias));
}

void GeomObject::SetSourceBlend(DWORD blend)
{
    SetOverride(EOverride::SourceBlend, blend);
}

void GeomObject::SetDestinationBlend(DWORD blend)
{
    SetOverride(EOverride::DestinationBlend, blend);
}

void GeomObject::SetFogColor(DWORD colour)
{
    SetOverride(EOverride::FogColor, colour);
}

void GeomObject::SetAlphaTest(DWORD value)
{
    SetOverride(EOverride::AlphaTest, value);
}

void GeomObject::SetAlphaBlend(bool on)
{
    SetOverride(EOverride::AlphaBlend, on ? TRUE : FALSE);
}

void GeomObject::SetFogEnable(bool on)
{
    SetOverride(EOverride::FogEnable, on ? TRUE : FALSE);
}

void GeomObject::SetFogDensity(float density)
{
    SetOverride(EOverride::FogDensity, std::bit_cast<DWORD>(density));
}

void GeomObject::AddExcludedLight(Light* light)
{
    // Only the pointer is stored and no reference is taken here, so the light has to stay alive
    // while this object can still be drawn.
    m_ExcludedLights.push_back(light);
    m_bHasExcludedLights = true;
}

void GeomObject::ApplyRenderStates(CDeviceManager& deviceManager)
{
    // The order sets the priority: depth writing first, then the overrides that hold a value, then
    // the state map, which wins when it names the same state.
    deviceManager.SetRenderState(D3DRS_ZWRITEENABLE, m_ZWrite);
    for (const TStateOverride& entry : m_Overrides)
        if (entry.value)
            deviceManager.SetRenderState(entry.state, *entry.value);
    ApplyStateMap(deviceManager);
}

void GeomObject::ApplyStateMap(CDeviceManager& deviceManager)
{
    for (const auto& [state, value] : m_StateMap)
        deviceManager.SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), value);
}

// --- lights -------------------------------------------------------------------------------

// The range test needs every mesh's material, where there is one, to draw an ambient pass
// before its per-light passes.
bool GeomObject::LightRangeTestApplies() const
{
    // Meshes without a material do not block the test, but a single material without lighting
    // turns it off for the whole object.
    if (!m_bLightRangeTest)
        return false;
    return std::all_of(m_Meshes.begin(), m_Meshes.end(), [](const Mesh* mesh) {
        return mesh->GetMaterial() == nullptr || mesh->GetMaterial()->IsLighting();
    });
}

void GeomObject::SwitchOffLights(std::vector<Light*>& switchedOff)
{
    // Works in two passes, first the explicitly excluded lights, then those whose range misses the
    // object. Each light switched off is recorded in the list, from which DrawMesh restores it.
    if (m_bHasExcludedLights)
        for (Light* light : m_ExcludedLights)
            if (light->IsEnabled()) {
                light->SetDeviceLightEnabled(false);
                AddOnce(switchedOff, light);
            }
    if (!LightRangeTestApplies())
        return;
    // An object without meshes has no box to reach.
    if (m_LocalBoundsMin.x > m_LocalBoundsMax.x)
        return;
    // The device manager knows the lights only as active lights; the scene's manager
    // behind them holds every light, switched on or not.
    const auto* lights = dynamic_cast<const LightManager*>(CDeviceManager::GetInstance()->GetLightManager());
    // With any other kind of light manager the range pass is skipped and only the exclusions
    // apply.
    if (lights == nullptr)
        return;
    for (int i = 0; i < lights->GetLightCount(); ++i) {
        Light* light = lights->GetLight(i);
        if (!light->IsEnabled())
            continue;
        const float* position = light->GetPosition();
        const D3DXVECTOR3 centre(position[0], position[1], position[2]);
        // Tests a sphere of the light's range against the local box placed by the world matrix.
        // For an untransformed box from -1 to 1, a light at x = 10 with range 5 reaches only to x
        // = 5 and is switched off.
        if (OrientedBoxIntersectsSphere(m_LocalBoundsMin, m_LocalBoundsMax, light->GetShaderRange(),
                                        m_WorldMatrix, centre))
            continue;
        light->SetDeviceLightEnabled(false);
        AddOnce(switchedOff, light);
    }
}

// --- drawing ------------------------------------------------------------------------------

void GeomObject::DrawMesh(IDirect3DDevice9* device, int meshIndex, int)
{
    CDeviceManager* deviceManager = CDeviceManager::GetInstance();
    const bool hasMesh = meshIndex >= 0 && meshIndex < static_cast<int>(m_Meshes.size());
    // The culled flag counts only while octree culling is on for this object. An object that is
    // not drawn can still show its debug drawing, which needs the world transform set for it here.
    if (!hasMesh || !m_bVisible || (m_bOctreeCulling && m_bCulled)) {
        if ((m_DebugFlags & kDebugAllFlags) != 0) {
            deviceManager->PushStates();
            deviceManager->SetTransform(D3DTS_WORLD, &m_WorldMatrix);
            DrawDebug(meshIndex);
            deviceManager->PopStates();
        }
        return;
    }
    // Recorded before the visibility tests below, so a mesh rejected by them still leaves this
    // object as the drawn one.
    g_pDrawnObject = this;
    SetDrawnObjectName(&GetName());
    deviceManager->SetTransform(D3DTS_WORLD, &m_WorldMatrix);
    Mesh* mesh = m_Meshes[meshIndex];
    // The occlusion test runs only for a mesh that is in the frustum, and a mesh that does not use
    // culling skips both tests.
    if (mesh->UsesCulling() && (!mesh->IsInFrustum(true) || mesh->TestOcclusion(device)))
        return;

    // Pushed only after the last early return, so each push is matched by the pop at the end.
    deviceManager->PushStates();
    ApplyRenderStates(*deviceManager);
    // The list is a member, so its storage is reused from one draw to the next; it has to be
    // emptied before each use.
    m_SwitchedOffLights.clear();
    SwitchOffLights(m_SwitchedOffLights);
    mesh->Render(device);
    if ((m_DebugFlags & kDebugAllFlags) != 0)
        DrawDebug(meshIndex);
    // Lights serve other objects too, so those switched off for this mesh come back on before the
    // next draw.
    for (Light* light : m_SwitchedOffLights)
        light->SetDeviceLightEnabled(true);
    deviceManager->PopStates();
}

bool GeomObject::IsInFrustum()
{
    // The world matrix goes to the device manager before the meshes are tested, the same order as
    // in DrawMesh.
    CDeviceManager::GetInstance()->SetTransform(D3DTS_WORLD, &m_WorldMatrix);
    bool inside = false;
    // The call stands on the left of the operator so that each mesh is tested; the other way
    // round, meshes after the first visible one would be skipped. Without meshes the result is
    // false.
    for (Mesh* mesh : m_Meshes)
        inside = mesh->IsInFrustum(true) || inside;
    return inside;
}

// --- render-queue parts -------------------------------------------------------------------

int GeomObject::GetPartCount()
{
    return static_cast<int>(m_Meshes.size());
}

// Parts are created on demand, in mesh order and without gaps: asking for index 2 first makes
// parts 0, 1 and 2. The object owns them through shared pointers, so a returned pointer stays
// valid when the list grows.
RenderQueueObjectPart* GeomObject::GetPart(int index)
{
    if (index < 0 || index >= static_cast<int>(m_Meshes.size()))
        return nullptr;
    while (static_cast<int>(m_Parts.size()) <= index) {
        // A new part's index in the list is also its mesh index. Whether it is transparent is read
        // from the mesh at this moment and handed to the part.
        const auto meshIndex = static_cast<uint32_t>(m_Parts.size());
        m_Parts.push_back(
            std::make_shared<GeomObjectPart>(this, meshIndex, m_Meshes[meshIndex]->IsTransparent()));
    }
    return m_Parts[index].get();
}

// --- debug drawing ------------------------------------------------------------------------

void GeomObject::DrawDebug(int meshIndex)
{
    const bool hasMesh = meshIndex >= 0 && meshIndex < static_cast<int>(m_Meshes.size());
    if ((m_DebugFlags & kDebugMesh) != 0 && hasMesh)
        m_Meshes[meshIndex]->DrawDebugVectors();
    if ((m_DebugFlags & kDebugAxes) != 0)
        DrawDebugAxes();
    // DrawMesh runs once for each mesh, so the label is tied to mesh 0 to appear once per object.
    // The axes and the box have no such condition.
    if ((m_DebugFlags & (kDebugLabel | kDebugLabelAtEdge)) != 0 && meshIndex == 0)
        DrawDebugLabel();
    if ((m_DebugFlags & kDebugBox) != 0)
        DrawDebugBox();
}

void GeomObject::DrawDebugAxes()
{
    D3DXMATRIX turn = m_WorldMatrix;
    // Without the translation only the directions are transformed. Normalising them afterwards
    // removes scaling, so each line is g_fDebugAxisLength long in world units.
    turn._41 = turn._42 = turn._43 = 0.0f;
    const D3DXVECTOR3 origin(m_WorldMatrix._41, m_WorldMatrix._42, m_WorldMatrix._43);
    const D3DXVECTOR3 units[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const D3DXCOLOR colours[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    for (int axis = 0; axis < 3; ++axis) {
        D3DXVECTOR3 direction;
        D3DXVec3TransformCoord(&direction, &units[axis], &turn);
        D3DXVec3Normalize(&direction, &direction);
        CDebugInfo::GetInstance()->DrawLine(origin, origin + direction * g_fDebugAxisLength, colours[axis]);
    }
}

void GeomObject::DrawDebugLabel()
{
    D3DVIEWPORT9 viewport{};
    CDeviceManager::GetInstance()->GetDevice()->GetViewport(&viewport);
    const D3DXVECTOR3 screen =
        DXUtil::ProjectToScreen(D3DXVECTOR3(m_WorldMatrix._41, m_WorldMatrix._42, m_WorldMatrix._43));
    // A point that projects nowhere (behind a degenerate camera) gets no label.
    constexpr float kFarOff = 1.0e9f;
    // Written as a negated comparison so that NaN is rejected as well. The limit also keeps the
    // conversions to int64_t below in range.
    if (!(std::fabs(screen.x) < kFarOff && std::fabs(screen.y) < kFarOff))
        return;
    const auto x = static_cast<int64_t>(screen.x);
    const auto y = static_cast<int64_t>(screen.y);
    const int64_t width = viewport.Width, height = viewport.Height;
    CDebugInfo* overlay = CDebugInfo::GetInstance();
    // A point on the screen is finished here whatever the flags: with kDebugLabelAtEdge alone, no
    // text appears until the object leaves the view.
    if (x >= 0 && x < width && y >= 0 && y < height && screen.z > 0.0f) {
        if ((m_DebugFlags & kDebugLabel) != 0)
            overlay->DrawText(static_cast<UINT>(x), static_cast<UINT>(y), m_Name.c_str(),
                              D3DXCOLOR(1, 1, 1, 1));
        return;
    }
    // Points that are not in front of the camera get no edge label, as their projected position
    // would mislead.
    if ((m_DebugFlags & kDebugLabelAtEdge) == 0 || !(screen.z > 0.0f))
        return;
    // Pulls the position back to the nearest border: in a viewport 800 wide, x = 1000 becomes 800
    // and x = -50 becomes 0.
    const int64_t edgeX = std::clamp<int64_t>(x, 0, width);
    const int64_t edgeY = std::clamp<int64_t>(y, 0, height);
    // Alignment switches to 1 when text starting at the border would run past it: at x = 800 of
    // 800 any text with a width does, at x = 0 only text wider than the viewport.
    const float alignX = edgeX + overlay->GetTextWidth(m_Name.c_str()) > width ? 1.0f : 0.0f;
    const float alignY = edgeY + overlay->GetLineHeight() > height ? 1.0f : 0.0f;
    overlay->DrawTextAligned(static_cast<UINT>(edgeX), static_cast<UINT>(edgeY), alignX, alignY,
                             m_Name.c_str(), D3DXCOLOR(1.0f, 0.7f, 0.7f, 1.0f));
}

void GeomObject::DrawDebugBox()
{
    const D3DXVECTOR3& a = m_LocalBoundsMin;
    const D3DXVECTOR3& b = m_LocalBoundsMax;
    D3DXVECTOR3 corners[8] = {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z},
                              {a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}};
    // The corners of the local box are transformed one by one, so the drawn box turns with the
    // object and is not aligned to the world axes.
    for (D3DXVECTOR3& corner : corners)
        D3DXVec3TransformCoord(&corner, &corner, &m_WorldMatrix);
    // Corners 0 to 3 go round the low-z face and 4 to 7 round the high-z face in the same order.
    // The edges are listed as the first face, the four links between the faces, then the second
    // face.
    static constexpr int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 5},
                                          {2, 6}, {3, 7}, {4, 5}, {5, 6}, {6, 7}, {7, 4}};
    CDebugInfo* overlay = CDebugInfo::GetInstance();
    for (const auto& edge : kEdges)
        overlay->DrawLine(corners[edge[0]], corners[edge[1]], D3DXCOLOR(1, 1, 1, 1));
}
