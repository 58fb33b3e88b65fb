// The observer list of the effect manager: observers in registration order, each told
// of every reloaded effect.
#pragma once

#include "Engine/Effects/EffectUpdateObserver.h"

#include <list>
#include <memory>

class EffectUpdateManager {
public:
    virtual void AddObserver(EffectUpdateObserver* observer);
    virtual void RemoveObserver(EffectUpdateObserver* observer);
    virtual void NotifyEffectUpdated(const std::shared_ptr<Effect>& effect);

protected:
    EffectUpdateManager() = default;
    ~EffectUpdateManager() = default;

private:
    std::list<EffectUpdateObserver*> m_Observers;
};
