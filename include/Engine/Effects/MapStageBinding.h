// The binding of one texture-map slot to the six variables of its stage in a technique:
// the texture, its coordinate index, transform matrix and flags and both address modes.
// For a slot named N the variables are N, N + "TexCoordIndex", N + "TransformMatrix",
// N + "TransformFlags", N + "AddressU" and N + "AddressV".
#pragma once

#include "Engine/Effects/Pass.h"

#include <array>
#include <cstdint>
#include <string>

class Map;
class Technique;

class MapStageBinding {
public:
    enum Part : int {
        kTexture = 0,
        kTexCoordIndex = 1,
        kTransformMatrix = 2,
        kTransformFlags = 3,
        kAddressU = 4,
        kAddressV = 5,
        kPartCount = 6,
    };

    // Points at the technique's variables of the names the technique uses.
    void Bind(Technique& technique, const std::string& slotName);
    // Writes the map's values into the bound variables when the map changed or force is
    // set.
    void Apply(Map& map, bool force);

    // Bit i set: part i is bound. The two high bits are kept as they are.
    uint8_t GetFlags() const { return m_Flags; }
    bool IsBound(Part part) const { return (m_Flags & (1u << part)) != 0; }
    const EffectVariablePtr& GetVariable(Part part) const { return m_Variables[part]; }

private:
    uint8_t m_Flags = 0;
    std::array<EffectVariablePtr, kPartCount> m_Variables;
};
