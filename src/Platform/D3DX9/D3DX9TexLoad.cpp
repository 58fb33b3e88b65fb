// Textures and cube textures from image files: decode, fit to the device (the
// D3DX rules in D3DX9ImageLoad), create, and fill every level through locks.
#include "Platform/D3DX9Tex.h"

#include "Platform/D3DX9/D3DX9ImageLoad.h"
#include "Platform/D3DX9/D3DX9TexDevice.h"
#include "Platform/D3DX9/D3DX9TextureCreate.h"
#include "Platform/Files/Paths.h"
#include "Platform/Files/Resources.h"

#include <fstream>
#include <iterator>

using namespace Platform;

namespace {

TextureRequest MakeRequest(UINT width, UINT height, UINT mipLevels, D3DFORMAT format, DWORD filter,
                           DWORD mipFilter, D3DCOLOR colorKey)
{
    TextureRequest request;
    request.width = width;
    request.height = height;
    request.mipLevels = mipLevels;
    request.format = format;
    request.filter = filter;
    request.mipFilter = mipFilter;
    request.colorKey = colorKey;
    return request;
}

// Turns a planning outcome into the call's result. Outcomes other than Ok and TooLarge all become
// D3DERR_NOTAVAILABLE.
HRESULT PlanFailure(PlanResult result)
{
    switch (result) {
    case PlanResult::Ok:
        return S_OK;
    case PlanResult::TooLarge:
        return D3DERR_INVALIDCALL; // as D3DXCreateTexture answers a size above the maximum
    default:
        return D3DERR_NOTAVAILABLE;
    }
}

// Level sizes and format as the texture was really made, which the level pictures must match.
TexturePlan PlanOfTexture(IDirect3DTexture9* texture)
{
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    return {desc.Width, desc.Height, texture->GetLevelCount(), desc.Format};
}

// Same as PlanOfTexture, for a cube. The faces of a cube share one size and format, so level 0 of
// the cube describes them all.
TexturePlan PlanOfCube(IDirect3DCubeTexture9* cube)
{
    D3DSURFACE_DESC desc{};
    cube->GetLevelDesc(0, &desc);
    return {desc.Width, desc.Height, cube->GetLevelCount(), desc.Format};
}

// Builds all level pictures first, then locks, copies and unlocks one level at a time. The plan
// must describe this very texture, since it sets the level count, the row sizes and the pixel
// format. A failed lock ends the fill with the earlier levels already written and unlocked.
HRESULT FillTexture(IDirect3DTexture9* texture, const DecodedImage& image, const TexturePlan& plan,
                    const TextureRequest& request)
{
    const auto levels = MakeFaceLevels(image, 0, plan, request);
    for (UINT level = 0; level < plan.levels; ++level) {
        D3DLOCKED_RECT locked{};
        const HRESULT hr = texture->LockRect(level, &locked, nullptr, 0);
        if (FAILED(hr))
            return hr;
        // Each level halves both sides, but neither drops below 1. For a 64x16 texture, level 5 is
        // 2x1, because 16 >> 5 is 0 and gets raised to 1.
        CopyRows(levels[level], plan.format, std::max(1u, plan.width >> level),
                 std::max(1u, plan.height >> level), locked);
        texture->UnlockRect(level);
    }
    return S_OK;
}

HRESULT FillCube(IDirect3DCubeTexture9* cube, const DecodedImage& image, const TexturePlan& plan,
                 const TextureRequest& request)
{
    // D3DCUBEMAP_FACES numbers the faces 0 to 5, from positive X to negative Z, so the loop
    // counter can be cast to a face. Levels are built per face, so only one face's pictures are
    // held at a time.
    for (UINT face = 0; face < 6; ++face) {
        const auto levels = MakeFaceLevels(image, face, plan, request);
        for (UINT level = 0; level < plan.levels; ++level) {
            D3DLOCKED_RECT locked{};
            const auto faceType = static_cast<D3DCUBEMAP_FACES>(face);
            const HRESULT hr = cube->LockRect(faceType, level, &locked, nullptr, 0);
            if (FAILED(hr))
                return hr;
            // Cube faces are square, so the width serves for both sides.
            const UINT edge = std::max(1u, plan.width >> level);
            CopyRows(levels[level], plan.format, edge, edge, locked);
            cube->UnlockRect(faceType, level);
        }
    }
    return S_OK;
}

// Default-pool textures cannot be locked: their levels are written into a
// system-memory twin and uploaded.
HRESULT FillThroughStaging(IDirect3DDevice9* device, IDirect3DTexture9* texture, const DecodedImage& image,
                           const TexturePlan& plan, const TextureRequest& request)
{
    TexRef<IDirect3DTexture9> staging;
    // The twin takes its size, level count and format from the finished texture, because
    // UpdateTexture needs matching formats and levels. Its usage is 0, and being in system memory
    // it can be locked. TexRef releases it on return, whether or not the upload worked.
    HRESULT hr = device->CreateTexture(plan.width, plan.height, plan.levels, 0, plan.format,
                                       D3DPOOL_SYSTEMMEM, staging.Out(), nullptr);
    if (SUCCEEDED(hr))
        hr = FillTexture(staging.Get(), image, plan, request);
    if (SUCCEEDED(hr))
        hr = device->UpdateTexture(staging.Get(), texture);
    return hr;
}

// The shared path for 2D textures: plan a size and format, create the texture, read back what was
// made, then fill it. result is written only after the fill succeeds. The image is not const
// because SkipTopLevels may change it.
HRESULT CreateTexture(IDirect3DDevice9* device, DecodedImage& image, const TextureRequest& request,
                      DWORD usage, D3DPOOL pool, IDirect3DTexture9** result)
{
    // Must run before planning, so that the plan is drawn from the image as this call leaves it.
    SkipTopLevels(image, request.mipFilter);
    TexturePlan plan;
    const PlanResult planned = PlanTexture(image, request, TextureLimitsOf(device, usage, false), plan);
    if (planned != PlanResult::Ok)
        return PlanFailure(planned);
    // Owns the texture until Detach hands the reference to the caller. Each early return below
    // releases it, so a half-filled texture never gets out.
    TexRef<IDirect3DTexture9> texture;
    HRESULT hr = D3DXCreateTexture(device, plan.width, plan.height, plan.levels, usage, plan.format, pool,
                                   texture.Out());
    if (FAILED(hr))
        return hr;
    // D3DXCreateTexture applies its own checks and can round sizes up, replace the format or cut
    // the level count. Filling from the old plan could then write rows of the wrong length, so the
    // plan is read again from the texture itself.
    plan = PlanOfTexture(texture.Get());
    // Checked after creation because the format may have been replaced there. Without a conversion
    // to it, the level pictures can't be encoded.
    if (!IsConvertibleFormat(plan.format))
        return D3DERR_NOTAVAILABLE;
    // A default-pool texture without D3DUSAGE_DYNAMIC takes the staging route; the others are
    // locked directly.
    hr = IsLockable(pool, usage) ? FillTexture(texture.Get(), image, plan, request)
                                 : FillThroughStaging(device, texture.Get(), image, plan, request);
    if (FAILED(hr))
        return hr;
    *result = texture.Detach();
    return S_OK;
}

// A null path is the caller's mistake and gives D3DERR_INVALIDCALL, while a file that can't be
// opened gives D3DXERR_INVALIDDATA. An empty file succeeds with no bytes, and the in-memory loader
// then refuses its zero size.
HRESULT ReadWholeFile(LPCSTR path, std::vector<BYTE>& bytes)
{
    if (path == nullptr)
        return D3DERR_INVALIDCALL;
    std::ifstream file(NativePath(path), std::ios::binary);
    if (!file)
        return D3DXERR_INVALIDDATA;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return file.bad() ? D3DXERR_INVALIDDATA : S_OK;
}

// Looks for the name among raw data resources first and among bitmaps second, so raw data wins
// when both exist. The bytes are copied out, and the caller gets a complete image file in either
// case.
HRESULT ReadResource(HMODULE module, LPCSTR name, std::vector<BYTE>& bytes)
{
    bool bitmap = false;
    HRSRC found = FindResourceA(module, name, RT_RCDATA);
    if (found == nullptr) {
        found = FindResourceA(module, name, RT_BITMAP);
        bitmap = true;
    }
    if (found == nullptr)
        return D3DXERR_INVALIDDATA;
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    const DWORD size = SizeofResource(module, found);
    if (data == nullptr)
        return D3DXERR_INVALIDDATA;
    // Bitmap resources normally lack the BMP file header, which the decoder needs to see. If the
    // data already starts with "BM" it is copied as it is, since a second header would spoil it.
    // The size test comes first so that the two bytes are there to read.
    if (bitmap && !(size >= 2 && data[0] == 'B' && data[1] == 'M'))
        bytes = BitmapFileFromResource(data, size);
    else
        bytes.assign(data, data + size);
    return S_OK;
}

} // namespace

