// The three target passes. Each draws inside its own target and save level and leaves
// the device as it found it: target, depth surface and viewport, render states, the
// clip-plane switch, and the camera's projection and mirror mode.
#include "Nature/ShallowWater.h"

#include "Engine/Effects/BlankMaterial.h"
#include "Engine/Effects/Material.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Scene/RenderQueueObject.h"
#include "Engine/Scene/RenderQueueObjectPart.h"

#include <algorithm>
#include <bit>

namespace {

constexpr D3DCOLOR kSpecularClearColour = 0x00000000;
constexpr float kChannelScale = 255.0f;
constexpr float kRounding = 0.5f;

// Clamps, scales and rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1.7 is clamped to 1 and
// gives 255.
DWORD ColourChannel(float value)
{
    return static_cast<DWORD>(std::clamp(value, 0.0f, 1.0f) * kChannelScale + kRounding);
}

// Takes x, y, z, w as red, green, blue, alpha and packs them as ARGB: (1, 0.5, 0, 1) becomes
// 0xFFFF8000.
D3DCOLOR ToColour(const D3DXVECTOR4& colour)
{
    return ColourChannel(colour.w) << 24 | ColourChannel(colour.x) << 16 | ColourChannel(colour.y) << 8 |
           ColourChannel(colour.z);
}

// The camera's lens and mirror for one pass, put back when the pass ends.
struct SavedView {
    D3DXMATRIX projection;
    bool mirror = false;
};

} // namespace

// The render state is a bit mask, and 1 enables clip plane 0 alone. Each pass sets the mask back
// to 0 when it ends.
void ShallowWater::SetPassClipPlane(const D3DXPLANE& plane)
{
    CDeviceManager& states = *CDeviceManager::GetInstance();
    states.SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
    states.SetClipPlane(&plane.a);
}

void ShallowWater::ApplyReflectionFog()
{
    CDeviceManager& states = *CDeviceManager::GetInstance();
    states.SetRenderState(D3DRS_FOGENABLE, TRUE);
    states.SetRenderState(D3DRS_FOGCOLOR, ToColour(m_ReflectionFogColor));
    // Direct3D takes the float's bit pattern in a DWORD. An ordinary cast would turn a density
    // such as 0.01 into 0.
    states.SetRenderState(D3DRS_FOGDENSITY, std::bit_cast<DWORD>(m_fReflectionFogDensity));
}

// Draws the mirrored scene through the reflection queue. A failed Begin returns before any state
// or camera change, so nothing has to be undone; after that point every path runs through to the
// restoring lines at the end.
void ShallowWater::RenderReflection(Camera& camera)
{
    if (FAILED(m_ReflectionTarget.Begin(true)))
        return;
    CDeviceManager& states = *CDeviceManager::GetInstance();
    states.PushStates();
    // The fitted projection is always computed from this saved one, and the saved one is put back
    // afterwards, so the fitting does not pile up from pass to pass.
    const SavedView saved{camera.GetProjectionMatrix(), camera.IsMirrorMode()};
    camera.SetReflectionPlane(m_WaterPlane);
    camera.SetMirrorMode(true);
    SetPassClipPlane(m_ReflectionClipPlane);
    camera.SetProjectionMatrix(FittedProjection(saved.projection, false));
    camera.Apply(m_pDevice);
    if (m_bReflectionFog)
        ApplyReflectionFog();
    // These hooks run with the target, mirrored camera, clip plane and fog already in place.
    for (const auto& hook : m_BeforeReflectionHooks)
        hook();
    for (MaterialCloneSet& set : m_ReflectionCloneSets)
        set.RecordAndSwapIn();
    m_ReflectionQueue.Render();
    // The clones are in place only while the queue renders; the hooks that follow find the
    // objects' own materials again.
    for (MaterialCloneSet& set : m_ReflectionCloneSets)
        set.SwapOut();
    for (const auto& hook : m_AfterReflectionHooks)
        hook();
    m_ReflectionTarget.End();
    states.SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    camera.SetMirrorMode(saved.mirror);
    camera.SetProjectionMatrix(saved.projection);
    camera.Apply(m_pDevice);
    states.PopStates();
}

