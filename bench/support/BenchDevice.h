// A windowed 640x480 reference device handed to the device manager, for benchmarks that
// go through the manager; destroying it destroys the manager too.
#pragma once

#include "Engine/Graphics/DeviceManager.h"
#include "Platform/D3D9.h"

#include <cstdlib>

namespace BenchSupport {

class ManagedDevice {
public:
    ManagedDevice()
    {
        m_pDirect3D = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS params{};
        params.BackBufferWidth = 640;
        params.BackBufferHeight = 480;
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
        params.BackBufferCount = 1;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.Windowed = TRUE;
        if (m_pDirect3D == nullptr ||
            FAILED(m_pDirect3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                             D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &m_pDevice)))
            std::abort();
        CDeviceManager::GetInstance()->SetDevice(m_pDevice);
    }
    ~ManagedDevice()
    {
        CDeviceManager::DestroyInstance();
        m_pDevice->Release();
        m_pDirect3D->Release();
    }
    ManagedDevice(const ManagedDevice&) = delete;
    ManagedDevice& operator=(const ManagedDevice&) = delete;

    IDirect3DDevice9* Device() const { return m_pDevice; }

private:
    IDirect3D9* m_pDirect3D = nullptr;
    IDirect3DDevice9* m_pDevice = nullptr;
};

} // namespace BenchSupport
