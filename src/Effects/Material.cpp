// Material construction, copying, setters and the reaction to reloaded effects.
#include "Engine/Effects/Material.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/Log/LogPrintf.h"

#include <algorithm>
#include <vector>

// Builds and copies materials, and records changes to them in a dirty flag that is acted on later.
// The setters and OnEffectUpdated at most raise m_bDirty; the technique, pass count and tuning
// calls run UpdateEffect first when it is set, then answer from m_Effect, with null or 0 while the
// effect is not ready. Each constructor makes itself the owner of its m_Effect. Meta bindings are
// raw pointers into m_Variables or m_Effect, so a copy has to redirect them to its own cells.
Material::Material()
{
    m_Material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    m_Material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    m_Effect.SetOwner(this);
}

// The name is set before ReadMetadata and the owner before LoadMaps, because the error messages of
// both name the material.
Material::Material(const MaterialRecord& record, const MapImageSource& images, MapTextureCache& cache)
    : m_Name(record.name), m_TwoSided(0)
{
    m_Effect.SetOwner(this);
    m_Material = record.colours;
    ReadMetadata(record);
    m_AlphaRef = record.alphaRef;
    m_TwoSided = record.twoSided ? 1 : 0;
    m_Effect.LoadMaps(record.maps, images, cache);
}

// Rebinding needs m_Variables and m_Effect already copied, since the new cells live in them. The
// source's name stays in place until Reselect is done. The raised dirty flag makes the first use
// of the copy run UpdateEffect.
Material::Material(const Material& source, const std::string& newName)
    : m_Material(source.m_Material), m_Name(source.m_Name), m_TwoSided(source.m_TwoSided),
      m_Effect(source.m_Effect), m_AlphaRef(source.m_AlphaRef), m_Variables(source.m_Variables),
      m_MetaBindings(source.m_MetaBindings), m_bDirty(source.m_bDirty), m_Metadata(source.m_Metadata)
{
    RebindCopiedMetaBindings(source);
    m_Effect.SetOwner(this);
    m_Effect.Reselect();
    m_Name = newName;
    m_bDirty = true;
}

Material::~Material() = default;

// The copied bindings point at the source's cells, which may go before this copy does.
void Material::RebindCopiedMetaBindings(const Material& source)
{
    for (auto& [name, cell] : m_MetaBindings) {
        if (cell == nullptr)
            continue;
        const auto sourceVariable = source.m_Variables.find(name);
        // The address is compared as well as the name: RunMetaScripts makes a variable for each
        // name it meets, even when the cell belongs to a texture coordinate index. A cell found in
        // neither place becomes null.
        if (sourceVariable != source.m_Variables.end() && cell == &sourceVariable->second.value)
            cell = &m_Variables[name].value;
        else
            cell = m_Effect.TranslateTexCoordCell(source.m_Effect, cell);
    }
}

// Scene packs are outside input: metadata that is not JSON is reported and ignored.
void Material::ReadMetadata(const MaterialRecord& record)
{
    if (!record.metadata)
        return;
    // With exceptions turned off, a syntax error comes back as a discarded value, and m_Metadata
    // is left untouched.
    nlohmann::json parsed = nlohmann::json::parse(*record.metadata, nullptr, false);
    if (parsed.is_discarded()) {
        LogPrintf("Error: metadata of material %s is not valid JSON; ignored.\n", m_Name.c_str());
        return;
    }
    m_Metadata = std::move(parsed);
}

void Material::SetEffectPattern(const std::string& pattern)
{
    m_Effect.SetEffectPattern(pattern);
    m_bDirty = true;
}

void Material::SetAmbientEffectPattern(const std::string& pattern)
{
    m_Effect.SetAmbientEffectPattern(pattern);
    m_bDirty = true;
}

void Material::SetMapUsed(int slot, bool used)
{
    if (m_Effect.IsMapUsed(slot) == used)
        return;
    m_Effect.SetMapUsed(slot, used);
    m_bDirty = true;
}

void Material::SetVariable(const std::string& name, uint32_t value)
{
    MaterialVariable& variable = m_Variables[name];
    const uint32_t old = variable.value;
    variable.value = value;
    // A value that no meta script reads, or that did not change, cannot alter the composed text,
    // so it is stored without a new composition.
    if (!variable.usedByMeta || value == old)
        return;
    m_bDirty = true;
    // RunMetaScripts binds a value only if the variable has an EffectVariable; this placeholder
    // marks the value as present.
    if (!variable.variable)
        variable.variable = std::make_shared<EffectVariable>("", "");
}

void Material::OnEffectUpdated(const std::shared_ptr<Effect>& effect)
{
    if (!effect)
        return;
    const std::string& name = effect->GetName();
    const std::string& ambient = m_Effect.GetAmbientEffectName();
    // The ambient effect counts too, as a lighting material draws with both.
    if (name != m_Effect.GetName() && (ambient.empty() || name != ambient))
        return;
    m_bDirty = true;
    // The handles came from the old technique; BindVariables looks up empty ones again at the next
    // draw.
    for (auto& [variableName, variable] : m_Variables)
        variable.variable.reset();
}

Technique* Material::GetTechnique()
{
    if (m_bDirty)
        UpdateEffect();
    return m_Effect.IsReady() ? m_Effect.GetTechnique() : nullptr;
}

Technique* Material::GetAmbientTechnique()
{
    if (m_bDirty)
        UpdateEffect();
    return m_Effect.IsReady() ? &m_Effect.GetAmbientTechnique() : nullptr;
}

int Material::GetPassCount()
{
    if (m_bDirty)
        UpdateEffect();
    return m_Effect.IsReady() ? m_Effect.GetPassCount() : 0;
}

void Material::DumpMaps() const
{
    LogPrintf("Material: %s\n", m_Name.c_str());
    std::vector<std::string> names;
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (m_Effect.IsMapUsed(slot))
            names.emplace_back(GetMapSceneTypeName(slot));
    // Sorting makes the line independent of slot order.
    std::sort(names.begin(), names.end());
    std::string line = "Maps: ";
    for (size_t index = 0; index < names.size(); ++index)
        line += (index > 0 ? ", " : "") + names[index];
    LogPrintf("%s\n", line.c_str());
}

void Material::BindTuningParameters(TuningControl& control, const std::string& prefix)
{
    if (m_bDirty)
        UpdateEffect();
    Technique* technique = m_Effect.GetTechnique();
    if (m_Effect.IsReady() && technique != nullptr)
        technique->BindTuningParameters(this, control, prefix);
}
