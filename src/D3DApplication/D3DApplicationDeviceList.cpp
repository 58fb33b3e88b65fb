// The adapter table: every adapter with its HAL device and the full-screen modes the
// device can run, each with its vertex processing and depth-stencil format.
#include "Engine/D3DApplication/D3DApplication.h"

#include <algorithm>
#include <cstring>

namespace {

// Display formats whose modes are listed, in this order.
constexpr D3DFORMAT kModeFormats[] = {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8};

// Capacities of the working lists of one adapter.
constexpr size_t kMaxWorkingModes = 100;
constexpr size_t kMaxAdapterFormats = 20;

// Full-screen modes smaller than this are not offered.
constexpr UINT kMinModeWidth = 640;
constexpr UINT kMinModeHeight = 480;

// Depth-stencil formats, deepest first, with the most depth and stencil bits a
// request may ask for to be served by each.
struct DepthStencilChoice {
    D3DFORMAT format;
    DWORD maxMinDepthBits;
    DWORD maxMinStencilBits;
};
constexpr DepthStencilChoice kDepthStencilChoices[] = {
    {D3DFMT_D32, 32, 0},     {D3DFMT_D24X8, 24, 0}, {D3DFMT_D24S8, 24, 8},
    {D3DFMT_D24X4S4, 24, 4}, {D3DFMT_D16, 16, 0},   {D3DFMT_D15S1, 15, 1},
};

// What one adapter format can do on the device.
struct AdapterFormatInfo {
    D3DFORMAT format = D3DFMT_UNKNOWN;
    bool confirmed = false;
    DWORD behavior = 0;
    D3DFORMAT depthStencilFormat = D3DFMT_UNKNOWN;
};

// Width ascending, then height ascending, then format descending, so that
// D3DFMT_R5G6B5 comes before D3DFMT_X8R8G8B8 of the same size.
bool ModeSortCompare(const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b)
{
    if (a.Width != b.Width)
        return a.Width < b.Width;
    if (a.Height != b.Height)
        return a.Height < b.Height;
    return a.Format > b.Format;
}

// A short list of fixed capacity; an entry beyond it is dropped.
template <typename T, size_t Capacity> class BoundedList {
public:
    bool Add(const T& item)
    {
        if (m_count == Capacity)
            return false;
        m_items[m_count++] = item;
        return true;
    }
    T* begin() { return m_items; }
    T* end() { return m_items + m_count; }
    size_t size() const { return m_count; }
    T& operator[](size_t index) { return m_items[index]; }

private:
    T m_items[Capacity]{};
    size_t m_count = 0;
};

using WorkingModes = BoundedList<D3DDISPLAYMODE, kMaxWorkingModes>;
using AdapterFormats = BoundedList<AdapterFormatInfo, kMaxAdapterFormats>;

bool HasFormat(AdapterFormats& formats, D3DFORMAT format)
{
    return std::any_of(formats.begin(), formats.end(),
                       [format](const AdapterFormatInfo& info) { return info.format == format; });
}

bool HasMode(WorkingModes& modes, const D3DDISPLAYMODE& mode)
{
    return std::any_of(modes.begin(), modes.end(), [&mode](const D3DDISPLAYMODE& kept) {
        return kept.Width == mode.Width && kept.Height == mode.Height && kept.Format == mode.Format;
    });
}

// The distinct modes of at least 640 x 480 in the listed formats, refresh rates
// ignored, sorted; each kept mode's format joins the adapter formats.
void CollectModes(IDirect3D9* d3d, UINT ordinal, WorkingModes& modes, AdapterFormats& formats)
{
    for (D3DFORMAT format : kModeFormats) {
        const UINT count = d3d->GetAdapterModeCount(ordinal, format);
        for (UINT index = 0; index < count; ++index) {
            D3DDISPLAYMODE mode{};
            if (FAILED(d3d->EnumAdapterModes(ordinal, format, index, &mode)))
                continue;
            if (mode.Width < kMinModeWidth || mode.Height < kMinModeHeight || HasMode(modes, mode))
                continue;
            mode.RefreshRate = 0;
            if (!modes.Add(mode))
                continue;
            if (!HasFormat(formats, mode.Format))
                formats.Add({mode.Format});
        }
    }
    std::sort(modes.begin(), modes.end(), ModeSortCompare);
}

DWORD PixelShaderVersion(const D3DCAPS9& caps)
{
    return D3DSHADER_VERSION_MAJOR(caps.PixelShaderVersion) * 10 +
           D3DSHADER_VERSION_MINOR(caps.PixelShaderVersion);
}

} // namespace

