/*
 * Keeps a Direct3D light description in step with an object's place in the scene. UpdateTransform
 * copies position and direction out of the world matrix, and the slot number decides which device
 * light is switched.
 */
#include "Engine/Scene/Light.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Scene/Scene.h"

#include <algorithm>

Light::Light(const std::string& name) : Object(name), m_pDeviceManager(CDeviceManager::GetInstance())
{
    m_Light.Type = D3DLIGHT_POINT;
}

Light::~Light()
{
    // Gives the scene the chance to drop its pointer before the light is gone.
    if (m_pScene != nullptr)
        m_pScene->ForgetLight(this);
}

void Light::UpdateTransform(const D3DXMATRIX& parentWorld)
{
    // A disabled light keeps its last placement.
    if (!m_bEnabled)
        return;
    Object::UpdateTransform(parentWorld);
    m_Light.Position = {m_WorldMatrix._41, m_WorldMatrix._42, m_WorldMatrix._43};
    // The light shines along its own negative z axis, the third matrix row reversed.
    m_Light.Direction = {-m_WorldMatrix._31, -m_WorldMatrix._32, -m_WorldMatrix._33};
}

void Light::SetDeviceLightEnabled(bool on)
{
    // RenumberSlots gives -1 to disabled lights and may count past the device limit; such slots
    // are passed over.
    if (m_bEnabled && m_Slot >= 0 && m_Slot < kDeviceSlotCount)
        m_pDeviceManager->LightEnable(static_cast<DWORD>(m_Slot), on ? TRUE : FALSE);
}

bool Light::IsExcluded(const std::string& name) const
{
    return std::find(m_ExcludedObjects.begin(), m_ExcludedObjects.end(), name) != m_ExcludedObjects.end();
}

void Light::SetAttenuation(float a0, float a1, float a2)
{
    m_Light.Attenuation0 = a0;
    m_Light.Attenuation1 = a1;
    m_Light.Attenuation2 = a2;
}
