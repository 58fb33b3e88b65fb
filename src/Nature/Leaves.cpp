/*
 * Prepares one foliage object and draws it with wind. Init takes the object and shader, the
 * setters store values, and Render scales the distort vectors by the current wind, sets the
 * route's constants and draws each mesh. Render draws nothing until Init has succeeded. It does
 * not update the sort key, so UpdateSortKey has to run before sorting.
 */
#include "Nature/Leaves.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Scene/PerlinNoise.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/Timers/GlobalTimer.h"

#include <cfloat>
#include <cmath>

namespace {

constexpr float kTimerSpeed = 1.0f;

float Distance(const float* a, const float* b)
{
    const float dx = a[0] - b[0];
    const float dy = a[1] - b[1];
    const float dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

Leaves::Leaves(LeavesController* controller)
    : m_pController(controller), m_pDeviceManager(CDeviceManager::GetInstance()),
      m_pDevice(m_pDeviceManager->GetDevice()), m_Timer(kTimerSpeed, 0.0, GetGlobalTimer())
{
    m_Group = kTransparentGroup;
    // Real keys are zero or negative, so an object whose key was never computed comes last in
    // ascending order.
    m_fDistance = FLT_MAX;
    D3DXMatrixIdentity(&m_ProjectionShadowMatrix);
}

bool Leaves::Init(Scene* scene, GeomObject* object, IDirect3DVertexShader9* shader,
                  IDirect3DVertexDeclaration9* declaration)
{
    // Fails before any member is changed.
    if (object == nullptr || object->GetMeshCount() == 0) {
        LogPrintf("Error while initializing leaves. Leaves object contain 0 meshes. \n");
        return false;
    }
    m_pScene = scene;
    m_pObject = object;
    m_Name = object->GetName();
    m_pVertexShader = shader;
    m_pVertexDeclaration = declaration;
    if (shader != nullptr)
        for (int i = 0; i < object->GetMeshCount(); ++i)
            object->GetMesh(i)->SetUseVertexShader(true);
    m_bInitialised = true;
    m_bReady = true;
    return true;
}

void Leaves::UpdateSortKey()
{
    Camera* camera = m_pScene != nullptr ? m_pScene->GetCurrentCamera() : nullptr;
    if (camera == nullptr || m_pObject == nullptr)
        return;
    // Negated so that ascending order runs far to near: distance 30 gives -30, which comes before
    // -10.
    m_fDistance = -Distance(camera->GetPosition(), m_pObject->GetPosition());
}

void Leaves::SetWaveDistort(const D3DXVECTOR3& distort)
{
    m_WaveDistortX = D3DXVECTOR4(distort.x, distort.x, distort.x, distort.x);
    m_WaveDistortY = D3DXVECTOR4(distort.y, distort.y, distort.y, distort.y);
    m_WaveDistortZ = D3DXVECTOR4(distort.z, distort.z, distort.z, distort.z);
}

void Leaves::SetLighting(bool lighting)
{
    m_bLighting = lighting;
    m_bRefreshRequested = true;
}

// With scales 0.5 and 2, noise 0.5 gives 0.5 * 1.5 + 0.5 = 1.25. Equal scales, as by default,
// switch the variation off.
float Leaves::WindStrength(float seconds) const
{
    const float u = seconds * m_WindChangeFrequency;
    return PerlinNoise(u, u, u) * (m_WindMaxScale - m_WindMinScale) + m_WindMinScale;
}

// Depends on the time alone, so frames that are not drawn need no catching up.
void Leaves::UpdateWind(float seconds)
{
    const float strength = WindStrength(seconds);
    // Written to separate vectors, so the strength never builds up in the base values from frame
    // to frame.
    m_ScaledWaveDistortX = m_WaveDistortX * strength;
    m_ScaledWaveDistortY = m_WaveDistortY * strength;
    m_ScaledWaveDistortZ = m_WaveDistortZ * strength;
}

void Leaves::Render()
{
    // The frustum test first: an object out of view costs nothing else.
    if (m_pObject == nullptr || !m_pObject->IsInFrustum())
        return;
    if (!m_bInitialised)
        return;
    // The request starts out set, and it makes the object ready even if m_bReady was false.
    if (m_bRefreshRequested) {
        m_bReady = true;
        m_bRefreshRequested = false;
    }
    if (!m_bReady)
        return;
    const auto seconds = static_cast<float>(m_Timer.GetTime());
    UpdateWind(seconds);
    IDirect3DVertexShader9* shader = SetRouteConstants(seconds);
    // The meshes use their own format when the effect is on or the route returned no shader.
    DrawMeshes(m_bUseEffect || shader == nullptr);
}

// Cleared, the mesh keeps the declaration and shader bound for it; set, it binds its own
// vertex format and fixed-function processing, which is how a mesh is left afterwards.
void Leaves::DrawMeshes(bool ownVertexFormat)
{
    for (int i = 0; i < m_pObject->GetMeshCount(); ++i) {
        Mesh* mesh = m_pObject->GetMesh(i);
        mesh->SetUseVertexShader(!ownVertexFormat);
        m_pObject->DrawMesh(m_pDevice, i, 0);
        mesh->SetUseVertexShader(false);
    }
}
