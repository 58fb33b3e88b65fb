// The scene node of a light source.
//
// An enabled light follows its node's transform: it sits at the world position and shines
// along the node's negative z axis. The scene's light manager gives the enabled lights
// device light slots in list order every frame.
#pragma once

#include "Engine/Graphics/ActiveLights.h"
#include "Engine/Scene/Object.h"
#include "Platform/D3D9.h"

#include <string>
#include <vector>

class CDeviceManager;
class Scene;

namespace ScenePack {
class Light;
}

class Light : public Object, public IShaderLight {
public:
    // Device slots a light can reach.
    static constexpr int32_t kDeviceSlotCount = 8;

    explicit Light(const std::string& name);
    explicit Light(const ScenePack::Light& record);

    int GetType() override { return kTypeLight; }
    void UpdateTransform(const D3DXMATRIX& parentWorld) override;
    ~Light() override;

    void Enable() { m_bEnabled = true; }
    void Disable() { m_bEnabled = false; }
    bool IsEnabled() const { return m_bEnabled; }
    void SetEnabled(bool on) { m_bEnabled = on; }
    int32_t GetSlot() const { return m_Slot; }
    void SetSlot(int32_t slot) { m_Slot = slot; }
    // Switches the device slot when the light is enabled and its slot is one of 0..7.
    void SetDeviceLightEnabled(bool on);
    void SetDevice(IDirect3DDevice9* device) { m_pDevice = device; }
    // The scene that registered the light; a light deleted before it leaves its lights.
    void SetScene(Scene* scene) { m_pScene = scene; }

    void AddExcludedObject(const std::string& name) { m_ExcludedObjects.push_back(name); }
    // Exact, case-sensitive.
    bool IsExcluded(const std::string& name) const;

    D3DLIGHT9& GetD3DLight() { return m_Light; }
    const D3DLIGHT9& GetD3DLight() const override { return m_Light; }
    const D3DXMATRIX& GetWorldTransform() const override { return GetWorldMatrix(); }
    D3DVECTOR GetDirection() const { return m_Light.Direction; }
    void SetDiffuse(const D3DCOLORVALUE& colour) { m_Light.Diffuse = colour; }
    void SetDiffuse(float r, float g, float b) { m_Light.Diffuse = {r, g, b, 1.0f}; }
    void SetSpecular(const D3DCOLORVALUE& colour) { m_Light.Specular = colour; }
    void SetSpecular(float r, float g, float b) { m_Light.Specular = {r, g, b, 1.0f}; }
    void SetAttenuation(float a0, float a1, float a2);
    void SetRange(float range) { m_Light.Range = range; }
    void SetShaderAttenuationSmooth(float smooth) { m_fShaderAttenuationSmooth = smooth; }
    float GetShaderAttenuationSmooth() const override { return m_fShaderAttenuationSmooth; }
    void SetShaderRange(float range) { m_fShaderRange = range; }
    float GetShaderRange() const override { return m_fShaderRange; }

private:
    D3DLIGHT9 m_Light{};
    bool m_bEnabled = false;
    int32_t m_Slot = 0;
    std::vector<std::string> m_ExcludedObjects;
    CDeviceManager* m_pDeviceManager = nullptr;
    float m_fShaderAttenuationSmooth = 0.0f;
    float m_fShaderRange = 0.0f;
    // The scene's device; set when the scene registers the light. Not owned.
    IDirect3DDevice9* m_pDevice = nullptr;
    Scene* m_pScene = nullptr;
};
