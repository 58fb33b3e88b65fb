// Binding a texture-map slot to the variables of its stage.
#include "Engine/Effects/MapStageBinding.h"

#include "Engine/Effects/Map.h"
#include "Engine/Effects/Technique.h"

namespace {

// The position in this list is the part number used for the flag bit and the variable slot, so its
// order must match the part constants.
constexpr const char* kSuffixes[MapStageBinding::kPartCount] = {
    "", "TexCoordIndex", "TransformMatrix", "TransformFlags", "AddressU", "AddressV",
};

} // namespace

void MapStageBinding::Bind(Technique& technique, const std::string& slotName)
{
    for (int part = 0; part < kPartCount; ++part) {
        const std::string name = slotName + kSuffixes[part];
        // Part 4 gets bit 0x10, and a slot named Diffuse looks for DiffuseAddressU there. A
        // cleared bit leaves the old variable pointer in place, so the bit has to be tested before
        // a variable is used.
        const uint8_t bit = static_cast<uint8_t>(1u << part);
        if (technique.IsVariableUsed(name)) {
            m_Flags |= bit;
            m_Variables[part] = technique.GetVariable(name);
        } else {
            m_Flags &= static_cast<uint8_t>(~bit);
        }
    }
}

void MapStageBinding::Apply(Map& map, bool force)
{
    // NeedsUpdate is called first even when force is set, so a forced pass also uses up the change
    // flag. The animation is not advanced here; Map::UpdateTransform does that.
    if (!map.NeedsUpdate() && !force)
        return;
    if (IsBound(kTexture))
        m_Variables[kTexture]->SetTexture(map.GetTexture());
    if (IsBound(kTexCoordIndex))
        m_Variables[kTexCoordIndex]->SetDWORD(map.GetTexCoordIndex());
    if (IsBound(kTransformMatrix))
        m_Variables[kTransformMatrix]->SetMatrix(*map.GetTextureMatrix());
    if (IsBound(kTransformFlags))
        m_Variables[kTransformFlags]->SetDWORD(map.GetTransformFlags());
    if (IsBound(kAddressU))
        m_Variables[kAddressU]->SetDWORD(map.GetAddressU());
    if (IsBound(kAddressV))
        m_Variables[kAddressV]->SetDWORD(map.GetAddressV());
}
