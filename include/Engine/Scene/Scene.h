// The container of one loaded world.
//
// The scene owns every registered object by its unique name (the root "SceneRoot" is
// owned apart from the map), every material by name and the textures the materials'
// maps share (keyed by texture name and map kind number, one reference held on each and
// released with the scene). It keeps the lights in registration order with the light
// manager that gives them device slots, the current camera, the ambient colour of the
// packs, the load hooks and the scene packs parsed and waiting to be built.
//
// Scene packs are read in two steps: ParseSceneFile parses a file into the parse cache
// and tells how many items it holds; Load builds the cached message (parsing it first
// when needed) into objects, links them to their parents and registers them.
//
// When effect files are reloaded the scene calls every tuning handler again and registers
// the tuning parameters of its materials' techniques anew, so edits made in the on-screen
// editor reach the reloaded techniques.
#pragma once

#include "Engine/Effects/EffectManager.h"
#include "Engine/Scene/RenderQueue.h"
#include "Engine/Scene/ScenePackReader.h"
#include "Platform/D3D9.h"

#include "Engine/Utils/ComReference.h"
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class Camera;
class GeomObject;
class Light;
class LightManager;
class Material;
class Object;
class OccluderManager;
class COctreeManager;
class TuningControl;

class Scene : public EffectUpdateObserver {
public:
    // Told after every item a load builds: (item index, item total).
    class CLoadingProgressHandler {
    public:
        virtual void OnLoadingProgress(int32_t index, int32_t total) = 0;

    protected:
        ~CLoadingProgressHandler() = default;
    };
    using LoadHook = std::function<void(int32_t)>;
    using ObjectCallback = std::function<void(Object*)>;
    using ObjectValueCallback = std::function<void(Object*, void*)>;
    using MaterialCallback = std::function<void(Material*)>;
    using MaterialValueCallback = std::function<void(Material*, void*)>;

    explicit Scene(IDirect3DDevice9* device);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene() override;

