// Creation of resources, declarations and shaders on the reference device, with
// the runtime's checks of sizes, usages, pools and formats.
#include "Platform/D3D9/D3D9Device.h"

#include "Platform/D3D9/D3D9Direct3D.h"
#include "Platform/D3D9/D3D9FormatInfo.h"
#include "Platform/D3D9/D3D9Fvf.h"

#include <algorithm>

namespace Platform {

namespace {

// The usages a vertex or index buffer may be created with.
constexpr DWORD kBufferUsages = D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC | D3DUSAGE_SOFTWAREPROCESSING |
                                D3DUSAGE_DONOTCLIP | D3DUSAGE_POINTS | D3DUSAGE_RTPATCHES | D3DUSAGE_NPATCHES;

// Clearing the lowest set bit of a power of two leaves nothing: 64 & 63 is 0, while 96 & 95 is 64.
// Zero needs its own test because it would pass the second one.
bool IsPowerOfTwo(UINT value)
{
    return value != 0 && (value & (value - 1)) == 0;
}

// Relies on the order of the enumeration, in which SCRATCH is the last pool: DEFAULT 0, MANAGED 1,
// SYSTEMMEM 2, SCRATCH 3.
bool ValidPool(D3DPOOL pool)
{
    return pool <= D3DPOOL_SCRATCH;
}

// Usages and pools that exclude each other, for every resource kind.
bool UsageFitsPool(DWORD usage, D3DPOOL pool)
{
    if (!ValidPool(pool))
        return false;
    // The device renders into these, so they have to live in its own memory.
    if ((usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) != 0 && pool != D3DPOOL_DEFAULT)
        return false;
    // The runtime keeps its own copy of managed resources, which does not go together with dynamic
    // ones.
    if ((usage & D3DUSAGE_DYNAMIC) != 0 && pool == D3DPOOL_MANAGED)
        return false;
    if ((usage & D3DUSAGE_AUTOGENMIPMAP) != 0 && pool == D3DPOOL_SYSTEMMEM)
        return false;
    return true;
}

} // namespace

// The arguments are checked in stages: rules that hold for every pool, then the limits of the
// device, then the level count. The object is made only when all have passed.
HRESULT ReferenceDevice::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                       D3DPOOL Pool, IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle)
{
    // The test hooks see the call before any check. A nonzero result ends it at once, and the
    // output pointer is then left untouched.
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::CreateTexture, this, Width, Height, Levels,
                                                    Usage, Format, Pool))
        return hr;
    // Shared resources are not offered, so any shared handle is refused.
    if (ppTexture == nullptr || pSharedHandle != nullptr)
        return D3DERR_INVALIDCALL;
    *ppTexture = nullptr;
    // The output is already null here, so the refusals from this point on leave the application
    // with null instead of an old pointer.
    if (Width == 0 || Height == 0 || !UsageFitsPool(Usage, Pool) || !GetFormatInfo(Format).Known())
        return D3DERR_INVALIDCALL;
    // Scratch textures cannot be used for drawing, so the size, shape and format limits of the
    // device do not apply to them.
    if (Pool != D3DPOOL_SCRATCH) {
        if (Width > m_caps.MaxTextureWidth || Height > m_caps.MaxTextureHeight)
            return D3DERR_INVALIDCALL;
        const bool powerOfTwo = IsPowerOfTwo(Width) && IsPowerOfTwo(Height);
        // With POW2 alone, both sides must be powers of two. NONPOW2CONDITIONAL relaxes this for
        // textures of exactly one level: 100x64 passes with Levels 1 but not with Levels 0, which
        // asks for a full chain.
        if ((m_caps.TextureCaps & D3DPTEXTURECAPS_POW2) != 0 && !powerOfTwo &&
            ((m_caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) == 0 || Levels != 1))
            return D3DERR_INVALIDCALL;
        if ((m_caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) != 0 && Width != Height)
            return D3DERR_INVALIDCALL;
        // Only the usages that change what a format must be able to do are passed on; DYNAMIC, for
        // example, is left out.
        if (!FormatSupported(Usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL | D3DUSAGE_AUTOGENMIPMAP),
                             D3DRTYPE_TEXTURE, Format))
            return D3DERR_INVALIDCALL;
    }
    // Levels 0 stands for the full chain and passes. A 256x64 texture has at most 9 levels, so 10
    // is refused. With automatic mipmaps the application sees one level, so it may ask for 0 or 1
    // only.
    if (Levels > FullMipChainLength(Width, Height) || ((Usage & D3DUSAGE_AUTOGENMIPMAP) != 0 && Levels > 1))
        return D3DERR_INVALIDCALL;
    // Done after the check above, so a level count that is too large is still an error and not
    // quietly turned into 1.
    if ((m_caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP) == 0 && Pool != D3DPOOL_SCRATCH)
        Levels = 1;
    *ppTexture = new Texture(this, {Width, Height, Levels, Usage, Format, Pool});
    return D3D_OK;
}

