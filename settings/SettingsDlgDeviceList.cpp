// The dialog's own list of adapters, their full-screen modes and their monitors.
// The renderer makes its own list; this one only decides what the dialog offers.
#include "settings/SettingsDlg.h"

#include "Engine/Utils/ComReference.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace {

constexpr UINT kMinModeWidth = 640;
constexpr UINT kMinModeHeight = 480;
constexpr const char* kHalDescription = "HAL";
// The desktop's format and the one format whose modes were kept.
constexpr size_t kMaxCandidateFormats = 3;
// Depth formats in the order of preference.
constexpr std::array<D3DFORMAT, 5> kDepthStencilFormats = {D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D24S8,
                                                           D3DFMT_D24X4S4, D3DFMT_D16};
// Only these display formats are offered: the 16-bit ones when the adapter has no
// 32-bit mode of at least 640 x 480.
constexpr std::array<D3DFORMAT, 2> kModeFormats = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};

// A display format the device may use, with how it processes vertices.
struct CandidateFormat {
    D3DFORMAT format;
    // The vertex processing and depth format below count only when this is true.
    bool usable;
    DWORD behavior;
    D3DFORMAT depthStencilFormat;
};

// A short list of distinct formats. ListAdapter adds the desktop's format first and later reads
// entry 0 as that format, so the order of the Add calls matters.
struct CandidateFormats {
    std::array<CandidateFormat, kMaxCandidateFormats> entries{};
    size_t count = 0;

    // Ignores a format already present, and any format once the list is full. A duplicate entry
    // would make ListAdapter list each mode of that format twice.
    void Add(D3DFORMAT format)
    {
        const auto end = entries.begin() + static_cast<std::ptrdiff_t>(count);
        if (count < entries.size() &&
            std::none_of(entries.begin(), end, [&](const CandidateFormat& c) { return c.format == format; }))
            entries[count++] = {format, false, 0, D3DFMT_UNKNOWN};
    }
};

struct KeptModes {
    std::array<D3DDISPLAYMODE, kMaxKeptModesPerAdapter> modes{};
    UINT count = 0;

    // The refresh rate isn't compared: 1920 x 1080 at 60 Hz and at 75 Hz count as the same mode
    // when the formats match.
    bool Has(const D3DDISPLAYMODE& mode) const
    {
        return std::any_of(modes.begin(), modes.begin() + count, [&](const D3DDISPLAYMODE& kept) {
            return kept.Width == mode.Width && kept.Height == mode.Height && kept.Format == mode.Format;
        });
    }
};

// The adapter's modes of the format that are large enough, each size once; a full
// list keeps no more.
void KeepModes(IDirect3D9* d3d, UINT adapter, D3DFORMAT format, KeptModes& kept, CandidateFormats& formats)
{
    const UINT modeCount = d3d->GetAdapterModeCount(adapter, format);
    for (UINT i = 0; i < modeCount && kept.count < kept.modes.size(); ++i) {
        D3DDISPLAYMODE mode{};
        // A mode that can't be read is passed over; the rest are still tried.
        if (FAILED(d3d->EnumAdapterModes(adapter, format, i, &mode)))
            continue;
        mode.RefreshRate = 0;
        if (mode.Width < kMinModeWidth || mode.Height < kMinModeHeight || kept.Has(mode))
            continue;
        kept.modes[kept.count++] = mode;
        formats.Add(mode.Format);
    }
}

template <size_t N> void CopyText(char (&target)[N], const char* text)
{
    // strncpy writes no terminator when the text fills the space, so the last element is set by
    // hand. A 128-character target holds at most 127 characters of text.
    std::strncpy(target, text, N - 1);
    target[N - 1] = 0;
}

// Whether the device may show the format, with which vertex processing and depth
// format.
void CheckCandidateFormat(CSettingsDlg& dialog, IDirect3D9* d3d, UINT ordinal, DeviceRecord& device,
                          CandidateFormat& candidate)
{
    const D3DFORMAT f = candidate.format;
    candidate.usable = false;
    // FALSE asks about full-screen use, with the same format for display and back buffer.
    if (FAILED(d3d->CheckDeviceType(ordinal, D3DDEVTYPE_HAL, f, f, FALSE)))
        return;
    // Hardware vertex processing is preferred where the device has it. The software branch serves
    // devices without it and those for which ConfirmDevice refuses the hardware variant.
    if ((device.Caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0 &&
        SUCCEEDED(dialog.ConfirmDevice(&device.Caps, D3DCREATE_HARDWARE_VERTEXPROCESSING, f)))
        candidate.behavior = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    else if (SUCCEEDED(dialog.ConfirmDevice(&device.Caps, D3DCREATE_SOFTWARE_VERTEXPROCESSING, f)))
        candidate.behavior = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    else
        return;
    // A format without a matching depth format stays unusable, even though the device can display
    // it.
    candidate.usable =
        dialog.FindDepthStencilFormat(d3d, ordinal, D3DDEVTYPE_HAL, f, &candidate.depthStencilFormat);
}

} // namespace

