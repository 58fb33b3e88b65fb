// The device the fuzz targets draw on: a 64 x 64 windowed reference device, made once
// when the target starts. The layer's targets take it as it is; the engine's targets
// also hand it to the device manager.
#pragma once

#include "Engine/Graphics/DeviceManager.h"
#include "Platform/D3D9.h"
#include "Platform/D3D9/D3D9Config.h"
#include "Platform/D3D9/D3D9WindowedDevice.h"

#include <utility>

namespace FuzzSupport {

// Kept for the whole run (held here so the leak checker sees them in use).
inline IDirect3D9* direct3D = nullptr;
inline IDirect3DDevice9* device = nullptr;

// For LLVMFuzzerInitialize of a target of the layer alone, on the adapters the layer
// describes by default. Without a device the targets go on with a null one.
inline void CreateReferenceDevice()
{
    direct3D = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS params = Platform::WindowedPresentParams({.width = 64, .height = 64});
    if (direct3D != nullptr)
        direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                               D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device);
}

// The same on adapters as `config` describes them.
inline void CreateReferenceDevice(Platform::ReferenceDeviceConfig config)
{
    Platform::SetReferenceDeviceConfig(std::move(config));
    CreateReferenceDevice();
}

// For LLVMFuzzerInitialize of a target of the engine: the reference device, also made
// the device manager's.
inline void CreateDevice()
{
    CreateReferenceDevice();
    CDeviceManager::GetInstance()->SetDevice(device);
}

} // namespace FuzzSupport