// Follows the steps of CreateTexture with one edge length for both sides, and with the cube bits
// of the caps in place of the 2D ones.
HRESULT ReferenceDevice::CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                           D3DPOOL Pool, IDirect3DCubeTexture9** ppCubeTexture,
                                           HANDLE* pSharedHandle)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::CreateCubeTexture, this, EdgeLength, Levels,
                                                    Usage, Format, Pool))
        return hr;
    if (ppCubeTexture == nullptr || pSharedHandle != nullptr)
        return D3DERR_INVALIDCALL;
    *ppCubeTexture = nullptr;
    // Depth formats cannot be cube faces here, whatever the pool.
    if (EdgeLength == 0 || !UsageFitsPool(Usage, Pool) || !GetFormatInfo(Format).Known() ||
        (Usage & D3DUSAGE_DEPTHSTENCIL) != 0)
        return D3DERR_INVALIDCALL;
    if (Pool != D3DPOOL_SCRATCH) {
        // Cubes have no size limit of their own in the caps, so the texture width limit serves.
        if ((m_caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP) == 0 || EdgeLength > m_caps.MaxTextureWidth)
            return D3DERR_INVALIDCALL;
        // Unlike 2D textures, cubes get no exception for a single level.
        if ((m_caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP_POW2) != 0 && !IsPowerOfTwo(EdgeLength))
            return D3DERR_INVALIDCALL;
        if (!FormatSupported(Usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_AUTOGENMIPMAP), D3DRTYPE_CUBETEXTURE,
                             Format))
            return D3DERR_INVALIDCALL;
    }
    // An edge of 128 allows up to 8 levels, and 0 again asks for all of them.
    if (Levels > FullMipChainLength(EdgeLength, EdgeLength) ||
        ((Usage & D3DUSAGE_AUTOGENMIPMAP) != 0 && Levels > 1))
        return D3DERR_INVALIDCALL;
    // Cube mipmaps have their own caps bit, so a device may have mipmaps for 2D textures and still
    // get single-level cubes.
    if ((m_caps.TextureCaps & D3DPTEXTURECAPS_MIPCUBEMAP) == 0 && Pool != D3DPOOL_SCRATCH)
        Levels = 1;
    *ppCubeTexture = new CubeTexture(this, {EdgeLength, EdgeLength, Levels, Usage, Format, Pool});
    return D3D_OK;
}

// Size is in bytes. FVF may be 0, for a buffer whose layout is given later by a declaration.
HRESULT ReferenceDevice::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                            IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle)
{
    if (const HRESULT hr =
            GetD3D9TestHooks().Enter(D3D9Call::CreateVertexBuffer, this, Length, Usage, FVF, Pool))
        return hr;
    if (ppVertexBuffer == nullptr || pSharedHandle != nullptr)
        return D3DERR_INVALIDCALL;
    *ppVertexBuffer = nullptr;
    // Any bit outside kBufferUsages fails, which covers render-target, depth and automatic mipmap
    // usage. UsageFitsPool lets SCRATCH through, so buffers have to exclude it themselves.
    if (Length == 0 || (Usage & ~kBufferUsages) != 0 || !UsageFitsPool(Usage, Pool) || Pool == D3DPOOL_SCRATCH)
        return D3DERR_INVALIDCALL;
    // A buffer with an FVF code must hold at least one vertex. Position and diffuse colour take 16
    // bytes, so a length of 12 is refused.
    if (FVF != 0 && Length < D3DXGetFVFVertexSize(FVF))
        return D3DERR_INVALIDCALL;
    *ppVertexBuffer = new VertexBuffer(this, Length, Usage, FVF, Pool);
    return D3D_OK;
}

