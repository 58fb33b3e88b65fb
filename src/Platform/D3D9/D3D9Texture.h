// Textures and cube textures of the reference device: mip chains of surfaces in
// real pixel formats.
#pragma once

#include "Platform/D3D9/D3D9Surface.h"

#include <memory>
#include <vector>

namespace Platform {

// The creation request for both texture kinds. The textures keep a copy, in which levels stays as
// requested; the resolved number comes from LevelCount.
struct TextureParams {
    UINT width = 0;
    UINT height = 0;
    UINT levels = 0; // 0: the full chain down to 1x1
    DWORD usage = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    D3DPOOL pool = D3DPOOL_MANAGED;
};

// The number of levels of a full mip chain for that size.
UINT FullMipChainLength(UINT width, UINT height);

// Shared by the two texture kinds: level count, LOD, autogeneration filter.
class TextureBase {
public:
    // Virtual, so that a texture can be destroyed through this base.
    virtual ~TextureBase() = default;
    // Gives the Direct3D side of the same object. Both implementations return `this` without
    // adding a reference.
    virtual IDirect3DBaseTexture9* AsBaseTexture() = 0;
    // The same object again, seen as a child of its device; no reference is added here either.
    virtual DeviceChildBase* AsChild() = 0;
    virtual D3DRESOURCETYPE ResourceType() const = 0;
    virtual UINT LevelCount() const = 0;
    virtual D3DFORMAT Format() const = 0;
    virtual D3DPOOL Pool() const = 0;
    // The D3DUSAGE bits as given at creation.
    virtual DWORD Usage() const = 0;
    // Level `level` of face `face` (always 0 for a plain texture).
    virtual Surface* LevelSurface(UINT face, UINT level) = 0;
    // The bound for the face argument of LevelSurface: 1 for a plain texture, 6 for a cube.
    virtual UINT FaceCount() const = 0;
};

// Finds the layer's texture behind an interface pointer; null for anything else.
TextureBase* ToTextureBase(IDirect3DBaseTexture9* texture);

// Inherits the Direct3D interface and TextureBase side by side, so the layer can handle both
// texture kinds alike. It owns its surfaces; a pointer from LevelSurface is borrowed and must not
// outlive the texture.
class Texture final : public DeviceResource<IDirect3DTexture9, D3DRTYPE_TEXTURE>, public TextureBase {
public:
    Texture(ReferenceDevice* device, const TextureParams& params);

    DWORD SetPriority(DWORD priority) override;
    DWORD GetPriority() override { return m_priority; }
    // Returns the previous value. Outside the managed pool the level of detail stays 0.
    DWORD SetLOD(DWORD LODNew) override;
    DWORD GetLOD() override { return m_lod; }
    // With D3DUSAGE_AUTOGENMIPMAP this is 1, whatever number was requested.
    DWORD GetLevelCount() override { return LevelCount(); }
    HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE FilterType) override;
    D3DTEXTUREFILTERTYPE GetAutoGenFilterType() override { return m_autoGenFilter; }
    // Nothing to fill: a texture with generated sub-levels holds a surface for its top level only.
    void GenerateMipSubLevels() override {}

    HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
    HRESULT GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel) override;
    HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
    HRESULT UnlockRect(UINT Level) override;
    // Accepts any rectangle and records nothing, as this class tracks no dirty regions.
    HRESULT AddDirtyRect(const RECT*) override { return D3D_OK; }

    IDirect3DBaseTexture9* AsBaseTexture() override { return this; }
    DeviceChildBase* AsChild() override { return this; }
    D3DRESOURCETYPE ResourceType() const override { return D3DRTYPE_TEXTURE; }
    // Fixed after construction, because only the constructor adds to m_levels.
    UINT LevelCount() const override { return static_cast<UINT>(m_levels.size()); }
    D3DFORMAT Format() const override { return m_params.format; }
    D3DPOOL Pool() const override { return m_params.pool; }
    DWORD Usage() const override { return m_params.usage; }
    Surface* LevelSurface(UINT face, UINT level) override;
    UINT FaceCount() const override { return 1; }

private:
    TextureParams m_params;
    // Indexed by mip level, top level first; never empty once constructed.
    std::vector<std::unique_ptr<Surface>> m_levels;
    DWORD m_lod = 0;
    DWORD m_priority = 0;
    // Linear until the application sets another filter; D3DTEXF_NONE is never stored.
    D3DTEXTUREFILTERTYPE m_autoGenFilter = D3DTEXF_LINEAR;
};

// The cube counterpart of Texture: six faces with equal mip chains, owned in one flat vector.
// LevelSurface checks face and level, and its callers rely on that.
class CubeTexture final : public DeviceResource<IDirect3DCubeTexture9, D3DRTYPE_CUBETEXTURE>, public TextureBase {
public:
    CubeTexture(ReferenceDevice* device, const TextureParams& params);

    DWORD SetPriority(DWORD priority) override;
    DWORD GetPriority() override { return m_priority; }
    DWORD SetLOD(DWORD LODNew) override;
    DWORD GetLOD() override { return m_lod; }
    DWORD GetLevelCount() override { return LevelCount(); }
    HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE FilterType) override;
    D3DTEXTUREFILTERTYPE GetAutoGenFilterType() override { return m_autoGenFilter; }
    // Does nothing, for the same reason as in Texture.
    void GenerateMipSubLevels() override {}

    HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
    HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES FaceType, UINT Level,
                              IDirect3DSurface9** ppCubeMapSurface) override;
    HRESULT LockRect(D3DCUBEMAP_FACES FaceType, UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect,
                     DWORD Flags) override;
    HRESULT UnlockRect(D3DCUBEMAP_FACES FaceType, UINT Level) override;
    // Reports success for any face, even one out of range, since the arguments are not looked at.
    HRESULT AddDirtyRect(D3DCUBEMAP_FACES, const RECT*) override { return D3D_OK; }

    IDirect3DBaseTexture9* AsBaseTexture() override { return this; }
    DeviceChildBase* AsChild() override { return this; }
    D3DRESOURCETYPE ResourceType() const override { return D3DRTYPE_CUBETEXTURE; }
    // Levels per face, not the total number of surfaces.
    UINT LevelCount() const override { return m_levelCount; }
    D3DFORMAT Format() const override { return m_params.format; }
    D3DPOOL Pool() const override { return m_params.pool; }
    DWORD Usage() const override { return m_params.usage; }
    Surface* LevelSurface(UINT face, UINT level) override;
    UINT FaceCount() const override { return 6; }

private:
    // The height here always equals the width after construction, whatever the caller passed.
    TextureParams m_params;
    // Kept apart from m_surfaces, whose size is six times this; it is also the stride between
    // faces.
    UINT m_levelCount = 0;
    std::vector<std::unique_ptr<Surface>> m_surfaces; // face-major: face * levels + level
    DWORD m_lod = 0;
    // Stored and returned only; it has no effect on the surfaces.
    DWORD m_priority = 0;
    D3DTEXTUREFILTERTYPE m_autoGenFilter = D3DTEXF_LINEAR;
};

} // namespace Platform
