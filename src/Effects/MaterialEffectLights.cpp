// The passes of a lighting technique: the ambient passes first, then the technique's
// passes once per enabled device light, each with that light's variables.
#include "Engine/Effects/MaterialEffect.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/Log/LogPrintf.h"

#include <bit>

namespace {

// Draws the passes of a lighting technique. A pass below AmbientPassCount goes through the
// separate ambient technique with its own map bindings; a later one loads the values of its light
// into the variables found by BindLightVariables and applies the matching technique pass. Depth
// writing and depth bias are set last in both cases. The bias is shared by all materials, and a
// new value counts from the next lighting pass.
float g_fMultipassDepthBias = 0.001f;

D3DXVECTOR4 Product(const D3DCOLORVALUE& a, const D3DCOLORVALUE& b)
{
    return D3DXVECTOR4(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

} // namespace

void SetMultipassDepthBias(float bias)
{
    g_fMultipassDepthBias = bias;
}

float GetMultipassDepthBias()
{
    return g_fMultipassDepthBias;
}

void MaterialEffect::ApplyLightingPass(int pass)
{
    if (pass < AmbientPassCount()) {
        ApplyAmbientPass(m_pDeviceManager, pass);
    } else {
        const int slot = GetLightSlotForPass(pass);
        // Without a light the pass is still applied, with the light variables as they were last
        // set.
        if (slot < 0)
            LogPrintf(
                "FAILED to setup advanced lighting technique: can't find any light source for material %s.\n",
                OwnerName().c_str());
        else
            SetLightParameters(slot);
        GetTechnique()->ApplyPass(GetTechniquePassIndex(pass));
    }
    // Later passes add light onto the first one's depth.
    m_pDeviceManager->SetRenderState(D3DRS_ZWRITEENABLE, pass == 0 ? TRUE : FALSE);
    // The render state takes the bits of a float; converting 0.001 to an integer would give 0.
    m_pDeviceManager->SetRenderState(D3DRS_DEPTHBIAS,
                                     pass == 0 ? 0u : std::bit_cast<DWORD>(g_fMultipassDepthBias));
}

void MaterialEffect::ApplyAmbientPass(CDeviceManager* deviceManager, int ambientPass)
{
    // The combined map comes first: after an alpha image has joined it, m_Diffuse still has its
    // frames although its slot is no longer used.
    if (m_DiffuseAlpha.GetFrameCount() > 0)
        m_AmbientDiffuse.Apply(m_DiffuseAlpha, true);
    else if (m_Diffuse.GetFrameCount() > 0)
        m_AmbientDiffuse.Apply(m_Diffuse, true);
    if (IsMapUsed(kSlotLight))
        m_AmbientLight.Apply(m_Light, true);
    // Bump and environment alpha count only together with an environment map. SetupAmbientEffect
    // and BindAmbientParameters use the same conditions, so the three must change together.
    if (IsMapUsed(kSlotEnvironment)) {
        m_AmbientEnvironment.Apply(m_Environment, true);
        if (IsMapUsed(kSlotBump))
            m_AmbientBump.Apply(m_Bump, true);
        if (IsMapUsed(kSlotEnvironmentAlpha))
            m_AmbientEnvironmentAlpha.Apply(m_EnvironmentAlpha, true);
    }
    if (m_AmbientTextureFactor)
        m_AmbientTextureFactor->SetDWORD(deviceManager->GetRenderState(D3DRS_AMBIENT));
    m_AmbientTechnique.ApplyPass(ambientPass);
    // These two calls follow the pass to overrule its states: the second colour argument of stage
    // 0 becomes the texture factor, and fixed-function lighting is off.
    deviceManager->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    deviceManager->SetRenderState(D3DRS_LIGHTING, FALSE);
}

void MaterialEffect::SetLightParameters(int lightSlot)
{
    D3DLIGHT9 light{};
    m_pDeviceManager->GetLight(static_cast<DWORD>(lightSlot), &light);
    D3DMATERIAL9 material{};
    // The colours are read back from the device, which is why Material::Apply sets its material
    // before the pass. Without a device they stay zero, and so do the products below.
    if (m_pDevice != nullptr)
        m_pDevice->GetMaterial(&material);
    SetLightVariable(m_LightPosition,
                     D3DXVECTOR4(light.Position.x, light.Position.y, light.Position.z, 0.0f));
    SetLightVariable(m_LightMaterialAmbient, Product(material.Ambient, light.Ambient));
    SetLightVariable(m_LightMaterialDiffuse, Product(material.Diffuse, light.Diffuse));
    SetLightVariable(m_LightMaterialSpecular, Product(material.Specular, light.Specular));
    // An Attenuation1 of 0 gives inf, which is kept as computed.
    const float rangeFactor = static_cast<float>(0.04 / static_cast<double>(light.Attenuation1));
    // The fourth component is 0.04 / Attenuation1, so 0.1 gives 0.4.
    SetLightVariable(m_LightRangeValues,
                     D3DXVECTOR4(light.Attenuation0, light.Attenuation1, light.Attenuation2, rangeFactor));
    SetLightVariable(m_LightAttenuations,
                     D3DXVECTOR4(light.Attenuation0, light.Attenuation1, light.Attenuation2, 0.0f));
}

void MaterialEffect::SetLightVariable(const EffectVariablePtr& variable, const D3DXVECTOR4& value)
{
    // An empty handle is skipped, so a light value without a bound variable does no harm.
    if (variable)
        variable->SetVector(value);
}