bool CD3DApplication::FindDepthStencilFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                                             D3DFORMAT* depthStencilFormat)
{
    for (const DepthStencilChoice& choice : kDepthStencilChoices) {
        if (m_dwMinDepthBits > choice.maxMinDepthBits || m_dwMinStencilBits > choice.maxMinStencilBits)
            continue;
        if (SUCCEEDED(m_pD3D->CheckDeviceFormat(adapter, deviceType, adapterFormat, D3DUSAGE_DEPTHSTENCIL,
                                                D3DRTYPE_SURFACE, choice.format)) &&
            SUCCEEDED(m_pD3D->CheckDepthStencilMatch(adapter, deviceType, adapterFormat, adapterFormat,
                                                     choice.format))) {
            *depthStencilFormat = choice.format;
            return true;
        }
    }
    return false;
}

namespace {

// Confirms each adapter format on the HAL device: the first vertex processing the
// application accepts (hardware first when the device has hardware transform and
// lighting and, where required, hardware vertex shaders), and a depth-stencil
// format when the application uses a depth buffer.
void ConfirmAdapterFormats(CD3DApplication& app, UINT ordinal, D3DCAPS9& caps, AdapterFormats& formats)
{
    const bool hardwareVertexProcessing =
        (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0 &&
        (!app.m_bHardwareVertexShadersRequired || D3DSHADER_VERSION_MAJOR(caps.VertexShaderVersion) != 0);
    for (AdapterFormatInfo& info : formats) {
        info.confirmed = false;
        if (FAILED(app.m_pD3D->CheckDeviceType(ordinal, D3DDEVTYPE_HAL, info.format, info.format, FALSE)))
            continue;
        if (hardwareVertexProcessing &&
            SUCCEEDED(app.ConfirmDevice(&caps, D3DCREATE_HARDWARE_VERTEXPROCESSING, info.format))) {
            info.behavior = D3DCREATE_HARDWARE_VERTEXPROCESSING;
            info.confirmed = true;
        } else if (SUCCEEDED(app.ConfirmDevice(&caps, D3DCREATE_SOFTWARE_VERTEXPROCESSING, info.format))) {
            info.behavior = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
            info.confirmed = true;
        }
        if (info.confirmed && app.m_bUseDepthBuffer &&
            !app.FindDepthStencilFormat(ordinal, D3DDEVTYPE_HAL, info.format, &info.depthStencilFormat))
            info.confirmed = false;
    }
}

} // namespace

// Fills the next free adapter record from Direct3D adapter `ordinal`; the record
// is kept only when the adapter has a usable device.
void CD3DApplication::ListAdapter(UINT ordinal)
{
    D3DAdapterInfo& adapter = m_Adapters[m_dwNumAdapters];
    std::memset(&adapter, 0, sizeof adapter);
    adapter.AdapterOrdinal = ordinal;
    m_pD3D->GetAdapterIdentifier(ordinal, 0, &adapter.d3dAdapterIdentifier);
    m_pD3D->GetAdapterDisplayMode(ordinal, &adapter.d3ddmDesktop);

    AdapterFormats formats;
    formats.Add({adapter.d3ddmDesktop.Format});
    WorkingModes modes;
    CollectModes(m_pD3D, ordinal, modes, formats);

    D3DDeviceInfo& device = adapter.devices[0];
    device.DeviceType = D3DDEVTYPE_HAL;
    m_pD3D->GetDeviceCaps(ordinal, D3DDEVTYPE_HAL, &device.d3dCaps);
    device.strDesc = "HAL";
    device.MultiSampleType = D3DMULTISAMPLE_NONE;
    if (PixelShaderVersion(device.d3dCaps) < m_dwMinPixelShaderVersion)
        return;

    ConfirmAdapterFormats(*this, ordinal, device.d3dCaps, formats);
    for (const D3DDISPLAYMODE& mode : modes) {
        for (const AdapterFormatInfo& info : formats) {
            if (info.format != mode.Format || !info.confirmed || device.dwNumModes == kMaxModesPerDevice)
                continue;
            device.modes[device.dwNumModes++] = {mode.Width, mode.Height, mode.Format, info.behavior,
                                                 info.depthStencilFormat};
        }
    }
    if (formats[0].confirmed) {
        device.bCanDoWindowed = TRUE;
        device.bWindowed = TRUE;
    }
    if (device.dwNumModes > 0) {
        adapter.dwNumDevices = 1;
        ++m_dwNumAdapters;
    }
}

HRESULT CD3DApplication::BuildDeviceList()
{
    if (m_pD3D == nullptr)
        return D3DAPPERR_NODIRECT3D;
    const UINT adapterCount = m_pD3D->GetAdapterCount();
    for (UINT ordinal = 0; ordinal < adapterCount && m_dwNumAdapters < kMaxAdapters; ++ordinal)
        ListAdapter(ordinal);
    if (m_dwNumAdapters == 0)
        return D3DAPPERR_NOCOMPATIBLEDEVICES;

    m_dwAdapter = 0;
    D3DAdapterInfo& first = m_Adapters[0];
    first.dwCurrentDevice = 0;
    D3DDeviceInfo& device = first.devices[0];
    device.dwCurrentMode =
        FindModeIndex(0, first.d3ddmDesktop.Width, first.d3ddmDesktop.Height, first.d3ddmDesktop.Format);
    if (device.dwCurrentMode >= device.dwNumModes)
        device.dwCurrentMode = 0;
    m_bWindowed = TRUE;
    return 0;
}

DWORD CD3DApplication::FindModeIndex(UINT adapter, DWORD width, DWORD height, D3DFORMAT format)
{
    if (adapter >= kMaxAdapters)
        return 0;
    const D3DAdapterInfo& info = m_Adapters[adapter];
    const DWORD devices = std::min<DWORD>(info.dwNumDevices, kMaxDevicesPerAdapter);
    for (DWORD d = 0; d < devices; ++d) {
        const D3DDeviceInfo& device = info.devices[d];
        const DWORD modes = std::min<DWORD>(device.dwNumModes, kMaxModesPerDevice);
        for (DWORD m = 0; m < modes; ++m) {
            const D3DModeInfo& mode = device.modes[m];
            if (mode.Width == width && mode.Height == height && mode.Format == format)
                return m;
        }
    }
    return 0;
}

DWORD CD3DApplication::FindLargestMode(UINT adapter)
{
    if (adapter >= kMaxAdapters)
        return 0;
    const D3DAdapterInfo& info = m_Adapters[adapter];
    DWORD best = 0;
    DWORD bestWidth = 0;
    DWORD bestHeight = 0;
    const DWORD devices = std::min<DWORD>(info.dwNumDevices, kMaxDevicesPerAdapter);
    for (DWORD d = 0; d < devices; ++d) {
        const D3DDeviceInfo& device = info.devices[d];
        const DWORD modes = std::min<DWORD>(device.dwNumModes, kMaxModesPerDevice);
        for (DWORD m = 0; m < modes; ++m) {
            const D3DModeInfo& mode = device.modes[m];
            if (mode.Width > bestWidth && mode.Height > bestHeight) {
                best = m;
                bestWidth = mode.Width;
                bestHeight = mode.Height;
            }
        }
    }
    return best;
}

bool CD3DApplication::CheckDepthFormat(D3DFORMAT adapterFormat, D3DFORMAT depthFormat)
{
    return m_pD3D != nullptr &&
           SUCCEEDED(m_pD3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, adapterFormat, D3DUSAGE_DEPTHSTENCIL,
                                               D3DRTYPE_SURFACE, depthFormat));
}

bool CD3DApplication::CheckTextureFormat(D3DFORMAT adapterFormat, DWORD usage, D3DFORMAT textureFormat)
{
    return m_pD3D != nullptr && SUCCEEDED(m_pD3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, adapterFormat, usage,
                                                                    D3DRTYPE_TEXTURE, textureFormat));
}
