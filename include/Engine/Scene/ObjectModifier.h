// The interface of the per-frame changers of a scene node (noise, wobbling, following).
//
// A node applies its modifiers in list order from its hierarchy update; it owns none of them.
#pragma once

#include <string>

class Object;

class ObjectModifier {
public:
    virtual ~ObjectModifier() = default;
    virtual void Apply(Object* object) = 0;
    virtual std::string GetName() const = 0;
};
