// Which backend a device gets when OpenGL cannot start: a hardware device gets none and
// is not created; the null backend is only ever chosen. Run in a child process whose EGL
// finds no vendor library, since a process makes its GL context once.
#include "Platform/ChildProcessHelper.h"
#include "Platform/D3D9/D3D9Config.h"
#include "Platform/D3D9/D3D9WindowedDevice.h"

#include <gtest/gtest.h>

namespace {

using Platform::RenderBackendKind;

HRESULT CreateDeviceWith(RenderBackendKind backend, D3DDEVTYPE type)
{
    Platform::ResetReferenceDeviceConfig();
    Platform::GetReferenceDeviceConfig().renderBackend = backend;
    IDirect3D9* direct3D = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS params = Platform::WindowedPresentParams({});
    IDirect3DDevice9* device = nullptr;
    const HRESULT hr = direct3D->CreateDevice(D3DADAPTER_DEFAULT, type, nullptr,
                                              D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device);
    EXPECT_EQ(device != nullptr, SUCCEEDED(hr));
    if (device != nullptr)
        device->Release();
    direct3D->Release();
    Platform::ResetReferenceDeviceConfig();
    return hr;
}

const TestSupport::ChildProcessBody kWithoutOpenGLChild("RenderBackendWithoutOpenGL", [] {
    EXPECT_EQ(CreateDeviceWith(RenderBackendKind::Automatic, D3DDEVTYPE_HAL), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(CreateDeviceWith(RenderBackendKind::GL, D3DDEVTYPE_HAL), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(CreateDeviceWith(RenderBackendKind::Automatic, D3DDEVTYPE_REF), D3D_OK);
    EXPECT_EQ(CreateDeviceWith(RenderBackendKind::Null, D3DDEVTYPE_HAL), D3D_OK);
});

TEST(D3D9RenderBackendChoice, WithoutOpenGLOnlyTheChosenNullBackendMakesAHardwareDevice)
{
    PROCESS_INFORMATION child = ChildProcessTest::StartChild(
        "RenderBackendWithoutOpenGL", {{"__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent.json"}});
    EXPECT_EQ(ChildProcessTest::FinishChild(child), 0u);
}

} // namespace
