/*
 * Keeps a surface's pixels in CPU memory and reconciles them with the copy a rendering backend may
 * hold. Two marks do this: m_backendNewer says the CPU memory is stale and makes Pixels() read it
 * back, while m_changeCount rises on CPU writes so that a backend can tell its copy is old.
 * LockRect goes through Pixels() before it exposes memory, and UnlockRect writes back a
 * sub-rectangle copy and raises the count. One lock can be open at a time, and its rectangle and
 * read-only flag are kept from LockRect to UnlockRect.
 */
#include "Platform/D3D9/D3D9Surface.h"

#include "Platform/D3D9/D3D9CallIds.h"
#include "Platform/D3D9/D3D9Device.h"
#include "Platform/D3D9/D3D9TestHooks.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace Platform {

namespace {

PixelBytes ZeroedPixelBytes(size_t size)
{
    auto* bytes = static_cast<BYTE*>(std::calloc(size, 1));
    if (bytes == nullptr)
        throw std::bad_alloc();
    return PixelBytes(bytes);
}

UINT AlignedPitch(UINT pitch, UINT alignment)
{
    // Rounds up to the next multiple, which need not be a power of two: pitch 10 with alignment 4
    // gives 12.
    return alignment == 0 ? pitch : (pitch + alignment - 1) / alignment * alignment;
}

} // namespace

void FreePixelBytes::operator()(BYTE* bytes) const
{
    // The bytes come from calloc, so they must go back through free and not delete[].
    std::free(bytes);
}

// The initialisers run in the order the members are declared. Size() multiplies pitch by rows, so
// bytes must stay declared after both or the allocation would use their default values.
PixelMemory::PixelMemory(D3DFORMAT format, UINT width, UINT height, UINT rowAlignment)
    : format(format), width(width), height(height),
      pitch(AlignedPitch(FormatRowPitch(format, width), rowAlignment)), rows(FormatRowCount(format, height)),
      bytes(ZeroedPixelBytes(Size()))
{
}

Surface::Surface(ReferenceDevice* device, const Params& params, Kind kind)
    : DeviceResource(device, kind, params.desc.Pool == D3DPOOL_DEFAULT), m_desc(params.desc),
      m_lockable(params.lockable), m_pixels(params.desc.Format, params.desc.Width, params.desc.Height,
                                            device->RowAlignment(params.desc.Pool))
{
}

Surface::Surface(ReferenceDevice* device, const Params& params, DeviceChildBase* container,
                 IUnknown* containerInterface)
    : DeviceResource(device, Kind::Contained, false, container), m_desc(params.desc),
      m_lockable(params.lockable), m_containerInterface(containerInterface),
      m_pixels(params.desc.Format, params.desc.Width, params.desc.Height,
               device->RowAlignment(params.desc.Pool))
{
}

const PixelMemory& Surface::Pixels() const
{
    // A lost device makes no backend call; its memory stays as it was.
    if (m_backendNewer && OwningDevice()->CooperativeState() == ReferenceDevice::Cooperation::Operational) {
        // Cleared before the call, so a Pixels() call on this surface during ReadBack returns at
        // once instead of starting another one. While the device is not operational the flag stays
        // set, and a later call does the read-back.
        m_backendNewer = false;
        OwningDevice()->Backend().ReadBack(const_cast<Surface&>(*this));
    }
    return m_pixels;
}

PixelMemory& Surface::WritablePixels()
{
    // The read-back must come before the caller writes, or a later one would overwrite the new
    // pixels. The change is counted once per call, so fetch the reference again for each batch of
    // writes instead of keeping it.
    Pixels();
    NoteChange();
    return m_pixels;
}

Surface* Surface::CreateStandalone(ReferenceDevice* device, const Params& params)
{
    return new Surface(device, params, Kind::Created);
}

Surface* Surface::CreateImplicit(ReferenceDevice* device, const Params& params)
{
    return new Surface(device, params, Kind::Implicit);
}

HRESULT Surface::GetContainer(REFIID, void** ppContainer)
{
    if (ppContainer == nullptr)
        return D3DERR_INVALIDCALL;
    // The container is the texture or swap chain holding the surface, else the device.
    if (m_containerInterface != nullptr) {
        // The caller receives a reference of its own and has to release it.
        m_containerInterface->AddRef();
        *ppContainer = m_containerInterface;
        return D3D_OK;
    }
    IDirect3DDevice9* device = nullptr;
    const HRESULT hr = GetDevice(&device);
    *ppContainer = device;
    return hr;
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* pDesc)
{
    if (pDesc == nullptr)
        return D3DERR_INVALIDCALL;
    *pDesc = m_desc;
    return D3D_OK;
}