// The file and resource loaders for 2D textures all end here. It decodes the bytes, reports what
// the file holds, and passes the request to CreateTexture. The palette argument is ignored.
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                            UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                                            D3DFORMAT Format, D3DPOOL Pool, DWORD Filter, DWORD MipFilter,
                                            D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo,
                                            PALETTEENTRY* /*pPalette*/, IDirect3DTexture9** ppTexture)
{
    if (pDevice == nullptr || pSrcData == nullptr || SrcDataSize == 0 || ppTexture == nullptr)
        return D3DERR_INVALIDCALL;
    *ppTexture = nullptr;
    DecodedImage image;
    if (!DecodeImageFile(pSrcData, SrcDataSize, image))
        return D3DXERR_INVALIDDATA;
    // Filled before CreateTexture, whose SkipTopLevels step may change the image, so it describes
    // the decoded file. It is also filled when creating the texture fails afterwards.
    if (pSrcInfo != nullptr)
        *pSrcInfo = ImageInfoOf(image);
    const TextureRequest request = MakeRequest(Width, Height, MipLevels, Format, Filter, MipFilter, ColorKey);
    return CreateTexture(pDevice, image, request, Usage, Pool, ppTexture);
}

// Leaves size, level count and filters at D3DX_DEFAULT and the format unknown, so planning chooses
// them. The managed pool can be locked, so these textures are filled without a staging copy.
HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                          IDirect3DTexture9** ppTexture)
{
    return D3DXCreateTextureFromFileInMemoryEx(pDevice, pSrcData, SrcDataSize, D3DX_DEFAULT, D3DX_DEFAULT,
                                               D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                               D3DX_DEFAULT, 0, nullptr, nullptr, ppTexture);
}

HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice9* pDevice, LPCSTR pSrcFile, UINT Width, UINT Height,
                                     UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                     DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                     D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette,
                                     IDirect3DTexture9** ppTexture)
{
    // pSrcFile is not tested here because ReadWholeFile answers a null path with the same error
    // code.
    if (pDevice == nullptr || ppTexture == nullptr)
        return D3DERR_INVALIDCALL;
    std::vector<BYTE> bytes;
    const HRESULT hr = ReadWholeFile(pSrcFile, bytes);
    if (FAILED(hr))
        return hr;
    // The bytes need to live only for this call, as the finished texture holds its own copy of the
    // pixels.
    return D3DXCreateTextureFromFileInMemoryEx(pDevice, bytes.data(), static_cast<UINT>(bytes.size()), Width,
                                               Height, MipLevels, Usage, Format, Pool, Filter, MipFilter,
                                               ColorKey, pSrcInfo, pPalette, ppTexture);
}

HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* pDevice, LPCSTR pSrcFile, IDirect3DTexture9** ppTexture)
{
    return D3DXCreateTextureFromFileExA(pDevice, pSrcFile, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                        D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                        nullptr, nullptr, ppTexture);
}

HRESULT D3DXCreateTextureFromResourceExA(IDirect3DDevice9* pDevice, HMODULE hSrcModule, LPCSTR pSrcResource,
                                         UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                                         D3DFORMAT Format, D3DPOOL Pool, DWORD Filter, DWORD MipFilter,
                                         D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette,
                                         IDirect3DTexture9** ppTexture)
{
    // Here the name is tested up front, because ReadResource passes it straight to FindResourceA.
    if (pDevice == nullptr || pSrcResource == nullptr || ppTexture == nullptr)
        return D3DERR_INVALIDCALL;
    std::vector<BYTE> bytes;
    const HRESULT hr = ReadResource(hSrcModule, pSrcResource, bytes);
    if (FAILED(hr))
        return hr;
    return D3DXCreateTextureFromFileInMemoryEx(pDevice, bytes.data(), static_cast<UINT>(bytes.size()), Width,
                                               Height, MipLevels, Usage, Format, Pool, Filter, MipFilter,
                                               ColorKey, pSrcInfo, pPalette, ppTexture);
}

