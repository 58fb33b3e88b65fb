/*
 * Exercises the IDirect3D9 object and device creation: what an adapter reports, which formats and
 * parameters are accepted, and how a device relates to the display mode, its swap chains and its
 * child objects. The fixture supplies direct3D, device and params; CreateDevice replaces the
 * device and leaves the filled-in parameters in params. Tests that edit the shared configuration
 * from GetReferenceDeviceConfig do so before the call that is expected to see the change. The last
 * test looks only at the text names of result codes.
 */
#include "Platform/D3D9/D3D9TestDevice.h"

#include "Platform/Win32/ErrorNames.h"

#include <cstring>

namespace {

using D3D9Test::Com;
using D3D9Test::DeviceTest;
using D3D9Test::WindowedParams;

using Direct3DTest = DeviceTest;

TEST(Direct3DCreate9, RefusesAnotherSdkVersion)
{
    // Needs no fixture. A version mismatch has no HRESULT to report it, so the null pointer is the
    // whole answer.
    EXPECT_EQ(Direct3DCreate9(31), nullptr);
}

TEST_F(Direct3DTest, DefaultConfigurationDescribesOneAdapter)
{
    EXPECT_EQ(direct3D->GetAdapterCount(), 1u);
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(direct3D->GetAdapterDisplayMode(0, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 1280u);
    EXPECT_EQ(mode.Height, 720u);
    EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
    // Adapter ordinals start at 0, so with one adapter 1 is the first ordinal out of range.
    EXPECT_EQ(direct3D->GetAdapterDisplayMode(1, &mode), D3DERR_INVALIDCALL);
    EXPECT_NE(direct3D->GetAdapterMonitor(0), nullptr);

    D3DADAPTER_IDENTIFIER9 identifier{};
    ASSERT_EQ(direct3D->GetAdapterIdentifier(0, 0, &identifier), D3D_OK);
    EXPECT_GT(std::strlen(identifier.Description), 0u);

    const UINT count = direct3D->GetAdapterModeCount(0, D3DFMT_R5G6B5);
    // Modes are counted per format and indexed 0 to count - 1. The assertion also guards the next
    // call, where a count of 0 would make count - 1 wrap around to a huge UINT.
    ASSERT_GT(count, 0u);
    ASSERT_EQ(direct3D->EnumAdapterModes(0, D3DFMT_R5G6B5, count - 1, &mode), D3D_OK);
    EXPECT_EQ(mode.Format, D3DFMT_R5G6B5);
    EXPECT_EQ(direct3D->EnumAdapterModes(0, D3DFMT_R5G6B5, count, &mode), D3DERR_INVALIDCALL);

    D3DCAPS9 caps{};
    ASSERT_EQ(direct3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_EQ(caps.VertexShaderVersion, D3DVS_VERSION(3, 0));
    EXPECT_EQ(caps.PixelShaderVersion, D3DPS_VERSION(3, 0));
    EXPECT_NE(caps.DevCaps2 & D3DDEVCAPS2_STREAMOFFSET, 0u);
    // Either bit would announce a limit on texture sizes, so both being clear means that sizes
    // other than powers of two are accepted without conditions.
    EXPECT_EQ(caps.TextureCaps & (D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_NONPOW2CONDITIONAL), 0u);
    D3DCAPS9 deviceCaps{};
    ASSERT_EQ(device->GetDeviceCaps(&deviceCaps), D3D_OK);
    // A byte comparison works because D3DCAPS9 consists of 4-byte members and has no padding; both
    // structures must hold the same values throughout.
    EXPECT_EQ(std::memcmp(&caps, &deviceCaps, sizeof caps), 0);
}

TEST_F(Direct3DTest, FormatChecksFollowTheConfiguration)
{
    // Each row is one query against an X8R8G8B8 display. Usage 0 asks for plain sampling, the
    // other usages for an additional ability. The same format can pass one query and fail another:
    // A8R8G8B8 is refused here only as a vertex texture.
    const struct {
        DWORD usage;
        D3DRESOURCETYPE type;
        D3DFORMAT format;
        HRESULT expected;
    } cases[] = {
        {0, D3DRTYPE_TEXTURE, D3DFMT_DXT1, D3D_OK},
        {0, D3DRTYPE_TEXTURE, D3DFMT_P8, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_X8R8G8B8, D3D_OK},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_DXT5, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24S8, D3D_OK},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D32, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_QUERY_VERTEXTEXTURE, D3DRTYPE_TEXTURE, D3DFMT_R32F, D3D_OK},
        {D3DUSAGE_QUERY_VERTEXTEXTURE, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, D3DERR_NOTAVAILABLE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(direct3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, c.usage, c.type, c.format),
                  c.expected)
            << "usage " << c.usage << " format " << c.format;

    EXPECT_EQ(direct3D->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, FALSE), D3D_OK);
    // The first format is the display's, the second the back buffer's. Alpha is accepted in a back
    // buffer, as the line before shows, but not in a display mode.
    EXPECT_EQ(direct3D->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, FALSE),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(
        direct3D->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_D16),
        D3D_OK);
    DWORD levels = 0;
    EXPECT_EQ(direct3D->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE,
                                                   D3DMULTISAMPLE_NONMASKABLE, &levels),
              D3D_OK);
    // This is a count of quality levels, so the usable quality values run from 0 to 3.
    EXPECT_EQ(levels, 4u);
    EXPECT_EQ(direct3D->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE,
                                                   D3DMULTISAMPLE_8_SAMPLES, &levels),
              D3DERR_NOTAVAILABLE);
}