// Length is in bytes, not in indices; the format decides how many indices fit.
HRESULT ReferenceDevice::CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                           IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle)
{
    if (const HRESULT hr =
            GetD3D9TestHooks().Enter(D3D9Call::CreateIndexBuffer, this, Length, Usage, Format, Pool))
        return hr;
    if (ppIndexBuffer == nullptr || pSharedHandle != nullptr)
        return D3DERR_INVALIDCALL;
    *ppIndexBuffer = nullptr;
    // The usage and pool rules are those of vertex buffers.
    if ((Format != D3DFMT_INDEX16 && Format != D3DFMT_INDEX32) || (Usage & ~kBufferUsages) != 0 ||
        !UsageFitsPool(Usage, Pool) || Pool == D3DPOOL_SCRATCH)
        return D3DERR_INVALIDCALL;
    // 32-bit indices need a device that addresses more than 16 bits of vertices.
    if (Format == D3DFMT_INDEX32 && m_caps.MaxVertexIndex <= 0xFFFF)
        return D3DERR_INVALIDCALL;
    // There must be room for one index. This also refuses a length of 0, which has no test of its
    // own.
    if (Length < (Format == D3DFMT_INDEX32 ? 4u : 2u))
        return D3DERR_INVALIDCALL;
    *ppIndexBuffer = new IndexBuffer(this, Length, Usage, Format, Pool);
    return D3D_OK;
}

// The surface goes to the default pool, so while the application holds it, Reset is refused.
HRESULT ReferenceDevice::CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format,
                                            D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality,
                                            BOOL Lockable, IDirect3DSurface9** ppSurface,
                                            HANDLE* pSharedHandle)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::CreateRenderTarget, this, Width, Height, Format,
                                                    MultiSample, MultisampleQuality, Lockable))
        return hr;
    if (ppSurface == nullptr || pSharedHandle != nullptr)
        return D3DERR_INVALIDCALL;
    *ppSurface = nullptr;
    // Size and format are the only limits tested for a plain target; multisampling adds more
    // below.
    if (Width == 0 || Height == 0 || !FormatSupported(D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, Format))
        return D3DERR_INVALIDCALL;
    if (MultiSample != D3DMULTISAMPLE_NONE) {
        DWORD levels = 0;
        // A multisampled target cannot be locked. CheckDeviceMultiSampleType sets levels, and the
        // quality must stay below it: with 2 levels, 0 and 1 are valid. The order matters, since
        // levels is still 0 until that call succeeds.
        if (Lockable ||
            FAILED(m_direct3D->CheckDeviceMultiSampleType(m_creation.AdapterOrdinal, m_creation.DeviceType,
                                                          Format, TRUE, MultiSample, &levels)) ||
            MultisampleQuality >= levels)
            return D3DERR_INVALIDCALL;
    }
    Surface::Params params;
    params.desc = {Format,
                   D3DRTYPE_SURFACE,
                   D3DUSAGE_RENDERTARGET,
                   D3DPOOL_DEFAULT,
                   MultiSample,
                   MultisampleQuality,
                   Width,
                   Height};
    // BOOL is an integer, so any nonzero value counts as true.
    params.lockable = Lockable != FALSE;
    *ppSurface = Surface::CreateStandalone(this, params);
    return D3D_OK;
}

// Differs from CreateRenderTarget in the usage and in how it settles whether the surface can be
// locked.
HRESULT ReferenceDevice::CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                                   D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality,
                                                   BOOL Discard, IDirect3DSurface9** ppSurface,
                                                   HANDLE* pSharedHandle)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::CreateDepthStencilSurface, this, Width, Height,
                                                    Format, MultiSample, MultisampleQuality, Discard))
        return hr;
    if (ppSurface == nullptr || pSharedHandle != nullptr)
        return D3DERR_INVALIDCALL;
    *ppSurface = nullptr;
    if (Width == 0 || Height == 0 || !FormatSupported(D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, Format))
        return D3DERR_INVALIDCALL;
    if (MultiSample != D3DMULTISAMPLE_NONE) {
        DWORD levels = 0;
        // There is no lockable argument to exclude here, so only the sample type and the quality
        // are checked.
        if (FAILED(m_direct3D->CheckDeviceMultiSampleType(m_creation.AdapterOrdinal, m_creation.DeviceType,
                                                          Format, TRUE, MultiSample, &levels)) ||
            MultisampleQuality >= levels)
            return D3DERR_INVALIDCALL;
    }
    Surface::Params params;
    params.desc = {Format,
                   D3DRTYPE_SURFACE,
                   D3DUSAGE_DEPTHSTENCIL,
                   D3DPOOL_DEFAULT,
                   MultiSample,
                   MultisampleQuality,
                   Width,
                   Height};
    // For depth surfaces the format decides this, not the caller. BuildSwapChains uses the same
    // rule for the automatic depth surface.
    params.lockable = GetFormatInfo(Format).lockableDepth;
    *ppSurface = Surface::CreateStandalone(this, params);
    return D3D_OK;
}

