// Format helpers of the render targets.
#include "Engine/Graphics/RenderToTextureFormats.h"

#include "Engine/Utils/ComReference.h"
#include <cmath>

namespace {

struct TFormatName {
    D3DFORMAT format;
    const char* name;
};

// Builds the enum value and its text from one token, so the two cannot drift apart: DXT1 becomes
// D3DFMT_DXT1 with "D3DFMT_DXT1".
#define GLIMM_FORMAT_NAME(name)                                                                              \
    {                                                                                                        \
        D3DFMT_##name, "D3DFMT_" #name                                                                       \
    }

// Searched from the front by GetFormatName. D3DFMT_UNKNOWN has its own entry, so it prints
// differently from a format that is not in the table.
constexpr TFormatName kFormatNames[] = {
    GLIMM_FORMAT_NAME(UNKNOWN),      GLIMM_FORMAT_NAME(R8G8B8),       GLIMM_FORMAT_NAME(A8R8G8B8),
    GLIMM_FORMAT_NAME(X8R8G8B8),     GLIMM_FORMAT_NAME(R5G6B5),       GLIMM_FORMAT_NAME(X1R5G5B5),
    GLIMM_FORMAT_NAME(A1R5G5B5),     GLIMM_FORMAT_NAME(A4R4G4B4),     GLIMM_FORMAT_NAME(R3G3B2),
    GLIMM_FORMAT_NAME(A8),           GLIMM_FORMAT_NAME(A8R3G3B2),     GLIMM_FORMAT_NAME(X4R4G4B4),
    GLIMM_FORMAT_NAME(A8P8),         GLIMM_FORMAT_NAME(P8),           GLIMM_FORMAT_NAME(L8),
    GLIMM_FORMAT_NAME(A8L8),         GLIMM_FORMAT_NAME(A4L4),         GLIMM_FORMAT_NAME(V8U8),
    GLIMM_FORMAT_NAME(L6V5U5),       GLIMM_FORMAT_NAME(X8L8V8U8),     GLIMM_FORMAT_NAME(Q8W8V8U8),
    GLIMM_FORMAT_NAME(V16U16),       GLIMM_FORMAT_NAME(D16_LOCKABLE), GLIMM_FORMAT_NAME(D32),
    GLIMM_FORMAT_NAME(D15S1),        GLIMM_FORMAT_NAME(D24S8),        GLIMM_FORMAT_NAME(D24X8),
    GLIMM_FORMAT_NAME(D24X4S4),      GLIMM_FORMAT_NAME(D16),          GLIMM_FORMAT_NAME(L16),
    GLIMM_FORMAT_NAME(D32_LOCKABLE), GLIMM_FORMAT_NAME(S8_LOCKABLE),  GLIMM_FORMAT_NAME(VERTEXDATA),
    GLIMM_FORMAT_NAME(INDEX16),      GLIMM_FORMAT_NAME(INDEX32),      GLIMM_FORMAT_NAME(Q16W16V16U16),
    GLIMM_FORMAT_NAME(R16F),         GLIMM_FORMAT_NAME(G16R16F),      GLIMM_FORMAT_NAME(A16B16G16R16F),
    GLIMM_FORMAT_NAME(R32F),         GLIMM_FORMAT_NAME(G32R32F),      GLIMM_FORMAT_NAME(A32B32G32R32F),
    GLIMM_FORMAT_NAME(CxV8U8),       GLIMM_FORMAT_NAME(MULTI2_ARGB8), GLIMM_FORMAT_NAME(DXT1),
    GLIMM_FORMAT_NAME(DXT2),         GLIMM_FORMAT_NAME(DXT3),         GLIMM_FORMAT_NAME(DXT4),
    GLIMM_FORMAT_NAME(DXT5),         GLIMM_FORMAT_NAME(UYVY),         GLIMM_FORMAT_NAME(YUY2),
};

#undef GLIMM_FORMAT_NAME

// 1 / ln 2, which turns a natural logarithm into one of base 2.
constexpr float kLog2E = 1.442695f;

// For 0 the result is minus infinity. The helpers below then yield 0 as the power of two, and
// IsPowerOfTwo answers false because its difference is NaN.
float Log2(UINT n)
{
    return logf(static_cast<float>(n)) * kLog2E;
}

// The exponent must stay below 32, or the power no longer fits a UINT.
UINT PowerOfTwo(float exponent)
{
    return static_cast<UINT>(powf(2.0f, exponent));
}

} // namespace

// The returned text is a literal, so the caller neither frees it nor has to copy it.
const char* GetFormatName(D3DFORMAT format)
{
    for (const TFormatName& entry : kFormatNames)
        if (entry.format == format)
            return entry.name;
    return "UNKNOWN FORMAT";
}

// Rounds the exponent down: 640 has a logarithm of about 9.32, which gives 2 to the 9th, 512.
UINT PreviousPowerOfTwo(UINT n)
{
    return PowerOfTwo(floorf(Log2(n)));
}

// Rounds the exponent, not the size, so the switch between two powers lies at the lower one times
// the square root of 2. Between 512 and 1024 that is about 724.1, not 768: 724 gives 512 and 725
// gives 1024.
UINT NearestPowerOfTwo(UINT n)
{
    const float exponent = Log2(n);
    const float whole = floorf(exponent);
    return PowerOfTwo(exponent - whole >= 0.5f ? whole + 1.0f : whole);
}

// A power of two has a whole logarithm, so the fraction must be under 1e-6. For 640 it is about
// 0.32, and the answer is false.
bool IsPowerOfTwo(UINT n)
{
    const float exponent = Log2(n);
    return exponent - floorf(exponent) < 1e-6f;
}

// Asks about the default adapter's hardware device, whichever device the caller renders with.
bool IsRenderTargetFormatSupported(IDirect3D9* direct3D, D3DFORMAT adapterFormat, D3DFORMAT format)
{
    return SUCCEEDED(direct3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, adapterFormat,
                                                 D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, format));
}

// Returns the first candidate that can be a render target texture under the current display
// format, or D3DFMT_UNKNOWN when a query fails or none fits. The caller has to handle that value.
D3DFORMAT ChooseRenderTargetFormat(IDirect3DDevice9* device)
{
    ComReference<IDirect3D9> direct3D;
    if (FAILED(device->GetDirect3D(direct3D.Receive())) || !direct3D)
        return D3DFMT_UNKNOWN;
    D3DDISPLAYMODE mode{};
    D3DFORMAT chosen = D3DFMT_UNKNOWN;
    if (SUCCEEDED(device->GetDisplayMode(0, &mode))) {
        // The order is the preference: both 32-bit formats come before the 16-bit ones, and the
        // one without alpha comes first.
        for (D3DFORMAT candidate : {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_X1R5G5B5, D3DFMT_R5G6B5})
            if (IsRenderTargetFormatSupported(direct3D.Get(), mode.Format, candidate)) {
                chosen = candidate;
                break;
            }
    }
    return chosen;
}