    // --- objects ------------------------------------------------------------------------
    // Registers the object under its name: a second object of a registered name is
    // logged and stays the caller's. "bb_" and "bb2_" names become billboards, an object
    // without parent goes under the root, the parts of a geometry object with meshes join
    // the render queue, a light joins the lights and the light manager.
    void AddObject(Object* object);
    // Unregisters the object and takes a geometry object's parts out of the render queue;
    // it stays in the tree (and a light in the lights) until the caller, who owns it now,
    // deletes it.
    void RemoveObject(Object* object);
    // The object of that name when its type id matches (Object::kTypeObject: any type).
    Object* GetObject(const std::string& name, int type) const;
    GeomObject* GetGeomObject(const std::string& name) const;
    Light* GetLight(const std::string& name) const;
    Camera* GetCamera(const std::string& name) const;
    size_t GetObjectCount() const { return m_Objects.size(); }
    // Every registered object whose whole name matches the pattern (ECMAScript), in name
    // order. A pattern that does not compile is logged and matches nothing.
    void ForEachObject(const std::string& pattern, const ObjectCallback& callback) const;
    void ForEachObject(const std::string& pattern, const ObjectValueCallback& callback, void* value) const;
    GeomObject* GetRoot() const { return m_pRoot.get(); }
    const std::string& GetPath() const { return m_Path; }
    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }

    // --- materials and textures ---------------------------------------------------------
    // One material per record of the pack, under the record's name (a later record of
    // the same name replaces an earlier one); the image table goes to the map loaders.
    void BuildMaterials(const ScenePack::Scene& pack, const ScenePackImageTable& images);
    void AddMaterial(const std::shared_ptr<Material>& material);
    // Null when absent.
    std::shared_ptr<Material> GetMaterial(const std::string& name) const;
    size_t GetMaterialCount() const { return m_Materials.size(); }
    // The material at that position in name order; null past the end.
    Material* GetMaterialByIndex(size_t index) const;
    // materials[name] = material; an entry already there is replaced.
    void SetMaterial(const std::string& name, const std::shared_ptr<Material>& material);
    void ForEachMaterial(const std::string& pattern, const MaterialValueCallback& callback,
                         void* value) const;
    void ForEachMaterial(const std::string& pattern, const MaterialCallback& callback) const;
    // A default material named `name` for a mesh whose material the scene does not know.
    // It stays out of the name map; the scene keeps it until it goes itself.
    Material* MakeDefaultMaterial(const std::string& name);
    size_t GetDefaultMaterialCount() const { return m_DefaultMaterials.size(); }

    // textures[(name, kind)] = texture: the scene takes over the caller's reference; a
    // different texture already there is released.
    void AddTexture(const std::string& name, int32_t kind, IDirect3DTexture9* texture);
    // Null when absent; no reference is added.
    IDirect3DTexture9* GetTexture(const std::string& name, int32_t kind) const;
    size_t GetTextureCount() const { return m_Textures.size(); }

    // --- lights ---------------------------------------------------------------------------
    void EnableAllLights();
    void DisableAllLights();
    // The scene deletes the manager it made; a manager given here stays the caller's.
    // Every light of the scene joins the new manager.
    void SetLightManager(LightManager* manager);
    LightManager* GetLightManager() const { return m_pLightManager; }
    const std::vector<Light*>& GetLights() const { return m_Lights; }
    // A registered light being deleted leaves the lights and the light manager.
    void ForgetLight(Light* light);

    // ARGB, alpha highest; 0 until a pack with an ambient colour is loaded.
    uint32_t GetAmbient() const { return m_Ambient; }
    void SetAmbient(uint32_t ambient) { m_Ambient = ambient; }

    // --- name patterns --------------------------------------------------------------------
    // Regular expressions (ECMAScript, case-sensitive) over object names, matched against
    // the whole name. Meshes whose owner's name matches one get smoothed normals. A
    // pattern that does not compile is logged and matches nothing.
    void AddNamePattern(const std::string& pattern);
    bool MatchesNamePattern(const std::string& name) const;

    // --- loading ----------------------------------------------------------------------------
    // Parses the file of the main storage into the parse cache (replacing a message parsed
    // before for the path) and returns its item count: texture images, materials, geometry
    // objects, cameras and lights. 0 only when the file cannot be opened; a file that does
    // not parse is logged and what was read is kept.
    int32_t ParseSceneFile(const std::string& path);
    // Builds the cached message of the path (parsing it first when there is none); the
    // folder of the path minus its extension plus ".textures" serves texture names
    // during the load.
    void Load(const std::string& path, CLoadingProgressHandler* handler);
    // hooks[pattern] = hook; called with 1 before and 0 after every item whose name matches.
    void AddLoadHook(const std::string& pattern, const LoadHook& hook);
    void CallLoadHooks(const std::string& name, int32_t flag);
    int32_t GetItemCount() const { return m_ItemCount; }
    bool HasParsedFile(const std::string& path) const { return m_ParseCache.count(path) != 0; }

    // --- tuning -----------------------------------------------------------------------------
    // Registers the lights' and the materials' tuning parameters under the prefix and
    // keeps the control for effect reloads.
    void RegisterTuning(TuningControl* control, const std::string& prefix);
    void RegisterLightTuning(const std::string& prefix, TuningControl& control);
    void RegisterMaterialTuning(const std::string& prefix, TuningControl& control);
    // The control whose handlers and material parameters are renewed when effect files are
    // reloaded; none by default. Not owned.
    void SetTuningControl(TuningControl* control) { m_pTuningControl = control; }
    void OnEffectUpdated(const std::shared_ptr<Effect>& effect) override;

    IDirect3DDevice9* GetDevice() const { return m_pDevice; }

    Camera* GetCurrentCamera() const { return m_pCurrentCamera; }
    void SetCurrentCamera(Camera* camera) { m_pCurrentCamera = camera; }
    // The current camera becomes the controlled camera, created from the current one's
    // view when it does not exist yet.
    void UseControlledCamera();
    // Stores the current camera in the process-wide camera pointers that billboards and
    // texture transforms read; done every frame before objects are updated.
    void PublishCurrentCamera();

    // --- frame ------------------------------------------------------------------------------
    // The frame: the current camera published (when there is one), the tree updated, the
    // camera applied (when there is one), the static objects culled with the octree
    // against the planes applied last, the occlusion volumes built, the lights put into
    // device slots and the render queue drawn in sorted order.
    void UpdateAndRender();
    // The same frame work without drawing, for callers that draw by themselves.
    void Update();
    RenderQueue& GetRenderQueue() { return m_RenderQueue; }
    // Occluder objects ("...Occluder..." names) and this frame's occlusion volumes.
    OccluderManager* GetOccluderManager() const { return m_pOccluders.get(); }
    void EnableOccluders();
    // Also empties the volumes, so nothing stays occluded while they are off.
    void DisableOccluders();

    // --- octree of the static objects (after every pack is loaded and the tree updated) -----
    COctreeManager* GetOctree() const { return m_pOctree.get(); }
    void BuildOctree();
    void CullOctree();
    void SetOctreeEnabled(bool enabled);
    int GetOctreeCulledCount() const;
    void RemoveStaticObject(GeomObject* object);
    void RemoveStaticObject(Object* object);
    void AddExcludedStaticObject(GeomObject* object);
    void AddExcludedStaticObject(const std::string& name);
    void PrintStaticObjects() const;
    void DrawOctreeDebug() const;