// Makes surfaces for copying and locking; they carry no usage, so they are neither render targets
// nor depth surfaces.
HRESULT ReferenceDevice::CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                                     IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::CreateOffscreenPlainSurface, this, Width,
                                                    Height, Format, Pool))
        return hr;
    if (ppSurface == nullptr || pSharedHandle != nullptr)
        return D3DERR_INVALIDCALL;
    *ppSurface = nullptr;
    // Plain surfaces are never managed; scratch surfaces take any format.
    if (Width == 0 || Height == 0 || !ValidPool(Pool) || Pool == D3DPOOL_MANAGED ||
        !GetFormatInfo(Format).Known() || IsDepthFormat(Format))
        return D3DERR_INVALIDCALL;
    // Surfaces in the other pools need a format the device supports, asked for with usage 0.
    if (Pool != D3DPOOL_SCRATCH && !FormatSupported(0, D3DRTYPE_SURFACE, Format))
        return D3DERR_INVALIDCALL;
    Surface::Params params;
    params.desc = {Format, D3DRTYPE_SURFACE, 0, Pool, D3DMULTISAMPLE_NONE, 0, Width, Height};
    // Access from the CPU is the purpose of a plain surface, so it can be locked in every pool.
    params.lockable = true;
    *ppSurface = Surface::CreateStandalone(this, params);
    return D3D_OK;
}

// Turns the application's element array into a declaration object, which CheckStreams later asks
// for the streams it reads and the bytes per vertex.
HRESULT ReferenceDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9* pVertexElements,
                                                 IDirect3DVertexDeclaration9** ppDecl)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::CreateVertexDeclaration, this, pVertexElements))
        return hr;
    if (ppDecl == nullptr)
        return D3DERR_INVALIDCALL;
    *ppDecl = nullptr;
    // The array carries no length, so validation also finds the count. A count of 0 means the
    // elements were refused.
    const UINT count = ValidateVertexElements(pVertexElements);
    if (count == 0)
        return D3DERR_INVALIDCALL;
    *ppDecl =
        new VertexDeclaration(this, std::vector<D3DVERTEXELEMENT9>(pVertexElements, pVertexElements + count));
    return D3D_OK;
}

DWORD ReferenceDevice::MaxVertexShaderVersion() const
{
    // Software vertex processing runs every vertex shader model.
    if (m_state.softwareVertexProcessing ||
        (m_creation.BehaviorFlags & D3DCREATE_MIXED_VERTEXPROCESSING) != 0)
        return D3DVS_VERSION(3, 0);
    // In hardware processing the caps set the limit. The answer can change during the life of a
    // device, because it depends on the current software-processing state.
    return m_caps.VertexShaderVersion;
}

// The version limit is tested when the shader is created, with the processing mode in force at
// that moment.
HRESULT ReferenceDevice::CreateVertexShader(const DWORD* pFunction, IDirect3DVertexShader9** ppShader)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::CreateVertexShader, this, pFunction))
        return hr;
    if (ppShader == nullptr)
        return D3DERR_INVALIDCALL;
    *ppShader = nullptr;
    ShaderCode code;
    // Parsing comes first because the kind and version are read from the parsed code. A pixel
    // shader passed here is refused even if its code is valid.
    if (!code.Parse(pFunction) || !code.IsVertexShader() ||
        !ShaderVersionSupported(code.Version(), MaxVertexShaderVersion()))
        return D3DERR_INVALIDCALL;
    *ppShader = new VertexShader(this, std::move(code));
    return D3D_OK;
}

// Same steps as CreateVertexShader.
HRESULT ReferenceDevice::CreatePixelShader(const DWORD* pFunction, IDirect3DPixelShader9** ppShader)
{
    if (const HRESULT hr = GetD3D9TestHooks().Enter(D3D9Call::CreatePixelShader, this, pFunction))
        return hr;
    if (ppShader == nullptr)
        return D3DERR_INVALIDCALL;
    *ppShader = nullptr;
    ShaderCode code;
    // The limit comes straight from the caps: software vertex processing raises the limit for
    // vertex shaders only.
    if (!code.Parse(pFunction) || !code.IsPixelShader() ||
        !ShaderVersionSupported(code.Version(), m_caps.PixelShaderVersion))
        return D3DERR_INVALIDCALL;
    *ppShader = new PixelShader(this, std::move(code));
    return D3D_OK;
}

} // namespace Platform
