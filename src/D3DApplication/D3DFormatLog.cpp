// The Direct3D format names of the program log and the lists of supported formats
// written for every video mode that is set.
#include "Engine/D3DApplication/D3DFormatLog.h"

#include "Engine/Utils/Log/LogPrintf.h"

#include <array>
#include <utility>

namespace {

// Every format the log names; any other value is "UNKNOWN FORMAT".
constexpr std::array<std::pair<D3DFORMAT, const char*>, 51> kFormatNames = {{
    {D3DFMT_UNKNOWN, "D3DFMT_UNKNOWN"},
    {D3DFMT_R8G8B8, "D3DFMT_R8G8B8"},
    {D3DFMT_A8R8G8B8, "D3DFMT_A8R8G8B8"},
    {D3DFMT_X8R8G8B8, "D3DFMT_X8R8G8B8"},
    {D3DFMT_R5G6B5, "D3DFMT_R5G6B5"},
    {D3DFMT_X1R5G5B5, "D3DFMT_X1R5G5B5"},
    {D3DFMT_A1R5G5B5, "D3DFMT_A1R5G5B5"},
    {D3DFMT_A4R4G4B4, "D3DFMT_A4R4G4B4"},
    {D3DFMT_R3G3B2, "D3DFMT_R3G3B2"},
    {D3DFMT_A8, "D3DFMT_A8"},
    {D3DFMT_A8R3G3B2, "D3DFMT_A8R3G3B2"},
    {D3DFMT_X4R4G4B4, "D3DFMT_X4R4G4B4"},
    {D3DFMT_A8P8, "D3DFMT_A8P8"},
    {D3DFMT_P8, "D3DFMT_P8"},
    {D3DFMT_L8, "D3DFMT_L8"},
    {D3DFMT_A8L8, "D3DFMT_A8L8"},
    {D3DFMT_A4L4, "D3DFMT_A4L4"},
    {D3DFMT_V8U8, "D3DFMT_V8U8"},
    {D3DFMT_L6V5U5, "D3DFMT_L6V5U5"},
    {D3DFMT_X8L8V8U8, "D3DFMT_X8L8V8U8"},
    {D3DFMT_Q8W8V8U8, "D3DFMT_Q8W8V8U8"},
    {D3DFMT_V16U16, "D3DFMT_V16U16"},
    {D3DFMT_D16_LOCKABLE, "D3DFMT_D16_LOCKABLE"},
    {D3DFMT_D32, "D3DFMT_D32"},
    {D3DFMT_D15S1, "D3DFMT_D15S1"},
    {D3DFMT_D24S8, "D3DFMT_D24S8"},
    {D3DFMT_D24X8, "D3DFMT_D24X8"},
    {D3DFMT_D24X4S4, "D3DFMT_D24X4S4"},
    {D3DFMT_D16, "D3DFMT_D16"},
    {D3DFMT_L16, "D3DFMT_L16"},
    {D3DFMT_D32_LOCKABLE, "D3DFMT_D32_LOCKABLE"},
    {D3DFMT_S8_LOCKABLE, "D3DFMT_S8_LOCKABLE"},
    {D3DFMT_VERTEXDATA, "D3DFMT_VERTEXDATA"},
    {D3DFMT_INDEX16, "D3DFMT_INDEX16"},
    {D3DFMT_INDEX32, "D3DFMT_INDEX32"},
    {D3DFMT_Q16W16V16U16, "D3DFMT_Q16W16V16U16"},
    {D3DFMT_R16F, "D3DFMT_R16F"},
    {D3DFMT_G16R16F, "D3DFMT_G16R16F"},
    {D3DFMT_A16B16G16R16F, "D3DFMT_A16B16G16R16F"},
    {D3DFMT_R32F, "D3DFMT_R32F"},
    {D3DFMT_G32R32F, "D3DFMT_G32R32F"},
    {D3DFMT_A32B32G32R32F, "D3DFMT_A32B32G32R32F"},
    {D3DFMT_CxV8U8, "D3DFMT_CxV8U8"},
    {D3DFMT_MULTI2_ARGB8, "D3DFMT_MULTI2_ARGB8"},
    {D3DFMT_DXT1, "D3DFMT_DXT1"},
    {D3DFMT_DXT2, "D3DFMT_DXT2"},
    {D3DFMT_DXT3, "D3DFMT_DXT3"},
    {D3DFMT_DXT4, "D3DFMT_DXT4"},
    {D3DFMT_DXT5, "D3DFMT_DXT5"},
    {D3DFMT_UYVY, "D3DFMT_UYVY"},
    {D3DFMT_YUY2, "D3DFMT_YUY2"},
}};

// Texture formats tested, in the order they are listed.
constexpr std::array<D3DFORMAT, 28> kTextureFormats = {
    D3DFMT_R8G8B8,   D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5,
    D3DFMT_A4R4G4B4, D3DFMT_R3G3B2,   D3DFMT_A8,       D3DFMT_A8R3G3B2, D3DFMT_X4R4G4B4, D3DFMT_A8P8,
    D3DFMT_P8,       D3DFMT_L8,       D3DFMT_A8L8,     D3DFMT_A4L4,     D3DFMT_V8U8,     D3DFMT_L6V5U5,
    D3DFMT_X8L8V8U8, D3DFMT_Q8W8V8U8, D3DFMT_V16U16,   D3DFMT_UYVY,     D3DFMT_YUY2,     D3DFMT_DXT1,
    D3DFMT_DXT2,     D3DFMT_DXT3,     D3DFMT_DXT4,     D3DFMT_DXT5,
};

// Depth-stencil formats tested, in the order they are listed; the last two are
// named here only.
constexpr std::array<std::pair<D3DFORMAT, const char*>, 9> kDepthFormats = {{
    {D3DFMT_D16_LOCKABLE, "D3DFMT_D16_LOCKABLE"},
    {D3DFMT_D32, "D3DFMT_D32"},
    {D3DFMT_D15S1, "D3DFMT_D15S1"},
    {D3DFMT_D24S8, "D3DFMT_D24S8"},
    {D3DFMT_D16, "D3DFMT_D16"},
    {D3DFMT_D24X8, "D3DFMT_D24X8"},
    {D3DFMT_D24X4S4, "D3DFMT_D24X4S4"},
    {D3DFMT_D32F_LOCKABLE, "D3DFMT_D32F_LOCKABLE"},
    {D3DFMT_D24FS8, "D3DFMT_D24FS8"},
}};

} // namespace

