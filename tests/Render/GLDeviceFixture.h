// The device every render test starts from: a back buffer of the test's size on the gl
// backend with a D24S8 depth surface, a scene begun, and the back buffer read back.
#pragma once

#include "Platform/D3D9.h"
#include "Platform/D3D9/D3D9Config.h"
#include "Platform/D3D9/D3D9WindowedDevice.h"
#include "support/GoldenImage.h"

#include <gtest/gtest.h>

#include <optional>

namespace RenderTest {

class GLDeviceFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        if (!TestSupport::GLReadyForTest())
            return;
        Platform::ResetReferenceDeviceConfig();
        Platform::GetReferenceDeviceConfig().renderBackend = Platform::RenderBackendKind::GL;
        ConfigureDevice(Platform::GetReferenceDeviceConfig());
        m_reference.emplace(
            Platform::WindowedDeviceDesc{.width = m_width, .height = m_height, .depthFormat = D3DFMT_D24S8});
        direct3D = m_reference->Direct3D();
        device = m_reference->Device();
        ASSERT_EQ(m_reference->Result(), D3D_OK);
        DeviceCreated();
        device->BeginScene();
    }

    void TearDown() override
    {
        m_reference.reset();
        Platform::ResetReferenceDeviceConfig();
    }

    // Lets a test change the configuration before the device is created.
    virtual void ConfigureDevice(Platform::ReferenceDeviceConfig&) {}

    // The back buffer after the scene ends.
    TestSupport::Image Frame()
    {
        device->EndScene();
        return TestSupport::ReadBackBuffer(device);
    }

    IDirect3D9* direct3D = nullptr;
    IDirect3DDevice9* device = nullptr;

protected:
    GLDeviceFixture(UINT width, UINT height) : m_width(width), m_height(height) {}

    // Runs once the device exists, before the scene begins.
    virtual void DeviceCreated() {}

private:
    UINT m_width;
    UINT m_height;
    std::optional<Platform::WindowedDevice> m_reference;
};

} // namespace RenderTest
