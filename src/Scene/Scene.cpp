/*
 * Owns the objects, materials and textures of a scene and runs its frames. Adding an object files
 * it by name, hangs it under the root if it has no parent, and passes geometry to the render queue
 * and lights to the light manager. A frame publishes the camera, updates the tree, applies the
 * camera, then culls and updates occluders and lights before anything is drawn. Lookups by pattern
 * go through one regex helper that turns a bad pattern into "no match".
 */
#include "Engine/Scene/Scene.h"

#include "Engine/Effects/Material.h"
#include "Engine/Graphics/CurrentView.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/ControlledCamera.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Light.h"
#include "Engine/Scene/LightManager.h"
#include "Engine/Scene/MaterialFromRecord.h"
#include "Engine/Scene/MaxNoiseModifier.h"
#include "Engine/Scene/Mesh.h"
#include "Engine/Scene/OccluderManager.h"
#include "Engine/Scene/OctreeManager.h"
#include "Engine/Utils/Log/LogPrintf.h"

#include <algorithm>

namespace {

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

} // namespace

std::optional<std::regex> CompileNamePattern(const std::string& pattern)
{
    // Patterns can come from data files: one that does not compile matches nothing.
    try {
        return std::regex(pattern, std::regex::ECMAScript);
    } catch (const std::regex_error& error) {
        LogPrintf("ERROR: invalid name pattern \"%s\": %s\n", pattern.c_str(), error.what());
        return std::nullopt;
    }
}

// The octree manager receives a scene still under construction, so its constructor should do no
// more than keep the pointer.
Scene::Scene(IDirect3DDevice9* device)
    : m_pRoot(std::make_unique<GeomObject>("SceneRoot")), m_pDevice(device),
      m_pLightManager(new LightManager()), m_pOccluders(std::make_unique<OccluderManager>()),
      m_pOctree(std::make_unique<COctreeManager>(this))
{
}

Scene::~Scene()
{
    // Objects go in name order; each leaves its parent and the lights on its way out.
    while (!m_Objects.empty()) {
        Object* object = m_Objects.begin()->second;
        // The entry goes before the object, so no lookup made during the delete can return a
        // half-destroyed object. Reading begin() afresh on each turn lets the map change in the
        // meantime.
        m_Objects.erase(m_Objects.begin());
        delete object;
    }
    // Objects whose name was already taken when they were loaded. The map never held them, so the
    // loop above missed them.
    for (Object* duplicate : m_Duplicates)
        delete duplicate;
    m_Duplicates.clear();
    // Lights removed from the map but still alive must not call back into a dead scene.
    for (Light* light : m_Lights)
        light->SetScene(nullptr);
    m_Lights.clear();
    // Materials go before the textures: their maps point at textures of the cache.
    m_Materials.clear();
    m_DefaultMaterials.clear();
    m_Textures.clear();
    // SetLightManager clears the flag, so a manager passed in from outside is left to its owner.
    if (m_bOwnsLightManager)
        delete m_pLightManager;
    // The root has to outlast the objects, since each one detaches from its parent, which may be
    // the root.
    m_pRoot.reset();
    m_pOccluders.reset();
    m_pOctree.reset();
}

// --- objects ----------------------------------------------------------------------------

