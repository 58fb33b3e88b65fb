// Light parameters. A float4-array variable gets one element per active light of the
// light manager that the device manager holds (scratch arrays owned here, handed over
// without a copy); any other variable gets a single vector: of the first enabled device
// light slot for the colour and position forms, of active light k for range, direction
// and shader attenuation.
//
// With a per-light technique the single colour, position and attenuation forms are left
// to the light pass, which sets them for the light it draws.
#include "Engine/Effects/MaterialParameters.h"

#include "Engine/Graphics/ActiveLights.h"
#include "Engine/Graphics/DeviceManager.h"

#include <algorithm>
#include <limits>

namespace {

// Close to 1/255, so byte 255 becomes 1.0 and byte 128 about 0.502.
constexpr float kByteToUnit = 0.003921569f;
// Fills x, y and z of the position elements that have no light. It is the largest finite float,
// not an infinity.
constexpr float kFarAway = std::numeric_limits<float>::max();
// The single specular form brightens the highlight of the fixed colour product.
constexpr float kSingleSpecularScale = 3.3f;

// Each light setter asks this first, since it decides between the array form and the single
// vector.
bool IsArray(const EffectVariable& variable)
{
    return variable.GetType() == TVVectorArray;
}

// May be null, so every caller tests the result before use and leaves the variable untouched in
// that case.
IActiveLights* ActiveLightManager()
{
    return CDeviceManager::GetInstance()->GetLightManager();
}

// The cached description of the first enabled device light slot, or null.
const D3DLIGHT9* FirstEnabledDeviceLight(D3DLIGHT9& storage)
{
    const CDeviceManager* manager = CDeviceManager::GetInstance();
    // Slots are tried in ascending order and the lowest enabled one wins: with slots 2 and 5
    // enabled, slot 2 is taken.
    for (DWORD slot = 0; slot < CDeviceManager::kLightSlotCount; ++slot)
        if (manager->IsLightEnabled(slot)) {
            // The light is written into the caller's storage and the returned pointer refers to
            // it, so the result must not outlive that variable.
            manager->GetLight(slot, &storage);
            return &storage;
        }
    return nullptr;
}

// Active light k, or null when k is outside the active lights.
const IShaderLight* ActiveLight(const IActiveLights& lights, int k)
{
    // With three active lights, k from 0 to 2 is accepted, while -1 and 3 give null.
    if (k < 0 || k >= lights.GetActiveLightCount())
        return nullptr;
    return &lights.GetActiveShaderLight(k);
}

// Asks the device itself, while the scene's ambient colour comes through the device manager. The
// struct is zeroed first so that no member starts out undefined.
D3DMATERIAL9 DeviceMaterial()
{
    D3DMATERIAL9 material{};
    CDeviceManager::GetInstance()->GetDevice()->GetMaterial(&material);
    return material;
}

// Unpacks the red, green and blue bytes of the ambient render state: 0x00FF8000 gives about (1,
// 0.502, 0). Alpha is dropped and set to zero, which is harmless because AmbientProduct does not
// read it.
D3DCOLORVALUE SceneAmbient()
{
    const DWORD ambient = CDeviceManager::GetInstance()->GetRenderState(D3DRS_AMBIENT);
    return {static_cast<float>((ambient >> 16) & 0xFF) * kByteToUnit,
            static_cast<float>((ambient >> 8) & 0xFF) * kByteToUnit,
            static_cast<float>(ambient & 0xFF) * kByteToUnit, 0.0f};
}

// Passes the three attenuation factors on in x, y and z and derives w from the linear one: an
// Attenuation1 of 0.02 gives w = 2. A zero Attenuation1 makes w infinite.
D3DXVECTOR4 RangeValues(const D3DLIGHT9& light)
{
    // The quotient is taken in double precision and stored as a float.
    const double linearScale = 0.04 / static_cast<double>(light.Attenuation1);
    return {light.Attenuation0, light.Attenuation1, light.Attenuation2, static_cast<float>(linearScale)};
}

// Light and scene ambient are added before the material scales them: material 0.5, light 0.25 and
// scene 0.5 give 0.375. Nothing is clamped, and in the array form each element contains the full
// scene term.
D3DXVECTOR4 AmbientProduct(const D3DCOLORVALUE& material, const D3DCOLORVALUE& light,
                           const D3DCOLORVALUE& scene)
{
    return {material.r * (light.r + scene.r), material.g * (light.g + scene.g),
            material.b * (light.b + scene.b), 0.0f};
}

// The fourth component is a fixed 1; the alphas of material and light do not enter it.
D3DXVECTOR4 DiffuseProduct(const D3DCOLORVALUE& material, const D3DCOLORVALUE& light)
{
    return {material.r * light.r, material.g * light.g, material.b * light.b, 1.0f};
}

// Unlike the diffuse product, this one carries the product of the alphas in w, so
// kSingleSpecularScale multiplies that too in the single form.
D3DXVECTOR4 SpecularProduct(const D3DCOLORVALUE& material, const D3DCOLORVALUE& light)
{
    return {material.r * light.r, material.g * light.g, material.b * light.b, material.a * light.a};
}

// With row vectors the translation sits in the fourth row of the matrix, so that row is the
// light's position.
D3DXVECTOR4 WorldPosition(const IShaderLight& light)
{
    const D3DXMATRIX& world = light.GetWorldTransform();
    return {world._41, world._42, world._43, world._44};
}

// The vector is passed on with the length it has, without normalising; w = 0 marks a direction
// rather than a point.
D3DXVECTOR4 Direction(const IShaderLight& light)
{
    const D3DVECTOR direction = light.GetD3DLight().Direction;
    return {direction.x, direction.y, direction.z, 0.0f};
}

// R the shader range, S the attenuation smoothing: a zero S or R gives infinities,
// which the shaders receive as they are.
D3DXVECTOR4 ShaderAttenuation(const IShaderLight& light)
{
    // Worked example: R = 10 and S = 5 give a ratio of 10 / 5 + 1 = 3, and the result is (-0.1,
    // -0.2, 3, 0.333).
    const float range = light.GetShaderRange();
    const float smooth = light.GetShaderAttenuationSmooth();
    const float ratio = range / smooth + 1.0f;
    return {-1.0f / range, -1.0f / smooth, ratio, 1.0f / ratio};
}

// Relies on the count not being negative, since the cast would turn such a value into a huge size.
size_t ActiveCount(const IActiveLights& lights)
{
    return static_cast<size_t>(lights.GetActiveLightCount());
}

// Has no range check, unlike ActiveLight, so callers must keep i below ActiveCount.
const IShaderLight& ActiveAt(const IActiveLights& lights, size_t i)
{
    return lights.GetActiveShaderLight(static_cast<int>(i));
}

} // namespace

