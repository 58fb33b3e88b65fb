// The effect binding inside every material: the eleven texture-map slots of the
// surface, the material's own copy of the effect selected for them, the current and the
// ambient technique, and the bindings of map stages, shader parameters and lights.
//
// A technique named "OmniPass" is a lighting technique: it is drawn once per enabled
// device light, after the passes of the ambient technique. Other parts of the program
// call this the material's "ambient flag"; it is the `lighting` flag here (IsLighting).
#pragma once

#include "Engine/Effects/AlphaMap.h"
#include "Engine/Effects/DiffuseAlphaMap.h"
#include "Engine/Effects/DiffuseMap.h"
#include "Engine/Effects/Effect.h"
#include "Engine/Effects/EnvironmentMap.h"
#include "Engine/Effects/LightMap.h"
#include "Engine/Effects/MapStageBinding.h"
#include "Engine/Effects/MaterialParameters.h"
#include "Engine/Effects/MetaVariableSet.h"
#include "Engine/Effects/ProjectionMap.h"
#include "Engine/Utils/Timers/LocalTimer.h"
#include "Platform/D3D9.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CDeviceManager;
class Material;

// Slot ids; also the ids GetMapIdFromTypeName gives for the scene type names.
enum MapSlotId : int {
    kSlotDiffuse = 0,
    kSlotDiffuse2 = 1,
    kSlotDiffuse3 = 2,
    kSlotBump = 3,
    kSlotEnvironment = 4,
    kSlotAlpha = 5,
    kSlotLight = 6,
    kSlotDiffuseAlpha = 7,
    kSlotEnvironmentAlpha = 8,
    kSlotProjection = 9,
    kSlotSpecular = 10,
    kSlotCount = 11,
};

// The name effects and meta scripts see for a slot (slot 7 is "Diffuse": a combined
// diffuse-and-alpha texture stands where effects expect a diffuse map).
const char* GetMapSlotName(int slot);
// The name scene files give a slot's maps ("DiffuseAlpha", "EnvAlpha"...).
const char* GetMapSceneTypeName(int slot);

class MaterialEffect : public Effect {
public:
    struct MapSlot {
        std::string name;
        bool used = false;
    };

    MaterialEffect();
    // Copying copies everything. Slots and the current technique are held as indices
    // into this binding's own maps and techniques, so a copy refers to its own.
    MaterialEffect(const MaterialEffect& other) = default;
    MaterialEffect& operator=(const MaterialEffect& other) = default;
    ~MaterialEffect();

    using Effect::GetTechnique;

    // --- slots and maps -------------------------------------------------------------
    void LoadMaps(const std::vector<MapRecord>& maps, const MapImageSource& images, MapTextureCache& cache);
    bool IsMapUsed(int slot) const { return slot >= 0 && slot < kSlotCount && m_Slots[slot].used; }
    void SetMapUsed(int slot, bool used);
    bool UsesAlpha() const { return IsMapUsed(kSlotAlpha) || IsMapUsed(kSlotDiffuseAlpha); }
    uint32_t GetUsedMapMask() const;
    void SetMapFrameRate(int slot, unsigned rate);
    const MapSlot& GetSlot(int slot) const { return m_Slots[slot]; }
    Map* GetMap(int slot) { return &SlotMap(slot); }

    DiffuseMap& GetDiffuseMap() { return m_Diffuse; }
    DiffuseMap& GetDiffuse2Map() { return m_Diffuse2; }
    DiffuseMap& GetDiffuse3Map() { return m_Diffuse3; }
    AlphaMap& GetAlphaMap() { return m_Alpha; }
    LightMap& GetLightMap() { return m_Light; }
    EnvironmentMap& GetEnvironmentMap() { return m_Environment; }
    DiffuseAlphaMap& GetDiffuseAlphaMap() { return m_DiffuseAlpha; }
    AlphaMap& GetEnvironmentAlphaMap() { return m_EnvironmentAlpha; }
    ProjectionMap& GetProjectionMap() { return m_Projection; }
    DiffuseMap& GetBumpMap() { return m_Bump; }
    EnvironmentMap& GetSpecularMap() { return m_Specular; }

    // --- selection and composition ----------------------------------------------------
    void SetEffectPattern(const std::string& pattern) { m_Pattern = pattern; }
    const std::string& GetPattern() const { return m_Pattern; }
    void SetAmbientEffectPattern(const std::string& pattern) { m_AmbientPattern = pattern; }
    const std::string& GetAmbientPattern() const { return m_AmbientPattern; }

    // The slot names of the used slots in slot order.
    std::vector<std::string> GetUsedSlotNames() const;
    // `reportMiss` false leaves a failed search out of the log (a caller that searches
    // again with another pattern reports its own outcome).
    void SelectEffect(bool reportMiss = true);
    // Fetches the device first when there is none.
    void Reselect();
    void FetchDevice();
    bool ResolveMetaVariable(MetaVariableSet::value_type& binding);
    void PrepareTechnique();
    bool SelectTechnique(const std::string& name);
    void SetupAmbientEffect();
    void BindAmbientParameters();
    void BindLightVariables();

    // --- drawing ----------------------------------------------------------------------
    void ApplyPass(int pass);
    int GetPassCount();
    int GetTechniquePassIndex(int pass) const;
    int GetLightSlotForPass(int pass) const;
    void ApplyLightingPass(int pass);
    void ApplyAmbientPass(CDeviceManager* deviceManager, int ambientPass);
    void SetLightParameters(int lightSlot);
    void RebindMapStages();
    void UpdateMaps(int lightIndex);
    void RefreshTexCoordIndices();
    // Binds the technique's shader parameters after the bindings already held.
    void BindParameters(Technique& technique);
    void UpdateParameters(int lightIndex);

