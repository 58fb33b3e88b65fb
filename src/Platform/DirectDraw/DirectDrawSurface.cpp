/*
 * Keeps DirectDraw surfaces in ordinary memory and supplies the pixels of the overlay on the
 * desktop. Callers write through Lock or Blt, Flip trades the pixels of front and back, and each
 * of these reports to OverlayChanged, which acts if the surface is the one UpdateOverlay has
 * shown. A primary surface stores no pixels of its own, and locking it gives a captured copy of
 * the desktop. Surfaces enter a locked, process-wide set when built, through which LoseSurfaces
 * marks them lost; Lock, Blt, Flip and UpdateOverlay then fail until Restore.
 */
#include "Platform/DirectDraw/DirectDrawSurface.h"

#include "Platform/Windows/Desktop.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>

namespace Platform::DirectDraw {

namespace {

constexpr UINT kMacropixelBytes = 4;
constexpr DWORD kBitsPerByte = 8;

bool IsFourCC(const DDPIXELFORMAT& format)
{
    return (format.dwFlags & DDPF_FOURCC) != 0;
}

// Plain pointers that own nothing: the constructor inserts each surface and the destructor erases
// it, both under the mutex.
struct LiveSurfaces {
    std::mutex mutex;
    std::set<Surface*> surfaces;
};

LiveSurfaces& Live()
{
    // Never deleted, so surfaces that outlive other statics can still remove themselves.
    static LiveSurfaces* live = new LiveSurfaces;
    return *live;
}

// The colour controls an overlay starts with.
DDCOLORCONTROL FirstColorControls()
{
    constexpr LONG kBrightness = 750;
    constexpr LONG kContrast = 10000;
    constexpr LONG kSaturation = 10000;
    constexpr LONG kSharpness = 5;
    constexpr LONG kGamma = 1;
    // Zeroing first gives the fields not named below, hue among them, the value 0.
    DDCOLORCONTROL controls{};
    controls.dwSize = sizeof(DDCOLORCONTROL);
    controls.lBrightness = kBrightness;
    controls.lContrast = kContrast;
    controls.lSaturation = kSaturation;
    controls.lSharpness = kSharpness;
    controls.lGamma = kGamma;
    controls.lColorEnable = 1;
    return controls;
}

// A separate object with its own reference count. It holds a reference to the surface, where the
// values live, so several controls of one surface see the same settings.
class ColorControl final : public RefCounted<IDirectDrawColorControl> {
public:
    explicit ColorControl(Surface* surface) : m_surface(surface) { m_surface->AddRef(); }
    ~ColorControl() override { m_surface->Release(); }
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        return QueryInterfaceFor(riid, IID_IDirectDrawColorControl, object);
    }
    HRESULT GetColorControls(LPDDCOLORCONTROL controls) override
    {
        if (controls == nullptr || controls->dwSize != sizeof(DDCOLORCONTROL))
            return DDERR_INVALIDPARAMS;
        *controls = m_surface->ColorControls();
        // The stored record's flags are not kept up to date, so the caller's copy is marked here
        // as having all seven settings filled in.
        controls->dwFlags = DDCOLOR_BRIGHTNESS | DDCOLOR_CONTRAST | DDCOLOR_HUE | DDCOLOR_SATURATION |
                            DDCOLOR_SHARPNESS | DDCOLOR_GAMMA | DDCOLOR_COLORENABLE;
        return DD_OK;
    }
    HRESULT SetColorControls(LPDDCOLORCONTROL controls) override
    {
        if (controls == nullptr || controls->dwSize != sizeof(DDCOLORCONTROL))
            return DDERR_INVALIDPARAMS;
        // A reference to the surface's own record, so the assignments below take effect there at
        // once.
        DDCOLORCONTROL& kept = m_surface->ColorControls();
        const struct {
            DWORD flag;
            LONG DDCOLORCONTROL::*member;
        } kMembers[] = {{DDCOLOR_BRIGHTNESS, &DDCOLORCONTROL::lBrightness},
                        {DDCOLOR_CONTRAST, &DDCOLORCONTROL::lContrast},
                        {DDCOLOR_HUE, &DDCOLORCONTROL::lHue},
                        {DDCOLOR_SATURATION, &DDCOLORCONTROL::lSaturation},
                        {DDCOLOR_SHARPNESS, &DDCOLORCONTROL::lSharpness},
                        {DDCOLOR_GAMMA, &DDCOLORCONTROL::lGamma},
                        {DDCOLOR_COLORENABLE, &DDCOLORCONTROL::lColorEnable}};
        // Fields without their flag keep their old value: with only DDCOLOR_HUE set, brightness
        // and the rest stay as they were.
        for (const auto& entry : kMembers)
            if (controls->dwFlags & entry.flag)
                kept.*entry.member = controls->*entry.member;
        return DD_OK;
    }

private:
    Surface* m_surface;
};

// The rectangle, or the whole surface, cut to the surface; false when empty.
bool Area(const LPRECT rect, const DDSURFACEDESC2& desc, RECT& area)
{
    const LONG width = static_cast<LONG>(desc.dwWidth);
    const LONG height = static_cast<LONG>(desc.dwHeight);
    area = rect != nullptr ? *rect : RECT{0, 0, width, height};
    // Left is cut first and then serves as the lower limit for right, so a reversed rectangle
    // comes out empty, not negative. With width 640, columns 600 to 700 become 600 to 640, while
    // 700 to 800 become 640 to 640 and the result is false.
    area.left = std::clamp<LONG>(area.left, 0, width);
    area.right = std::clamp<LONG>(area.right, area.left, width);
    area.top = std::clamp<LONG>(area.top, 0, height);
    area.bottom = std::clamp<LONG>(area.bottom, area.top, height);
    return area.right > area.left && area.bottom > area.top;
}

// Byte offset of a pixel's column in a row.
size_t ColumnBytes(const DDPIXELFORMAT& format, LONG x)
{
    // An odd column gives the start of the macropixel it shares: column 5 is at byte 8, against
    // byte 20 in a 32-bit format.
    if (IsFourCC(format))
        return static_cast<size_t>(x / 2) * kMacropixelBytes;
    return static_cast<size_t>(x) * (format.dwRGBBitCount / kBitsPerByte);
}

} // namespace