// The parameters are there for an override that wants to turn down some combinations.
HRESULT CSettingsDlg::ConfirmDevice(D3DCAPS9*, DWORD, D3DFORMAT)
{
    return S_OK;
}

// A negative result puts the first mode ahead: 1920 x 1080 comes before 1280 x 1024, which comes
// before 1280 x 720. Zero means equal size and format.
int CompareDisplayModes(const void* first, const void* second)
{
    const auto& a = *static_cast<const D3DDISPLAYMODE*>(first);
    const auto& b = *static_cast<const D3DDISPLAYMODE*>(second);
    if (a.Width != b.Width)
        return a.Width > b.Width ? -1 : 1;
    if (a.Height != b.Height)
        return a.Height > b.Height ? -1 : 1;
    if (a.Format != b.Format)
        return a.Format < b.Format ? -1 : 1;
    return 0;
}

bool CSettingsDlg::FindDepthStencilFormat(IDirect3D9* d3d, UINT adapter, D3DDEVTYPE deviceType,
                                          D3DFORMAT format, D3DFORMAT* depthStencilFormat)
{
    for (const D3DFORMAT candidate : kDepthStencilFormats) {
        // Both checks are needed: the first says the depth format exists beside this display
        // format, the second that it works with a render target of that format. On failure the
        // caller's output is left untouched.
        if (SUCCEEDED(d3d->CheckDeviceFormat(adapter, deviceType, format, D3DUSAGE_DEPTHSTENCIL,
                                             D3DRTYPE_SURFACE, candidate)) &&
            SUCCEEDED(d3d->CheckDepthStencilMatch(adapter, deviceType, format, format, candidate))) {
            *depthStencilFormat = candidate;
            return true;
        }
    }
    return false;
}

// A result of 0 may be a real match or no match at all, so callers can't tell the two apart.
// Records not yet filled have a DeviceCount of 0 and also give 0.
UINT CSettingsDlg::FindModeIndex(int position, UINT width, UINT height, D3DFORMAT format) const
{
    if (position < 0 || position >= kMaxAdapters)
        return 0;
    const AdapterRecord& adapter = m_Adapters[position];
    for (UINT d = 0; d < std::min(adapter.DeviceCount, kMaxDevicesPerAdapter); ++d) {
        const DeviceRecord& device = adapter.Devices[d];
        for (UINT j = 0; j < std::min(device.ModeCount, kMaxModesPerDevice); ++j) {
            const ModeRecord& mode = device.Modes[j];
            if (mode.Width == width && mode.Height == height && mode.Format == format)
                return j;
        }
    }
    return 0;
}

// The settings must be loaded before this runs, as it reads the chosen monitor and mode from them.
// Records are added behind those already counted; the counts aren't reset here.
HRESULT CSettingsDlg::BuildDeviceList()
{
    const auto d3d = ComReference<IDirect3D9>::Adopt(Direct3DCreate9(D3D_SDK_VERSION));
    if (!d3d)
        return E_FAIL;
    d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &m_Caps);
    const UINT adapterCount = d3d->GetAdapterCount();
    // Each listed adapter takes a monitor record, so monitor k stays adapter k.
    for (UINT ordinal = 0; ordinal < adapterCount && m_AdapterCount < static_cast<UINT>(kMaxMonitors);
         ++ordinal)
        ListAdapter(d3d.Get(), ordinal);
    if (m_AdapterCount == 0)
        return E_FAIL;
    // With two monitors listed, a stored 1 stays and a stored 2 goes back to 0.
    if (m_Settings.Get("CurMonitor").GetUInt() >= m_MonitorCount)
        m_Settings.Get("CurMonitor") = NodeValue(0);
    return S_OK;
}

