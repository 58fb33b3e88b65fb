/*
 * Builds textures and cube textures as sets of Surface objects, one per mip level and face, all
 * made in the constructor. Each surface gets its description from the texture's parameters and is
 * told its texture, face and level. Every access by level goes through LevelSurface, whose null
 * for a bad index becomes D3DERR_INVALIDCALL; description and lock calls are then forwarded to the
 * surface. The two methods that hand out a surface pass the test hooks first, so they can be
 * logged or made to fail.
 */
#include "Platform/D3D9/D3D9Texture.h"

#include "Platform/D3D9/D3D9TestHooks.h"

#include <algorithm>

namespace Platform {

namespace {

// Levels of a default-pool texture can be locked only when it is dynamic; render
// targets and depth textures never.
bool LevelsLockable(const TextureParams& params)
{
    if ((params.usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) != 0)
        return false;
    return params.pool != D3DPOOL_DEFAULT || (params.usage & D3DUSAGE_DYNAMIC) != 0;
}

Surface::Params LevelParams(const TextureParams& params, UINT level)
{
    Surface::Params surface;
    surface.desc.Format = params.format;
    surface.desc.Type = D3DRTYPE_SURFACE;
    surface.desc.Usage = params.usage;
    surface.desc.Pool = params.pool;
    surface.desc.MultiSampleType = D3DMULTISAMPLE_NONE;
    surface.desc.MultiSampleQuality = 0;
    // Each edge halves on its own and stops at 1: level 3 of a 16x4 texture is 2x1, since 4 >> 3
    // would be 0.
    surface.desc.Width = std::max(1u, params.width >> level);
    surface.desc.Height = std::max(1u, params.height >> level);
    surface.lockable = LevelsLockable(params);
    return surface;
}

UINT ResolveLevelCount(const TextureParams& params)
{
    if ((params.usage & D3DUSAGE_AUTOGENMIPMAP) != 0)
        return 1; // the sub-levels are the driver's, invisible to the application
    const UINT full = FullMipChainLength(params.width, params.height);
    // A request beyond the chain is cut, not refused: 16x4 has 5 levels, so asking for 9 gives 5.
    // The result is at least 1, which SetManagedLod needs for its levelCount - 1.
    return params.levels == 0 ? full : std::min(params.levels, full);
}

// Only managed textures keep a level of detail; it stays within the chain.
DWORD SetManagedLod(D3DPOOL pool, UINT levelCount, DWORD& lod, DWORD requested)
{
    const DWORD old = lod;
    // For other pools the request is ignored and the unchanged value returned. With 5 levels, a
    // request of 9 is stored as 4.
    if (pool == D3DPOOL_MANAGED)
        lod = std::min<DWORD>(requested, levelCount - 1);
    return old;
}

} // namespace

UINT FullMipChainLength(UINT width, UINT height)
{
    UINT levels = 1;
    // The longer edge decides: 640x480 halves 640 nine times to reach 1, giving 10 levels. A size
    // of zero still counts as one level.
    for (UINT size = std::max(width, height); size > 1; size >>= 1)
        ++levels;
    return levels;
}

TextureBase* ToTextureBase(IDirect3DBaseTexture9* texture)
{
    if (texture == nullptr)
        return nullptr;
    // The reported type picks the class to try, and the dynamic_cast then gives null for an object
    // that implements the interface but is not this layer's class.
    switch (texture->GetType()) {
    case D3DRTYPE_TEXTURE:
        return dynamic_cast<Texture*>(texture);
    case D3DRTYPE_CUBETEXTURE:
        return dynamic_cast<CubeTexture*>(texture);
    default:
        return nullptr;
    }
}

// --- Texture ---------------------------------------------------------------------------

Texture::Texture(ReferenceDevice* device, const TextureParams& params)
    : DeviceResource(device, Kind::Created, params.pool == D3DPOOL_DEFAULT), m_params(params)
{
    const UINT count = ResolveLevelCount(params);
    // Surfaces are appended in level order, so the index in m_levels is the mip level.
    for (UINT level = 0; level < count; ++level) {
        m_levels.push_back(std::make_unique<Surface>(device, LevelParams(params, level), this,
                                                     static_cast<IDirect3DTexture9*>(this)));
        m_levels.back()->SetTextureLevel(this, 0, level);
    }
}

DWORD Texture::SetPriority(DWORD priority)
{
    const DWORD old = m_priority;
    // The priority is only stored for GetPriority; nothing else in the class acts on it.
    m_priority = priority;
    return old;
}

DWORD Texture::SetLOD(DWORD LODNew)
{
    return SetManagedLod(m_params.pool, LevelCount(), m_lod, LODNew);
}

HRESULT Texture::SetAutoGenFilterType(D3DTEXTUREFILTERTYPE FilterType)
{
    // A refused filter leaves the earlier one in place. An accepted one is only remembered, as
    // GenerateMipSubLevels does nothing.
    if (FilterType == D3DTEXF_NONE)
        return D3DERR_INVALIDCALL;
    m_autoGenFilter = FilterType;
    return D3D_OK;
}

Surface* Texture::LevelSurface(UINT face, UINT level)
{
    // A plain texture has face 0 alone; any other face gives null, just as a level past the chain
    // does.
    return face == 0 && level < m_levels.size() ? m_levels[level].get() : nullptr;
}

HRESULT Texture::GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc)
{
    Surface* surface = LevelSurface(0, Level);
    return surface != nullptr ? surface->GetDesc(pDesc) : D3DERR_INVALIDCALL;
}

