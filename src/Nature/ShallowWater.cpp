// The water renderer's life, its setters, the object lists, the planes and the debug
// previews.
#include "Nature/ShallowWater.h"

#include "Engine/Effects/DiffuseAlphaMap.h"
#include "Engine/Effects/Material.h"
#include "Engine/Graphics/ManagedTexture.h"
#include "Engine/Graphics/RandomBlur.h"
#include "Engine/Graphics/TextureMixer.h"
#include "Engine/Graphics/TexturePreview.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/TuningControl/TuningControl.h"

#include <algorithm>

namespace {

// Direct3D keeps the side of a clip plane its normal points to, so kUp keeps what lies above and
// kDown what lies below.
const D3DXVECTOR3 kUp(0.0f, 0.0f, 1.0f);
const D3DXVECTOR3 kDown(0.0f, 0.0f, -1.0f);

} // namespace

ShallowWater::ShallowWater() = default;

// The handlers are bound to this object and have to go before its members do.
ShallowWater::~ShallowWater()
{
    RemoveHandlers();
    ReleaseMixerTarget();
}

// The simple water's map shows its own texture again: the mixer target's texture goes
// with the target.
void ShallowWater::ReleaseMixerTarget()
{
    if (!m_pMixerTarget)
        return;
    // The map is switched back while the target still exists, so it is never left showing a
    // texture that goes with the target.
    if (m_pSimpleWaterMap != nullptr && m_pMixerSource != nullptr)
        ShowInSimpleWaterMap(m_pMixerSource);
    m_pMixerTarget.Reset();
    // This is a plain pointer into the target just released, so it is cleared along with it.
    m_pMixedTexture = nullptr;
}

// The tuning control is not owned and its pointer is kept afterwards. It has to outlive this
// object, since the destructor calls it again.
void ShallowWater::RemoveHandlers()
{
    if (m_pTuning != nullptr)
        m_pTuning->RemoveHandlersOf(this);
}

// Frees only the helpers for smoothing and mixing. The render targets, the pond and the object
// lists stay as they are.
void ShallowWater::ReleaseResources()
{
    RemoveHandlers();
    m_pReflectionBlur.reset();
    m_pSpecularBlur.reset();
    ReleaseMixerTarget();
    m_pTextureMixer.reset();
}

// --- setters ------------------------------------------------------------------------------

void ShallowWater::SetWaterObjects(GeomObject* water, GeomObject* simpleWater)
{
    m_pWaterObject = water;
    m_pSimpleWaterObject = simpleWater;
    // Runs after the assignment because it reads the new water object. A null one leaves the
    // planes at their former values.
    UpdateClipPlanes();
}

void ShallowWater::SetEnvironmentTexture(IDirect3DCubeTexture9* texture)
{
    m_pEnvironmentTexture = texture;
    m_Pond.SetEnvironmentTexture(texture);
}

void ShallowWater::SetBumpTexture(IDirect3DTexture9* texture, int index)
{
    // Leaving here also keeps a bad index from the pond, and a negative one from turning into a
    // huge size_t below.
    if (index < 0 || index >= static_cast<int>(m_pBumpTextures.size()))
        return;
    m_pBumpTextures[static_cast<size_t>(index)] = texture;
    m_Pond.SetBumpTexture(texture, index);
}

void ShallowWater::SetEffectFileName(const std::string& name)
{
    m_Pond.SetEffectFileName(name);
}

void ShallowWater::SetClipPlaneShift(float shift)
{
    m_fClipPlaneShift = shift;
    UpdateClipPlanes();
}

// Switching on sets just the flag and leaves the pond's projection alone.
void ShallowWater::SetUseTextureSpaceOptimization(bool use)
{
    m_bUseTextureSpaceOptimization = use;
    if (!use) {
        m_Pond.SetProjectionScale(1.0f, 1.0f, 1.0f, 1.0f);
        m_Pond.SetProjectionShift(0.0f, 0.0f);
    }
}

// AddAboveWaterObject reads this flag at the moment an object is added. Set it before filling the
// list, because objects already added are not handed to the pond's reflection depth afterwards.
void ShallowWater::SetUseReflectionDepth(bool use)
{
    m_bUseReflectionDepth = use;
    m_Pond.SetUseReflectionDepth(use);
}

// Also turns on the pond's specular light, whatever pointer is passed.
void ShallowWater::SetLightSystem(LightManager* lights)
{
    m_Pond.EnableSpecularLight();
    m_Pond.SetLightSystem(lights);
}

void ShallowWater::SetReflectionFogColor(float r, float g, float b)
{
    // The fourth component is carried over, as callers set only the colour.
    m_ReflectionFogColor = D3DXVECTOR4(r, g, b, m_ReflectionFogColor.w);
}

void ShallowWater::AddReflectionHook(std::function<void()> hook, bool after)
{
    (after ? m_AfterReflectionHooks : m_BeforeReflectionHooks).push_back(std::move(hook));
}

// --- planes -------------------------------------------------------------------------------

