// The interface of the per-frame changers of a scene node (noise, wobbling, following).
//
// A node applies its modifiers in list order from its hierarchy update, after its world
// matrix is computed and before its children follow; it owns none of them.
#pragma once

#include <string>

class Object;

class ObjectModifier {
public:
    virtual ~ObjectModifier() = default;
    virtual void Apply(Object* object) = 0;
    virtual std::string GetName() const { return "Undefined"; }
};
