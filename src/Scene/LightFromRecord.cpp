// Building a light from its scene-pack record.
#include "Engine/Scene/Light.h"

#include "Engine/Graphics/DeviceManager.h"

#include "Scene.pb.h"

namespace {
D3DCOLORVALUE ReadColour(const ScenePack::Color& colour)
{
    return {colour.r(), colour.g(), colour.b(), colour.a()};
}
} // namespace

Light::Light(const ScenePack::Light& record)
    : Object(record.object()), m_pDeviceManager(CDeviceManager::GetInstance())
{
    m_Light.Diffuse = ReadColour(record.diffuse());
    m_Light.Specular = ReadColour(record.specular());
    m_Light.Ambient = ReadColour(record.ambient());
    // A directional light has no distance to fade over, so range and attenuation are not read from
    // the record.
    if (record.type() == ScenePack::Light::DIRECTIONAL) {
        m_Light.Type = D3DLIGHT_DIRECTIONAL;
    } else {
        const bool spot = record.type() == ScenePack::Light::SPOT;
        m_Light.Type = spot ? D3DLIGHT_SPOT : D3DLIGHT_POINT;
        m_Light.Range = record.range();
        m_Light.Attenuation0 = record.attenconst();
        m_Light.Attenuation1 = record.attenlinear();
        m_Light.Attenuation2 = record.attenquad();
        // The range is also kept apart from the device description.
        m_fShaderRange = record.range();
        // Only a spot light has a cone, with Theta as its inner angle, Phi as its outer angle and
        // Falloff between them.
        if (spot) {
            m_Light.Falloff = record.falloff();
            m_Light.Theta = record.theta();
            m_Light.Phi = record.phi();
        }
    }
    // Names, not pointers: IsExcluded later looks for an exact match.
    for (int i = 0; i < record.excludedobject_size(); ++i)
        m_ExcludedObjects.push_back(record.excludedobject(i));
}
