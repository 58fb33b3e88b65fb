/*
 * Ties registration with the effect manager to object lifetime; the destructor peeks, so a manager
 * that no longer exists is skipped.
 */
#include "Engine/Effects/EffectUpdateObserver.h"

#include "Engine/Effects/EffectManager.h"
#include "Engine/Utils/Storage/MainStorage.h"

EffectUpdateObserver::EffectUpdateObserver()
{
    EffectManager::GetInstance(Storage::GetMainStorage())->AddObserver(this);
}

EffectUpdateObserver::~EffectUpdateObserver()
{
    if (EffectManager* manager = EffectManager::PeekInstance())
        manager->RemoveObserver(this);
}
