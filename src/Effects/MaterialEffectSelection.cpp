// MaterialEffect: finding the effect for the material's maps.
#include "Engine/Effects/Material.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/Storage/MainStorage.h"

// Finds the effect that fits the used slot names and the pattern, and copies it into the Effect
// base. A hit resets the technique choice and parses meta text for a later composition; a miss
// keeps the previous effect. Both clear m_bReady, so PrepareTechnique must follow.
void MaterialEffect::SelectEffect(bool reportMiss)
{
    m_bLighting = false;
    const std::vector<std::string> maps = GetUsedSlotNames();
    Effect* found = EffectManager::GetInstance(Storage::GetMainStorage())->FindEffect(maps, m_Pattern);
    if (found != nullptr) {
        m_bFound = true;
        // Tells Material::ResetMetaBindings to drop the names bound for the previous effect.
        m_bChanged = true;
        Effect::operator=(*found);
        // The copy's techniques are new objects: the old current technique is gone.
        m_TechniqueIndex = kNoTechnique;
        if (IsMeta())
            GetMetaText().Parse();
        m_TechniqueName.clear();
    } else if (reportMiss) {
        LogPrintf("%s: FAILED to find suitable effect \"%s\" with maps:", OwnerName().c_str(),
                  m_Pattern.c_str());
        for (const std::string& name : maps)
            LogPrintf(" %s", name.c_str());
        LogPrintf("\n");
    }
    m_bReady = false;
}

void MaterialEffect::Reselect()
{
    FetchDevice();
    SelectEffect();
}

bool MaterialEffect::ResolveMetaVariable(MetaVariableSet::value_type& binding)
{
    bool matched = false;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        // A used Bump slot answers to "BumpTexCoordIndex".
        if (!m_Slots[slot].used || binding.first != m_Slots[slot].name + "TexCoordIndex")
            continue;
        uint32_t& stored = m_TexCoordIndices[slot];
        stored = SlotMap(slot).GetTexCoordIndex();
        binding.second = &stored;
        // The search goes on, because two slots share the name "Diffuse": if both are used, the
        // later one supplies the cell.
        matched = true;
    }
    return matched;
}
