// The scene's tuning parameters: per light its attenuation, range, smoothing, switch and
// colour; per material its technique's tunable variables.
#include "Engine/Effects/Material.h"
#include "Engine/Scene/Light.h"
#include "Engine/Scene/LightManager.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "Engine/Utils/TuningControl/TuningControl.h"

#include <algorithm>

// Turns spaces and dots into underscores, so "Lamp 1.main" becomes "Lamp_1_main". Dots separate
// the parts of the parameter paths built below, so a dot inside a name would add a level. Names
// that differ only in these characters end up equal.
std::string SanitizeTuningName(const std::string& name)
{
    std::string sanitized = name;
    std::replace(sanitized.begin(), sanitized.end(), ' ', '_');
    std::replace(sanitized.begin(), sanitized.end(), '.', '_');
    return sanitized;
}

namespace {

// Creates the parameter with its default when it is missing, then reads it once, which
// marks it used.
void DeclareParameter(TuningControl& control, const std::string& name, float defaultValue)
{
    control.GetValue(name, defaultValue);
}

} // namespace

void Scene::RegisterTuning(TuningControl* control, const std::string& prefix)
{
    // Registering again puts the scene after every observer registered so far, so the
    // materials have their new effects when it re-registers their parameters.
    EffectManager* manager = EffectManager::GetInstance(Storage::GetMainStorage());
    manager->RemoveObserver(this);
    manager->AddObserver(this);
    // Stored before the null check: a null control leaves the scene an observer, but
    // OnEffectUpdated then returns at once.
    m_pTuningControl = control;
    if (control == nullptr)
        return;
    RegisterLightTuning(prefix, *control);
    RegisterMaterialTuning(prefix, *control);
}

void Scene::RegisterLightTuning(const std::string& prefix, TuningControl& control)
{
    // The handlers capture the bare Light pointer, so none may run after its light is destroyed.
    for (Light* light : m_Lights) {
        const std::string p = prefix + SanitizeTuningName(light->GetName()) + ".";
        const D3DLIGHT9& description = light->GetD3DLight();
        DeclareParameter(control, p + "AttenuationConst", description.Attenuation0);
        DeclareParameter(control, p + "AttenuationLinear", description.Attenuation1);
        DeclareParameter(control, p + "AttenuationQuadratic", description.Attenuation2);
        DeclareParameter(control, p + "Range", light->GetShaderRange());
        DeclareParameter(control, p + "Enable", 1.0f);

        control.AddHandler3(p + "AttenuationConst", p + "AttenuationLinear", p + "AttenuationQuadratic",
                            [light](float a0, float a1, float a2) { light->SetAttenuation(a0, a1, a2); });
        control.AddHandler(p + "Range", [light](float range) { light->SetShaderRange(range); });
        control.AddHandler(p + "ShaderAttenuationSmooth",
                           [light](float smooth) { light->SetShaderAttenuationSmooth(smooth); });
        // The switch is a float parameter: 1.0 turns the light on, while 0.5 and below turn it
        // off.
        control.AddHandler(p + "Enable", [light](float enable) { light->SetEnabled(enable > 0.5f); });

        DeclareParameter(control, p + "Color.r", description.Diffuse.r);
        DeclareParameter(control, p + "Color.g", description.Diffuse.g);
        DeclareParameter(control, p + "Color.b", description.Diffuse.b);
        // One colour drives both diffuse and specular; its defaults come from the diffuse colour
        // alone.
        control.AddHandler3(p + "Color.r", p + "Color.g", p + "Color.b", [light](float r, float g, float b) {
            light->SetDiffuse(r, g, b);
            light->SetSpecular(r, g, b);
        });
    }
}

void Scene::RegisterMaterialTuning(const std::string& prefix, TuningControl& control)
{
    for (const auto& [name, material] : m_Materials)
        if (material != nullptr)
            material->BindTuningParameters(control, prefix + "Materials." + SanitizeTuningName(name) + ".");
    // The pattern takes the text between "Bump_" and the next underscore, plus the last part of
    // the path: "Scene.Materials.Bump_wall_01.Gloss" gives "BumpMaterials.wall.Gloss".
    // "Bump_wall.Gloss" has no second underscore and does not match.
    control.LinkHandlers(".*Materials\\.[Bb]ump_(.+?)_.+\\.(.+)", "BumpMaterials.\\1.\\2");
}

// Runs the existing handlers first, then binds the materials' parameters again. Light handlers are
// not registered a second time, because only the material half is repeated.
void Scene::OnEffectUpdated(const std::shared_ptr<Effect>& /*effect*/)
{
    if (m_pTuningControl == nullptr)
        return;
    m_pTuningControl->CallAllHandlers();
    RegisterMaterialTuning("Scene.", *m_pTuningControl);
}
