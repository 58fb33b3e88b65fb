#include "Engine/Effects/EffectUpdateManager.h"

void EffectUpdateManager::AddObserver(EffectUpdateObserver* observer)
{
    m_Observers.push_back(observer);
}

void EffectUpdateManager::RemoveObserver(EffectUpdateObserver* observer)
{
    m_Observers.remove(observer);
}

void EffectUpdateManager::NotifyEffectUpdated(const std::shared_ptr<Effect>& effect)
{
    // An observer may unregister itself while being told: step on before the call.
    for (auto it = m_Observers.begin(); it != m_Observers.end();) {
        EffectUpdateObserver* observer = *it++;
        observer->OnEffectUpdated(effect);
    }
}
