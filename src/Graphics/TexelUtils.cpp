// Texel utilities: single texels, and the operations on one surface.
#include "Engine/Graphics/TexelUtils.h"

#include "Engine/Utils/Log/LogPrintf.h"
#include "TexelUtilsLayouts.h"
#include "TexelUtilsPixels.h"

using TexelLayouts::VisitLayout;
using TexelPixels::TLockedArea;

namespace {

// The empty visitor does no work; only VisitLayout's answer whether the format has a layout
// matters.
bool IsTexelFormat(D3DFORMAT format)
{
    return VisitLayout(format, [](auto) {});
}

// Locks the whole surface for the life of the object.
class CSurfaceLock {
public:
    // m_Result keeps the first failure, and m_Area is filled only once the lock is held, so check
    // Result before using Area. No reference is taken: the surface must outlive this object.
    explicit CSurfaceLock(IDirect3DSurface9* surface) : m_pSurface(surface)
    {
        D3DSURFACE_DESC desc{};
        m_Result = surface->GetDesc(&desc);
        D3DLOCKED_RECT locked{};
        if (SUCCEEDED(m_Result))
            m_Result = surface->LockRect(&locked, nullptr, 0);
        if (SUCCEEDED(m_Result))
            m_Area = TLockedArea{static_cast<BYTE*>(locked.pBits), locked.Pitch, desc.Width, desc.Height,
                                 desc.Format};
    }
    ~CSurfaceLock()
    {
        // Unlocks only what was locked; a failed GetDesc or LockRect leaves nothing to undo.
        if (SUCCEEDED(m_Result))
            m_pSurface->UnlockRect();
    }
    // A copy would unlock the same surface a second time.
    CSurfaceLock(const CSurfaceLock&) = delete;
    CSurfaceLock& operator=(const CSurfaceLock&) = delete;

    HRESULT Result() const { return m_Result; }
    const TLockedArea& Area() const { return m_Area; }

private:
    IDirect3DSurface9* m_pSurface;
    HRESULT m_Result;
    TLockedArea m_Area;
};

// D3DFMT_UNKNOWN has no layout, so a surface that cannot be described is treated like one of an
// unsupported format.
D3DFORMAT SurfaceFormat(IDirect3DSurface9* surface)
{
    D3DSURFACE_DESC desc{};
    return SUCCEEDED(surface->GetDesc(&desc)) ? desc.Format : D3DFMT_UNKNOWN;
}

// Locks the surface and runs work on it when its format is one of the groups.
template <typename Work> HRESULT WithSurface(IDirect3DSurface9* surface, Work&& work)
{
    // Tested before locking, so an unsupported format costs no lock. S_OK then means that the
    // surface was left alone, not that it was written.
    if (!IsTexelFormat(SurfaceFormat(surface)))
        return S_OK;
    const CSurfaceLock lock(surface);
    if (FAILED(lock.Result()))
        return lock.Result();
    work(lock.Area());
    return S_OK;
}

} // namespace

// x counts pixels, not bytes: x = 3 in R5G6B5 reads from byte 6. For a format without a layout
// *colour keeps its old value, so the caller should set it beforehand.
void ReadTexel(const void* row, D3DFORMAT format, UINT x, D3DXCOLOR* colour)
{
    VisitLayout(format, [&](auto layout) {
        using L = decltype(layout);
        *colour = L::Read(static_cast<const BYTE*>(row) + x * L::kBytes);
    });
}

void WriteTexel(void* row, D3DFORMAT format, UINT x, const D3DXCOLOR& colour)
{
    VisitLayout(format, [&](auto layout) {
        using L = decltype(layout);
        // Alpha is not passed on: the texel's alpha bits stay as they are, whatever colour.a
        // holds.
        L::WriteColour(static_cast<BYTE*>(row) + x * L::kBytes, colour.r, colour.g, colour.b);
    });
}

bool CopySurface(IDirect3DSurface9* destination, IDirect3DSurface9* source)
{
    const CSurfaceLock destinationLock(destination);
    if (FAILED(destinationLock.Result())) {
        LogPrintf("FAILED to lock destination texture!\n");
        return false;
    }
    // If this lock fails, the destructor of destinationLock still releases the destination on the
    // way out.
    const CSurfaceLock sourceLock(source);
    if (FAILED(sourceLock.Result())) {
        LogPrintf("FAILED to lock source texture!\n");
        return false;
    }
    const TLockedArea& to = destinationLock.Area();
    const TLockedArea& from = sourceLock.Area();
    TexelPixels::Copy(to, from);
    // Differing sizes do not stop the copy, only the result reports them: 64 x 64 into 32 x 32
    // copies the top left 32 x 32 and returns false.
    return to.width == from.width && to.height == from.height;
}

HRESULT FillSurface(IDirect3DSurface9* surface, const D3DXCOLOR& colour)
{
    return WithSurface(surface, [&](const TLockedArea& area) { TexelPixels::Fill(area, colour); });
}

HRESULT WriteSurfaceFromColors(IDirect3DSurface9* surface, const TColorColumns& columns)
{
    return WithSurface(surface, [&](const TLockedArea& area) { TexelPixels::WriteColumns(area, columns); });
}

// A supported format without alpha, such as R5G6B5, is locked but not changed, and the result is
// still S_OK.
HRESULT SetSurfaceAlphaFromLuminance(IDirect3DSurface9* surface)
{
    return WithSurface(surface, [](const TLockedArea& area) { TexelPixels::AlphaFromLuminance(area); });
}