HRESULT Texture::GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel)
{
    // The hook runs before the argument checks, so calls with bad arguments are logged too, and an
    // injected failure returns without touching ppSurfaceLevel. S_OK is zero and lets the call go
    // on.
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::GetSurfaceLevel, this, Level))
        return hr;
    Surface* surface = LevelSurface(0, Level);
    if (surface == nullptr || ppSurfaceLevel == nullptr)
        return D3DERR_INVALIDCALL;
    return HandOut(surface, ppSurfaceLevel);
}

HRESULT Texture::LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags)
{
    Surface* surface = LevelSurface(0, Level);
    // Only the level is checked here; the rectangle and flags go to the surface as given. Whether
    // it is lockable was settled in LevelParams.
    return surface != nullptr ? surface->LockRect(pLockedRect, pRect, Flags) : D3DERR_INVALIDCALL;
}

HRESULT Texture::UnlockRect(UINT Level)
{
    Surface* surface = LevelSurface(0, Level);
    return surface != nullptr ? surface->UnlockRect() : D3DERR_INVALIDCALL;
}

// --- CubeTexture -----------------------------------------------------------------------

CubeTexture::CubeTexture(ReferenceDevice* device, const TextureParams& params)
    : DeviceResource(device, Kind::Created, params.pool == D3DPOOL_DEFAULT), m_params(params)
{
    // Cube faces are square, so the height passed in is ignored. This must precede the level count
    // and LevelParams, which both read m_params.
    m_params.height = params.width;
    m_levelCount = ResolveLevelCount(m_params);
    // Faces outside, levels inside: LevelSurface computes its index from this order.
    for (UINT face = 0; face < 6; ++face)
        for (UINT level = 0; level < m_levelCount; ++level) {
            m_surfaces.push_back(std::make_unique<Surface>(device, LevelParams(m_params, level), this,
                                                           static_cast<IDirect3DCubeTexture9*>(this)));
            m_surfaces.back()->SetTextureLevel(this, face, level);
        }
}

DWORD CubeTexture::SetPriority(DWORD priority)
{
    const DWORD old = m_priority;
    m_priority = priority;
    return old;
}

DWORD CubeTexture::SetLOD(DWORD LODNew)
{
    return SetManagedLod(m_params.pool, m_levelCount, m_lod, LODNew);
}

HRESULT CubeTexture::SetAutoGenFilterType(D3DTEXTUREFILTERTYPE FilterType)
{
    if (FilterType == D3DTEXF_NONE)
        return D3DERR_INVALIDCALL;
    m_autoGenFilter = FilterType;
    return D3D_OK;
}

Surface* CubeTexture::LevelSurface(UINT face, UINT level)
{
    // With 4 levels, face 2 level 1 is at 2 * 4 + 1 = 9. Without the level check, level 4 of face
    // 0 would land on index 4, the top level of face 1.
    return face < 6 && level < m_levelCount ? m_surfaces[face * m_levelCount + level].get() : nullptr;
}

HRESULT CubeTexture::GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc)
{
    // Face 0 answers for all six, since the faces are built from the same parameters.
    Surface* surface = LevelSurface(0, Level);
    return surface != nullptr ? surface->GetDesc(pDesc) : D3DERR_INVALIDCALL;
}

HRESULT CubeTexture::GetCubeMapSurface(D3DCUBEMAP_FACES FaceType, UINT Level,
                                       IDirect3DSurface9** ppCubeMapSurface)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::GetCubeMapSurface, this, FaceType, Level))
        return hr;
    // The Direct3D face constants run from 0 for positive X to 5 for negative Z, so they serve
    // directly as face indices.
    Surface* surface = LevelSurface(FaceType, Level);
    if (surface == nullptr || ppCubeMapSurface == nullptr)
        return D3DERR_INVALIDCALL;
    return HandOut(surface, ppCubeMapSurface);
}

HRESULT CubeTexture::LockRect(D3DCUBEMAP_FACES FaceType, UINT Level, D3DLOCKED_RECT* pLockedRect,
                              const RECT* pRect, DWORD Flags)
{
    Surface* surface = LevelSurface(FaceType, Level);
    return surface != nullptr ? surface->LockRect(pLockedRect, pRect, Flags) : D3DERR_INVALIDCALL;
}

HRESULT CubeTexture::UnlockRect(D3DCUBEMAP_FACES FaceType, UINT Level)
{
    // Must name the same face and level as the lock, as each pair has its own surface.
    Surface* surface = LevelSurface(FaceType, Level);
    return surface != nullptr ? surface->UnlockRect() : D3DERR_INVALIDCALL;
}

} // namespace Platform