    // --- state --------------------------------------------------------------------------
    bool IsLighting() const { return m_bLighting; }
    void SetLighting() { m_bLighting = true; }
    // The name of the ambient effect last selected; empty when none was found.
    const std::string& GetAmbientEffectName() const { return m_AmbientEffectName; }
    Technique* GetTechnique()
    {
        return m_TechniqueIndex >= 0 ? &Effect::GetTechnique(m_TechniqueIndex) : nullptr;
    }
    const Technique* GetTechnique() const
    {
        return m_TechniqueIndex >= 0 ? &Effect::GetTechnique(m_TechniqueIndex) : nullptr;
    }
    // Before the techniques are replaced.
    void ForgetTechnique() { m_TechniqueIndex = kNoTechnique; }
    Technique& GetAmbientTechnique() { return m_AmbientTechnique; }
    bool IsFound() const { return m_bFound; }
    bool IsChanged() const { return m_bChanged; }
    void ClearChanged() { m_bChanged = false; }
    bool IsReady() const { return m_bReady; }
    void ClearReady() { m_bReady = false; }
    bool IsTexCoordChanged() const { return m_bTexCoordChanged; }
    void ClearTexCoordChanged() { m_bTexCoordChanged = false; }
    bool NeedsTangents() const;
    void SetOwner(Material* owner) { m_pOwner = owner; }
    Material* GetOwner() const { return m_pOwner; }
    CLocalTimer& GetTimer() { return m_Timer; }
    IDirect3DDevice9* GetDevice() const { return m_pDevice; }
    CDeviceManager* GetDeviceManager() const { return m_pDeviceManager; }
    const std::map<int, uint32_t>& GetTexCoordIndices() const { return m_TexCoordIndices; }
    // This binding's cell for a cell of source's texture-coordinate indices; null when
    // the cell is not one of them.
    uint32_t* TranslateTexCoordCell(const MaterialEffect& source, const uint32_t* cell);
    const MapStageBinding& GetStageBinding(int slot) const { return m_StageBindings[slot]; }
    const MaterialParameters& GetParameters() const { return m_Parameters; }
    const std::string& GetSelectedTechniqueName() const { return m_TechniqueName; }

private:
    std::string OwnerName() const;
    void NameSlots();
    // The map of the slot id.
    Map& SlotMap(int slot);
    void LoadMapRecord(const MapRecord& record, const MapImageSource& images, MapTextureCache& cache);
    void SetLightVariable(const EffectVariablePtr& variable, const D3DXVECTOR4& value);
    MaterialParameterInputs GatherParameterInputs();
    int AmbientPassCount() const { return m_AmbientTechnique.GetPassCount(); }

    bool m_bFound = false;
    bool m_bChanged = false;
    bool m_bReportFailure = true;
    std::string m_Pattern = "Basic.*";
    static constexpr int kNoTechnique = -1;
    int m_TechniqueIndex = kNoTechnique; // into this binding's techniques
    IDirect3DDevice9* m_pDevice = nullptr;
    CDeviceManager* m_pDeviceManager;
    Material* m_pOwner = nullptr;
    CLocalTimer m_Timer;
    std::vector<MapSlot> m_Slots;

    DiffuseMap m_Diffuse;
    DiffuseMap m_Diffuse2;
    DiffuseMap m_Diffuse3;
    AlphaMap m_Alpha;
    LightMap m_Light;
    EnvironmentMap m_Environment;
    DiffuseAlphaMap m_DiffuseAlpha;
    AlphaMap m_EnvironmentAlpha;
    ProjectionMap m_Projection;
    DiffuseMap m_Bump;
    EnvironmentMap m_Specular;

    std::vector<MapStageBinding> m_StageBindings;
    // The parameter codes, the parameter bindings and the light scratch arrays.
    MaterialParameters m_Parameters;
    bool m_bLighting = false;
    // The ambient effect belongs to the effect manager, which replaces it when its file
    // is reloaded: the binding keeps a copy of its first technique and its name only.
    std::string m_AmbientEffectName;
    Technique m_AmbientTechnique;

    EffectVariablePtr m_LightPosition;
    EffectVariablePtr m_LightMaterialDiffuse;
    EffectVariablePtr m_LightMaterialAmbient;
    EffectVariablePtr m_LightMaterialSpecular;
    EffectVariablePtr m_LightRangeValues;
    EffectVariablePtr m_LightAttenuations;
    EffectVariablePtr m_LightRange;
    EffectVariablePtr m_ShaderLightParameters;

    MapStageBinding m_AmbientDiffuse;
    MapStageBinding m_AmbientLight;
    EffectVariablePtr m_AmbientTextureFactor;
    MapStageBinding m_AmbientEnvironment;
    MapStageBinding m_AmbientBump;
    MapStageBinding m_AmbientEnvironmentAlpha;
    std::string m_AmbientPattern = "Basic.*";

    int32_t m_PassCount = 0;
    bool m_bReady = false;
    bool m_bTexCoordChanged = false;
    std::map<int, uint32_t> m_TexCoordIndices;
    std::string m_TechniqueName;
};

// Process-wide switch (off at start): composition writes every composed meta-effect text
// to "CompiledMetaEffects\<effect name>.xml" in the working folder.
void SetCompiledMetaEffectsDump(bool on);
bool IsCompiledMetaEffectsDumpOn();

// The fixed-function fallback: vertex colour and alpha pass through untextured.
void ApplyVertexColourStages();

// The depth bias of every lighting pass after the first (0.001 at start). The
// application's "MultipassDepthBias" tuning handler calls the setter.
void SetMultipassDepthBias(float bias);
float GetMultipassDepthBias();
