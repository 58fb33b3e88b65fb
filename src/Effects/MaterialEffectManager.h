// The effect manager as materials reach it: the one that exists, else one created on
// the main storage.
#pragma once

#include "Engine/Effects/EffectManager.h"
#include "Engine/Utils/Storage/MainStorage.h"

inline EffectManager* GetMaterialEffectManager()
{
    if (EffectManager* manager = EffectManager::PeekInstance())
        return manager;
    return EffectManager::GetInstance(Storage::GetMainStorage());
}
