// Parameters of the camera, the device material, the maps, the render states (fog,
// ambient light, depth bias), the material's time and the user clip plane.
#include "Engine/Effects/MaterialParameters.h"

#include "Engine/Effects/NormalizationCubeMap.h"
#include "Engine/Graphics/CurrentView.h"
#include "Engine/Graphics/DeviceManager.h"

#include <bit>

namespace {

// Close to 1/255, which maps a colour byte to 0..1.
constexpr float kByteToUnit = 0.003921569f;

DWORD RenderState(D3DRENDERSTATETYPE state)
{
    return CDeviceManager::GetInstance()->GetRenderState(state);
}

// Direct3D 9 keeps float render states as the bits of the float in a DWORD. The bits are
// reinterpreted, not converted: 0x3F800000 is 1.0, while a numeric cast would give 1065353216.
float RenderStateFloat(D3DRENDERSTATETYPE state)
{
    return std::bit_cast<float>(RenderState(state));
}

// An A8R8G8B8 colour as (r, g, b, a) in 0..1.
D3DXVECTOR4 ColourVector(DWORD colour)
{
    // Alpha is the top byte in the DWORD but goes last in the vector: 0x80FF0000 becomes about (1,
    // 0, 0, 0.502).
    return {static_cast<float>((colour >> 16) & 0xFF) * kByteToUnit,
            static_cast<float>((colour >> 8) & 0xFF) * kByteToUnit,
            static_cast<float>(colour & 0xFF) * kByteToUnit,
            static_cast<float>((colour >> 24) & 0xFF) * kByteToUnit};
}

// Repeats a scalar in all components, so a shader may read it from whichever one it likes.
D3DXVECTOR4 Splat(float value)
{
    return {value, value, value, value};
}

} // namespace

// --- camera, device material, maps ----------------------------------------------------------

void MaterialParameters::SetEyePosition(EffectVariable& variable)
{
    // The variable is set on every call: without an applied view it gets the origin rather than
    // the position of an earlier camera.
    D3DXVECTOR4 eye(0.0f, 0.0f, 0.0f, 0.0f);
    if (IViewSource* camera = GetCurrentView().applied) {
        const float* position = camera->GetPosition();
        eye = D3DXVECTOR4(position[0], position[1], position[2], 0.0f);
    }
    variable.SetVector(eye);
}

void MaterialParameters::SetViewDirection(EffectVariable& variable)
{
    // Without an applied view the direction is the zero vector, which has no length to normalise.
    D3DXVECTOR4 direction(0.0f, 0.0f, 0.0f, 0.0f);
    if (IViewSource* camera = GetCurrentView().applied) {
        const D3DXVECTOR3 forward = camera->GetDirection();
        direction = D3DXVECTOR4(forward.x, forward.y, forward.z, 0.0f);
    }
    variable.SetVector(direction);
}

void MaterialParameters::SetTextureFactor(EffectVariable& variable, DWORD textureFactor)
{
    // Stored as the packed DWORD, without conversion to a float vector.
    variable.SetDWORD(textureFactor);
}

void MaterialParameters::SetNormalizationCubeMap(EffectVariable& variable)
{
    // If there is no cube map the variable keeps the texture it had.
    if (IDirect3DCubeTexture9* cube = GetNormalizationCubeMap())
        variable.SetTexture(cube);
}

void MaterialParameters::SetMaterialDiffuse(EffectVariable& variable)
{
    D3DMATERIAL9 material{};
    CDeviceManager::GetInstance()->GetDevice()->GetMaterial(&material);
    const D3DCOLORVALUE& diffuse = material.Diffuse;
    // Takes the material's own diffuse colour with its alpha; no light enters it, unlike
    // SetLightMaterialDiffuse.
    variable.SetVector(D3DXVECTOR4(diffuse.r, diffuse.g, diffuse.b, diffuse.a));
}

void MaterialParameters::SetMapType(EffectVariable& variable, bool cube)
{
    // Effects that read this variable depend on exactly these two numbers, so they must change
    // together with the shaders.
    variable.SetDWORD(cube ? 3 : 2);
}

// --- render states, time, clip plane ----------------------------------------------------------

void MaterialParameters::SetFogColor(EffectVariable& variable)
{
    variable.SetVector(ColourVector(RenderState(D3DRS_FOGCOLOR)));
}

void MaterialParameters::SetFogDensity(EffectVariable& variable)
{
    variable.SetVector(Splat(RenderStateFloat(D3DRS_FOGDENSITY)));
}

// Equal fog start and end give an infinite scale; the shaders get it as it is.
void MaterialParameters::SetFogLinearParameters(EffectVariable& variable)
{
    const float start = RenderStateFloat(D3DRS_FOGSTART);
    const float end = RenderStateFloat(D3DRS_FOGEND);
    // For start 10 and end 60, x is 0.02 and y is 60. Then (y - d) * x falls from 1 at distance 10
    // through 0.5 at 35 to 0 at 60.
    variable.SetVector(D3DXVECTOR4(1.0f / (end - start), end, 0.0f, 0.0f));
}

void MaterialParameters::SetAmbient(EffectVariable& variable)
{
    // The same render state as in SetAmbientColor, but passed on as the packed DWORD.
    variable.SetDWORD(RenderState(D3DRS_AMBIENT));
}

void MaterialParameters::SetAmbientColor(EffectVariable& variable)
{
    variable.SetVector(ColourVector(RenderState(D3DRS_AMBIENT)));
}

void MaterialParameters::SetTime(EffectVariable& variable, float time)
{
    variable.SetVector(Splat(time));
}

void MaterialParameters::SetDepthBias(EffectVariable& variable)
{
    // The state holds float bits, so it has to go through RenderStateFloat; only x carries the
    // value.
    variable.SetVector(D3DXVECTOR4(RenderStateFloat(D3DRS_DEPTHBIAS), 0.0f, 0.0f, 0.0f));
}

void MaterialParameters::SetClipPlane(EffectVariable& variable)
{
    // The default plane evaluates to 1 for any point with w = 1, so a shader that clips on
    // negative values cuts nothing away.
    D3DXVECTOR4 plane(0.0f, 0.0f, 0.0f, 1.0f);
    // Bit 0 of the state stands for plane 0, the only one read here. GetClipPlane writes four
    // floats starting at x, which relies on the vector's components lying next to each other.
    if ((RenderState(D3DRS_CLIPPLANEENABLE) & 1) != 0)
        CDeviceManager::GetInstance()->GetDevice()->GetClipPlane(0, &plane.x);
    variable.SetVector(plane);
}