void MaterialParameters::SetLightPosition(EffectVariable& variable, bool lighting)
{
    if (IsArray(variable)) {
        const IActiveLights* lights = ActiveLightManager();
        if (lights == nullptr)
            return;
        // Sized by the variable's capacity, not by the number of lights. With capacity 4 and two
        // active lights, elements 2 and 3 get the far-away filler, which overwrites positions left
        // from an earlier pass; with six lights the last two are dropped.
        std::vector<D3DXVECTOR4>& values = Scratch(ScratchLightPosition, variable.GetCapacity());
        const size_t n = ActiveCount(*lights);
        for (size_t i = 0; i < values.size(); ++i)
            values[i] =
                i < n ? WorldPosition(ActiveAt(*lights, i)) : D3DXVECTOR4(kFarAway, kFarAway, kFarAway, 0.0f);
        StoreScratch(variable, ScratchLightPosition);
        return;
    }
    // The flag holds back only the single form; the array form above has already been handled
    // whatever its value.
    if (lighting)
        return;
    // The single form reads the position from a device light slot, whereas the array form takes it
    // from the world transforms of the active lights.
    D3DLIGHT9 storage;
    if (const D3DLIGHT9* light = FirstEnabledDeviceLight(storage))
        variable.SetVector(D3DXVECTOR4(light->Position.x, light->Position.y, light->Position.z, 0.0f));
}

