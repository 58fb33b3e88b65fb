// Told when the effect manager reloaded an effect file: materials select their effect
// again.
#pragma once

#include <memory>

class Effect;

class EffectUpdateObserver {
public:
    // Registers with the manager, creating it on the main storage when needed.
    EffectUpdateObserver();
    EffectUpdateObserver(const EffectUpdateObserver&) = delete;
    EffectUpdateObserver& operator=(const EffectUpdateObserver&) = delete;
    // Unregisters; a manager already destroyed is not created again for it.
    virtual ~EffectUpdateObserver();
    virtual void OnEffectUpdated(const std::shared_ptr<Effect>& effect) = 0;
};