TEST_F(Direct3DTest, CreateDeviceChecksItsParametersAndFillsDefaults)
{
    // Zero sizes, an unknown format and a count of 0 all ask the device to choose. The size comes
    // from the window's client area, the format from the desktop mode and the count becomes 1; the
    // results are read from params, since windowed itself is not looked at again.
    D3DPRESENT_PARAMETERS windowed = WindowedParams(0, 0);
    windowed.BackBufferFormat = D3DFMT_UNKNOWN;
    windowed.BackBufferCount = 0;
    ASSERT_EQ(CreateDevice(windowed), D3D_OK);
    EXPECT_EQ(params.BackBufferWidth, 1280u);
    EXPECT_EQ(params.BackBufferHeight, 720u);
    EXPECT_EQ(params.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(params.BackBufferCount, 1u);

    D3DPRESENT_PARAMETERS fullScreen = WindowedParams(1024, 768);
    fullScreen.Windowed = FALSE;
    EXPECT_EQ(CreateDevice(fullScreen), D3D_OK);
    // Full screen needs a size the adapter can display. Only the width differs from the accepted
    // 1024x768, so 1000x768 is what gets refused.
    fullScreen.BackBufferWidth = 1000;
    EXPECT_EQ(CreateDevice(fullScreen), D3DERR_INVALIDCALL);

    // A windowed 16-bit back buffer on a 32-bit desktop is converted when presented.
    D3DPRESENT_PARAMETERS sixteenBit = WindowedParams();
    sixteenBit.BackBufferFormat = D3DFMT_R5G6B5;
    sixteenBit.SwapEffect = D3DSWAPEFFECT_COPY;
    EXPECT_EQ(CreateDevice(sixteenBit), D3D_OK);

    D3DPRESENT_PARAMETERS badDepth = WindowedParams();
    // D32 is the depth format that CheckDeviceFormat reports as D3DERR_NOTAVAILABLE; as a creation
    // parameter it gives D3DERR_INVALIDCALL instead.
    badDepth.AutoDepthStencilFormat = D3DFMT_D32;
    EXPECT_EQ(CreateDevice(badDepth), D3DERR_INVALIDCALL);
    EXPECT_EQ(CreateDevice(WindowedParams(), 0), D3DERR_INVALIDCALL); // no vertex processing chosen

    // Clears one capability bit and leaves the others. direct3D already exists, so the test also
    // relies on CreateDevice consulting the configuration at the time of the call. Software vertex
    // processing does not depend on this bit.
    Platform::GetReferenceDeviceConfig().adapters[0].caps.DevCaps &= ~D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    EXPECT_EQ(CreateDevice(WindowedParams(), D3DCREATE_HARDWARE_VERTEXPROCESSING), D3DERR_INVALIDCALL);
    EXPECT_EQ(CreateDevice(WindowedParams(), D3DCREATE_SOFTWARE_VERTEXPROCESSING), D3D_OK);
    Com<IDirect3D9> owner;
    ASSERT_EQ(device->GetDirect3D(&owner), D3D_OK);
    EXPECT_EQ(owner.get(), direct3D.get());
}

// Follows one adapter through desktop, full screen, windowed, full screen and release. The width
// goes 1280, 1024, 1280, 1024, 1280, so both Reset and the end of the device have to put the
// desktop mode back.
TEST_F(Direct3DTest, FullScreenDeviceSetsTheAdaptersDisplayModeUntilItGoes)
{
    D3DPRESENT_PARAMETERS fullScreen = WindowedParams(1024, 768);
    fullScreen.Windowed = FALSE;
    fullScreen.BackBufferFormat = D3DFMT_R5G6B5;
    ASSERT_EQ(CreateDevice(fullScreen), D3D_OK);
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(direct3D->GetAdapterDisplayMode(0, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 1024u);
    EXPECT_EQ(mode.Height, 768u);
    EXPECT_EQ(mode.Format, D3DFMT_R5G6B5);
    ASSERT_EQ(device->GetDisplayMode(0, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 1024u);

    params = WindowedParams();
    ASSERT_EQ(device->Reset(&params), D3D_OK);
    direct3D->GetAdapterDisplayMode(0, &mode);
    EXPECT_EQ(mode.Width, 1280u);
    ASSERT_EQ(device->Reset(&fullScreen), D3D_OK);
    direct3D->GetAdapterDisplayMode(0, &mode);
    EXPECT_EQ(mode.Width, 1024u);
    // This is the smart pointer's Reset, which drops the device, not IDirect3DDevice9::Reset as
    // called above.
    device.Reset();
    direct3D->GetAdapterDisplayMode(0, &mode);
    EXPECT_EQ(mode.Width, 1280u);
    EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
}

TEST_F(Direct3DTest, WindowClientSizeComesFromTheConfiguration)
{
    // Replaces the source of the window size. A back buffer of 0x0 then takes 800x500 in place of
    // the default 1280x720.
    Platform::GetReferenceDeviceConfig().windowClientSize = [](HWND, UINT& width, UINT& height) {
        width = 800;
        height = 500;
        return true;
    };
    ASSERT_EQ(CreateDevice(WindowedParams(0, 0)), D3D_OK);
    EXPECT_EQ(params.BackBufferWidth, 800u);
    EXPECT_EQ(params.BackBufferHeight, 500u);
}

TEST_F(Direct3DTest, AdapterGroupDeviceHasASwapChainPerHead)
{
    auto& config = Platform::GetReferenceDeviceConfig();
    // Describes two adapters as one group: the master, ordinal 0, states that the group has two
    // members, and the second names 0 as its master and takes position 1 in the group.
    config.adapters.push_back(Platform::ReferenceDeviceConfig::DefaultAdapter(1));
    config.adapters[0].caps.NumberOfAdaptersInGroup = 2;
    config.adapters[1].caps.MasterAdapterOrdinal = 0;
    config.adapters[1].caps.AdapterOrdinalInGroup = 1;
    // A new object is made after the edit, and the adapter count of 2 is checked on it.
    direct3D.Attach(Direct3DCreate9(D3D_SDK_VERSION));
    ASSERT_EQ(direct3D->GetAdapterCount(), 2u);
    EXPECT_NE(direct3D->GetAdapterMonitor(0), direct3D->GetAdapterMonitor(1));

    // An adapter-group device reads an array with one element per head, in group order. The
    // different sizes let the back buffer check below tell the heads apart.
    D3DPRESENT_PARAMETERS heads[2] = {WindowedParams(1024, 768, false), WindowedParams(800, 600, false)};
    for (auto& head : heads)
        head.Windowed = FALSE;
    Com<IDirect3DDevice9> group;
    ASSERT_EQ(direct3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr,
                                     D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_ADAPTERGROUP_DEVICE,
                                     heads, &group),
              D3D_OK);
    EXPECT_EQ(group->GetNumberOfSwapChains(), 2u);
    Com<IDirect3DSurface9> second;
    ASSERT_EQ(group->GetBackBuffer(1, 0, D3DBACKBUFFER_TYPE_MONO, &second), D3D_OK);
    D3DSURFACE_DESC desc{};
    second->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 800u);
    Com<IDirect3DSwapChain9> chain;
    // Two heads give swap chains 0 and 1, so index 2 is just past the end.
    EXPECT_EQ(group->GetSwapChain(2, &chain), D3DERR_INVALIDCALL);

    // The device's Present shows every head; each head's front buffer is its own.
    ASSERT_EQ(group->ColorFill(second.get(), nullptr, D3DCOLOR_XRGB(0, 200, 0)), D3D_OK);
    ASSERT_EQ(group->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    Com<IDirect3DSurface9> shot;
    // GetFrontBufferData needs an A8R8G8B8 destination. This one is larger than the 800x600 head,
    // and only the top left pixel is compared.
    ASSERT_EQ(group->CreateOffscreenPlainSurface(1280, 720, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, &shot, nullptr),
              D3D_OK);
    ASSERT_EQ(group->GetFrontBufferData(1, shot.get()), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(shot->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // D3DCOLOR_XRGB sets alpha to 255, so the expected pixel is 0xFF00C800.
    EXPECT_EQ(static_cast<const DWORD*>(locked.pBits)[0], D3DCOLOR_XRGB(0, 200, 0));
    shot->UnlockRect();
    // One Present call counts once, although it shows two heads.
    EXPECT_EQ(Platform::GetDeviceStats(group.get()).presents, 1u);
    // Only the group's master adapter makes such a device.
    Com<IDirect3DDevice9> refused;
    EXPECT_EQ(direct3D->CreateDevice(1, D3DDEVTYPE_HAL, nullptr,
                                     D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_ADAPTERGROUP_DEVICE,
                                     heads, &refused),
              D3DERR_INVALIDCALL);
}

TEST_F(Direct3DTest, DeviceOutlivesTheApplicationsReferenceWhileChildrenLive)
{
    // Raw pointers are used so that the exact reference counts can be read from Release.
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    IDirect3DDevice9* raw = device.get();
    // The additional reference keeps raw valid while the fixture's pointer lets go.
    raw->AddRef();
    device.Reset();
    EXPECT_EQ(raw->Release(), 1u); // the texture's reference
    IDirect3DDevice9* owner = nullptr;
    ASSERT_EQ(texture->GetDevice(&owner), D3D_OK);
    EXPECT_EQ(owner, raw);
    // GetDevice added a reference; unless it is returned, the device would outlive the texture.
    owner->Release();
    // The texture held the last reference to the device, so raw must not be used after this.
    EXPECT_EQ(texture->Release(), 0u);
}

TEST(ErrorNamesD3D9, NamesTheDeviceCodes)
{
    EXPECT_STREQ(DXGetErrorStringA(D3DERR_DEVICEREMOVED), "D3DERR_DEVICEREMOVED");
    EXPECT_STREQ(DXGetErrorStringA(D3DERR_NOTAVAILABLE), "D3DERR_NOTAVAILABLE");
    // S_PRESENT_OCCLUDED is a success code, so the lookup cannot be limited to failures.
    EXPECT_STREQ(DXGetErrorStringA(S_PRESENT_OCCLUDED), "S_PRESENT_OCCLUDED");
}

} // namespace
