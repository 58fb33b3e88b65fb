// Hands the scene's enabled lights to the eight fixed-function light slots of the device.
//
// Once a frame Update switches off the slots in use and gives the enabled lights slots
// 0, 1, 2 ... in list order through the device-state cache, which also learns which
// manager updated it last. Materials read the active list for their per-light constants.
#pragma once

#include "Engine/Graphics/ActiveLights.h"

#include <cstddef>
#include <vector>

class CDeviceManager;
class Light;

class LightManager final : public IActiveLights {
public:
    LightManager();
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;

    void AddLight(Light* light, bool renumber);
    // Takes the light out of the lists (a light being deleted).
    void RemoveLight(Light* light);
    // Enabled lights get slots 0, 1, 2 ... in list order; disabled ones -1.
    void RenumberSlots();
    void Update();

    int GetLightCount() const { return static_cast<int>(m_Lights.size()); }
    // Null for an index outside the list.
    Light* GetLight(int index) const;
    int GetActiveLightCount() const override { return static_cast<int>(m_ActiveLights.size()); }
    Light* GetActiveLight(int index) const;
    const IShaderLight& GetActiveShaderLight(int index) const override;
    const std::vector<Light*>& GetActiveLights() const { return m_ActiveLights; }

private:
    std::vector<Light*> m_Lights;
    std::vector<Light*> m_ActiveLights;
    CDeviceManager* m_pDeviceManager;
};
