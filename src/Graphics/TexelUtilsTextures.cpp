// Texel utilities: the operations on all levels of a texture.
#include "Engine/Graphics/TexelUtils.h"

#include "Engine/Utils/Log/LogPrintf.h"
#include "TexelUtilsLayouts.h"
#include "TexelUtilsPixels.h"

#include "Engine/Utils/ComReference.h"
#include <algorithm>
#include <cassert>

using TexelPixels::TLockedArea;

namespace {

// Needed because block-compressed data is stored as 4x4 blocks rather than single texels, so code
// that works texel by texel can't read it; CopyTexture turns such a source away.
bool IsBlockCompressed(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_DXT1:
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
        return true;
    default:
        return false;
    }
}

// Runs work(area, level) on every level of a texel format that can be locked; a
// level whose lock fails is skipped.
template <typename Work> void ForEachLockedLevel(IDirect3DTexture9* texture, Work&& work)
{
    const DWORD levels = texture->GetLevelCount();
    for (DWORD level = 0; level < levels; ++level) {
        // The empty visitor only asks whether the format has a texel layout. Asking before the
        // lock means a skipped level has nothing to unlock.
        D3DSURFACE_DESC desc{};
        if (FAILED(texture->GetLevelDesc(level, &desc)) ||
            !TexelLayouts::VisitLayout(desc.Format, [](auto) {}))
            continue;
        D3DLOCKED_RECT locked{};
        if (FAILED(texture->LockRect(level, &locked, nullptr, 0)))
            continue;
        // The area points into locked memory, so work must finish with it before UnlockRect and
        // keep no pointer to it.
        work(
            TLockedArea{static_cast<BYTE*>(locked.pBits), locked.Pitch, desc.Width, desc.Height, desc.Format},
            static_cast<UINT>(level));
        texture->UnlockRect(level);
    }
}

// CopySurface of surface level `level` of the two; false when either level cannot be had.
bool CopyLevel(IDirect3DTexture9* destination, IDirect3DTexture9* source, UINT level)
{
    ComReference<IDirect3DSurface9> to;
    ComReference<IDirect3DSurface9> from;
    // The tests run left to right, so CopySurface is reached only once both surfaces are held.
    return SUCCEEDED(destination->GetSurfaceLevel(level, to.Receive())) &&
           SUCCEEDED(source->GetSurfaceLevel(level, from.Receive())) && CopySurface(to.Get(), from.Get());
}

} // namespace

bool CopyTexture(IDirect3DTexture9* destination, IDirect3DTexture9* source)
{
    D3DSURFACE_DESC sourceDesc{};
    // Level 0 speaks for the whole texture, since its levels share one format. If the description
    // fails, the check is passed over and the copy is tried.
    if (SUCCEEDED(source->GetLevelDesc(0, &sourceDesc)) && IsBlockCompressed(sourceDesc.Format)) {
        LogPrintf("FAILED to read info from DXT texture!\n");
        return false;
    }
    const DWORD destinationLevels = destination->GetLevelCount();
    const DWORD sourceLevels = source->GetLevelCount();
    bool allCopied = true;
    // CopyLevel stands before the && so that one failed level doesn't stop the later ones from
    // being copied.
    for (DWORD level = 0; level < std::min(destinationLevels, sourceLevels); ++level)
        allCopied = CopyLevel(destination, source, static_cast<UINT>(level)) && allCopied;
    // With 8 levels against 5, the five shared ones are copied and the result is still false.
    return destinationLevels == sourceLevels && allCopied;
}

void WriteTextureFromColors(IDirect3DTexture9* texture, const TColorColumns& columns)
{
    ForEachLockedLevel(texture,
                       [&](const TLockedArea& area, UINT) { TexelPixels::WriteColumns(area, columns); });
}

void FillTextureFromFunction(IDirect3DTexture9* texture, const TTexelFunction& function)
{
    // A debug build stops on an empty function; a release build returns and leaves the texture as
    // it was.
    assert(function && "FillTextureFromFunction needs a colour function");
    if (!function)
        return;
    ForEachLockedLevel(texture, [&](const TLockedArea& area, UINT level) {
        TexelPixels::WriteFunction(area, level, function);
    });
}

// Works through surfaces instead of ForEachLockedLevel, so the surface form handles each format
// and its locking. A level without a surface is skipped.
void SetTextureAlphaFromLuminance(IDirect3DTexture9* texture)
{
    const DWORD levels = texture->GetLevelCount();
    for (DWORD level = 0; level < levels; ++level) {
        ComReference<IDirect3DSurface9> surface;
        if (SUCCEEDED(texture->GetSurfaceLevel(static_cast<UINT>(level), surface.Receive())))
            SetSurfaceAlphaFromLuminance(surface.Get());
    }
}
