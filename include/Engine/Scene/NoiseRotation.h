// Wobbles an object about its own origin and axes by noise sampled at its world position
// (x, y and z of the sample are the angles about the object's x, y and z axes).
#pragma once

#include "Engine/Scene/NoiseCoord.h"
#include "Engine/Scene/ObjectModifier.h"

class CNoiseRotation : public ObjectModifier, public CNoiseCoord {
public:
    void Apply(Object* object) override;
    std::string GetName() const override { return "NoiseRotation"; }
};