// Works in two steps: the specular source's parts are drawn first, then the occluders are painted
// over them in black, which removes the highlights they cover. It relies on the depth left by
// RenderReflection, so it has to come after that pass.
void ShallowWater::RenderSpecular(Camera& camera)
{
    if (FAILED(m_SpecularTarget.Begin(false)))
        return;
    // Clears colour only. Clearing depth as well would lose the mirrored scene's depth in the
    // surface shared with the reflection target.
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kSpecularClearColour, 1.0f, 0);
    CDeviceManager& states = *CDeviceManager::GetInstance();
    states.PushStates();
    const SavedView saved{camera.GetProjectionMatrix(), camera.IsMirrorMode()};
    camera.SetReflectionPlane(m_WaterPlane);
    camera.SetMirrorMode(true);
    camera.SetProjectionMatrix(FittedProjection(saved.projection, false));
    camera.Apply(m_pDevice);
    if (m_pSpecularSource != nullptr) {
        const int parts = m_pSpecularSource->GetPartCount();
        for (int i = 0; i < parts; ++i) {
            RenderQueueObjectPart* part = m_pSpecularSource->GetPart(i);
            part->UpdateSortKeys();
            part->Render();
        }
    }
    // Made on first use and kept for later frames.
    if (m_pBlackMaterial == nullptr)
        m_pBlackMaterial = CreateBlankMaterial();
    // Set after the source's parts are drawn, so this plane cuts only the occluders.
    SetPassClipPlane(m_WaterPlane);
    // RenderTextures switched blending and alpha test on. With those or fog active, the occluders
    // could come out tinted or partly see-through instead of solid black.
    states.SetRenderState(D3DRS_FOGENABLE, FALSE);
    states.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    states.SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    DrawOccluders(m_SpecularOccluders, m_pBlackMaterial.get());
    m_SpecularTarget.End();
    states.SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    camera.SetMirrorMode(saved.mirror);
    camera.SetProjectionMatrix(saved.projection);
    camera.Apply(m_pDevice);
    states.PopStates();
}

// Draws each mesh with the given material, or with its own when that is null, and then restores
// what was changed.
void ShallowWater::DrawOccluders(const std::vector<GeomObject*>& occluders, Material* material)
{
    for (GeomObject* occluder : occluders) {
        const bool visible = occluder->IsVisible();
        // Makes an object that is hidden at the moment block the highlights too; its own
        // visibility is put back after its meshes are drawn.
        occluder->SetVisible(true, true);
        for (int i = 0; i < occluder->GetMeshCount(); ++i) {
            Mesh* mesh = occluder->GetMesh(i);
            Material* own = mesh->GetMaterial();
            // Saved apart from the material and restored after it, so that the flag survives the
            // two SetMaterial calls.
            const bool transparent = mesh->IsTransparent();
            if (material != nullptr)
                mesh->SetMaterial(material);
            occluder->DrawMesh(m_pDevice, i, 0);
            if (material != nullptr) {
                mesh->SetMaterial(own);
                mesh->SetTransparent(transparent);
            }
        }
        occluder->SetVisible(visible, true);
    }
}

// Draws only the underwater objects, without a queue. The camera is not mirrored here, so only its
// projection has to be saved.
void ShallowWater::RenderRefraction(Camera& camera)
{
    if (FAILED(m_RefractionTarget.Begin(true)))
        return;
    CDeviceManager& states = *CDeviceManager::GetInstance();
    states.PushStates();
    const D3DXMATRIX savedProjection = camera.GetProjectionMatrix();
    camera.SetProjectionMatrix(FittedProjection(savedProjection, true));
    camera.Apply(m_pDevice);
    SetPassClipPlane(m_RefractionClipPlane);
    for (MaterialCloneSet& set : m_UnderwaterCloneSets)
        DrawUnderwaterObject(set);
    m_RefractionTarget.End();
    states.SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    camera.SetProjectionMatrix(savedProjection);
    camera.Apply(m_pDevice);
    states.PopStates();
}

// Both faces of every mesh: the pass sees the objects from under the surface too.
void ShallowWater::DrawUnderwaterObject(MaterialCloneSet& set)
{
    GeomObject& object = *set.GetObject();
    // One mesh that uses culling is enough to put the whole object to the frustum test. An object
    // with no such mesh is drawn even outside the frustum, provided it is visible.
    bool frustumCulled = false;
    for (int i = 0; i < object.GetMeshCount() && !frustumCulled; ++i)
        frustumCulled = object.GetMesh(i)->UsesCulling();
    if ((frustumCulled && !object.IsInFrustum()) || !object.IsVisible())
        return;
    for (int i = 0; i < object.GetMeshCount(); ++i) {
        Mesh* mesh = object.GetMesh(i);
        const DWORD cullMode = mesh->GetCullMode();
        mesh->SetCullMode(D3DCULL_NONE);
        // Each clone is swapped in for the draw of its own mesh only, so index i must mean the
        // same mesh in the set and in the object.
        set.SwapInMesh(i);
        object.DrawMesh(m_pDevice, i, 0);
        set.SwapOutMesh(i);
        mesh->SetCullMode(cullMode);
    }
}
