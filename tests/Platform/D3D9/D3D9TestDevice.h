// Shared set-up of the reference-device tests: a windowed 640x480 device with an
// automatic D24S8 depth surface on the default configuration.
#pragma once

#include "Platform/D3D9.h"
#include "Platform/D3D9/D3D9Config.h"
#include "Platform/D3D9/D3D9TestHooks.h"
#include "Platform/D3D9/D3D9WindowedDevice.h"

#include <gtest/gtest.h>

namespace D3D9Test {

// Releases a COM pointer at the end of a scope.
template <typename T> class Com {
public:
    Com() = default;
    explicit Com(T* object) : m_object(object) {}
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    ~Com() { Reset(); }
    void Attach(T* object)
    {
        Reset();
        m_object = object;
    }
    void Reset()
    {
        if (m_object != nullptr)
            m_object->Release();
        m_object = nullptr;
    }
    // For an out-parameter: drops what was held first.
    T** operator&()
    {
        Reset();
        return &m_object;
    }
    T* operator->() const { return m_object; }
    T* get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};

// Without the automatic depth surface the format stays D24S8, so a test can turn it on.
inline D3DPRESENT_PARAMETERS WindowedParams(UINT width = 640, UINT height = 480, bool autoDepth = true)
{
    D3DPRESENT_PARAMETERS params =
        Platform::WindowedPresentParams({.width = width,
                                         .height = height,
                                         .depthFormat = D3DFMT_D24S8,
                                         .presentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE});
    params.EnableAutoDepthStencil = autoDepth ? TRUE : FALSE;
    return params;
}

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::ResetReferenceDeviceConfig();
        Platform::GetD3D9TestHooks().Reset();
        ASSERT_EQ(CreateDevice(), D3D_OK);
    }
    void TearDown() override
    {
        device.Reset();
        direct3D.Reset();
        Platform::GetD3D9TestHooks().Reset();
        Platform::ResetReferenceDeviceConfig();
    }

    // (Re)creates the Direct3D object from the current configuration and a device.
    HRESULT CreateDevice(D3DPRESENT_PARAMETERS presentParams = WindowedParams(),
                         DWORD behavior = D3DCREATE_HARDWARE_VERTEXPROCESSING)
    {
        device.Reset();
        direct3D.Reset();
        direct3D.Attach(Direct3DCreate9(D3D_SDK_VERSION));
        params = presentParams;
        return direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, behavior, &params,
                                      &device);
    }

    Com<IDirect3D9> direct3D;
    Com<IDirect3DDevice9> device;
    D3DPRESENT_PARAMETERS params{};
};

} // namespace D3D9Test
