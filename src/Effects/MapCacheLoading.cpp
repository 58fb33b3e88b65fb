// Filling a map from a scene's texture-map record through the texture cache.
#include "Engine/Effects/Map.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "MapLoading.h"

#include <optional>

namespace {

// The image bytes of a pack image, or of the main storage's file of that name.
std::optional<std::vector<uint8_t>> ReadStorageImage(const std::string& name)
{
    Storage::CMainStorage* storage = Storage::GetMainStorage();
    Storage::IStorageFile* file = storage->Open(name.c_str());
    if (file == nullptr)
        return std::nullopt;
    // A negative size is taken as 0. An empty file still returns a value, an empty vector, so only
    // a file that cannot be opened counts as not found.
    std::vector<uint8_t> bytes(size_t(std::max(file->GetSize(), 0)));
    if (!bytes.empty())
        file->Read(bytes.data(), int(bytes.size()));
    storage->Close(file);
    return bytes;
}

} // namespace

// Fills the name, address modes and coordinate index from the record, then appends its textures as
// frames in record order. Frames the map already holds are not cleared here.
void Map::LoadFromCache(const MapRecord& record, const MapImageSource& images, MapTextureCache& cache,
                        const std::string& prefix)
{
    m_bChanged = true;
    m_Name = !record.textures.empty() ? prefix + record.textures[0] : "Unloaded";
    m_Flags = uint16_t(record.addressModes);
    // Bits 2-3 and 4-5 hold the U and V modes counted from 0, while Direct3D counts from 1. Flags
    // of 0x28 give 2 and 2, stored as 3 and 3, which is D3DTADDRESS_CLAMP.
    m_AddressU = ((m_Flags >> 2) & 3) + 1;
    m_AddressV = ((m_Flags >> 4) & 3) + 1;
    m_TexCoordIndex = uint16_t(record.texCoordChannel);
    for (int i = 0; i < int(record.textures.size()); ++i) {
        LoadOneTexture(record, images, cache, prefix, i);
        // Once the first texture has led to a cube, the record's other textures are not loaded.
        if (i == 0 && TakeCubeAfterFirstTexture(prefix + record.textures[0]))
            break;
    }
}

void Map::LoadOneTexture(const MapRecord& record, const MapImageSource& images, MapTextureCache& cache,
                         const std::string& prefix, int index)
{
    const std::string& name = record.textures[size_t(index)];
    const std::string fullName = prefix + name;
    UINT width = UINT(record.width);
    UINT height = UINT(record.height);
    if (Map::CTextureSizeModifier* modifier = GetTextureSizeModifier())
        modifier->ModifyTextureSize(name.c_str(), width, height);

    // The key is the prefixed name together with the map id, while the image itself is looked up
    // below by the plain name.
    if (IDirect3DTexture9* cached = cache.FindTexture(fullName, GetMapId())) {
        m_bLoadedHere = false;
        AddTexture(cached);
        return;
    }

    MapLoadInfo info;
    info.width = width;
    info.height = height;
    info.name = name;
    info.textureCount = UINT(record.textures.size());
    info.textureIndex = UINT(index);
    info.skipLevels = ComputeSkipLevels(record.width, width);

    IDirect3DTexture9* texture = nullptr;
    if (const std::string* data = images.FindImage(name)) {
        texture = Load(cache.GetDevice(), data->data(), UINT(data->size()), info);
    } else if (const auto bytes = ReadStorageImage(name)) {
        texture = Load(cache.GetDevice(), bytes->data(), UINT(bytes->size()), info);
    } else {
        LogPrintf("FAILED to find and load texture: %s\n", name.c_str());
    }
    // A failed load is neither cached nor added, so the map can end up with fewer frames than the
    // record has names.
    if (texture != nullptr)
        cache.AddTexture(fullName, GetMapId(), texture);
    m_bLoadedHere = true;
    if (texture != nullptr)
        AddTexture(texture);
}

// The partner's name becomes the prefix, so the cache keeps a separate entry for each pairing.
// Combining runs only if the last texture was not found in the cache; a cached one is used as it
// is. The partner has to be loaded first, since its name and frames are read here.
void Map::LoadWithPartnerFromCache(const MapRecord& record, const MapImageSource& images,
                                   MapTextureCache& cache, Map* partner)
{
    if (partner == nullptr) {
        LoadFromCache(record, images, cache, std::string());
        return;
    }
    LoadFromCache(record, images, cache, partner->m_Name);
    if (m_bLoadedHere)
        CombineWith(partner);
}
