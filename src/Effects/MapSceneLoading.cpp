// Loading maps with a scene: its device and its texture cache.
#include "Engine/Effects/Map.h"
#include "Engine/Scene/Scene.h"

namespace {

// Lets the cache-based loader work on a scene by passing each request on to it. It keeps a plain
// pointer, so the scene must outlive it; the functions below create it on the stack for a single
// load.
class SceneTextureCache final : public MapTextureCache {
public:
    explicit SceneTextureCache(Scene* scene) : m_pScene(scene) {}
    IDirect3DDevice9* GetDevice() override { return m_pScene->GetDevice(); }
    IDirect3DTexture9* FindTexture(const std::string& name, int mapId) override
    {
        return m_pScene->GetTexture(name, mapId);
    }
    void AddTexture(const std::string& name, int mapId, IDirect3DTexture9* texture) override
    {
        m_pScene->AddTexture(name, mapId, texture);
    }

private:
    Scene* m_pScene;
};

} // namespace

// Both scene entry points only wrap the scene and pass the rest on, so loading rules belong in
// LoadFromCache and LoadWithPartnerFromCache, where other caches get them too.
void Map::LoadFromScene(const ScenePack::TextureMap& record, const ScenePackImageTable& images, Scene* scene,
                        const std::string& prefix)
{
    SceneTextureCache cache(scene);
    LoadFromCache(record, images, cache, prefix);
}

void Map::LoadWithPartner(const ScenePack::TextureMap& record, const ScenePackImageTable& images,
                          Scene* scene, Map* partner)
{
    SceneTextureCache cache(scene);
    LoadWithPartnerFromCache(record, images, cache, partner);
}