UINT Surface::PitchFor(const DDPIXELFORMAT& format, DWORD width)
{
    // An odd width still needs a whole last macropixel, so 5 pixels take 3 * 4 = 12 bytes. Other
    // FourCC codes give 0, the sign of a format that cannot be held.
    if (IsFourCC(format))
        return (format.dwFourCC == kFourCCUYVY || format.dwFourCC == kFourCCYUY2)
                   ? static_cast<UINT>((width + 1) / 2) * kMacropixelBytes
                   : 0;
    const DWORD bytes = format.dwRGBBitCount / kBitsPerByte;
    // Formats under 8 bits divide down to 0 bytes and are refused along with those over 4 bytes.
    return bytes == 0 || bytes > 4 ? 0 : static_cast<UINT>(width * bytes);
}

Surface::Surface(Kind kind, const DDSURFACEDESC2& desc) : m_kind(kind), m_desc(desc)
{
    m_pitch = PitchFor(desc.ddpfPixelFormat, desc.dwWidth);
    // A primary's m_bytes stays empty, which is why Blt refuses it and Lock takes another path.
    if (kind != Kind::Primary)
        m_bytes.assign(static_cast<size_t>(m_pitch) * desc.dwHeight, 0);
    m_colorControls = FirstColorControls();
    std::lock_guard lock(Live().mutex);
    Live().surfaces.insert(this);
}

Surface::~Surface()
{
    // Must come before the pixels are freed: it waits for a running overlay read and clears the
    // pointer that later reads would follow.
    HideOverlay(this);
    // Released at the end of this body, before the members are destroyed. The back buffer owned by
    // m_back can then take the same mutex in its own destructor.
    std::lock_guard lock(Live().mutex);
    Live().surfaces.erase(this);
}

HRESULT Surface::QueryInterface(REFIID riid, void** object)
{
    // Only overlays have colour controls. The control is a new object, not another interface of
    // this surface.
    if (riid == IID_IDirectDrawColorControl && object != nullptr) {
        if (m_kind != Kind::Overlay) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<IDirectDrawColorControl*>(new ColorControl(this));
        return S_OK;
    }
    return QueryInterfaceFor(riid, IID_IDirectDrawSurface7, object);
}