private:
    // Render queue, occlusion manager and occluder registration of a geometry object with meshes.
    void AddGeometry(GeomObject* geometry);
    void BuildLoadedItems(const ScenePack::Scene& message, CLoadingProgressHandler* handler);
    void LinkLoadedItem(Object* item, const std::multimap<std::string, Object*>& index);

    std::string m_Path;
    std::map<std::string, Object*> m_Objects;
    std::unique_ptr<GeomObject> m_pRoot;
    std::map<std::string, std::shared_ptr<Material>> m_Materials;
    std::vector<Light*> m_Lights;
    Camera* m_pCurrentCamera = nullptr;
    std::map<std::pair<std::string, int32_t>, ComReference<IDirect3DTexture9>> m_Textures;
    IDirect3DDevice9* m_pDevice;
    bool m_bOwnsLightManager = true;
    LightManager* m_pLightManager;
    uint32_t m_Ambient = 0;
    std::map<std::string, LoadHook> m_LoadHooks;
    std::unique_ptr<OccluderManager> m_pOccluders;
    std::unique_ptr<COctreeManager> m_pOctree;
    RenderQueue m_RenderQueue;
    std::unordered_map<std::string, ParsedScenePack> m_ParseCache;
    int32_t m_ItemCount = 0;
    TuningControl* m_pTuningControl = nullptr;
    std::string m_Name;
    std::vector<std::optional<std::regex>> m_NamePatterns;
    std::vector<std::unique_ptr<Material>> m_DefaultMaterials;
    // Items of a loaded file whose names were registered already: linked into the tree as
    // the file says, owned here and deleted with the scene.
    std::vector<Object*> m_Duplicates;
};

// Whole-name matcher of the scene's patterns: null (logged) when the text does not compile.
std::optional<std::regex> CompileNamePattern(const std::string& pattern);
// The ambient colour of a pack as ARGB: each channel 255 at 1 and above, 0 at 0 and
// below, otherwise the integer part of c x 255 + 0.5.
uint32_t PackAmbientColor(float r, float g, float b, float a);
// A copy of the name with every space and full stop replaced by an underscore.
std::string SanitizeTuningName(const std::string& name);
