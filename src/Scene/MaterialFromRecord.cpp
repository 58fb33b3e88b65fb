/*
 * Turns scene-pack materials and texture maps into plain records that Material and Map load from.
 * The pack fields are copied first; then ScenePackImages finds image data by name and
 * SceneTextureCache passes texture requests on to the scene. The adapters are built for each call,
 * and the scene must not be null when the cache is used.
 */
#include "Engine/Scene/MaterialFromRecord.h"

#include "Engine/Scene/Scene.h"

namespace {

D3DCOLORVALUE ColorFrom(const ScenePack::Color& color)
{
    return D3DCOLORVALUE{color.r(), color.g(), color.b(), color.a()};
}

} // namespace

MapRecord MapRecordFromScene(const ScenePack::TextureMap& record)
{
    MapRecord map;
    map.typeName = record.typename_();
    map.addressModes = uint32_t(record.addressmodes());
    map.texCoordChannel = uint32_t(record.texcoordchannel());
    map.width = record.width();
    map.height = record.height();
    map.textures.assign(record.texture().begin(), record.texture().end());
    return map;
}

MaterialRecord MaterialRecordFromScene(const ScenePack::Material& record)
{
    MaterialRecord material;
    material.name = record.name();
    // An absent colour sub-record reads as the default instance: all zero.
    material.colours.Diffuse = ColorFrom(record.diffuse());
    material.colours.Ambient = ColorFrom(record.ambient());
    material.colours.Specular = ColorFrom(record.specular());
    material.colours.Emissive = ColorFrom(record.emissive());
    material.colours.Power = record.power();
    // Optional fields fall back to fixed values: an absent reference gives 0, and two-sided needs
    // the field to be both present and true.
    material.alphaRef = record.has_alpharef() ? record.alpharef() : 0;
    material.twoSided = record.has_twosided() && record.twosided();
    if (record.has_metadata())
        material.metadata = record.metadata();
    for (const ScenePack::TextureMap& map : record.texturemap())
        material.maps.push_back(MapRecordFromScene(map));
    return material;
}

// Returns a pointer into the image held by the table, so it is valid only while that image lives.
// An unknown name and a null entry both give null.
const std::string* ScenePackImages::FindImage(const std::string& name) const
{
    const auto found = m_Images.find(name);
    return found != m_Images.end() && found->second != nullptr ? &found->second->data() : nullptr;
}

IDirect3DDevice9* SceneTextureCache::GetDevice()
{
    return m_pScene->GetDevice();
}

IDirect3DTexture9* SceneTextureCache::FindTexture(const std::string& name, int mapId)
{
    return m_pScene->GetTexture(name, mapId);
}

void SceneTextureCache::AddTexture(const std::string& name, int mapId, IDirect3DTexture9* texture)
{
    m_pScene->AddTexture(name, mapId, texture);
}

std::unique_ptr<Material> MaterialFromRecord(const ScenePack::Material& record,
                                             const ScenePackImageTable& images, Scene* scene)
{
    // Both adapters end with this call while the material lives on, so it must not keep pointers
    // to them.
    SceneTextureCache cache(scene);
    return std::make_unique<Material>(MaterialRecordFromScene(record), ScenePackImages(images), cache);
}

void LoadMapFromScene(Map& map, const ScenePack::TextureMap& record, const ScenePackImageTable& images,
                      Scene* scene, const std::string& prefix)
{
    SceneTextureCache cache(scene);
    map.LoadFromCache(MapRecordFromScene(record), ScenePackImages(images), cache, prefix);
}

// Takes the same path as LoadMapFromScene, with a second map in place of the name prefix.
void LoadMapWithPartner(Map& map, const ScenePack::TextureMap& record, const ScenePackImageTable& images,
                        Scene* scene, Map* partner)
{
    SceneTextureCache cache(scene);
    map.LoadWithPartnerFromCache(MapRecordFromScene(record), ScenePackImages(images), cache, partner);
}
