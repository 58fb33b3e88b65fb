// DXUtil: textures loaded from the main storage, and the render-target query.
#include "Engine/Graphics/DXUtil.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "Engine/Utils/Storage/ReadWholeFile.h"
#include "Platform/D3DX9/D3DX9TextureCreate.h"

#include "Engine/Utils/ComReference.h"
#include <functional>
#include <vector>

namespace DXUtil {

namespace {

constexpr const char* kEnvironmentCubeFile = "Environment.dds";
// LoadTextureEx asks for this size whatever the file's own size is.
constexpr UINT kLoadExWidth = 512;
constexpr UINT kLoadExHeight = 256;

// Reads the whole file of the main storage and hands its bytes to create; false when
// the storage has no such file.
bool WithFileBytes(const char* name, const std::function<void(const std::vector<BYTE>&)>& create)
{
    std::vector<BYTE> bytes;
    const bool read = Storage::ReadWholeFile(*Storage::GetMainStorage(), name, bytes);
    if (read)
        create(bytes);
    return read;
}

} // namespace

// False is returned when the device has no render target 0 or a query fails; desc is then not to
// be relied on.
bool GetRenderTargetDesc(IDirect3DDevice9* device, D3DSURFACE_DESC* desc)
{
    ComReference<IDirect3DSurface9> target;
    if (FAILED(device->GetRenderTarget(0, target.Receive())) || !target)
        return false;
    return SUCCEEDED(target->GetDesc(desc));
}

IDirect3DTexture9* LoadTexture(const char* name)
{
    IDirect3DTexture9* texture = nullptr;
    // A missing file leaves the lambda uncalled and the result null, the same answer as a failed
    // creation, so callers have one case to test.
    WithFileBytes(name, [&](const std::vector<BYTE>& bytes) {
        // The pointer is reset on failure so that nothing the call may have written gets returned.
        if (FAILED(CDeviceManager::GetInstance()->CreateTextureFromFileInMemory(
                bytes.data(), static_cast<UINT>(bytes.size()), &texture)))
            texture = nullptr;
    });
    return texture;
}

IDirect3DTexture9* LoadTextureEx(const char* name, D3DXIMAGE_INFO* info)
{
    IDirect3DTexture9* texture = nullptr;
    // One mip level is requested, and D3DFMT_UNKNOWN takes the format from the file. Without the
    // file, info is left untouched.
    WithFileBytes(name, [&](const std::vector<BYTE>& bytes) {
        if (FAILED(CDeviceManager::GetInstance()->CreateTextureFromFileInMemoryEx(
                bytes.data(), static_cast<UINT>(bytes.size()), kLoadExWidth, kLoadExHeight, 1, D3DFMT_UNKNOWN,
                D3DX_DEFAULT, D3DX_DEFAULT, info, &texture)))
            texture = nullptr;
    });
    return texture;
}

// Loads the cube from one file with a fixed name; null means the file is missing or could not be
// turned into a cube.
IDirect3DCubeTexture9* LoadEnvironmentCubeTexture()
{
    IDirect3DCubeTexture9* texture = nullptr;
    WithFileBytes(kEnvironmentCubeFile, [&](const std::vector<BYTE>& bytes) {
        if (FAILED(CDeviceManager::GetInstance()->CreateCubeTextureFromFileInMemory(
                bytes.data(), static_cast<UINT>(bytes.size()), &texture)))
            texture = nullptr;
    });
    return texture;
}

} // namespace DXUtil
