// A reference device for the D3DX image tests, with a configurable adapter.
#pragma once

#include "Platform/D3D9.h"
#include "Platform/D3D9/D3D9Config.h"

#include <gtest/gtest.h>

#include <functional>

namespace ImageTestUtil {

class TestDevice {
public:
    explicit TestDevice(const std::function<void(Platform::ReferenceAdapterConfig&)>& configure = {})
    {
        Platform::ReferenceDeviceConfig config = Platform::ReferenceDeviceConfig::Default();
        if (configure)
            configure(config.adapters[0]);
        Platform::SetReferenceDeviceConfig(config);
        m_d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = 64;
        pp.BackBufferHeight = 64;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.Windowed = TRUE;
        if (m_d3d != nullptr)
            m_d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                                &m_device);
        EXPECT_NE(m_device, nullptr);
    }
    ~TestDevice()
    {
        if (m_device != nullptr)
            m_device->Release();
        if (m_d3d != nullptr)
            m_d3d->Release();
        Platform::ResetReferenceDeviceConfig();
    }
    TestDevice(const TestDevice&) = delete;
    TestDevice& operator=(const TestDevice&) = delete;

    IDirect3DDevice9* operator->() const { return m_device; }
    IDirect3DDevice9* Get() const { return m_device; }

private:
    IDirect3D9* m_d3d = nullptr;
    IDirect3DDevice9* m_device = nullptr;
};

} // namespace ImageTestUtil