void MaterialParameters::SetLightRangeValues(EffectVariable& variable, bool lighting)
{
    if (IsArray(variable)) {
        // With no active lights the method returns before touching the scratch array, so the
        // variable keeps its earlier values.
        const IActiveLights* lights = ActiveLightManager();
        if (lights == nullptr || ActiveCount(*lights) == 0)
            return;
        // One element per active light and no filler, so every element has a light behind it and
        // ActiveAt stays in range.
        std::vector<D3DXVECTOR4>& values = Scratch(ScratchLightRangeValues, ActiveCount(*lights));
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = RangeValues(ActiveAt(*lights, i).GetD3DLight());
        StoreScratch(variable, ScratchLightRangeValues);
        return;
    }
    if (lighting)
        return;
    D3DLIGHT9 storage;
    // Without an enabled slot there is no attenuation to give: the value stays.
    if (const D3DLIGHT9* light = FirstEnabledDeviceLight(storage))
        variable.SetVector(RangeValues(*light));
}

void MaterialParameters::SetLightMaterialAmbient(EffectVariable& variable, bool lighting)
{
    if (IsArray(variable)) {
        const IActiveLights* lights = ActiveLightManager();
        if (lights == nullptr)
            return;
        // Material and scene ambient are the same for all lights, so they are fetched once before
        // the loop.
        const D3DMATERIAL9 material = DeviceMaterial();
        const D3DCOLORVALUE scene = SceneAmbient();
        std::vector<D3DXVECTOR4>& values = Scratch(ScratchLightMaterialAmbient, ActiveCount(*lights));
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = AmbientProduct(material.Ambient, ActiveAt(*lights, i).GetD3DLight().Ambient, scene);
        StoreScratch(variable, ScratchLightMaterialAmbient);
        return;
    }
    if (lighting)
        return;
    D3DLIGHT9 storage;
    const D3DLIGHT9* light = FirstEnabledDeviceLight(storage);
    // A missing light counts as black instead of ending the method, because the scene's ambient
    // light still has to reach the material. The result is then material times scene.
    const D3DCOLORVALUE lightAmbient =
        light != nullptr ? light->Ambient : D3DCOLORVALUE{0.0f, 0.0f, 0.0f, 0.0f};
    variable.SetVector(AmbientProduct(DeviceMaterial().Ambient, lightAmbient, SceneAmbient()));
}

void MaterialParameters::SetLightMaterialDiffuse(EffectVariable& variable, bool lighting)
{
    if (IsArray(variable)) {
        const IActiveLights* lights = ActiveLightManager();
        if (lights == nullptr)
            return;
        const D3DMATERIAL9 material = DeviceMaterial();
        // Sized by capacity, so elements past the active lights are set to black and a light that
        // has gone adds no colour.
        std::vector<D3DXVECTOR4>& values = Scratch(ScratchLightMaterialDiffuse, variable.GetCapacity());
        const size_t n = ActiveCount(*lights);
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = i < n ? DiffuseProduct(material.Diffuse, ActiveAt(*lights, i).GetD3DLight().Diffuse)
                              : D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f);
        StoreScratch(variable, ScratchLightMaterialDiffuse);
        return;
    }
    if (lighting)
        return;
    D3DLIGHT9 storage;
    const D3DLIGHT9* light = FirstEnabledDeviceLight(storage);
    // Without an enabled slot the colour is black but w stays 1, the same w that DiffuseProduct
    // gives. The filler of the array form has w = 0.
    variable.SetVector(light != nullptr ? DiffuseProduct(DeviceMaterial().Diffuse, light->Diffuse)
                                        : D3DXVECTOR4(0.0f, 0.0f, 0.0f, 1.0f));
}