bool ResolveSurfaceRect(const D3DSURFACE_DESC& desc, const RECT* rect, RECT& resolved)
{
    if (rect == nullptr) {
        resolved = {0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
        return true;
    }
    // Written before the checks, so after a false result it holds the rejected rectangle and must
    // not be used.
    resolved = *rect;
    if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
        rect->right > static_cast<LONG>(desc.Width) || rect->bottom > static_cast<LONG>(desc.Height))
        return false;
    const FormatInfo info = GetFormatInfo(desc.Format);
    // An edge must lie on a block boundary or on the surface's far edge, which may cut through a
    // block. With blocks 4 wide and a surface 10 wide, a right edge of 8 or 10 passes and 9 fails.
    const auto aligned = [](LONG value, UINT block, UINT size) {
        return value % static_cast<LONG>(block) == 0 || value == static_cast<LONG>(size);
    };
    return aligned(rect->left, info.blockWidth, desc.Width) &&
           aligned(rect->top, info.blockHeight, desc.Height) &&
           aligned(rect->right, info.blockWidth, desc.Width) &&
           aligned(rect->bottom, info.blockHeight, desc.Height);
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags)
{
    // A nonzero result from the test hook ends the call before any lock state changes.
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::LockRect, this, pLockedRect, pRect, Flags))
        return hr;
    RECT rect;
    if (pLockedRect == nullptr || !m_lockable || m_locked || !ResolveSurfaceRect(m_desc, pRect, rect))
        return D3DERR_INVALIDCALL;

    const FormatInfo info = GetFormatInfo(m_desc.Format);
    // From here on the rectangle is counted in rows of blocks and bytes, not pixels. With 4x4
    // blocks of 8 bytes, top 4 gives row 1 and left 4 gives byte 8.
    const UINT firstRow = static_cast<UINT>(rect.top) / info.blockHeight;
    const UINT rowCount = FormatRowCount(m_desc.Format, static_cast<UINT>(rect.bottom)) - firstRow;
    const size_t firstByte = static_cast<size_t>(rect.left) / info.blockWidth * info.blockBytes;
    const size_t rowBytes = FormatRowPitch(m_desc.Format, static_cast<UINT>(rect.right)) - firstByte;
    // Rows padded for alignment do not count as whole: if 10 bytes of pixels sit in a pitch of 12,
    // even a lock of the full rectangle goes through the copy.
    const bool whole =
        firstRow == 0 && firstByte == 0 && rowCount == m_pixels.rows && rowBytes == m_pixels.pitch;

    Pixels(); // what the backend drew becomes visible to the lock
    m_locked = true;
    m_lockReadOnly = (Flags & D3DLOCK_READONLY) != 0;
    m_lockRect = rect;
    pLockedRect->Pitch = static_cast<INT>(m_pixels.pitch);
    if (whole) {
        pLockedRect->pBits = m_pixels.bytes.get();
        return D3D_OK;
    }
    // The last row has no padding after it. Three rows of 16 bytes at pitch 64 take 2 * 64 + 16 =
    // 144 bytes.
    const size_t copySize = static_cast<size_t>(rowCount - 1) * m_pixels.pitch + rowBytes;
    m_lockCopy = std::make_unique<BYTE[]>(copySize);
    for (UINT row = 0; row < rowCount; ++row)
        std::memcpy(m_lockCopy.get() + static_cast<size_t>(row) * m_pixels.pitch,
                    m_pixels.Row(firstRow + row) + firstByte, rowBytes);
    pLockedRect->pBits = m_lockCopy.get();
    return D3D_OK;
}

HRESULT Surface::UnlockRect()
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::UnlockRect, this))
        return hr;
    if (!m_locked)
        return D3DERR_INVALIDCALL;
    // Without a copy the caller wrote straight into m_pixels and there is nothing to move. A
    // read-only copy is dropped, so anything written to it is lost.
    if (m_lockCopy && !m_lockReadOnly) {
        const FormatInfo info = GetFormatInfo(m_desc.Format);
        const UINT firstRow = static_cast<UINT>(m_lockRect.top) / info.blockHeight;
        const UINT rowCount = FormatRowCount(m_desc.Format, static_cast<UINT>(m_lockRect.bottom)) - firstRow;
        const size_t firstByte = static_cast<size_t>(m_lockRect.left) / info.blockWidth * info.blockBytes;
        const size_t rowBytes =
            FormatRowPitch(m_desc.Format, static_cast<UINT>(m_lockRect.right)) - firstByte;
        for (UINT row = 0; row < rowCount; ++row)
            std::memcpy(m_pixels.Row(firstRow + row) + firstByte,
                        m_lockCopy.get() + static_cast<size_t>(row) * m_pixels.pitch, rowBytes);
    }
    // Covers whole-surface locks too, whose writes are otherwise unseen. A read-only lock leaves
    // the count alone, so a backend need not refresh its copy.
    if (!m_lockReadOnly)
        NoteChange();
    // The pointer from LockRect dies here. The reset also matters for the next lock, because a
    // leftover copy would make its unlock treat a whole-surface lock as a sub-rectangle.
    m_lockCopy.reset();
    m_locked = false;
    return D3D_OK;
}

} // namespace Platform
