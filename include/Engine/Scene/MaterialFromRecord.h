// Materials and texture maps built from a scene pack's records: the records become the
// effect library's own MaterialRecord and MapRecord, the pack's images and the scene's
// texture cache the sources the map loaders read.
#pragma once

#include "Engine/Effects/Map.h"
#include "Engine/Effects/Material.h"
#include "Engine/Scene/ScenePackReader.h"

#include <memory>
#include <string>

class Scene;

MapRecord MapRecordFromScene(const ScenePack::TextureMap& record);
MaterialRecord MaterialRecordFromScene(const ScenePack::Material& record);

// The pack's embedded images by name.
class ScenePackImages final : public MapImageSource {
public:
    explicit ScenePackImages(const ScenePackImageTable& images) : m_Images(images) {}
    const std::string* FindImage(const std::string& name) const override;

private:
    const ScenePackImageTable& m_Images;
};

// The scene's device and texture cache.
class SceneTextureCache final : public MapTextureCache {
public:
    explicit SceneTextureCache(Scene* scene) : m_pScene(scene) {}
    IDirect3DDevice9* GetDevice() override;
    IDirect3DTexture9* FindTexture(const std::string& name, int mapId) override;
    void AddTexture(const std::string& name, int mapId, IDirect3DTexture9* texture) override;

private:
    Scene* m_pScene;
};

// A material from its record; the maps load through the scene's texture cache.
std::unique_ptr<Material> MaterialFromRecord(const ScenePack::Material& record,
                                             const ScenePackImageTable& images, Scene* scene);
// Map::LoadFromCache and Map::LoadWithPartnerFromCache with the scene's texture cache.
void LoadMapFromScene(Map& map, const ScenePack::TextureMap& record, const ScenePackImageTable& images,
                      Scene* scene, const std::string& prefix);
void LoadMapWithPartner(Map& map, const ScenePack::TextureMap& record, const ScenePackImageTable& images,
                        Scene* scene, Map* partner);