// A back buffer counts its references but goes with its chain.
ULONG Surface::AddRef()
{
    // m_front decides which count is used; it is set once, in AttachBackBuffer.
    if (m_front != nullptr)
        return ++m_chainReferences;
    return RefCounted<IDirectDrawSurface7>::AddRef();
}

ULONG Surface::Release()
{
    // Reaching 0 deletes nothing, since the front's m_back owns this surface, and further releases
    // stay at 0 instead of wrapping.
    if (m_front != nullptr)
        return m_chainReferences > 0 ? --m_chainReferences : 0;
    return RefCounted<IDirectDrawSurface7>::Release();
}

void Surface::AttachBackBuffer(std::unique_ptr<Surface> back)
{
    // From here on the back buffer's references no longer decide its life. This surface destroys
    // it together with itself.
    back->m_front = this;
    m_back = std::move(back);
}

HRESULT Surface::FillColour(const RECT& area, DWORD colour)
{
    const DDPIXELFORMAT& format = m_desc.ddpfPixelFormat;
    // In a FourCC format the colour is a whole macropixel, so one copy of its four bytes paints
    // two pixels.
    const size_t unitBytes = IsFourCC(format) ? kMacropixelBytes : format.dwRGBBitCount / kBitsPerByte;
    const size_t first = ColumnBytes(format, area.left);
    // The right edge is rounded up to a whole macropixel and held to the pitch: right 5 gives
    // column 6, so byte 12. The left edge rounds down, so a neighbouring pixel in a shared
    // macropixel is painted too.
    const size_t end =
        std::min<size_t>(ColumnBytes(format, area.right + (IsFourCC(format) ? 1 : 0)), m_pitch);
    for (LONG y = area.top; y < area.bottom; ++y) {
        uint8_t* row = m_bytes.data() + static_cast<size_t>(y) * m_pitch;
        // For formats narrower than 32 bits only the first bytes of the value are copied, which on
        // little-endian machines are its low bits.
        for (size_t at = first; at + unitBytes <= end; at += unitBytes)
            std::memcpy(row + at, &colour, unitBytes);
    }
    return DD_OK;
}

HRESULT Surface::Blt(LPRECT lpDestRect, LPDIRECTDRAWSURFACE7 lpDDSrcSurface, LPRECT lpSrcRect, DWORD dwFlags,
                     LPDDBLTFX lpDDBltFx)
{
    if (m_lost)
        return DDERR_SURFACELOST;
    if (m_locked)
        return DDERR_SURFACEBUSY;
    if (m_kind == Kind::Primary)
        return DDERR_UNSUPPORTED;
    RECT area{};
    if (!Area(lpDestRect, m_desc, area))
        return DDERR_INVALIDPARAMS;
    // A fill needs no source, so it is handled before the source is looked at.
    if (dwFlags & DDBLT_COLORFILL) {
        if (lpDDBltFx == nullptr || lpDDBltFx->dwSize != sizeof(DDBLTFX))
            return DDERR_INVALIDPARAMS;
        const HRESULT hr = FillColour(area, lpDDBltFx->dwFillColor);
        OverlayChanged(this);
        return hr;
    }
    auto* source = dynamic_cast<Surface*>(lpDDSrcSurface);
    RECT from{};
    // Only plain copies are done: equal sizes, so no stretching, and no conversion. The whole
    // pixel format record is compared, so even fields that the format does not use must match.
    if (source == nullptr || source->m_kind == Kind::Primary || !Area(lpSrcRect, source->m_desc, from) ||
        std::memcmp(&source->m_desc.ddpfPixelFormat, &m_desc.ddpfPixelFormat, sizeof(DDPIXELFORMAT)) != 0 ||
        from.right - from.left != area.right - area.left || from.bottom - from.top != area.bottom - area.top)
        return DDERR_UNSUPPORTED;
    if (source->m_lost)
        return DDERR_SURFACELOST;
    const DDPIXELFORMAT& format = m_desc.ddpfPixelFormat;
    const size_t rowBytes = ColumnBytes(format, area.right) - ColumnBytes(format, area.left);
    // Source and destination may be the same surface, so a row can overlap itself; memmove allows
    // that.
    for (LONG row = 0; row < area.bottom - area.top; ++row)
        std::memmove(m_bytes.data() + static_cast<size_t>(area.top + row) * m_pitch +
                         ColumnBytes(format, area.left),
                     source->m_bytes.data() + static_cast<size_t>(from.top + row) * source->m_pitch +
                         ColumnBytes(format, from.left),
                     rowBytes);
    OverlayChanged(this);
    return DD_OK;
}