void Scene::AddObject(Object* object)
{
    if (object == nullptr)
        return;
    const std::string& name = object->GetName();
    // A refused object is not registered anywhere and stays with the caller. LinkLoadedItem
    // notices this by looking the name up again and keeps the object in m_Duplicates.
    if (m_Objects.count(name) != 0) {
        LogPrintf("ERROR: object \"%s\" already exists in the scene!\n", name.c_str());
        return;
    }
    m_Objects[name] = object;
    if (StartsWith(name, "bb_"))
        object->SetBillboard();
    // A "bb2_" name fails the "bb_" test at its third character, so only one of the two branches
    // applies.
    if (StartsWith(name, "bb2_")) {
        object->SetBillboard();
        object->ClearUprightBillboard();
    }
    // The loader links parents before it calls this, and such a link must not be overwritten.
    if (object->GetParent() == nullptr)
        m_pRoot->AddChild(object);
    if (object->GetType() == Object::kTypeGeomObject) {
        auto* geometry = static_cast<GeomObject*>(object);
        if (geometry->GetMeshCount() > 0)
            AddGeometry(geometry);
    }
    if (object->GetType() == Object::kTypeLight) {
        auto* light = static_cast<Light*>(object);
        light->SetDevice(m_pDevice);
        light->SetScene(this);
        light->Enable();
        m_pLightManager->AddLight(light, true);
        // The scene keeps its own list so that SetLightManager can hand every light to a new
        // manager. A light must leave through ForgetLight before it dies, or the loops over this
        // list would touch freed memory.
        m_Lights.push_back(light);
    }
}

void Scene::AddGeometry(GeomObject* geometry)
{
    m_RenderQueue.Add(*geometry);
    geometry->SetRenderQueue(&m_RenderQueue);
    for (int i = 0; i < geometry->GetMeshCount(); ++i)
        geometry->GetMesh(i)->SetOccluders(m_pOccluders.get());
    // An occluder is never drawn and never tested against the occluders.
    if (geometry->GetName().find("Occluder") != std::string::npos) {
        // The name test is case-sensitive and looks anywhere in the name: "WallOccluder01" counts,
        // "occluder1" does not.
        m_pOccluders->AddOccluder(geometry);
        geometry->SetOcclusionTested(false);
        geometry->SetVisible(false, false);
    }
}

void Scene::EnableOccluders()
{
    m_pOccluders->Enable();
}

void Scene::DisableOccluders()
{
    m_pOccluders->Disable();
}

void Scene::RemoveObject(Object* object)
{
    if (object == nullptr)
        return;
    // Searches by pointer, not by name: a refused duplicate shares its name with a registered
    // object, and erasing by name would drop the wrong one. The object is neither deleted nor
    // detached from its parent here.
    const auto found = std::find_if(m_Objects.begin(), m_Objects.end(),
                                    [object](const auto& entry) { return entry.second == object; });
    if (found != m_Objects.end())
        m_Objects.erase(found);
    if (object->GetType() == Object::kTypeGeomObject) {
        auto* geometry = static_cast<GeomObject*>(object);
        // The queue finds what to drop by asking the geometry for its parts, so this has to run
        // while it still has them.
        m_RenderQueue.Remove(*geometry);
        geometry->SetRenderQueue(nullptr);
    }
}

Object* Scene::GetObject(const std::string& name, int type) const
{
    const auto found = m_Objects.find(name);
    if (found == m_Objects.end())
        return nullptr;
    Object* object = found->second;
    // kTypeObject accepts any type, while other values must match exactly: asking for a light
    // under a camera's name gives null. The static_casts in the typed getters below rely on this.
    return type == Object::kTypeObject || object->GetType() == type ? object : nullptr;
}

GeomObject* Scene::GetGeomObject(const std::string& name) const
{
    return static_cast<GeomObject*>(GetObject(name, Object::kTypeGeomObject));
}

Light* Scene::GetLight(const std::string& name) const
{
    return static_cast<Light*>(GetObject(name, Object::kTypeLight));
}

Camera* Scene::GetCamera(const std::string& name) const
{
    return static_cast<Camera*>(GetObject(name, Object::kTypeCamera));
}

void Scene::ForEachObject(const std::string& pattern, const ObjectCallback& callback) const
{
    const std::optional<std::regex> compiled = CompileNamePattern(pattern);
    if (!compiled)
        return;
    // The whole name has to match: "wheel" finds only that name, "wheel.*" also finds "wheel_2".
    // The callback must not remove the object it is given, as that would invalidate the iterator
    // in use.
    for (const auto& [name, object] : m_Objects)
        if (std::regex_match(name, *compiled))
            callback(object);
}

