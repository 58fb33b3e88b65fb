#include "Engine/Scene/Scene.h"

#include "Engine/Effects/EnvironmentMap.h"
#include "Engine/Effects/Material.h"
#include "Engine/Effects/ProjectionMap.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/MaterialFromRecord.h"
#include "Engine/Scene/Object.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/TuningControl/TuningControl.h"

Scene::Scene(IDirect3DDevice9* device) : m_pDevice(device) {}

Scene::~Scene()
{
    // Materials go first: their maps point at textures of the cache.
    m_Materials.clear();
    m_DefaultMaterials.clear();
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
    // Billboards, environment maps and projection maps all follow the current-view
    // record's camera.
    GetCurrentView().camera = m_pCurrentCamera;
}

void Scene::BuildMaterials(const ScenePack::Scene& pack, const ScenePackImageTable& images)
{
    for (const ScenePack::Material& record : pack.material())
        AddMaterial(MaterialFromRecord(record, images, this));
}

void Scene::AddMaterial(const std::shared_ptr<Material>& material)
{
    m_Materials[material->GetName()] = material;
}

std::shared_ptr<Material> Scene::GetMaterial(const std::string& name) const
{
    const auto found = m_Materials.find(name);
    return found != m_Materials.end() ? found->second : nullptr;
}

void Scene::OnEffectUpdated(const std::shared_ptr<Effect>& /*effect*/)
{
    if (m_pTuningControl == nullptr)
        return;
    m_pTuningControl->CallAllHandlers();
    for (const auto& [name, material] : m_Materials)
        material->BindTuningParameters(*m_pTuningControl, "Scene.Materials." + name + ".");
    m_pTuningControl->LinkHandlers(".*Materials\\.[Bb]ump_(.+?)_.+\\.(.+)", "BumpMaterials.\\1.\\2");
}

void Scene::SetMaterial(const std::string& name, const std::shared_ptr<Material>& material)
{
    m_Materials[name] = material;
}

Material* Scene::MakeDefaultMaterial(const std::string& name)
{
    auto material = std::make_unique<Material>();
    material->SetName(name);
    m_DefaultMaterials.push_back(std::move(material));
    return m_DefaultMaterials.back().get();
}

void Scene::AddNamePattern(const std::string& pattern)
{
    // Patterns can come from data files: one that does not compile is kept as one that
    // matches nothing.
    try {
        m_NamePatterns.emplace_back(std::regex(pattern, std::regex::ECMAScript));
    } catch (const std::regex_error& error) {
        LogPrintf("ERROR: invalid name pattern \"%s\": %s\n", pattern.c_str(), error.what());
        m_NamePatterns.emplace_back(std::nullopt);
    }
}

bool Scene::MatchesNamePattern(const std::string& name) const
{
    for (const std::optional<std::regex>& pattern : m_NamePatterns)
        if (pattern && std::regex_match(name, *pattern))
            return true;
    return false;
}
