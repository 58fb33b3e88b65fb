// Shifts an object along the scene axes by noise sampled at the position its owner sets.
#pragma once

#include "Engine/Scene/NoiseCoord.h"
#include "Engine/Scene/ObjectModifier.h"

class CNoiseTranslation : public ObjectModifier, public CNoiseCoord {
public:
    CNoiseTranslation() = default;
    // The whole sampler state, timers included.
    CNoiseTranslation(const CNoiseTranslation& other) = default;

    void Apply(Object* object) override;
    std::string GetName() const override { return "NoiseTranslation"; }
};
