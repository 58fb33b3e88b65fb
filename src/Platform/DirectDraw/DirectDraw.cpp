/*
 * Imitates the DirectDraw 7 driver object and its two exports on top of the reference device
 * configuration. DirectDrawCreateEx hands out a PrimaryDriver, whose CreateSurface checks and
 * completes the description before it builds a Surface, with a back buffer for a flip chain. One
 * Faults object, reached through State(), is shared by the whole module and read at each call, so
 * a changed fault also affects drivers that already exist. Registration runs before the program's
 * entry, and Reset repeats it along with clearing the faults.
 */
#include "Platform/DirectDraw/DirectDraw.h"

#include "Platform/DirectDraw/DirectDrawSurface.h"
#include "Platform/Windows/DisplayLayout.h"

#include "Platform/D3D9/D3D9Config.h"
#include "Platform/Kernel/Modules.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

namespace Platform::DirectDraw {
namespace {

// Built on first use, so it can be reached during static initialisation whatever the order of the
// source files.
Faults& State()
{
    static Faults faults;
    return faults;
}

// Shared by the registration at startup and by Reset, which uses it to bring back an export that a
// test took away.
void RegisterExports()
{
    RegisterModule("ddraw", {{"DirectDrawCreateEx", ExportedFunction(&DirectDrawCreateEx)},
                             {"DirectDrawEnumerateExA", ExportedFunction(&DirectDrawEnumerateExA)}});
}

constexpr DWORD kMinOverlayStretch = 1000; // thousandths: 1x
// In the same thousandths: 20x.
constexpr DWORD kMaxOverlayStretch = 20000;
// Counts the formats CheckOverlay accepts, UYVY and YUY2; change the two together.
constexpr DWORD kFourCCCodes = 2;
constexpr DWORD kPrimaryBits = 32;

// Three 8-bit masks in 32 bits leave the top byte unused, and without DDPF_ALPHAPIXELS it is not
// declared as alpha.
DDPIXELFORMAT PrimaryFormat()
{
    DDPIXELFORMAT format{};
    format.dwSize = sizeof(DDPIXELFORMAT);
    format.dwFlags = DDPF_RGB;
    format.dwRGBBitCount = kPrimaryBits;
    format.dwRBitMask = 0x00FF0000;
    format.dwGBitMask = 0x0000FF00;
    format.dwBBitMask = 0x000000FF;
    return format;
}

DDCAPS HardwareCaps()
{
    const Faults& faults = State();
    DDCAPS caps{};
    caps.dwSize = sizeof(DDCAPS);
    // Each fault removes its own bit: noOverlay leaves the stretch bit alone, so a test can
    // combine them freely.
    caps.dwCaps = DDCAPS_COLORKEY | (faults.noOverlay ? 0 : DDCAPS_OVERLAY) |
                  (faults.noOverlayStretch ? 0 : DDCAPS_OVERLAYSTRETCH);
    caps.dwCaps2 = DDCAPS2_COLORCONTROLOVERLAY;
    caps.dwCKeyCaps = faults.noDestinationKey ? 0 : DDCKEYCAPS_DESTOVERLAY;
    caps.dwMaxVisibleOverlays = faults.noOverlay ? 0 : 1;
    caps.dwNumFourCCCodes = kFourCCCodes;
    caps.dwMinOverlayStretch = kMinOverlayStretch;
    caps.dwMaxOverlayStretch = kMaxOverlayStretch;
    return caps;
}

// The emulation layer offers nothing the renderers look for.
DDCAPS EmulationCaps()
{
    DDCAPS caps{};
    // GetCaps copies this over the caller's structure, so the size must be set for that structure
    // to pass the size check on a second call.
    caps.dwSize = sizeof(DDCAPS);
    return caps;
}

bool Refused(DWORD fourCC)
{
    const std::vector<DWORD>& refused = State().refusedFourCC;
    return std::find(refused.begin(), refused.end(), fourCC) != refused.end();
}

// Checks an overlay's description; its format must be a FOURCC the driver shows.
HRESULT CheckOverlay(const DDSURFACEDESC2& desc)
{
    const DDPIXELFORMAT& format = desc.ddpfPixelFormat;
    // Tested before the format, so with this fault even a bad format gets DDERR_NOOVERLAYHW.
    if (State().noOverlay)
        return DDERR_NOOVERLAYHW;
    // The order matters: dwFourCC means something only once both flags are known to be set.
    if ((desc.dwFlags & DDSD_PIXELFORMAT) == 0 || (format.dwFlags & DDPF_FOURCC) == 0 ||
        (format.dwFourCC != kFourCCUYVY && format.dwFourCC != kFourCCYUY2) || Refused(format.dwFourCC))
        return DDERR_INVALIDPIXELFORMAT;
    return DD_OK;
}

// Fills in the size and format of a description, or answers why it cannot be made.
HRESULT Complete(DDSURFACEDESC2& desc, Surface::Kind& kind)
{
    const DWORD caps = desc.ddsCaps.dwCaps;
    if (caps & DDSCAPS_PRIMARYSURFACE) {
        // The primary takes its size and format from the desktop, so a caller may not give them.
        if (desc.dwFlags & (DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT))
            return DDERR_INVALIDPARAMS;
        if (caps & DDSCAPS_FLIP)
            return DDERR_INVALIDCAPS; // a flipping primary needs exclusive mode
        // Subtracting the edges gives the size even for a rectangle that does not start at 0.
        const RECT desktop = Platform::Windowing::PrimaryMonitorRect();
        desc.dwWidth = static_cast<DWORD>(desktop.right - desktop.left);
        desc.dwHeight = static_cast<DWORD>(desktop.bottom - desktop.top);
        desc.ddpfPixelFormat = PrimaryFormat();
        // Marks the filled-in members as valid for whoever reads the description later.
        desc.dwFlags |= DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        kind = Surface::Kind::Primary;
        return DD_OK;
    }
    // Both flags must be present; a width without a height is refused, and so is a zero in either.
    if ((desc.dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT) || desc.dwWidth == 0 ||
        desc.dwHeight == 0)
        return DDERR_INVALIDPARAMS;
    // Anything that is neither primary nor overlay is Memory, textures included.
    kind = (caps & DDSCAPS_OVERLAY) ? Surface::Kind::Overlay : Surface::Kind::Memory;
    if (kind == Surface::Kind::Overlay) {
        if (const HRESULT hr = CheckOverlay(desc); FAILED(hr))
            return hr;
    } else if ((desc.dwFlags & DDSD_PIXELFORMAT) == 0) {
        desc.ddpfPixelFormat = PrimaryFormat();
        desc.dwFlags |= DDSD_PIXELFORMAT;
    } else if (desc.ddpfPixelFormat.dwFlags & DDPF_FOURCC) {
        // FOURCC formats are accepted for overlays only.
        return DDERR_INVALIDPIXELFORMAT;
    }
    // A zero pitch is taken to mean that the format cannot be laid out.
    if (Surface::PitchFor(desc.ddpfPixelFormat, desc.dwWidth) == 0)
        return DDERR_INVALIDPIXELFORMAT;
    // A flip chain needs DDSCAPS_COMPLEX and a back buffer count of at least 1. The primary has
    // returned earlier, so this covers overlays and memory surfaces.
    if ((caps & DDSCAPS_FLIP) && ((caps & DDSCAPS_COMPLEX) == 0 ||
                                  (desc.dwFlags & DDSD_BACKBUFFERCOUNT) == 0 || desc.dwBackBufferCount == 0))
        return DDERR_INVALIDCAPS;
    return DD_OK;
}

HRESULT MakeSurface(const DDSURFACEDESC2& given, LPDIRECTDRAWSURFACE7* surface)
{
    // Completed on a copy, so the caller's description stays as given.
    DDSURFACEDESC2 desc = given;
    Surface::Kind kind = Surface::Kind::Memory;
    if (const HRESULT hr = Complete(desc, kind); FAILED(hr))
        return hr;
    // Held by a unique_ptr until the end, so a failure while making the back buffer frees the
    // front.
    auto front = std::make_unique<Surface>(kind, desc);
    if (desc.ddsCaps.dwCaps & DDSCAPS_FLIP) {
        DDSURFACEDESC2 backDesc = desc;
        // The other capability bits carry over, so the back buffer of an overlay chain is still
        // marked as an overlay.
        backDesc.ddsCaps.dwCaps = (desc.ddsCaps.dwCaps & ~DDSCAPS_FRONTBUFFER) | DDSCAPS_BACKBUFFER;
        front->AttachBackBuffer(std::make_unique<Surface>(kind, backDesc));
    }
    *surface = front.release();
    return DD_OK;
}

class PrimaryDriver final : public RefCounted<IDirectDraw7> {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        return QueryInterfaceFor(riid, IID_IDirectDraw7, object);
    }
    HRESULT CreateSurface(LPDDSURFACEDESC2 desc, LPDIRECTDRAWSURFACE7* surface, IUnknown* outer) override
    {
        if (surface == nullptr)
            return DDERR_INVALIDPARAMS;
        *surface = nullptr;
        // The size is checked before other members are read, since a shorter structure would not
        // contain them all. Aggregation (outer) is not supported.
        if (desc == nullptr || desc->dwSize != sizeof(DDSURFACEDESC2) || (desc->dwFlags & DDSD_CAPS) == 0 ||
            outer != nullptr)
            return DDERR_INVALIDPARAMS;
        return MakeSurface(*desc, surface);
    }
    HRESULT GetCaps(LPDDCAPS driverCaps, LPDDCAPS emulationCaps) override
    {
        // Both structures are checked before either is written, so a bad second one leaves the
        // first untouched.
        if ((driverCaps == nullptr && emulationCaps == nullptr) ||
            (driverCaps != nullptr && driverCaps->dwSize != sizeof(DDCAPS)) ||
            (emulationCaps != nullptr && emulationCaps->dwSize != sizeof(DDCAPS)))
            return DDERR_INVALIDPARAMS;
        if (driverCaps != nullptr)
            *driverCaps = HardwareCaps();
        if (emulationCaps != nullptr)
            *emulationCaps = EmulationCaps();
        return DD_OK;
    }
    HRESULT SetCooperativeLevel(HWND, DWORD flags) override
    {
        const bool normal = (flags & DDSCL_NORMAL) != 0;
        const bool exclusive =
            (flags & (DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN)) == (DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
        // Exactly one mode must be asked for. DDSCL_NORMAL passes, and so does EXCLUSIVE with
        // FULLSCREEN; EXCLUSIVE alone gives neither and all three give both, so those are refused.
        // Neither the window nor the mode is stored.
        return normal != exclusive ? DD_OK : DDERR_INVALIDPARAMS;
    }
    HRESULT GetAvailableVidMem(LPDDSCAPS2 caps, DWORD* total, DWORD* free) override
    {
        if (caps == nullptr || (total == nullptr && free == nullptr))
            return DDERR_INVALIDPARAMS;
        if (State().failVideoMemory)
            return DDERR_GENERIC;
        const auto& adapters = GetReferenceDeviceConfig().adapters;
        ULONGLONG memory = 0;
        // Capped because the answer is a DWORD: 6 GB becomes 4294967295, where a bare cast would
        // wrap to 2 GB. Without DDSCAPS_VIDEOMEMORY or an adapter the answer stays 0, still with
        // DD_OK.
        if ((caps->dwCaps & DDSCAPS_VIDEOMEMORY) != 0 && !adapters.empty())
            memory = std::min<ULONGLONG>(VideoMemoryOf(adapters.front()), std::numeric_limits<DWORD>::max());
        if (total != nullptr)
            *total = static_cast<DWORD>(memory);
        if (free != nullptr)
            *free = static_cast<DWORD>(memory);
        return DD_OK;
    }
};

// A driver GUID per adapter ordinal, as stable as the configuration.
GUID DriverGuid(size_t ordinal)
{
    // The ordinal fills the last byte, so adapter 2 ends in 0x02. GUIDs are distinct for ordinals
    // 0 to 255; 256 would repeat 0.
    return GUID{
        0x67685559, 0x3106, 0x11D0, {0xB9, 0x71, 0x00, 0xAA, 0x00, 0x34, 0x2F, static_cast<BYTE>(ordinal)}};
}

} // namespace

Faults& ConfigureFaults()
{
    return State();
}

void Reset()
{
    // Assigns into the same object, so references from ConfigureFaults stay valid.
    State() = Faults{};
    RegisterExports();
}

bool RegisterDirectDrawModule()
{
    // The static's initialiser runs once, so later calls only return true and do not register
    // again.
    static const bool registered = [] {
        RegisterExports();
        return true;
    }();
    return registered;
}

} // namespace Platform::DirectDraw

