// Choosing and preparing the technique of a material's effect, and the ambient
// technique that a lighting technique draws first.
#include "Engine/Effects/Material.h"
#include "Engine/Graphics/ActiveLights.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/Storage/MainStorage.h"

#include <set>

namespace {

// The technique name that makes a technique a lighting technique.
constexpr const char* kLightingTechniqueName = "OmniPass";

} // namespace

// Makes a selected effect ready to draw. PrepareTechnique takes the first technique, binds map
// stages and parameters, adds light variables and an ambient technique if it is a lighting
// technique, and tries the passes once. SelectTechnique switches to a technique by name and
// repeats the stage and parameter bindings. Both need an effect found by SelectEffect. State
// changes during preparation stay inside a pushed level, so each way out after PushStates must
// call PopStates.
void MaterialEffect::PrepareTechnique()
{
    if (!m_bFound)
        return;
    m_pDeviceManager->PushStates();
    // Leaves before m_bReady is set, so Material goes on reporting no technique and no passes.
    if (GetTechniqueCount() == 0) {
        LogPrintf("Can't find valid technique in selected effect %s\n%s", GetName().c_str(), "");
        m_pDeviceManager->PopStates();
        return;
    }
    // Comes first because GetTechnique, used by all the binding steps below, depends on this
    // index.
    m_TechniqueIndex = 0;
    RebindMapStages();
    m_Parameters.ClearBindings();
    BindParameters(*GetTechnique());
    if (GetTechnique()->GetName() == kLightingTechniqueName) {
        m_bLighting = true;
        BindLightVariables();
        SetupAmbientEffect();
        // Gives the light variables starting values; ApplyLightingPass replaces them for each
        // light pass that has a light.
        const IActiveLights* lights = m_pDeviceManager->GetLightManager();
        if (lights != nullptr && lights->GetActiveLightCount() > 0)
            SetLightParameters(0);
    } else {
        m_AmbientTechnique.Clear();
    }
    UpdateParameters(0);
    // Called for its side effect: it stores m_PassCount, which the loop below uses.
    GetPassCount();
    UpdateMaps(0);
    // Every pass is applied once inside the pushed level, so that the device creates
    // what the passes need now rather than at the first draw; the level restores the
    // states they changed.
    for (int pass = 0; pass < m_PassCount; ++pass)
        GetTechnique()->ApplyPass(pass);
    m_bReady = true;
    m_pDeviceManager->PopStates();
}

bool MaterialEffect::SelectTechnique(const std::string& name)
{
    // False also means that the technique is already selected, not just that the name is missing.
    // SelectEffect empties the stored name, so after a new selection the same name is looked up
    // again.
    if (!m_bFound || m_TechniqueName == name)
        return false;
    // The first technique of that name wins; without a match the current technique and its
    // bindings stay.
    for (int index = 0; index < GetTechniqueCount(); ++index) {
        Technique& technique = Effect::GetTechnique(index);
        if (technique.GetName() != name)
            continue;
        m_TechniqueIndex = index;
        RebindMapStages();
        m_Parameters.ClearBindings();
        BindParameters(technique);
        m_TechniqueName = name;
        return true;
    }
    return false;
}

// The handles belong to the current technique, so they are fetched when it is prepared and reused
// for each light pass.
void MaterialEffect::BindLightVariables()
{
    m_LightPosition = GetTechnique()->GetVariable("LightPosition");
    m_LightMaterialDiffuse = GetTechnique()->GetVariable("LightMaterialDiffuse");
    m_LightMaterialAmbient = GetTechnique()->GetVariable("LightMaterialAmbient");
    m_LightMaterialSpecular = GetTechnique()->GetVariable("LightMaterialSpecular");
    m_LightRangeValues = GetTechnique()->GetVariable("LightRangeValues");
    m_LightAttenuations = GetTechnique()->GetVariable("LightAttenuations");
    m_LightRange = GetTechnique()->GetVariable("LightRange");
    m_ShaderLightParameters = GetTechnique()->GetVariable("ShaderLightParameters");
}