void Scene::ForEachObject(const std::string& pattern, const ObjectValueCallback& callback, void* value) const
{
    ForEachObject(pattern, [&](Object* object) { callback(object, value); });
}

// --- materials and textures -------------------------------------------------------------

void Scene::BuildMaterials(const ScenePack::Scene& pack, const ScenePackImageTable& images)
{
    for (const ScenePack::Material& record : pack.material())
        AddMaterial(MaterialFromRecord(record, images, this));
}

void Scene::AddMaterial(const std::shared_ptr<Material>& material)
{
    // A material of the same name is replaced; the old one lives on while others share it.
    m_Materials[material->GetName()] = material;
}

std::shared_ptr<Material> Scene::GetMaterial(const std::string& name) const
{
    const auto found = m_Materials.find(name);
    return found != m_Materials.end() ? found->second : nullptr;
}

Material* Scene::GetMaterialByIndex(size_t index) const
{
    if (index >= m_Materials.size())
        return nullptr;
    // Walks the map from its start, so the cost grows with the index, and adding a material can
    // shift the index of others.
    return std::next(m_Materials.begin(), static_cast<std::ptrdiff_t>(index))->second.get();
}

void Scene::SetMaterial(const std::string& name, const std::shared_ptr<Material>& material)
{
    // Files the material under the given name, which may differ from its own; AddMaterial uses the
    // material's name.
    m_Materials[name] = material;
}

void Scene::ForEachMaterial(const std::string& pattern, const MaterialValueCallback& callback,
                            void* value) const
{
    const std::optional<std::regex> compiled = CompileNamePattern(pattern);
    if (!compiled)
        return;
    for (const auto& [name, material] : m_Materials)
        if (std::regex_match(name, *compiled))
            callback(material.get(), value);
}

void Scene::ForEachMaterial(const std::string& pattern, const MaterialCallback& callback) const
{
    ForEachMaterial(
        pattern, [&](Material* material, void*) { callback(material); }, nullptr);
}

Material* Scene::MakeDefaultMaterial(const std::string& name)
{
    auto material = std::make_unique<Material>();
    material->SetName(name);
    // Kept apart from m_Materials, so lookups by name or pattern do not find it and several may
    // share a name. The scene owns it until its destructor runs; the list holds pointers, so
    // growth does not move the material.
    m_DefaultMaterials.push_back(std::move(material));
    return m_DefaultMaterials.back().get();
}

void Scene::AddTexture(const std::string& name, int32_t kind, IDirect3DTexture9* texture)
{
    // Name and kind form the key together, so one name can hold a separate texture for each kind.
    // A new key starts with an empty entry.
    ComReference<IDirect3DTexture9>& entry = m_Textures[{name, kind}];
    // The scene takes over the caller's reference, one per entry: the one it replaces goes.
    if (entry.Get() != texture)
        entry = ComReference<IDirect3DTexture9>::Adopt(texture);
}

IDirect3DTexture9* Scene::GetTexture(const std::string& name, int32_t kind) const
{
    const auto found = m_Textures.find({name, kind});
    return found != m_Textures.end() ? found->second.Get() : nullptr;
}

// --- lights -----------------------------------------------------------------------------

void Scene::EnableAllLights()
{
    for (Light* light : m_Lights)
        light->Enable();
    m_pLightManager->RenumberSlots();
}

void Scene::DisableAllLights()
{
    for (Light* light : m_Lights)
        light->Disable();
    m_pLightManager->RenumberSlots();
}

void Scene::SetLightManager(LightManager* manager)
{
    if (m_bOwnsLightManager)
        delete m_pLightManager;
    // From here on the scene deletes no manager, whichever is set later. Null leaves it with none,
    // a case ForgetLight checks for.
    m_bOwnsLightManager = false;
    m_pLightManager = manager;
    if (manager == nullptr)
        return;
    for (Light* light : m_Lights)
        manager->AddLight(light, false);
    // Runs once, after the new manager has received all the lights.
    manager->RenumberSlots();
}

