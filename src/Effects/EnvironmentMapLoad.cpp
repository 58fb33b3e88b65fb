// Environment map images: a DDS cube file, or a sphere map whose record's images
// also fill the six faces of a cube.
#include "Engine/Effects/EnvironmentMap.h"

#include "Engine/Effects/MapFormats.h"
#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "MapLoading.h"
#include "Platform/D3DX9Tex.h"
#include "Platform/Win32/ErrorNames.h"

#include "Engine/Utils/ComReference.h"
#include <algorithm>
#include <cctype>

namespace {

constexpr const char* kSourcePath = "src/Effects/EnvironmentMapLoad.cpp";
// Fixed numbers for the "line" part of the log messages; unlike __LINE__, they do not move when
// the code does.
constexpr unsigned kLineFrameFailed = 1095;
constexpr unsigned kLineFaceFailed = 1121;
constexpr int kFaceCount = 6;

// Returns the part after the last dot without the dot, so "sky.dds" gives "DDS". A name without a
// dot gives an empty string.
std::string UpperExtension(const std::string& name)
{
    const size_t dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return extension;
}

} // namespace

// A DDS file returns null even on success, because its cube is handed over through the cube table
// under m_Name and not as a 2D texture. Other images go to LoadFace until the cube is complete.
IDirect3DTexture9* EnvironmentMap::Load(IDirect3DDevice9* device, const void* data, UINT size,
                                        const MapLoadInfo& info)
{
    if (UpperExtension(info.name) == "DDS") {
        // The table takes a reference of its own.
        ComReference<IDirect3DCubeTexture9> cube;
        if (SUCCEEDED(D3DXCreateCubeTextureFromFileInMemory(device, data, size, cube.Receive()))) {
            CountLoadedMapTexture(cube.Get());
            RegisterMapTexture(info.name, cube.Get());
            AddCubeTexture(m_Name, cube.Get());
        }
        return nullptr;
    }
    if (m_bCubeComplete)
        return nullptr;
    return LoadFace(device, data, size, info);
}

// The images of a record are expected one by one, starting at index 0. With more than six, image 0
// is just the sphere frame and images 1 to 6 fill faces 0 to 5. With six or fewer, image 0 serves
// as both the frame and face 0. A non-null result can come from image 0 alone.
IDirect3DTexture9* EnvironmentMap::LoadFace(IDirect3DDevice9* device, const void* data, UINT size,
                                            const MapLoadInfo& info)
{
    const D3DFORMAT format = ChooseOpaqueMapFormat(device);
    const bool separateFrame = info.textureCount > UINT(kFaceCount);
    IDirect3DTexture9* frame = nullptr;
    if (info.textureIndex == 0) {
        const HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(
            device, data, size, info.width, info.height, 1, 0, format, D3DPOOL_MANAGED, GetMapTextureFilter(),
            D3DX_DEFAULT, 0, nullptr, nullptr, &frame);
        if (FAILED(hr)) {
            LogPrintf("Error in %s, line %u\n", kSourcePath, kLineFrameFailed);
            LogPrintf("Error creating EnvironmentMap %s: %s\n", m_Name.c_str(), DXGetErrorStringA(hr));
            frame = nullptr;
        } else {
            CDeviceManager::GetInstance()->AddLoadedTextureMemory(
                CDeviceManager::GetTextureMemorySize(frame));
        }
        // Leaves before the cube exists, so the first face image, not the frame, sets its edge
        // length.
        if (separateFrame)
            return frame;
    }
    if (!m_pCubeTexture && !CreateCube(device, info.width, format)) {
        if (frame != nullptr)
            frame->Release(); // no frame comes back without its cube
        return nullptr;
    }
    const int face = int(info.textureIndex) - (separateFrame ? 1 : 0);
    // Names beyond the six faces have no face to fill.
    if (face >= 0 && face < kFaceCount) {
        ComReference<IDirect3DSurface9> surface;
        // The face number is used directly as D3DCUBEMAP_FACES, so the images have to come in the
        // order +X, -X, +Y, -Y, +Z, -Z.
        HRESULT hr = m_pCubeTexture->GetCubeMapSurface(D3DCUBEMAP_FACES(face), 0, surface.Receive());
        if (SUCCEEDED(hr))
            hr = D3DXLoadSurfaceFromFileInMemory(surface.Get(), nullptr, nullptr, data, size, nullptr,
                                                 D3DX_DEFAULT, 0, nullptr);
        // A face that fails to load is logged but does not stop the rest; the cube can still be
        // completed.
        if (FAILED(hr)) {
            LogPrintf("Error in %s, line %u\n", kSourcePath, kLineFaceFailed);
            LogPrintf("Error: %s\n", DXGetErrorStringA(hr));
        }
        // Reaching the last face is what completes the cube and publishes it under m_Name. A
        // record that ends earlier leaves the cube out of the table.
        if (face == kFaceCount - 1) {
            m_bCubeComplete = true;
            AddCubeTexture(m_Name, m_pCubeTexture.Get());
        }
    }
    return frame;
}

bool EnvironmentMap::CreateCube(IDirect3DDevice9* device, UINT edge, D3DFORMAT format)
{
    if (FAILED(
            D3DXCreateCubeTexture(device, edge, 1, 0, format, D3DPOOL_MANAGED, m_pCubeTexture.Receive()))) {
        m_pCubeTexture.Reset();
        LogPrintf("Warning: Can't create cube environment map!\n");
        // The flag also means that no more faces are wanted: after a failure Load returns early
        // for the remaining images, instead of trying and warning again for each.
        m_bCubeComplete = true;
        return false;
    }
    CDeviceManager::GetInstance()->AddCreatedTextureMemory(
        CDeviceManager::GetCubeTextureMemorySize(m_pCubeTexture.Get()));
    RegisterMapTexture(m_Name, m_pCubeTexture.Get());
    return true;
}