HRESULT Surface::Flip(LPDIRECTDRAWSURFACE7 lpDDSurfaceTargetOverride, DWORD)
{
    // Only a front surface owns a back buffer, so flipping the back buffer itself, or naming a
    // target, is refused.
    if (m_back == nullptr || lpDDSurfaceTargetOverride != nullptr)
        return DDERR_NOTFLIPPABLE;
    if (m_lost || m_back->m_lost)
        return DDERR_SURFACELOST;
    if (m_locked || m_back->m_locked)
        return DDERR_SURFACEBUSY;
    // The pixel buffers change places, not the surface objects. Pointers held by callers and the
    // shown overlay record still name the front, which now has the new picture, while the back
    // holds the old one.
    m_bytes.swap(m_back->m_bytes);
    OverlayChanged(this);
    return DD_OK;
}

HRESULT Surface::GetAttachedSurface(LPDDSCAPS2 lpDDSCaps, LPDIRECTDRAWSURFACE7* lplpDDAttachedSurface)
{
    if (lpDDSCaps == nullptr || lplpDDAttachedSurface == nullptr)
        return DDERR_INVALIDPARAMS;
    *lplpDDAttachedSurface = nullptr;
    if ((lpDDSCaps->dwCaps & DDSCAPS_BACKBUFFER) == 0 || m_back == nullptr)
        return DDERR_NOTFOUND;
    // Counts on the back buffer's own chain count; it does not keep the front alive.
    m_back->AddRef();
    *lplpDDAttachedSurface = m_back.get();
    return DD_OK;
}

HRESULT Surface::GetPixelFormat(LPDDPIXELFORMAT lpDDPixelFormat)
{
    if (lpDDPixelFormat == nullptr || lpDDPixelFormat->dwSize != sizeof(DDPIXELFORMAT))
        return DDERR_INVALIDPARAMS;
    *lpDDPixelFormat = m_desc.ddpfPixelFormat;
    return DD_OK;
}

HRESULT Surface::GetSurfaceDesc(LPDDSURFACEDESC2 lpDDSurfaceDesc)
{
    // The caller must fill in dwSize before the call; any other size is refused and nothing is
    // written.
    if (lpDDSurfaceDesc == nullptr || lpDDSurfaceDesc->dwSize != sizeof(DDSURFACEDESC2))
        return DDERR_INVALIDPARAMS;
    *lpDDSurfaceDesc = m_desc;
    // The pitch is kept apart from m_desc, so it is added to the caller's copy.
    lpDDSurfaceDesc->lPitch = static_cast<LONG>(m_pitch);
    lpDDSurfaceDesc->dwFlags |= DDSD_PITCH;
    return DD_OK;
}

HRESULT Surface::IsLost()
{
    return m_lost ? DDERR_SURFACELOST : DD_OK;
}

HRESULT Surface::Restore()
{
    // Only the mark is cleared. The pixels are still there, but an overlay hidden by LoseSurfaces
    // stays hidden until UpdateOverlay shows it again.
    m_lost = false;
    return DD_OK;
}

