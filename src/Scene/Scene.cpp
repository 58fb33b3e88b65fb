#include "Engine/Scene/Scene.h"

#include "Engine/Effects/EnvironmentMap.h"
#include "Engine/Effects/ProjectionMap.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/Object.h"

Scene::Scene(IDirect3DDevice9* device) : m_pDevice(device) {}

Scene::~Scene()
{
    for (auto& [key, texture] : m_Textures)
        if (texture != nullptr)
            texture->Release();
}

void Scene::AddTexture(const std::string& name, int32_t kind, IDirect3DTexture9* texture)
{
    m_Textures[{name, kind}] = texture;
}

IDirect3DTexture9* Scene::GetTexture(const std::string& name, int32_t kind) const
{
    const auto found = m_Textures.find({name, kind});
    return found != m_Textures.end() ? found->second : nullptr;
}

void Scene::PublishCurrentCamera()
{
    Object::SetBillboardCamera(m_pCurrentCamera);
    EnvironmentMap::SetCurrentCamera(m_pCurrentCamera);
    ProjectionMap::SetCurrentCamera(m_pCurrentCamera);
}
