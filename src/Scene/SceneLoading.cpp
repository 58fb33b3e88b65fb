// Reading scene packs into the scene: the parse into the parse cache, then the build of
// texture images, materials, the ambient colour, lights, geometry objects and cameras,
// and last the parent links and the registration of every item.
#include "Engine/Effects/Material.h"
#include "Engine/Scene/Camera.h"
#include "Engine/Scene/GeomObject.h"
#include "Engine/Scene/Light.h"
#include "Engine/Scene/MaterialFromRecord.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/Storage/DiskStorage.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "Platform/Files/FileSystem.h"

#include <algorithm>
#include <optional>

namespace {

// The ambient colour and its exclusions of one pack's environment.
struct AmbientSettings {
    explicit AmbientSettings(const ScenePack::Environment& environment)
        : hasColor(environment.has_ambient()),
          color(hasColor ? PackAmbientColor(environment.ambient().r(), environment.ambient().g(),
                                            environment.ambient().b(), 1.0f)
                         : 0),
          excluded(environment.ambientexcludedobject().begin(), environment.ambientexcludedobject().end())
    {
    }
    bool IsExcluded(const std::string& name) const
    {
        return hasColor && std::find(excluded.begin(), excluded.end(), name) != excluded.end();
    }

    bool hasColor;
    uint32_t color;
    std::vector<std::string> excluded;
};

uint32_t PackChannel(float value)
{
    if (value >= 1.0f)
        return 255;
    if (value <= 0.0f)
        return 0;
    return static_cast<uint32_t>(value * 255.0f + 0.5f);
}

// The folder of a pack's loose textures: the path without its last four characters
// (the extension) followed by ".textures".
std::string TextureFolderOf(const std::string& path)
{
    const size_t keep = path.size() > 4 ? path.size() - 4 : path.size();
    return path.substr(0, keep) + ".textures";
}

bool IsDirectory(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Counts the steps of a load and tells the handler about each.
class ProgressCounter {
public:
    ProgressCounter(Scene::CLoadingProgressHandler* handler, int32_t total)
        : m_pHandler(handler), m_Total(total)
    {
    }
    void Step()
    {
        if (m_pHandler != nullptr)
            m_pHandler->OnLoadingProgress(m_Index, m_Total);
        ++m_Index;
    }

private:
    Scene::CLoadingProgressHandler* m_pHandler;
    int32_t m_Total;
    int32_t m_Index = 0;
};

// Whether making `item` a child of `parent` would make it its own ancestor.
bool WouldBeOwnAncestor(const Object* item, const Object* parent)
{
    for (const Object* node = parent; node != nullptr; node = node->GetParent())
        if (node == item)
            return true;
    return false;
}

} // namespace

uint32_t PackAmbientColor(float r, float g, float b, float a)
{
    return PackChannel(a) << 24 | PackChannel(r) << 16 | PackChannel(g) << 8 | PackChannel(b);
}

int32_t Scene::ParseSceneFile(const std::string& path)
{
    Storage::CMainStorage* storage = Storage::GetMainStorage();
    m_ItemCount = 0;
    Storage::IStorageFile* file = storage->Open(path.c_str());
    if (file == nullptr)
        return 0;
    ParsedScenePack pack;
    // An empty file reads as a scene of nothing, but a pack truncated to nothing is no
    // pack: without the message it would load as an empty scene without a word.
    if (!ParseScenePack(file, &pack.Message()) || file->GetSize() <= 0)
        LogPrintf("FAILED to parse scene file: %s\n", path.c_str());
    storage->Close(file);
    const ScenePack::Scene& message = pack.Message();
    m_ItemCount = message.textureimage_size() + message.material_size() + message.geomobject_size() +
                  message.camera_size() + message.light_size();
    m_ParseCache.insert_or_assign(path, std::move(pack));
    return m_ItemCount;
}

void Scene::AddLoadHook(const std::string& pattern, const LoadHook& hook)
{
    m_LoadHooks[pattern] = hook;
}

void Scene::CallLoadHooks(const std::string& name, int32_t flag)
{
    for (const auto& [pattern, hook] : m_LoadHooks) {
        const std::optional<std::regex> compiled = CompileNamePattern(pattern);
        if (compiled && std::regex_match(name, *compiled))
            hook(flag);
    }
}

void Scene::Load(const std::string& path, CLoadingProgressHandler* handler)
{
    m_Path = path;
    if (m_Name.empty())
        m_Name = path;

    // Loose textures of the pack are found behind every other storage during this load.
    Storage::CMainStorage* storage = Storage::GetMainStorage();
    std::optional<Storage::CDiskStorage> textureFolder;
    const std::string folder = TextureFolderOf(path);
    if (IsDirectory(folder)) {
        textureFolder.emplace();
        textureFolder->SetRoot(folder.c_str());
        storage->AddStorage(&*textureFolder, false);
    }

    if (m_ParseCache.count(path) == 0)
        ParseSceneFile(path);
    const auto cached = m_ParseCache.find(path);
    if (cached == m_ParseCache.end()) {
        LogPrintf("FAILED to load scene file: %s\n", path.c_str());
    } else {
        // The message leaves the cache before the build: a later load of the path parses again.
        const ParsedScenePack pack = std::move(cached->second);
        m_ParseCache.erase(cached);
        BuildLoadedItems(pack.Message(), handler);
        m_pRoot->UpdateHierarchy();
    }

    if (textureFolder)
        storage->RemoveStorage(&*textureFolder);
}

void Scene::BuildLoadedItems(const ScenePack::Scene& message, CLoadingProgressHandler* handler)
{
    ProgressCounter progress(handler, m_ItemCount);
    ScenePackImageTable images;
    for (const ScenePack::TextureImage& image : message.textureimage()) {
        images[image.name()] = &image;
        progress.Step();
    }

    for (const ScenePack::Material& record : message.material()) {
        CallLoadHooks(record.name(), 1);
        std::shared_ptr<Material> material = MaterialFromRecord(record, images, this);
        m_Materials[material->GetName()] = material;
        CallLoadHooks(record.name(), 0);
        progress.Step();
    }

    std::optional<AmbientSettings> ambient;
    if (message.has_environment()) {
        ambient.emplace(message.environment());
        if (ambient->hasColor)
            m_Ambient = ambient->color;
    }

    // Items by name (several of one name kept in file order) until they are linked.
    std::multimap<std::string, Object*> index;
    std::vector<Light*> fileLights;
    for (const ScenePack::Light& record : message.light()) {
        const std::string& name = record.object().name();
        CallLoadHooks(name, 1);
        auto* light = new Light(record);
        index.emplace(light->GetName(), light);
        fileLights.push_back(light);
        CallLoadHooks(name, 0);
        progress.Step();
    }

    for (const ScenePack::GeomObject& record : message.geomobject()) {
        const std::string& name = record.object().name();
        CallLoadHooks(name, 1);
        auto* object = new GeomObject(record, this);
        CallLoadHooks(name, 0);
        if (ambient && ambient->hasColor && !ambient->IsExcluded(object->GetName()))
            object->SetAmbient(ambient->color);
        for (Light* light : fileLights)
            if (light->IsExcluded(object->GetName()))
                object->AddExcludedLight(light);
        index.emplace(object->GetName(), object);
        progress.Step();
    }

    for (const ScenePack::Camera& record : message.camera()) {
        const std::string& name = record.object().name();
        CallLoadHooks(name, 1);
        auto* camera = new Camera(record);
        index.emplace(camera->GetName(), camera);
        CallLoadHooks(name, 0);
        progress.Step();
        if (m_pCurrentCamera == nullptr)
            m_pCurrentCamera = camera;
    }

    for (const auto& [name, item] : index)
        LinkLoadedItem(item, index);
}

void Scene::LinkLoadedItem(Object* item, const std::multimap<std::string, Object*>& index)
{
    const std::string& parentName = item->GetParentName();
    Object* parent = nullptr;
    if (const auto found = index.find(parentName); found != index.end())
        parent = found->second;
    else if (const auto registered = m_Objects.find(parentName); registered != m_Objects.end())
        parent = registered->second;
    if (parent == nullptr)
        parent = m_pRoot.get();
    // The tree must stay a tree: a parent link that closes a cycle is not followed.
    if (WouldBeOwnAncestor(item, parent)) {
        LogPrintf("ERROR: object \"%s\" cannot be a child of \"%s\": it would be its own ancestor\n",
                  item->GetName().c_str(), parentName.c_str());
        parent = m_pRoot.get();
    }
    parent->AddChild(item);
    AddObject(item);
    if (GetObject(item->GetName(), Object::kTypeObject) != item)
        m_Duplicates.push_back(item);
}
