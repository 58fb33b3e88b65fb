// A value a material keeps under a name for its effect: the meta-effect scripts read it
// while composing, and drawing writes it into the technique's variable of that name.
#pragma once

#include "Engine/Effects/Pass.h"

#include <cstdint>

struct MaterialVariable {
    // The cell the value is written into; empty until the variable is bound.
    EffectVariablePtr variable;
    // A meta-effect script read the name, so a new value needs a new composition.
    bool usedByMeta = false;
    uint32_t value = 0;
};