void ShallowWater::UpdateClipPlanes()
{
    // The planes are a snapshot of the object's position, so moving the water needs another call.
    if (m_pWaterObject == nullptr)
        return;
    const float* position = m_pWaterObject->GetPosition();
    const D3DXVECTOR3 water(position[0], position[1], position[2]);
    // The two clip planes overlap by twice the shift around the surface. With the water at z = 10
    // and a shift of 0.5, the reflection keeps everything from 9.5 upwards and the refraction
    // everything up to 10.5.
    const D3DXVECTOR3 below(water.x, water.y, water.z - m_fClipPlaneShift);
    const D3DXVECTOR3 above(water.x, water.y, water.z + m_fClipPlaneShift);
    D3DXPlaneFromPointNormal(&m_WaterPlane, &water, &kUp);
    D3DXPlaneFromPointNormal(&m_ReflectionClipPlane, &below, &kUp);
    D3DXPlaneFromPointNormal(&m_RefractionClipPlane, &above, &kDown);
}

// --- object lists -------------------------------------------------------------------------

void ShallowWater::AddUnderwaterObject(GeomObject* object)
{
    if (object == nullptr)
        return;
    // Duplicates are not filtered: adding an object twice stores two sets. Unlike the above-water
    // list, a set is stored here even if it has no clones.
    m_UnderwaterCloneSets.emplace_back(object);
    m_Pond.AddDepthObject(object);
}

void ShallowWater::AddAboveWaterObject(GeomObject* object)
{
    if (object == nullptr)
        return;
    // The object joins the queue in any case. Its clone set is kept only when it holds clones, and
    // the pond gets the object only while reflection depth is on.
    m_ReflectionQueue.Add(*object);
    MaterialCloneSet set(object);
    if (set.HasClones())
        m_ReflectionCloneSets.push_back(std::move(set));
    if (m_bUseReflectionDepth)
        m_Pond.AddReflectionDepthObject(object);
}

void ShallowWater::RemoveUnderwaterObject(GeomObject* object)
{
    // Drops every set made for the object, so one call undoes repeated additions in this list.
    std::erase_if(m_UnderwaterCloneSets,
                  [object](const MaterialCloneSet& set) { return set.GetObject() == object; });
    m_Pond.RemoveDepthObject(object);
}

void ShallowWater::AddUnderwaterObjects(Scene& scene, const std::string& pattern)
{
    scene.ForEachObject(pattern, [this](Object* object) {
        // The static_cast checks nothing itself, so the geometry test has to come first.
        if (object != nullptr && object->IsGeometry())
            AddUnderwaterObject(static_cast<GeomObject*>(object));
    });
}

void ShallowWater::AddAboveWaterObjects(Scene& scene, const std::string& pattern)
{
    scene.ForEachObject(pattern, [this](Object* object) {
        if (object != nullptr && object->IsGeometry())
            AddAboveWaterObject(static_cast<GeomObject*>(object));
    });
}

void ShallowWater::AddReflectionObject(GeomObject* object)
{
    if (object != nullptr)
        m_ReflectionQueue.Add(*object);
}

void ShallowWater::RemoveReflectionObject(GeomObject* object)
{
    if (object != nullptr)
        m_ReflectionQueue.Remove(*object);
}

// --- textures and previews ----------------------------------------------------------------

DiffuseMap* ShallowWater::FindDiffuseMap(GeomObject& object)
{
    // Only the first mesh is looked at, and the count is tested before that mesh is fetched.
    if (object.GetMeshCount() == 0 || object.GetMesh(0)->GetMaterial() == nullptr)
        return nullptr;
    MaterialEffect& effect = object.GetMesh(0)->GetMaterial()->GetEffect();
    // The plain diffuse map takes precedence when both have a texture. The returned pointer leads
    // into the material's effect and is valid only as long as that effect.
    if (effect.GetDiffuseMap().GetFirstTexture() != nullptr)
        return &effect.GetDiffuseMap();
    if (effect.GetDiffuseAlphaMap().GetFirstTexture() != nullptr)
        return &effect.GetDiffuseAlphaMap();
    return nullptr;
}

// Only a null object is logged. An object without a textured map gives null silently.
IDirect3DTexture9* ShallowWater::GetDiffuseTexture(GeomObject* object)
{
    if (object == nullptr) {
        LogPrintf(kMissingWaterMessage);
        return nullptr;
    }
    DiffuseMap* map = FindDiffuseMap(*object);
    return map != nullptr ? map->GetFirstTexture() : nullptr;
}

void ShallowWater::DrawPreviews(TuningControl& tuning)
{
    std::string prefix = "Water.Textures.";
    // Low quality gets keys of its own, such as "Water.Textures.LowQuality.Refraction.Preview.",
    // so its preview settings stay apart from those of the other qualities.
    if (m_Quality == kQualityLow)
        prefix += "LowQuality.";
    DrawTexturePreview(tuning, m_RefractionTarget.GetTexture(), prefix + "Refraction.Preview.");
    DrawTexturePreview(tuning, m_pCurrentReflectionTexture, prefix + "ReflectionSmooth.Preview.");
    DrawTexturePreview(tuning, m_ReflectionTarget.GetTexture(), prefix + "Reflection.Preview.");
    DrawTexturePreview(tuning, m_Pond.GetDepthTexture(), prefix + "Depth.Preview.");
    // The specular target is optional, so its preview is drawn only once the target has been
    // initialised.
    if (m_SpecularTarget.IsInitialised())
        DrawTexturePreview(tuning, m_SpecularTarget.GetTexture(), prefix + "Specular.Preview.");
    // The depth texture of the reflection may be absent too, and a null one is skipped.
    if (IDirect3DTexture9* reflectionDepth = m_Pond.GetReflectionDepthTexture())
        DrawTexturePreview(tuning, reflectionDepth, prefix + "ReflectionDepth.Preview.");
}
