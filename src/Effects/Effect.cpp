/*
 * Holds an effect's techniques and the map names it asks for, and picks the technique to draw
 * with. LoadFromFile parses the XML and lets an EffectLoader made for this effect read it.
 * ChooseTechnique then tries the techniques in the order they were added, so the preferred one has
 * to come first.
 */
#include "Engine/Effects/Effect.h"

#include "EffectLoader.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/Log/LogPrintf.h"

#include <algorithm>
#include <tinyxml.h>

void Effect::AddTechnique(const Technique& technique)
{
    m_Techniques.push_back(technique);
    m_Techniques.back().SetEffectName(m_Name.c_str());
}

void Effect::AddCondition(const char* mapName, const char* type)
{
    m_Conditions.emplace_back(mapName, type != nullptr ? type : "");
}

bool Effect::HasConditions(const std::vector<std::string>& mapNames) const
{
    // With equal counts, finding each condition among the names means that both hold the same
    // names, in whatever order, provided none is repeated.
    if (mapNames.size() != m_Conditions.size())
        return false;
    return std::all_of(m_Conditions.begin(), m_Conditions.end(), [&mapNames](const auto& condition) {
        return std::find(mapNames.begin(), mapNames.end(), condition.first) != mapNames.end();
    });
}

void Effect::GetConditionNames(std::vector<std::string>& names) const
{
    for (const auto& condition : m_Conditions)
        names.push_back(condition.first);
}

namespace {

// Every pass applied inside a save level of the state cache and validated.
bool ValidatesOnDevice(Technique& technique)
{
    CDeviceManager* manager = CDeviceManager::GetInstance();
    for (int pass = 0; pass < technique.GetPassCount(); ++pass) {
        manager->PushStates();
        technique.ApplyPass(pass);
        DWORD passes = 0;
        const HRESULT hr = manager->GetDevice()->ValidateDevice(&passes);
        // Restored before the result is tested, so a rejected pass leaves no states behind.
        manager->PopStates();
        if (FAILED(hr))
            return false;
    }
    return true;
}

} // namespace

Technique& Effect::ChooseTechnique()
{
    // A technique without passes is accepted without asking the device.
    for (Technique& technique : m_Techniques)
        if (technique.GetPassCount() == 0 || ValidatesOnDevice(technique))
            return technique;
    LogPrintf("Error: Can't find valid technique in effect %s\n", m_Name.c_str());
    // Static so that a reference can be returned when nothing fits; effects without a valid
    // technique share this one object.
    static Technique emptyTechnique;
    return emptyTechnique;
}

bool Effect::LoadFromFile(const std::string& path)
{
    EffectLoader loader(this);
    TiXmlDocument document;
    if (!document.LoadFile(path.c_str()))
        return false;
    return loader.ReadDocument(document);
}
