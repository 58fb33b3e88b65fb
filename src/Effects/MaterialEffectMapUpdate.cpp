// Keeping the technique's map stages and shader parameters current.
#include "Engine/Effects/MaterialEffect.h"

// Connects the map slots to the stages of the current technique and keeps transforms and
// parameters current. RebindMapStages needs a current technique and has to run again when another
// is chosen; UpdateMaps then serves each pass.
void MaterialEffect::RebindMapStages()
{
    m_StageBindings.resize(m_Slots.size());
    for (size_t slot = 0; slot < m_Slots.size(); ++slot) {
        // Unused slots are bound too, since UpdateMaps checks the used flag anew at each call.
        m_StageBindings[slot].Bind(*GetTechnique(), m_Slots[slot].name);
        if (m_Slots[slot].used) {
            SlotMap(slot).UpdateTransform();
            m_StageBindings[slot].Apply(SlotMap(slot), true);
        }
    }
}

void MaterialEffect::UpdateMaps(int lightIndex)
{
    // The second limit covers a call before the stages were bound: no map is applied, but the
    // parameters are still updated.
    for (size_t slot = 0; slot < m_Slots.size() && slot < m_StageBindings.size(); ++slot) {
        if (!m_Slots[slot].used)
            continue;
        SlotMap(slot).UpdateTransform();
        m_StageBindings[slot].Apply(SlotMap(slot), false);
    }
    UpdateParameters(lightIndex);
}

void MaterialEffect::RefreshTexCoordIndices()
{
    // The stored indices are the cells the meta bindings point at, so storing the new value here
    // hands it to the next composition. The flag is only raised here; Material::Apply clears it.
    for (auto& [slot, stored] : m_TexCoordIndices) {
        const uint32_t current = SlotMap(slot).GetTexCoordIndex();
        if (current != stored)
            m_bTexCoordChanged = true;
        stored = current;
    }
}

void MaterialEffect::BindParameters(Technique& technique)
{
    m_Parameters.Bind(technique);
}

void MaterialEffect::UpdateParameters(int lightIndex)
{
    m_Parameters.Update(lightIndex, GatherParameterInputs());
}

MaterialParameterInputs MaterialEffect::GatherParameterInputs()
{
    MaterialParameterInputs inputs;
    inputs.lighting = m_bLighting;
    // The factor's alpha comes from the map that stands for the diffuse colour.
    const DiffuseMap& factorMap = IsMapUsed(kSlotDiffuse)      ? m_Diffuse
                                  : IsMapUsed(kSlotProjection) ? static_cast<const DiffuseMap&>(m_Projection)
                                                               : m_DiffuseAlpha;
    // Alpha is the top byte of the colour: a value of 128 gives 0x80000000.
    inputs.textureFactor = static_cast<DWORD>(factorMap.GetValue()) << 24;
    inputs.environmentCube = m_Environment.GetCubeTexture() != nullptr;
    inputs.specularCube = m_Specular.GetCubeTexture() != nullptr;
    inputs.time = static_cast<float>(m_Timer.GetTime());
    return inputs;
}
