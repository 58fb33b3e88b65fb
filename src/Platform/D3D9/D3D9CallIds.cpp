/*
 * Turns a D3D9Call value into readable text. The numeric value of the call is used directly as an
 * index into a table of string literals, so the table's order has to follow the enum's, and a
 * value outside the table yields a placeholder.
 */
#include "Platform/D3D9/D3D9CallIds.h"

#include <array>
#include <cstddef>

namespace Platform {

namespace {

// The length is deduced from the list and each literal becomes a const char*, so a forgotten entry
// makes the array shorter instead of leaving a null at its end. A new call needs its name at the
// position that equals its enum value.
constexpr std::array kCallNames{
    "CreateDevice",
    "GetAdapterDisplayMode",
    "CheckDeviceFormat",
    "CheckDeviceType",
    "CheckDepthStencilMatch",
    "CheckDeviceMultiSampleType",
    "GetDeviceCaps",
    "TestCooperativeLevel",
    "GetAvailableTextureMem",
    "EvictManagedResources",
    "GetDirect3D",
    "GetDisplayMode",
    "SetCursorProperties",
    "ShowCursor",
    "CreateAdditionalSwapChain",
    "GetSwapChain",
    "Reset",
    "Present",
    "GetBackBuffer",
    "SetGammaRamp",
    "CreateTexture",
    "CreateCubeTexture",
    "CreateVertexBuffer",
    "CreateIndexBuffer",
    "CreateRenderTarget",
    "CreateDepthStencilSurface",
    "UpdateSurface",
    "UpdateTexture",
    "GetRenderTargetData",
    "GetFrontBufferData",
    "StretchRect",
    "ColorFill",
    "CreateOffscreenPlainSurface",
    "SetRenderTarget",
    "GetRenderTarget",
    "SetDepthStencilSurface",
    "GetDepthStencilSurface",
    "BeginScene",
    "EndScene",
    "Clear",
    "SetTransform",
    "GetTransform",
    "MultiplyTransform",
    "SetViewport",
    "GetViewport",
    "SetMaterial",
    "GetMaterial",
    "SetLight",
    "GetLight",
    "LightEnable",
    "SetClipPlane",
    "GetClipPlane",
    "SetRenderState",
    "GetRenderState",
    "SetTexture",
    "GetTexture",
    "SetTextureStageState",
    "GetTextureStageState",
    "SetSamplerState",
    "GetSamplerState",
    "ValidateDevice",
    "SetScissorRect",
    "DrawPrimitive",
    "DrawIndexedPrimitive",
    "DrawPrimitiveUP",
    "DrawIndexedPrimitiveUP",
    "CreateVertexDeclaration",
    "SetVertexDeclaration",
    "SetFVF",
    "SetStreamSource",
    "SetStreamSourceFreq",
    "SetIndices",
    "CreateVertexShader",
    "SetVertexShader",
    "SetVertexShaderConstantF",
    "SetVertexShaderConstantI",
    "SetVertexShaderConstantB",
    "CreatePixelShader",
    "SetPixelShader",
    "SetPixelShaderConstantF",
    "SetPixelShaderConstantI",
    "SetPixelShaderConstantB",
    "Lock",
    "Unlock",
    "LockRect",
    "UnlockRect",
    "GetSurfaceLevel",
    "GetCubeMapSurface",
    "D3DPERF_BeginEvent",
    "D3DPERF_EndEvent",
    "D3DPERF_SetMarker",
};
// Compares counts only: an added or dropped name stops the build, while two swapped names still
// compile.
static_assert(kCallNames.size() == static_cast<std::size_t>(D3D9Call::Count));

} // namespace

const char* D3D9CallName(D3D9Call call)
{
    const auto index = static_cast<std::size_t>(call);
    // Index 0 gives "CreateDevice", while Count equals the table size and so gives "?". The result
    // points to a string literal, so a caller may keep it and must not free it.
    return index < kCallNames.size() ? kCallNames[index] : "?";
}

} // namespace Platform
