// Composing a meta effect without material values.
#pragma once

#include "Engine/Effects/MetaVariableSet.h"

class Effect;

// Runs the effect's blocks when out of date (with an empty set when variables is
// null) and loads the composed text when the effect is not made yet.
void MakeMetaEffectWithoutStaticVariables(Effect* effect, const MetaVariableSet* variables);
