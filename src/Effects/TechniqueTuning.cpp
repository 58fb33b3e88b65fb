// Tuning handlers of a technique's tunable shader variables.
#include "Engine/Effects/Technique.h"

#include "Engine/Effects/Material.h"
#include "Engine/Utils/TuningControl/TuningControl.h"

void Technique::SetVectorComponent(const std::string& name, int component, float value)
{
    if (!IsVariableUsed(name))
        return;
    EffectVariable* variable = FindVariable(name);
    if (variable == nullptr)
        return;
    D3DXVECTOR4 vector = *variable->GetVector();
    (&vector.x)[component] = value;
    variable->SetVector(vector);
}

void Technique::BindTuningParameters(const TechniqueResolver& resolver, TuningControl& control,
                                     const std::string& prefix) const
{
    for (const auto& [name, slot] : m_Variables) {
        if (!slot.variable)
            continue;
        for (int component = 0; component < 4; ++component) {
            if (slot.tuningNames[component].empty())
                continue;
            control.AddHandler(prefix + slot.tuningNames[component],
                               [resolver, variableName = name, component](float value) {
                                   if (Technique* technique = resolver())
                                       technique->SetVectorComponent(variableName, component, value);
                               });
        }
    }
}

// The handlers hold the cells themselves rather than this technique, so a handler
// called after the technique is gone writes into a cell nobody reads.
void Technique::BindOwnTuningParameters(TuningControl& control, const std::string& prefix)
{
    for (const auto& [name, slot] : m_Variables) {
        if (!slot.variable)
            continue;
        for (int component = 0; component < 4; ++component) {
            if (slot.tuningNames[component].empty())
                continue;
            control.AddHandler(prefix + slot.tuningNames[component],
                               [variable = slot.variable, component](float value) {
                                   D3DXVECTOR4 vector = *variable->GetVector();
                                   (&vector.x)[component] = value;
                                   variable->SetVector(vector);
                               });
        }
    }
}

// The handlers write into whatever technique the material has at each call, brought up
// to date first, so they keep working after the material's effect was selected again.
void Technique::BindTuningParameters(Material* material, TuningControl& control, const std::string& prefix)
{
    const TechniqueResolver resolver = [material]() -> Technique* {
        if (material->IsDirty())
            material->UpdateEffect();
        return material->GetEffect().GetTechnique();
    };
    BindTuningParameters(resolver, control, prefix);
}
