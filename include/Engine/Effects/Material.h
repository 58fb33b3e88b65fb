// How a mesh surface is drawn: the fixed-function colours, two-sidedness, the
// alpha-test reference, free-form JSON metadata, and the effect binding that owns the
// surface's texture maps and selects, composes and applies its effect pass by pass.
//
// A material is lazy: every change its effect depends on marks it dirty, and the next
// query that needs the effect (Apply, GetTechnique, GetAmbientTechnique, GetPassCount,
// BindTuningParameters) brings it up to date first.
#pragma once

#include "Engine/Effects/EffectManager.h"
#include "Engine/Effects/MaterialEffect.h"
#include "Engine/Effects/MaterialRecord.h"
#include "Engine/Effects/MaterialVariable.h"
#include "Engine/Effects/MetaVariableSet.h"
#include "Platform/D3D9.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class TuningControl;

class Material : public EffectUpdateObserver {
public:
    // White diffuse and ambient, black specular and emissive, power 0, two-sided,
    // alpha reference 0, no maps, both patterns "Basic.*", no metadata.
    Material();
    // From a scene's record; the images and the texture cache go to the map loaders.
    Material(const MaterialRecord& record, const MapImageSource& images, MapTextureCache& cache);
    // A copy of source under a new name, its effect selected again for its own maps.
    Material(const Material& source, const std::string& newName);
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;
    ~Material() override;

    void OnEffectUpdated(const std::shared_ptr<Effect>& effect) override;

    // --- queries that bring a dirty material up to date ------------------------------
    Technique* GetTechnique();
    Technique* GetAmbientTechnique();
    int GetPassCount();
    void BindTuningParameters(TuningControl& control, const std::string& prefix);

    // --- queries without update ---------------------------------------------------------
    bool NeedsTangents() const { return m_Effect.NeedsTangents(); }
    bool UsesAlpha() const { return m_Effect.UsesAlpha(); }
    bool IsLighting() const { return m_Effect.IsLighting(); }
    bool IsMapUsed(int slot) const { return m_Effect.IsMapUsed(slot); }
    uint32_t GetUsedMapMask() const { return m_Effect.GetUsedMapMask(); }
    int32_t GetAlphaRef() const { return m_AlphaRef; }
    bool IsDirty() const { return m_bDirty; }
    bool IsReady() const { return m_Effect.IsReady(); }

    // --- setters ------------------------------------------------------------------------
    void SetEffectPattern(const std::string& pattern);
    void SetAmbientEffectPattern(const std::string& pattern);
    void SetMapUsed(int slot, bool used);
    void SetVariable(const std::string& name, uint32_t value);
    void SetAlphaRef(int32_t alphaRef) { m_AlphaRef = alphaRef; }
    void SetMapFrameRate(int slot, unsigned rate) { m_Effect.SetMapFrameRate(slot, rate); }
    // For callers that change what the binding depends on themselves.
    void MarkDirty() { m_bDirty = true; }

    // --- effect binding ---------------------------------------------------------------
    void UpdateEffect();
    void ApplyColorMix();
    bool HasColorMix() const;
    void ComposeMetaEffect();
    void ResetMetaBindings();
    bool SelectTechnique(const std::string& name) { return m_Effect.SelectTechnique(name); }

    // --- drawing ------------------------------------------------------------------------
    // S_OK, or E_FAIL (nothing set) when no effect could be prepared.
    HRESULT Apply(IDirect3DDevice9* device, int pass);
    void BindVariables();

    // Writes the name and the scene type names of the used slots to the program log.
    void DumpMaps() const;

    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    const D3DMATERIAL9& GetD3DMaterial() const { return m_Material; }
    D3DMATERIAL9& GetD3DMaterial() { return m_Material; }
    bool IsTwoSided() const { return m_TwoSided != 0; }
    void SetTwoSided(bool twoSided) { m_TwoSided = twoSided ? 1 : 0; }
    const nlohmann::json& GetMetadata() const { return m_Metadata; }
    void SetMetadata(const nlohmann::json& metadata) { m_Metadata = metadata; }
    MaterialEffect& GetEffect() { return m_Effect; }
    const MaterialEffect& GetEffect() const { return m_Effect; }
    const std::map<std::string, MaterialVariable>& GetVariables() const { return m_Variables; }
    const MetaVariableSet& GetMetaBindings() const { return m_MetaBindings; }

private:
    void ReadMetadata(const MaterialRecord& record);
    void RebindCopiedMetaBindings(const Material& source);
    void RunMetaScripts();
    void DumpComposedText() const;
    void LoadComposedEffect();
    int ReadColorMixMode() const;
    int ReadColorMixIndex() const;

    D3DMATERIAL9 m_Material{};
    std::string m_Name;
    uint32_t m_TwoSided = 1;
    MaterialEffect m_Effect;
    int32_t m_AlphaRef = 0;
    std::map<std::string, MaterialVariable> m_Variables;
    MetaVariableSet m_MetaBindings;
    bool m_bDirty = true;
    nlohmann::json m_Metadata;
};

// Process-wide map-type switch: an id never set counts as enabled. Scene records of a
// disabled id are skipped when maps are loaded.
void SetMapTypeEnabled(int mapId, uint32_t value);
bool IsMapTypeEnabled(int mapId);

// The slot id of a scene type name (exact, case-sensitive); 11 for an unknown name.
int GetMapIdFromTypeName(const std::string& typeName);

// The file name under which a composed meta effect of that name is dumped: path
// separators and ".." are replaced so the file stays inside the dump folder.
std::string GetCompiledMetaEffectFileName(const std::string& effectName);