void Scene::ForgetLight(Light* light)
{
    // Drops every entry for this light and does nothing if there is none.
    m_Lights.erase(std::remove(m_Lights.begin(), m_Lights.end(), light), m_Lights.end());
    if (m_pLightManager != nullptr)
        m_pLightManager->RemoveLight(light);
}

// --- name patterns ------------------------------------------------------------------------

void Scene::AddNamePattern(const std::string& pattern)
{
    // Compiled once here, so that matching names later costs no compilation. A bad pattern is
    // stored as an empty entry, which the match skips.
    m_NamePatterns.push_back(CompileNamePattern(pattern));
}

bool Scene::MatchesNamePattern(const std::string& name) const
{
    // One matching pattern is enough; with no patterns at all nothing matches.
    for (const std::optional<std::regex>& pattern : m_NamePatterns)
        if (pattern && std::regex_match(name, *pattern))
            return true;
    return false;
}

// --- camera -------------------------------------------------------------------------------

void Scene::PublishCurrentCamera()
{
    // Billboards, environment maps and projection maps all follow the current-view
    // record's camera.
    GetCurrentView().camera = m_pCurrentCamera;
    MaxNoiseModifier::SetCamera(m_pCurrentCamera);
}

// --- frame --------------------------------------------------------------------------------

void Scene::UpdateAndRender()
{
    // Published before the tree walk, so whatever reads the current view during the walk sees this
    // frame's camera. Without a camera, the one published earlier stays in place.
    if (m_pCurrentCamera != nullptr)
        PublishCurrentCamera();
    m_pRoot->UpdateHierarchy();
    // A loaded camera is itself a node of the tree, so it is applied only after the walk has
    // updated it.
    if (m_pCurrentCamera != nullptr)
        m_pCurrentCamera->Apply(m_pDevice);
    m_pOctree->Cull();
    m_pOccluders->Update(m_pCurrentCamera);
    m_pLightManager->Update();
    // Comes last, once culling, occluders and lights are up to date for this frame.
    m_RenderQueue.Render();
}

void Scene::Update()
{
    // Does a frame's updates without drawing. Unlike UpdateAndRender it publishes a null camera
    // too, and it culls only when there is a camera.
    PublishCurrentCamera();
    m_pRoot->UpdateHierarchy();
    if (m_pCurrentCamera != nullptr) {
        m_pCurrentCamera->Apply(m_pDevice);
        m_pOctree->Cull();
    }
    m_pLightManager->Update();
    m_pOccluders->Update(m_pCurrentCamera);
}

// --- octree -------------------------------------------------------------------------------

void Scene::BuildOctree()
{
    m_pOctree->Build();
}

void Scene::CullOctree()
{
    m_pOctree->Cull();
}

void Scene::SetOctreeEnabled(bool enabled)
{
    m_pOctree->SetEnabled(enabled);
}

int Scene::GetOctreeCulledCount() const
{
    return m_pOctree->GetCulledCount();
}

void Scene::RemoveStaticObject(GeomObject* object)
{
    m_pOctree->RemoveStaticObject(object);
}

void Scene::RemoveStaticObject(Object* object)
{
    m_pOctree->RemoveStaticObject(object);
}

void Scene::AddExcludedStaticObject(GeomObject* object)
{
    m_pOctree->AddExcludedStaticObject(object);
}

void Scene::AddExcludedStaticObject(const std::string& name)
{
    m_pOctree->AddExcludedStaticObject(name);
}

void Scene::PrintStaticObjects() const
{
    m_pOctree->PrintStaticObjects();
}

void Scene::DrawOctreeDebug() const
{
    m_pOctree->DrawDebug();
}

void Scene::UseControlledCamera()
{
    // The camera in use is handed over and the result takes its place, so the following frames
    // publish and apply that one.
    m_pCurrentCamera = CControlledCamera::GetInstance(m_pCurrentCamera);
}