void MaterialEffect::SetupAmbientEffect()
{
    std::vector<std::string> maps;
    // Either diffuse slot is offered as one "Diffuse". A material with Diffuse, Bump and Light
    // asks for "Diffuse" and "Light" only, since bump counts here just with an environment map.
    if (IsMapUsed(kSlotDiffuse) || IsMapUsed(kSlotDiffuseAlpha))
        maps.emplace_back("Diffuse");
    if (IsMapUsed(kSlotLight))
        maps.emplace_back("Light");
    if (IsMapUsed(kSlotEnvironment)) {
        maps.emplace_back("Environment");
        if (IsMapUsed(kSlotBump))
            maps.emplace_back("Bump");
        if (IsMapUsed(kSlotEnvironmentAlpha))
            maps.emplace_back("EnvironmentAlpha");
    }
    EffectManager* manager = EffectManager::GetInstance(Storage::GetMainStorage());
    Effect* ambientEffect = manager->FindEffect(maps, m_AmbientPattern);
    // Kept so that Material::OnEffectUpdated can tell when the ambient effect is reloaded; a miss
    // leaves it empty.
    m_AmbientEffectName = ambientEffect != nullptr ? ambientEffect->GetName() : std::string();
    if (ambientEffect == nullptr) {
        LogPrintf("%s: FAILED to find suitable ambient effect \"%s\" with maps:", OwnerName().c_str(),
                  m_AmbientPattern.c_str());
        for (const std::string& name : maps)
            LogPrintf(" %s", name.c_str());
        LogPrintf("\n");
        return;
    }
    if (ambientEffect->IsMeta()) {
        // The manager's effect is composed in place and shared by every material.
        CLuaMetaText& metaText = ambientEffect->GetMetaText();
        if (metaText.GetLuaState() == nullptr)
            metaText.SetLuaState(&manager->GetLuaState());
        metaText.Parse();
        // The cells are locals, so the binding set below must not be kept beyond this function.
        uint32_t bumpIndex = m_Bump.GetTexCoordIndex();
        uint32_t lightIndex = m_Light.GetTexCoordIndex();
        uint32_t environmentAlphaIndex = m_EnvironmentAlpha.GetTexCoordIndex();
        const MetaVariableSet variables{{"BumpTexCoordIndex", &bumpIndex},
                                        {"LightTexCoordIndex", &lightIndex},
                                        {"EnvironmentAlphaTexCoordIndex", &environmentAlphaIndex}};
        std::set<std::string> newNames;
        std::string composed;
        // One run is enough for these three fixed names; other names the script asks for are not
        // bound, unlike in Material::RunMetaScripts.
        metaText.Update(variables, newNames, composed);
        // The shared effect now holds this material's composition, so its technique is copied
        // below before another material composes it anew.
        ambientEffect->LoadFromMetaText();
    }
    // An ambient effect without techniques leaves no ambient passes.
    if (ambientEffect->GetTechniqueCount() > 0)
        m_AmbientTechnique = ambientEffect->GetTechnique(0);
    else
        m_AmbientTechnique.Clear();
    BindAmbientParameters();
}

// Must follow the assignment of m_AmbientTechnique, because the handles taken here belong to it.
void MaterialEffect::BindAmbientParameters()
{
    if (IsMapUsed(kSlotDiffuseAlpha) || IsMapUsed(kSlotDiffuse))
        m_AmbientDiffuse.Bind(m_AmbientTechnique, "Diffuse");
    if (IsMapUsed(kSlotLight))
        m_AmbientLight.Bind(m_AmbientTechnique, "Light");
    // The factor is fetched only if the technique uses it; ApplyAmbientPass then fills it with the
    // device's ambient colour.
    if (m_AmbientTechnique.IsVariableUsed("TextureFactor"))
        m_AmbientTextureFactor = m_AmbientTechnique.GetVariable("TextureFactor");
    if (IsMapUsed(kSlotEnvironment)) {
        m_AmbientEnvironment.Bind(m_AmbientTechnique, "Environment");
        if (IsMapUsed(kSlotBump))
            m_AmbientBump.Bind(m_AmbientTechnique, "Bump");
        if (IsMapUsed(kSlotEnvironmentAlpha))
            m_AmbientEnvironmentAlpha.Bind(m_AmbientTechnique, "EnvironmentAlpha");
    }
    // ClearBindings is not called here: PrepareTechnique has already bound the main technique, and
    // clearing would drop that binding.
    BindParameters(m_AmbientTechnique);
}