// Works directly in the next free record and raises m_AdapterCount only at the very end. An
// adapter that ends up without modes therefore leaves its record to be overwritten by the next
// one.
void CSettingsDlg::ListAdapter(IDirect3D9* d3d, UINT ordinal)
{
    AdapterRecord& adapter = m_Adapters[m_AdapterCount];
    adapter.AdapterOrdinal = ordinal;
    d3d->GetAdapterIdentifier(ordinal, 0, &adapter.Identifier);
    d3d->GetAdapterDisplayMode(ordinal, &adapter.DesktopMode);
    adapter.DeviceCount = 0;

    CandidateFormats formats;
    // Must come before KeepModes, so that the desktop's format takes entry 0.
    formats.Add(adapter.DesktopMode.Format);
    KeptModes kept;
    for (const D3DFORMAT format : kModeFormats) {
        KeepModes(d3d, ordinal, format, kept, formats);
        if (kept.count > 0)
            break;
    }
    // Sorted before the copy below, so the device's modes inherit this order and CurrentMode is an
    // index into the sorted list.
    std::qsort(kept.modes.data(), kept.count, sizeof(D3DDISPLAYMODE), CompareDisplayModes);

    DeviceRecord& device = adapter.Devices[adapter.DeviceCount];
    device.DeviceType = D3DDEVTYPE_HAL;
    d3d->GetDeviceCaps(ordinal, D3DDEVTYPE_HAL, &device.Caps);
    device.Description = kHalDescription;
    device.ModeCount = 0;
    device.CanDoWindowed = FALSE;
    device.Windowed = FALSE;
    device.CurrentMode = 0;

    for (size_t f = 0; f < formats.count; ++f)
        CheckCandidateFormat(*this, d3d, ordinal, device, formats.entries[f]);
    // The formats are distinct, so a kept mode matches at most one candidate and is listed at most
    // once. Modes whose format proved unusable are dropped here.
    for (UINT m = 0; m < kept.count; ++m) {
        for (size_t f = 0; f < formats.count; ++f) {
            const CandidateFormat& candidate = formats.entries[f];
            if (!candidate.usable || candidate.format != kept.modes[m].Format ||
                device.ModeCount >= kMaxModesPerDevice)
                continue;
            device.Modes[device.ModeCount++] = {kept.modes[m].Width, kept.modes[m].Height, candidate.format,
                                                candidate.behavior, candidate.depthStencilFormat};
        }
    }
    if (formats.entries[0].usable) {
        device.CanDoWindowed = TRUE;
        device.Windowed = TRUE;
    }
    if (device.ModeCount == 0)
        return;
    // Set before the lookup, because FindModeIndex searches only as many devices as DeviceCount
    // says and would skip this record otherwise.
    adapter.DeviceCount = 1;
    device.CurrentMode =
        FindModeIndex(m_Settings.Get("CurMonitor").GetInt(), m_Settings.Get("ModeWidth").GetUInt(),
                      m_Settings.Get("ModeHeight").GetUInt(),
                      static_cast<D3DFORMAT>(m_Settings.Get("ModeFormat").GetInt()));
    // The monitor record is written together with the adapter's count, which keeps both tables at
    // the same positions.
    AddMonitorRecord(d3d->GetAdapterMonitor(ordinal), adapter.Identifier);
    ++m_AdapterCount;
}

void CSettingsDlg::AddMonitorRecord(HMONITOR monitor, const D3DADAPTER_IDENTIFIER9& identifier)
{
    MONITORINFOEXA info{};
    // The size of the extended structure is what makes GetMonitorInfoA fill in the device name as
    // well.
    info.cbSize = sizeof(info);
    GetMonitorInfoA(monitor, &info);
    MonitorRecord& record = m_Monitors[m_MonitorCount];
    record = MonitorRecord{};
    CopyText(record.AdapterName, identifier.Description);
    // A first choice that stands only when the loop below finds no active monitor.
    CopyText(record.MonitorName, info.szDevice);
    DISPLAY_DEVICEA device{};
    device.cb = sizeof(device);
    // Given a display's name, EnumDisplayDevicesA lists the monitors attached to it and returns
    // zero past the last. The first active one supplies the name, and the loop ends there.
    for (DWORD i = 0; EnumDisplayDevicesA(info.szDevice, i, &device, 0); ++i) {
        if ((device.StateFlags & DISPLAY_DEVICE_ACTIVE) == 0)
            continue;
        const std::string friendlyName = QueryMonitorFriendlyName(device);
        CopyText(record.MonitorName, friendlyName.empty() ? device.DeviceString : friendlyName.c_str());
        break;
    }
    record.Monitor = monitor;
    record.MonitorRect = info.rcMonitor;
    record.AdapterIndex = -1;
    ++m_MonitorCount;
}
