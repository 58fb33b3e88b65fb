// The device-independent half of D3DX's texture loading: D3DX's size, level and
// format rules applied to a decoded file and the device's limits, and the level
// pictures made from the file in the chosen format.
#pragma once

#include "Platform/Codecs/ImageCodecs.h"
#include "Platform/Codecs/ImageFilter.h"

#include <functional>

namespace Platform {

// Size and level arguments of the D3DX loaders.
inline constexpr UINT kD3DXDefault = 0xFFFFFFFFu;        // D3DX_DEFAULT
inline constexpr UINT kD3DXDefaultNonPow2 = 0xFFFFFFFEu; // D3DX_DEFAULT_NONPOW2
inline constexpr UINT kD3DXFromFile = 0xFFFFFFFDu;       // D3DX_FROM_FILE
inline constexpr DWORD kD3DXFilterNone = 1, kD3DXFilterTriangle = 4, kD3DXFilterBox = 5,
                       kD3DXFilterDither = 0x80000;
inline constexpr DWORD kD3DXSkipDdsMipLevelsMask = 0x1F, kD3DXSkipDdsMipLevelsShift = 26;

// What the device allows for textures of the kind being made.
struct TextureLimits {
    UINT maxWidth = 4096;
    UINT maxHeight = 4096;
    bool powerOfTwo = false;          // sizes must be powers of two ...
    bool nonPowerOfTwoSingle = false; // ... except for textures of one level
    bool squareOnly = false;
    bool mipmaps = true;
    // Whether the device takes the format for this kind of texture.
    std::function<bool(D3DFORMAT)> formatSupported;
};

// The caller's arguments, D3DX constants and all.
struct TextureRequest {
    UINT width = kD3DXDefault;
    UINT height = kD3DXDefault;
    UINT mipLevels = kD3DXDefault;
    D3DFORMAT format = D3DFMT_UNKNOWN; // or D3DFMT_FROM_FILE (-3)
    DWORD filter = kD3DXDefault;
    DWORD mipFilter = kD3DXDefault;
    DWORD colorKey = 0; // A8R8G8B8; 0 for none
};

struct TexturePlan {
    UINT width = 0;
    UINT height = 0;
    UINT levels = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
};

enum class PlanResult { Ok, TooLarge, NoFormat };

// Drops the top levels that the mip filter's D3DX_SKIP_DDS_MIP_LEVELS bits ask to
// skip, as long as a level remains; only DDS files carry levels to skip.
void SkipTopLevels(DecodedImage& image, DWORD mipFilter);

// Fits the request to the file and the limits.
PlanResult PlanTexture(const DecodedImage& image, const TextureRequest& request, const TextureLimits& limits,
                       TexturePlan& plan);

// The bytes of every level of one face, tightly packed in plan.format (rows or
// block rows of FormatRowBytes), level 0 first.
std::vector<std::vector<BYTE>> MakeFaceLevels(const DecodedImage& image, UINT face, const TexturePlan& plan,
                                              const TextureRequest& request);

// The rectangle [left, right) x [top, bottom) of the file's top level of one face
// as RGBA floats, with the colour key applied. The rectangle lies inside the level.
FloatImage DecodeTopLevelArea(const DecodedImage& image, UINT face, DWORD colorKey, UINT left, UINT top,
                              UINT right, UINT bottom);

// The picture fitted into a width x height target with a D3DX filter value and
// written in `format`; rows packed as FormatRowBytes.
std::vector<BYTE> FitAndEncode(const FloatImage& picture, UINT width, UINT height, D3DFORMAT format,
                               DWORD filter);

} // namespace Platform
