// The container of one loaded world.
//
// This is the part the materials and texture maps rely on: the device the maps load
// with, the texture cache they share (keyed by texture name and map kind number, one
// reference held on each texture and released with the scene), the materials built from
// the scene pack's records, and the per-frame publication of the current camera before
// objects are updated.
//
// When effect files are reloaded the scene calls every tuning handler again and registers
// the tuning parameters of its materials' techniques anew, so edits made in the on-screen
// editor reach the reloaded techniques.
#pragma once

#include "Engine/Effects/EffectManager.h"
#include "Engine/Scene/ScenePackReader.h"
#include "Platform/D3D9.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

class Camera;
class Material;
class TuningControl;

class Scene : public EffectUpdateObserver {
public:
    explicit Scene(IDirect3DDevice9* device);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene() override;

    // One material per record of the pack, under the record's name (a later record of
    // the same name replaces an earlier one); the image table goes to the map loaders.
    void BuildMaterials(const ScenePack::Scene& pack, const ScenePackImageTable& images);
    void AddMaterial(const std::shared_ptr<Material>& material);
    // Null when absent.
    std::shared_ptr<Material> GetMaterial(const std::string& name) const;
    size_t GetMaterialCount() const { return m_Materials.size(); }
    // materials[name] = material; an entry already there is replaced.
    void SetMaterial(const std::string& name, const std::shared_ptr<Material>& material);
    // A default material named `name` for a mesh whose material the scene does not know.
    // It stays out of the name map; the scene keeps it until it goes itself.
    Material* MakeDefaultMaterial(const std::string& name);
    size_t GetDefaultMaterialCount() const { return m_DefaultMaterials.size(); }

    // Name patterns: regular expressions (ECMAScript, case-sensitive) over object names,
    // matched against the whole name. Meshes whose owner's name matches one get smoothed
    // normals. A pattern that does not compile is logged and matches nothing.
    void AddNamePattern(const std::string& pattern);
    bool MatchesNamePattern(const std::string& name) const;

    // The tuning control whose handlers and material parameters are renewed when effect
    // files are reloaded; none by default. Not owned.
    void SetTuningControl(TuningControl* control) { m_pTuningControl = control; }
    void OnEffectUpdated(const std::shared_ptr<Effect>& effect) override;

    IDirect3DDevice9* GetDevice() const { return m_pDevice; }

    // textures[(name, kind)] = texture: the scene takes over the caller's reference; an
    // entry already there is replaced without being released.
    void AddTexture(const std::string& name, int32_t kind, IDirect3DTexture9* texture);
    // Null when absent; no reference is added.
    IDirect3DTexture9* GetTexture(const std::string& name, int32_t kind) const;
    size_t GetTextureCount() const { return m_Textures.size(); }

    Camera* GetCurrentCamera() const { return m_pCurrentCamera; }
    void SetCurrentCamera(Camera* camera) { m_pCurrentCamera = camera; }
    // Stores the current camera in the process-wide camera pointers that billboards and
    // texture transforms read; done every frame before objects are updated.
    void PublishCurrentCamera();

private:
    Camera* m_pCurrentCamera = nullptr;
    TuningControl* m_pTuningControl = nullptr;
    std::map<std::string, std::shared_ptr<Material>> m_Materials;
    std::vector<std::unique_ptr<Material>> m_DefaultMaterials;
    std::vector<std::optional<std::regex>> m_NamePatterns;
    std::map<std::pair<std::string, int32_t>, IDirect3DTexture9*> m_Textures;
    IDirect3DDevice9* m_pDevice;
};
