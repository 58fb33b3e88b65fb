// A windowed 640x480 reference device handed to the device manager, for benchmarks that
// go through the manager; destroying it destroys the manager too.
#pragma once

#include "Engine/Graphics/DeviceManager.h"
#include "Platform/D3D9.h"
#include "Platform/D3D9/D3D9WindowedDevice.h"

#include <cstdlib>

namespace BenchSupport {

class ManagedDevice {
public:
    ManagedDevice() : m_reference(Platform::WindowedDeviceDesc{.width = 640, .height = 480})
    {
        if (FAILED(m_reference.Result()))
            std::abort();
        CDeviceManager::GetInstance()->SetDevice(m_reference.Device());
    }
    // The manager goes before the device it holds.
    ~ManagedDevice() { CDeviceManager::DestroyInstance(); }
    ManagedDevice(const ManagedDevice&) = delete;
    ManagedDevice& operator=(const ManagedDevice&) = delete;

    IDirect3DDevice9* Device() const { return m_reference.Device(); }

private:
    Platform::WindowedDevice m_reference;
};

} // namespace BenchSupport
