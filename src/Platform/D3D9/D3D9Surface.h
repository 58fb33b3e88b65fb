// Surfaces of the reference device: pixel memory in a real format with LockRect.
//
// A whole-surface lock hands out the surface's own memory, allocated to its exact
// size; a lock of a sub-rectangle hands out a buffer holding exactly the locked
// rows (same pitch), copied back at UnlockRect. Either way a write past the locked
// bytes lands outside any allocation, where AddressSanitizer reports it.
#pragma once

#include "Platform/D3D9/D3D9DeviceChild.h"
#include "Platform/D3D9/D3D9FormatInfo.h"

#include <memory>

namespace Platform {

class TextureBase;

// Pixel bytes from calloc: a large block comes zeroed from the system, so the memory of
// a surface only the backend draws (render targets, back buffers) is never touched.
struct FreePixelBytes {
    void operator()(BYTE* bytes) const;
};
using PixelBytes = std::unique_ptr<BYTE[], FreePixelBytes>;

// The pixels of one surface: rows of blocks, `pitch` bytes apart, zero at first.
struct PixelMemory {
    D3DFORMAT format = D3DFMT_UNKNOWN;
    UINT width = 0;
    UINT height = 0;
    UINT pitch = 0;
    UINT rows = 0;
    PixelBytes bytes;

    PixelMemory() = default;
    // rowAlignment: rows start at multiples of it (0: packed rows).
    PixelMemory(D3DFORMAT format, UINT width, UINT height, UINT rowAlignment = 0);
    size_t Size() const { return static_cast<size_t>(pitch) * rows; }
    BYTE* Row(UINT row) { return bytes.get() + static_cast<size_t>(row) * pitch; }
    const BYTE* Row(UINT row) const { return bytes.get() + static_cast<size_t>(row) * pitch; }
};

class Surface final : public DeviceResource<IDirect3DSurface9, D3DRTYPE_SURFACE> {
public:
    struct Params {
        D3DSURFACE_DESC desc{};
        bool lockable = true;
    };
    // A surface of its own (render target, depth surface, off-screen plain surface).
    static Surface* CreateStandalone(ReferenceDevice* device, const Params& params);
    // The device's own back buffer or automatic depth surface.
    static Surface* CreateImplicit(ReferenceDevice* device, const Params& params);
    // A level of a texture, or a back buffer of a swap chain; shares its counts.
    Surface(ReferenceDevice* device, const Params& params, DeviceChildBase* container,
            IUnknown* containerInterface);

    // IDirect3DSurface9
    HRESULT GetContainer(REFIID riid, void** ppContainer) override;
    HRESULT GetDesc(D3DSURFACE_DESC* pDesc) override;
    HRESULT LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
    HRESULT UnlockRect() override;

    const D3DSURFACE_DESC& Desc() const { return m_desc; }
    // The pixels as the CPU sees them, brought up to date with what the rendering
    // backend drew first.
    const PixelMemory& Pixels() const;
    // The same, for writing: the backend copies them again before its next use.
    PixelMemory& WritablePixels();

    // Counts the changes of the CPU memory (locks for writing, copies, fills); a
    // backend compares it with the count its copy was made from.
    uint64_t ChangeCount() const { return m_changeCount; }
    void NoteChange() { ++m_changeCount; }
    // Set by a backend that drew into its copy: the CPU memory is older.
    void SetBackendNewer() { m_backendNewer = true; }
    bool BackendNewer() const { return m_backendNewer; }
    // The backend's direct access to the memory, without synchronising.
    PixelMemory& RawPixels() { return m_pixels; }
    // The texture level this surface is (null for a surface of its own).
    TextureBase* Texture() const { return m_texture; }
    UINT Face() const { return m_face; }
    UINT Level() const { return m_level; }
    void SetTextureLevel(TextureBase* texture, UINT face, UINT level)
    {
        m_texture = texture;
        m_face = face;
        m_level = level;
    }
    bool IsLocked() const { return m_locked; }
    bool IsRenderTarget() const { return (m_desc.Usage & D3DUSAGE_RENDERTARGET) != 0; }
    bool IsDepthStencil() const { return (m_desc.Usage & D3DUSAGE_DEPTHSTENCIL) != 0; }

private:
    Surface(ReferenceDevice* device, const Params& params, Kind kind);

    D3DSURFACE_DESC m_desc;
    bool m_lockable;
    IUnknown* m_containerInterface = nullptr;
    PixelMemory m_pixels;
    uint64_t m_changeCount = 1;
    mutable bool m_backendNewer = false;
    TextureBase* m_texture = nullptr;
    UINT m_face = 0;
    UINT m_level = 0;

    bool m_locked = false;
    bool m_lockReadOnly = false;
    RECT m_lockRect{};
    std::unique_ptr<BYTE[]> m_lockCopy; // the rows of a sub-rectangle lock
};

// Checks a rectangle against a surface of the format's block size; null means all.
bool ResolveSurfaceRect(const D3DSURFACE_DESC& desc, const RECT* rect, RECT& resolved);

} // namespace Platform