// Searches kFormatNames from the top and returns a pointer to a string literal, so the result is
// never null, stays valid for the whole run and must not be freed.
const char* D3DFormatName(D3DFORMAT format)
{
    for (const auto& [value, name] : kFormatNames)
        if (value == format)
            return name;
    // Reached for any value absent from kFormatNames. D3DFMT_D24FS8 ends here, for example,
    // because its name stands in the depth table alone.
    return "UNKNOWN FORMAT";
}

// Puts each entry of kTextureFormats to the HAL device of adapter 0 and logs those accepted for
// this usage under this adapter format. The return value is the number of lines written, so 0
// means either that nothing was accepted or that there was no interface to ask.
int LogSupportedTextureFormats(IDirect3D9* d3d, DWORD usage, D3DFORMAT adapterFormat)
{
    if (d3d == nullptr)
        return 0;
    int logged = 0;
    for (const D3DFORMAT format : kTextureFormats) {
        // A refused format is skipped without a log line. SUCCEEDED also lets through success
        // codes other than D3D_OK, such as D3DOK_NOAUTOGEN, which Direct3D 9 gives when a texture
        // is possible but its automatic mipmaps are not.
        if (SUCCEEDED(
                d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, adapterFormat, usage, D3DRTYPE_TEXTURE, format))) {
            // Each format in kTextureFormats also has an entry in kFormatNames. A format added to
            // the first table alone would be logged as "UNKNOWN FORMAT".
            LogPrintf("%s\n", D3DFormatName(format));
            ++logged;
        }
    }
    return logged;
}

// Works like the texture list, but with the usage fixed to depth-stencil and the resource type to
// a plain surface. The answer holds for the adapter format only; whether a depth format can be
// paired with a given render target is a separate question in Direct3D 9.
int LogSupportedDepthFormats(IDirect3D9* d3d, D3DFORMAT adapterFormat)
{
    if (d3d == nullptr)
        return 0;
    int logged = 0;
    for (const auto& [format, name] : kDepthFormats) {
        if (SUCCEEDED(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, adapterFormat, D3DUSAGE_DEPTHSTENCIL,
                                             D3DRTYPE_SURFACE, format))) {
            // The name comes from the pair and not from D3DFormatName, which would turn
            // D3DFMT_D32F_LOCKABLE and D3DFMT_D24FS8 into "UNKNOWN FORMAT".
            LogPrintf("%s\n", name);
            ++logged;
        }
    }
    return logged;
}