HRESULT D3DXCreateTextureFromResourceA(IDirect3DDevice9* pDevice, HMODULE hSrcModule, LPCSTR pSrcResource,
                                       IDirect3DTexture9** ppTexture)
{
    return D3DXCreateTextureFromResourceExA(pDevice, hSrcModule, pSrcResource, D3DX_DEFAULT, D3DX_DEFAULT,
                                            D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                            D3DX_DEFAULT, 0, nullptr, nullptr, ppTexture);
}

// Follows the same steps as CreateTexture: plan, create, read back, fill. Usage and pool are fixed
// at 0 and managed, so the faces can be locked directly and no staging copy is needed.
HRESULT D3DXCreateCubeTextureFromFileInMemory(IDirect3DDevice9* pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                              IDirect3DCubeTexture9** ppCubeTexture)
{
    if (pDevice == nullptr || pSrcData == nullptr || SrcDataSize == 0 || ppCubeTexture == nullptr)
        return D3DERR_INVALIDCALL;
    *ppCubeTexture = nullptr;
    DecodedImage image;
    // A readable image that isn't a cube map is refused with the same code as unreadable data; a
    // flat picture is not spread over the faces.
    if (!DecodeImageFile(pSrcData, SrcDataSize, image) || !image.isCube)
        return D3DXERR_INVALIDDATA;
    const TextureRequest request; // every argument D3DX_DEFAULT: file size, full chain, file format
    TexturePlan plan;
    // The last argument makes TextureLimitsOf read the cube caps and check formats for cube
    // textures.
    const PlanResult planned = PlanTexture(image, request, TextureLimitsOf(pDevice, 0, true), plan);
    if (planned != PlanResult::Ok)
        return PlanFailure(planned);
    // Releases the cube on each failure below; ppCubeTexture stays null until the faces have been
    // filled.
    TexRef<IDirect3DCubeTexture9> cube;
    HRESULT hr =
        D3DXCreateCubeTexture(pDevice, plan.width, plan.levels, 0, plan.format, D3DPOOL_MANAGED, cube.Out());
    if (FAILED(hr))
        return hr;
    // Creation may have changed the size, level count or format, so the fill works from what the
    // cube reports.
    const TexturePlan made = PlanOfCube(cube.Get());
    if (!IsConvertibleFormat(made.format))
        return D3DERR_NOTAVAILABLE;
    hr = FillCube(cube.Get(), image, made, request);
    if (FAILED(hr))
        return hr;
    *ppCubeTexture = cube.Detach();
    return S_OK;
}