HRESULT Surface::Lock(LPRECT lpDestRect, LPDDSURFACEDESC2 lpDDSurfaceDesc, DWORD, HANDLE)
{
    if (lpDDSurfaceDesc == nullptr || lpDDSurfaceDesc->dwSize != sizeof(DDSURFACEDESC2))
        return DDERR_INVALIDPARAMS;
    if (m_lost)
        return DDERR_SURFACELOST;
    // One lock covers the whole surface, even when two callers ask for separate rectangles.
    if (m_locked)
        return DDERR_SURFACEBUSY;
    RECT area{};
    if (!Area(lpDestRect, m_desc, area))
        return DDERR_INVALIDPARAMS;
    uint8_t* bytes = m_bytes.data();
    // The caller gets a snapshot: what it writes there does not reach the desktop. The copy is a
    // member so that the pointer outlives this call. The address below uses m_pitch, so the
    // captured rows must have that length.
    if (m_kind == Kind::Primary) {
        const WindowSurface picture = CaptureDesktop();
        m_primaryCopy.resize(picture.pixels.size() * sizeof(uint32_t));
        std::memcpy(m_primaryCopy.data(), picture.pixels.data(), m_primaryCopy.size());
        bytes = m_primaryCopy.data();
    }
    *lpDDSurfaceDesc = m_desc;
    lpDDSurfaceDesc->dwFlags |= DDSD_PITCH | DDSD_LPSURFACE;
    lpDDSurfaceDesc->lPitch = static_cast<LONG>(m_pitch);
    // Points at the rectangle's first pixel, while the pitch stays that of the full row. On a
    // 32-bit surface 640 wide, corner (10, 2) is at 2 * 2560 + 40 = 5160.
    lpDDSurfaceDesc->lpSurface =
        bytes + static_cast<size_t>(area.top) * m_pitch + ColumnBytes(m_desc.ddpfPixelFormat, area.left);
    m_locked = true;
    return DD_OK;
}

HRESULT Surface::Unlock(LPRECT)
{
    if (!m_locked)
        return DDERR_NOTLOCKED;
    m_locked = false;
    // Writes through the locked pointer go unseen by this class, so the change is reported once
    // the caller is done.
    OverlayChanged(this);
    return DD_OK;
}

HRESULT Surface::UpdateOverlay(LPRECT lpSrcRect, LPDIRECTDRAWSURFACE7 lpDDDestSurface, LPRECT, DWORD dwFlags,
                               LPDDOVERLAYFX lpDDOverlayFx)
{
    auto* destination = dynamic_cast<Surface*>(lpDDDestSurface);
    // A chain is shown through its front, so a back buffer is refused even if its kind is Overlay.
    if (m_kind != Kind::Overlay || m_front != nullptr)
        return DDERR_NOTAOVERLAYSURFACE;
    if (destination == nullptr || destination->m_kind != Kind::Primary)
        return DDERR_INVALIDPARAMS;
    if (m_lost || destination->m_lost)
        return DDERR_SURFACELOST;
    // Hiding needs neither an effects record nor a source rectangle, so it returns before they are
    // checked.
    if (dwFlags & DDOVER_HIDE) {
        HideOverlay(this);
        return DD_OK;
    }
    // The key must come with the call, in the effects record; one kept on the destination surface
    // is not supported.
    if ((dwFlags & DDOVER_SHOW) == 0 || (dwFlags & DDOVER_KEYDESTOVERRIDE) == 0)
        return DDERR_UNSUPPORTED;
    if (lpDDOverlayFx == nullptr || lpDDOverlayFx->dwSize != sizeof(DDOVERLAYFX))
        return DDERR_INVALIDPARAMS;
    // Plays a driver without destination keying when that fault is configured.
    if (ConfigureFaults().noDestinationKey)
        return DDERR_NOCOLORKEYHW;
    RECT source{};
    if (!Area(lpSrcRect, m_desc, source))
        return DDERR_INVALIDPARAMS;
    // Only the low value of the key is used, and the source has already been cut to the surface.
    ShowOverlay(this, lpDDOverlayFx->dckDestColorkey.dwColorSpaceLowValue, source);
    return DD_OK;
}

void LoseSurfaces()
{
    std::vector<Surface*> lost;
    {
        // The lock covers only the copying of the list, so it is not held while HideOverlay
        // notifies the desktop.
        std::lock_guard lock(Live().mutex);
        lost.assign(Live().surfaces.begin(), Live().surfaces.end());
    }
    for (Surface* surface : lost) {
        surface->Lose();
        HideOverlay(surface);
    }
}

size_t LiveSurfaceCount()
{
    // Back buffers count as well, since each registers itself in the constructor.
    std::lock_guard lock(Live().mutex);
    return Live().surfaces.size();
}

} // namespace Platform::DirectDraw
