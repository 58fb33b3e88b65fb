// A reference device for the D3DX image tests, with a configurable adapter.
#pragma once

#include "Platform/D3D9.h"
#include "Platform/D3D9/D3D9Config.h"
#include "Platform/D3D9/D3D9WindowedDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace ImageTestUtil {

// Owns one 64 x 64 windowed device for a test. The adapter configuration goes through free
// functions, not a member, so it reaches beyond this object until the destructor resets it.
class TestDevice {
public:
    explicit TestDevice(const std::function<void(Platform::ReferenceAdapterConfig&)>& configure = {})
    {
        Platform::ReferenceDeviceConfig config = Platform::ReferenceDeviceConfig::Default();
        if (configure)
            configure(config.adapters[0]);
        // Set before the device is created, so that it starts with the limits and formats that
        // configure edited.
        Platform::SetReferenceDeviceConfig(config);
        m_reference.emplace(Platform::WindowedDeviceDesc{.width = 64, .height = 64});
        m_device = m_reference->Device();
        EXPECT_NE(m_device, nullptr);
    }
    ~TestDevice()
    {
        // The device goes first, so the configuration is not reset under a live one.
        m_reference.reset();
        Platform::ResetReferenceDeviceConfig();
    }
    TestDevice(const TestDevice&) = delete;
    TestDevice& operator=(const TestDevice&) = delete;

    IDirect3DDevice9* operator->() const { return m_device; }
    IDirect3DDevice9* Get() const { return m_device; }

private:
    std::optional<Platform::WindowedDevice> m_reference;
    // Borrowed from m_reference, so it is not released here.
    IDirect3DDevice9* m_device = nullptr;
};

} // namespace ImageTestUtil
