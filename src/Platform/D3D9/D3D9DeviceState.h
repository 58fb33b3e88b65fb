// The values a reference device holds: render, texture-stage and sampler states,
// transforms, lights, material, clip planes, viewport and shader constants, in
// flat arrays indexed by the documented numbers. Bound objects are kept by the
// device itself (D3D9Device.h).
#pragma once

#include "Platform/D3D9Types.h"

#include <array>
#include <bit>
#include <vector>

namespace Platform {

struct D3D9DeviceState {
    static constexpr UINT kRenderStates = 210; // D3DRS_ values 0..209
    static constexpr UINT kTextureStages = 8;
    static constexpr UINT kStageStates = 33;   // D3DTSS_ values 0..32
    static constexpr UINT kSamplers = 16 + 5;  // 16 pixel samplers, then D3DDMAPSAMPLER and 4 vertex samplers
    static constexpr UINT kSamplerStates = 14; // D3DSAMP_ values 0..13
    static constexpr UINT kTransforms = 512;   // D3DTS_ values 0..511 (world matrices from 256)
    static constexpr UINT kClipPlanes = D3DMAXUSERCLIPPLANES;
    static constexpr UINT kVertexShaderIntConsts = 16;
    static constexpr UINT kVertexShaderBoolConsts = 16;
    static constexpr UINT kPixelShaderFloatConsts = 224;
    static constexpr UINT kPixelShaderIntConsts = 16;
    static constexpr UINT kPixelShaderBoolConsts = 16;

    struct Light {
        bool defined = false;
        BOOL enabled = FALSE;
        D3DLIGHT9 light{};
    };

    std::array<DWORD, kRenderStates> renderStates{};
    std::array<std::array<DWORD, kStageStates>, kTextureStages> stageStates{};
    std::array<std::array<DWORD, kSamplerStates>, kSamplers> samplerStates{};
    std::array<D3DMATRIX, kTransforms> transforms{};
    std::vector<Light> lights; // grows with the highest light index set
    D3DMATERIAL9 material{};
    std::array<std::array<float, 4>, kClipPlanes> clipPlanes{};
    D3DCLIPSTATUS9 clipStatus{};
    D3DVIEWPORT9 viewport{};
    RECT scissorRect{};
    DWORD fvf = 0;
    std::array<UINT, 16> streamFrequencies{};
    std::vector<float> vertexShaderFloats; // sized by the device's constant count
    std::array<int, kVertexShaderIntConsts * 4> vertexShaderInts{};
    std::array<BOOL, kVertexShaderBoolConsts> vertexShaderBools{};
    std::array<float, kPixelShaderFloatConsts * 4> pixelShaderFloats{};
    std::array<int, kPixelShaderIntConsts * 4> pixelShaderInts{};
    std::array<BOOL, kPixelShaderBoolConsts> pixelShaderBools{};
    BOOL softwareVertexProcessing = FALSE;
    float nPatchMode = 0.0f;

    // Puts every value back to what a new device holds. `autoDepthStencil`: the
    // device has an automatic depth surface (D3DRS_ZENABLE starts on); the viewport
    // and scissor rectangle cover a target of the given size.
    void SetInitialValues(bool autoDepthStencil, UINT targetWidth, UINT targetHeight);
};

// Index of a sampler number (0..15, D3DDMAPSAMPLER, D3DVERTEXTEXTURESAMPLER0..3) in
// the state arrays; -1 for any other number.
int SamplerSlot(DWORD sampler);

// The DWORD a float-valued state holds: the float's bits.
constexpr DWORD FloatBits(float value)
{
    return std::bit_cast<DWORD>(value);
}

// What a new device holds, for the device and for the engine's state cache: a render
// state on a device with or without an automatic depth surface, a texture-stage type of
// a stage, a sampler type; 0 for numbers that are none of these.
DWORD InitialRenderState(DWORD state, bool autoDepthStencil);
DWORD InitialStageState(UINT stage, DWORD type);
DWORD InitialSamplerState(DWORD type);

} // namespace Platform
