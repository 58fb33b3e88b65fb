/*
 * Decides which lights occupy the device's limited slots. Update walks the lights in the order
 * they were added, gives enabled ones slots from 0 upwards, loads them and switches them on. It
 * also rebuilds the active list that the getters read, so apart from removals that list is only as
 * fresh as the last Update.
 */
#include "Engine/Scene/LightManager.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Light.h"

#include <algorithm>

LightManager::LightManager() : m_pDeviceManager(CDeviceManager::GetInstance()) {}

void LightManager::AddLight(Light* light, bool renumber)
{
    m_Lights.push_back(light);
    if (renumber)
        RenumberSlots();
}

// Taken out of both lists, since the active one would otherwise hold the pointer until the next
// Update. The light itself is not deleted.
void LightManager::RemoveLight(Light* light)
{
    m_Lights.erase(std::remove(m_Lights.begin(), m_Lights.end(), light), m_Lights.end());
    m_ActiveLights.erase(std::remove(m_ActiveLights.begin(), m_ActiveLights.end(), light),
                         m_ActiveLights.end());
}

void LightManager::RenumberSlots()
{
    int32_t slot = 0;
    // Lights that are enabled, disabled, enabled get 0, -1, 1.
    for (Light* light : m_Lights)
        light->SetSlot(light->IsEnabled() ? slot++ : -1);
}

void LightManager::Update()
{
    m_pDeviceManager->SetLightManager(this);
    // Switching off first keeps a light that was disabled or removed since the last call from
    // staying on.
    for (DWORD slot = 0; slot < CDeviceManager::kLightSlotCount; ++slot)
        if (m_pDeviceManager->IsLightEnabled(slot))
            m_pDeviceManager->LightEnable(slot, FALSE);

    m_ActiveLights.clear();
    DWORD slot = 0;
    for (Light* light : m_Lights) {
        // Enabled lights beyond the limit are left out, so the order of adding sets the priority.
        if (slot == CDeviceManager::kLightSlotCount)
            break;
        if (!light->IsEnabled())
            continue;
        light->SetSlot(static_cast<int32_t>(slot));
        D3DLIGHT9& description = light->GetD3DLight();
        const float* position = light->GetPosition();
        description.Position = {position[0], position[1], position[2]};
        // A failed call leaves the cache as it was; the light still takes its slot.
        m_pDeviceManager->SetLight(slot, &description);
        if (!m_pDeviceManager->IsLightEnabled(slot))
            m_pDeviceManager->LightEnable(slot, TRUE);
        m_ActiveLights.push_back(light);
        ++slot;
    }
}

Light* LightManager::GetLight(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_Lights.size()))
        return nullptr;
    return m_Lights[index];
}

Light* LightManager::GetActiveLight(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_ActiveLights.size()))
        return nullptr;
    return m_ActiveLights[index];
}

// Unlike GetActiveLight, this has no range test: index must be at least 0 and below the active
// count.
const IShaderLight& LightManager::GetActiveShaderLight(int index) const
{
    return *m_ActiveLights[static_cast<size_t>(index)];
}
