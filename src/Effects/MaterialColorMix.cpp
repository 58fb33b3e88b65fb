// The diffuse colour-mix settings a material takes from its JSON metadata: the mode and
// the index that the colour-mix meta effect reads as "MatDiffMixType" and
// "MatDiffMixIndex".
#include "Engine/Effects/Material.h"
#include "Engine/Utils/Log/LogPrintf.h"

#include <map>

namespace {

constexpr int kDefaultMixMode = 1;

const std::map<std::string, int>& ColorMixModes()
{
    static const std::map<std::string, int> modes{
        {"MULTIPLY", 1}, {"OVERLAY", 2}, {"ADD", 3}, {"COLOR", 4}, {"SCREEN", 5},
    };
    return modes;
}

} // namespace

bool Material::HasColorMix() const
{
    return m_Metadata.is_object() && m_Metadata.contains("diffuseMixMode");
}

void Material::ApplyColorMix()
{
    if (!HasColorMix())
        return;
    if (m_Effect.GetName().find("MatDiffMix") == std::string::npos) {
        m_Effect.SetEffectPattern("MatDiffMix.*");
        m_Effect.Reselect();
    }
    m_Variables["MatDiffMixType"].usedByMeta = true;
    m_Variables["MatDiffMixIndex"].usedByMeta = true;
    SetVariable("MatDiffMixType", static_cast<uint32_t>(ReadColorMixMode()));
    SetVariable("MatDiffMixIndex", static_cast<uint32_t>(ReadColorMixIndex()));
}

// The metadata comes from scene files: a mode of the wrong type is reported like an
// unknown one.
int Material::ReadColorMixMode() const
{
    const nlohmann::json& mode = m_Metadata["diffuseMixMode"];
    const std::string text = mode.is_string() ? mode.get<std::string>() : mode.dump();
    const auto found = ColorMixModes().find(text);
    if (!mode.is_string() || found == ColorMixModes().end()) {
        LogPrintf("Error: Unknown color mix mode: %s in material %s.\n", text.c_str(), m_Name.c_str());
        return kDefaultMixMode;
    }
    return found->second;
}

// Numbers and booleans convert as the JSON library converts them (fractions truncated);
// anything else is reported and reads 0.
int Material::ReadColorMixIndex() const
{
    if (!m_Metadata.contains("diffuseMixIndex"))
        return 0;
    const nlohmann::json& index = m_Metadata["diffuseMixIndex"];
    if (index.is_boolean())
        return index.get<bool>() ? 1 : 0;
    if (index.is_number_integer())
        return index.get<int>();
    if (index.is_number_float()) {
        const double value = index.get<double>();
        // Out of range of int: the conversion would be undefined.
        if (value > -2147483649.0 && value < 2147483648.0)
            return static_cast<int>(value);
    }
    LogPrintf("Error: Invalid color mix index: %s in material %s.\n", index.dump().c_str(), m_Name.c_str());
    return 0;
}
