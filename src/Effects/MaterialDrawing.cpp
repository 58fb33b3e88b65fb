// Drawing with a material: its colours, cull mode and alpha reference, its variables,
// then its effect's pass.
#include "Engine/Effects/Material.h"
#include "Engine/Graphics/DeviceManager.h"

HRESULT Material::Apply(IDirect3DDevice9* device, int pass)
{
    if (m_bDirty)
        UpdateEffect();
    if (!m_Effect.IsReady())
        return E_FAIL;
    device->SetMaterial(&m_Material);
    CDeviceManager* deviceManager = m_Effect.GetDeviceManager();
    deviceManager->SetRenderState(D3DRS_ALPHAREF, static_cast<DWORD>(m_AlphaRef));
    deviceManager->SetRenderState(D3DRS_CULLMODE, m_TwoSided != 0 ? D3DCULL_NONE : D3DCULL_CCW);
    BindVariables();
    m_Effect.ApplyPass(pass);
    if (m_Effect.IsTexCoordChanged()) {
        // A map moved to another coordinate set: the scripts must compose again.
        m_Effect.GetMetaText().ClearComposedText();
        m_Effect.ClearTexCoordChanged();
        m_bDirty = true;
    }
    return S_OK;
}

void Material::BindVariables()
{
    for (auto& [name, variable] : m_Variables) {
        if (!variable.variable) {
            if (m_bDirty)
                UpdateEffect();
            Technique* technique = m_Effect.GetTechnique();
            if (m_Effect.IsReady() && technique != nullptr)
                variable.variable = technique->GetVariable(name);
        }
        if (variable.variable)
            variable.variable->SetDWORD(variable.value);
    }
}