HRESULT DirectDrawCreateEx(GUID* lpGuid, LPVOID* lplpDD, REFIID iid, IUnknown* pUnkOuter)
{
    if (lplpDD == nullptr || pUnkOuter != nullptr || !(iid == IID_IDirectDraw7))
        return DDERR_INVALIDPARAMS;
    *lplpDD = nullptr;
    // Only the primary driver can be created: a GUID handed out by the enumeration is refused here
    // too.
    if (Platform::DirectDraw::State().failCreate || lpGuid != nullptr)
        return DDERR_NODIRECTDRAWHW;
    *lplpDD = static_cast<IDirectDraw7*>(new Platform::DirectDraw::PrimaryDriver());
    return DD_OK;
}

HRESULT DirectDrawEnumerateExA(LPDDENUMCALLBACKEXA lpCallback, LPVOID lpContext, DWORD dwFlags)
{
    if (lpCallback == nullptr)
        return DDERR_INVALIDPARAMS;
    // Strings rather than literals, because the callback takes writable char pointers.
    std::string description = "Primary Display Driver";
    std::string name = "display";
    // Stopping early is not an error, so the answer is still DD_OK.
    if (!lpCallback(nullptr, description.data(), name.data(), lpContext, nullptr))
        return DD_OK;
    if ((dwFlags & DDENUM_ATTACHEDSECONDARYDEVICES) == 0)
        return DD_OK;
    // A copy: the callback may change the configuration.
    const auto adapters = Platform::GetReferenceDeviceConfig().adapters;
    for (size_t i = 0; i < adapters.size(); ++i) {
        const Platform::ReferenceAdapterConfig& adapter = adapters[i];
        // Skipped adapters still use up their index, so the GUIDs of the others do not shift.
        // Adapter 0 is not left out, though the primary driver was already reported.
        if (!adapter.attachedToDesktop || adapter.mirroring)
            continue;
        GUID guid = Platform::DirectDraw::DriverGuid(i);
        // Set afresh for each adapter, so nothing a callback wrote carries over. The pointers,
        // like the GUID's, are good only during the call.
        description = adapter.identifier.Description;
        name = adapter.identifier.DeviceName;
        if (!lpCallback(&guid, description.data(), name.data(), lpContext, adapter.monitor))
            break;
    }
    return DD_OK;
}