void MaterialParameters::SetLightMaterialSpecular(EffectVariable& variable, bool lighting)
{
    if (IsArray(variable)) {
        const IActiveLights* lights = ActiveLightManager();
        if (lights == nullptr)
            return;
        const D3DMATERIAL9 material = DeviceMaterial();
        // The smaller of capacity and light count: capacity 4 with six lights gives four elements,
        // with two lights it gives two. There is no filler, so only elements backed by a light are
        // handed over.
        const size_t count = std::min<size_t>(variable.GetCapacity(), ActiveCount(*lights));
        std::vector<D3DXVECTOR4>& values = Scratch(ScratchLightMaterialSpecular, count);
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = SpecularProduct(material.Specular, ActiveAt(*lights, i).GetD3DLight().Specular);
        StoreScratch(variable, ScratchLightMaterialSpecular);
        return;
    }
    if (lighting)
        return;
    D3DLIGHT9 storage;
    // Without an enabled slot there is no highlight colour to give: the value stays.
    if (const D3DLIGHT9* light = FirstEnabledDeviceLight(storage))
        variable.SetVector(kSingleSpecularScale *
                           SpecularProduct(DeviceMaterial().Specular, light->Specular));
}

void MaterialParameters::SetLightRange(EffectVariable& variable, int lightIndex)
{
    // Both forms need the light manager here, so the null test comes before the choice of form. No
    // lighting flag is consulted either: the single form is set for light lightIndex on every
    // call.
    const IActiveLights* lights = ActiveLightManager();
    if (lights == nullptr)
        return;
    if (IsArray(variable)) {
        std::vector<D3DXVECTOR4>& values = Scratch(ScratchLightRange, variable.GetCapacity());
        const size_t n = ActiveCount(*lights);
        for (size_t i = 0; i < values.size(); ++i) {
            // Elements past the active lights get range 0, so no stale range survives there.
            const float range = i < n ? ActiveAt(*lights, i).GetShaderRange() : 0.0f;
            values[i] = D3DXVECTOR4(range, range, range, 0.0f);
        }
        StoreScratch(variable, ScratchLightRange);
        return;
    }
    // An index outside the active lights leaves the variable as it was. The single form repeats
    // the range in all four components, while the array form keeps w at 0.
    if (const IShaderLight* light = ActiveLight(*lights, lightIndex)) {
        const float range = light->GetShaderRange();
        variable.SetVector(D3DXVECTOR4(range, range, range, range));
    }
}

void MaterialParameters::SetLightDirection(EffectVariable& variable, int lightIndex)
{
    const IActiveLights* lights = ActiveLightManager();
    if (lights == nullptr)
        return;
    if (IsArray(variable)) {
        // Unused elements up to the capacity become zero vectors, so shader code that normalises a
        // direction has to stay within the active lights.
        std::vector<D3DXVECTOR4>& values = Scratch(ScratchLightDirection, variable.GetCapacity());
        const size_t n = ActiveCount(*lights);
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = i < n ? Direction(ActiveAt(*lights, i)) : D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f);
        StoreScratch(variable, ScratchLightDirection);
        return;
    }
    if (const IShaderLight* light = ActiveLight(*lights, lightIndex))
        variable.SetVector(Direction(*light));
}

void MaterialParameters::SetShaderLightParameters(EffectVariable& variable, int lightIndex)
{
    const IActiveLights* lights = ActiveLightManager();
    if (lights == nullptr)
        return;
    if (IsArray(variable)) {
        // Bounded by both capacity and light count, without filler, because ShaderAttenuation can
        // only be computed from an existing light.
        const size_t count = std::min<size_t>(variable.GetCapacity(), ActiveCount(*lights));
        std::vector<D3DXVECTOR4>& values = Scratch(ScratchShaderLightParameters, count);
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = ShaderAttenuation(ActiveAt(*lights, i));
        StoreScratch(variable, ScratchShaderLightParameters);
        return;
    }
    if (const IShaderLight* light = ActiveLight(*lights, lightIndex))
        variable.SetVector(ShaderAttenuation(*light));
}
