// The states an effect pass or a sampler_state block may assign, by the names effect
// files use (compared without case), and the names of their values.
#pragma once

#include "Platform/D3D9Types.h"

#include <optional>
#include <string_view>

namespace Platform::Effect {

// How a state's value is written: a named value of a set, a boolean, a number (an
// integer, a float stored by its bits, or a colour).
enum class ValueKind {
    Bool,
    Number,
    Float,
    Blend,
    BlendOp,
    Compare,
    Cull,
    Fill,
    Shade,
    StencilOp,
    ZBuffer,
    Address,
    Filter
};

struct StateInfo {
    DWORD state; // a D3DRENDERSTATETYPE or D3DSAMPLERSTATETYPE
    ValueKind kind;
};

std::optional<StateInfo> FindRenderState(std::string_view name);
std::optional<StateInfo> FindSamplerState(std::string_view name);

// The value a name stands for in states of `kind` (True, One, LessEqual, Linear, ...).
std::optional<DWORD> FindStateValue(ValueKind kind, std::string_view name);

} // namespace Platform::Effect
