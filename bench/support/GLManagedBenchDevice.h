// A gl bench device with the device manager over it, as the engine's renderers draw;
// the buffer and device managers go with it.
#pragma once

#include "Engine/Graphics/BufferManager.h"
#include "Engine/Graphics/DeviceManager.h"
#include "support/GLBenchDevice.h"

namespace BenchSupport {

class GLManagedBenchDevice : public GLBenchDevice {
public:
    GLManagedBenchDevice(UINT width, UINT height) : GLBenchDevice(width, height)
    {
        CDeviceManager::GetInstance()->SetDevice(Device());
    }
    ~GLManagedBenchDevice()
    {
        CVertexBufferManager::DestroyInstance();
        CIndexBufferManager::DestroyInstance();
        CDeviceManager::DestroyInstance();
    }
    GLManagedBenchDevice(const GLManagedBenchDevice&) = delete;
    GLManagedBenchDevice& operator=(const GLManagedBenchDevice&) = delete;
};

} // namespace BenchSupport
