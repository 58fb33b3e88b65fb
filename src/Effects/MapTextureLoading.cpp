/*
 * Turns image bytes into managed Direct3D textures, cutting the largest levels off a compressed
 * DDS file when a smaller size is wanted. ComputeSkipLevels works out how many levels to drop,
 * SkipDdsTopLevels builds the shortened file, and LoadMapTexture creates the texture from it or
 * from the original bytes. Each texture made is added to the device manager's memory count and to
 * the resource manager.
 */
#include "MapLoading.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Graphics/ResourceManager.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Platform/D3DX9Tex.h"
#include "Platform/Win32/ErrorNames.h"

#include <cmath>
#include <cstring>

namespace {

constexpr size_t kDdsHeaderSize = 128;
constexpr size_t kHeightOffset = 12;
constexpr size_t kWidthOffset = 16;
constexpr size_t kMipCountOffset = 28;
constexpr size_t kFourCcOffset = 84;
constexpr UINT kHalfSizeRetryEdge = 2048;

uint32_t ReadDword(const uint8_t* bytes, size_t offset)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

void WriteDword(uint8_t* bytes, size_t offset, uint32_t value)
{
    std::memcpy(bytes + offset, &value, sizeof value);
}

// D3DPOOL_MANAGED lets the texture survive a device reset. The 0 after the filters turns colour
// keying off.
HRESULT CreateMapTexture(IDirect3DDevice9* device, const void* data, UINT size, UINT width, UINT height,
                         UINT mipLevels, D3DFORMAT format, IDirect3DTexture9** texture)
{
    return D3DXCreateTextureFromFileInMemoryEx(device, data, size, width, height, mipLevels, 0, format,
                                               D3DPOOL_MANAGED, GetMapTextureFilter(), D3DX_DEFAULT, 0,
                                               nullptr, nullptr, texture);
}

} // namespace

UINT ComputeSkipLevels(int recordWidth, UINT width)
{
    if (recordWidth <= 0 || width == 0 || UINT(recordWidth) < width)
        return 0;
    // Single precision as the sizes were always computed: ratios 2, 4, 8, 16 give 1 to 4.
    return UINT(std::log10(float(UINT(recordWidth) / width)) * 3.321928f);
}

// An empty result means that nothing was skipped and the caller should go on with its own data.
// For a 1024 by 1024 DXT1 file with 11 levels and levels = 2, 524288 + 131072 bytes are dropped,
// and the header then says 256 by 256 with 9 levels.
std::vector<uint8_t> SkipDdsTopLevels(const void* data, UINT size, UINT levels)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    // The size test comes first because the comparisons and header reads after it need the full
    // 128 bytes.
    if (size < kDdsHeaderSize || std::memcmp(bytes, "DDS ", 4) != 0 ||
        std::memcmp(bytes + kFourCcOffset, "DXT", 3) != 0)
        return {};
    const bool dxt1 = bytes[kFourCcOffset + 3] == '1';
    uint64_t width = ReadDword(bytes, kWidthOffset);
    uint64_t height = ReadDword(bytes, kHeightOffset);
    uint32_t mipCount = ReadDword(bytes, kMipCountOffset);
    const uint64_t available = size - kDdsHeaderSize;
    uint64_t skipped = 0;
    // A mip count of 1 ends the loop, so the last level is always kept.
    for (; levels > 0 && mipCount > 1; --levels) {
        // DXT1 packs a 4 by 4 block into 8 bytes, half a byte per pixel; the other DXT formats use
        // 16, one byte per pixel.
        const uint64_t levelBytes = dxt1 ? width * height / 2 : width * height;
        // A level the image does not hold in full ends the walk.
        if (levelBytes == 0 || skipped + levelBytes >= available)
            break;
        skipped += levelBytes;
        width /= 2;
        height /= 2;
        --mipCount;
    }
    if (skipped == 0 || size - skipped <= kDdsHeaderSize)
        return {};
    // The header is copied and patched to the new top level, since the input bytes are read-only.
    std::vector<uint8_t> image(bytes, bytes + kDdsHeaderSize);
    WriteDword(image.data(), kHeightOffset, uint32_t(height));
    WriteDword(image.data(), kWidthOffset, uint32_t(width));
    WriteDword(image.data(), kMipCountOffset, mipCount);
    image.insert(image.end(), bytes + kDdsHeaderSize + skipped, bytes + size);
    return image;
}

void CountLoadedMapTexture(IDirect3DBaseTexture9* texture)
{
    CDeviceManager* manager = CDeviceManager::GetInstance();
    // The size functions differ by texture type, so the type is checked before the cast.
    if (texture->GetType() == D3DRTYPE_CUBETEXTURE)
        manager->AddLoadedTextureMemory(
            CDeviceManager::GetCubeTextureMemorySize(static_cast<IDirect3DCubeTexture9*>(texture)));
    else
        manager->AddLoadedTextureMemory(
            CDeviceManager::GetTextureMemorySize(static_cast<IDirect3DTexture9*>(texture)));
}

void RegisterMapTexture(const std::string& name, IDirect3DBaseTexture9* texture)
{
    CResourceManager::GetInstance()->AddTexture(name.c_str(), texture);
}

IDirect3DTexture9* LoadMapTexture(IDirect3DDevice9* device, const void* data, UINT size,
                                  const MapLoadInfo& info, UINT mipLevels, D3DFORMAT format)
{
    // Declared at function level because data may point into it for both creation attempts.
    std::vector<uint8_t> reduced;
    if (info.skipLevels > 0)
        reduced = SkipDdsTopLevels(data, size, info.skipLevels);
    if (!reduced.empty()) {
        data = reduced.data();
        size = UINT(reduced.size());
    }

    IDirect3DTexture9* texture = nullptr;
    HRESULT hr = CreateMapTexture(device, data, size, info.width, info.height, mipLevels, format, &texture);
    if (SUCCEEDED(hr)) {
        CountLoadedMapTexture(texture);
        RegisterMapTexture(info.name, texture);
        return texture;
    }
    LogPrintf("Error loading texture %s: %s\n", info.name.c_str(), DXGetErrorStringA(hr));
    // One edge of 2048 is enough for the retry: 2048 by 1024 is tried again as 1024 by 512.
    // Smaller images fail at once.
    if (info.width < kHalfSizeRetryEdge && info.height < kHalfSizeRetryEdge)
        return nullptr;
    hr = CreateMapTexture(device, data, size, info.width / 2, info.height / 2, mipLevels, format, &texture);
    if (FAILED(hr)) {
        LogPrintf("Trying to load half sized texture: %s\n", "FAILED");
        LogPrintf("Error: %s\n", DXGetErrorStringA(hr));
        return nullptr;
    }
    // Counted only now, so the memory total gets the half-size texture and nothing for the failed
    // first attempt.
    CountLoadedMapTexture(texture);
    RegisterMapTexture(info.name, texture);
    LogPrintf("Trying to load half sized texture: %s\n", "SUCCEEDED");
    return texture;
}
