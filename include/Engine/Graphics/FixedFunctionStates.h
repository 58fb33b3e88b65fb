// The fixed-function states of a drawing mode as data: a table of {family, stage, type,
// value} entries that one function sets through the device manager's caches, in table
// order. Each mode that draws without an effect (text, rectangles, debug lines...) keeps
// its table beside its drawing code.
#pragma once

#include "Platform/D3D9.h"

#include <cstdint>
#include <span>

class CDeviceManager;

struct FixedFunctionState {
    enum class EFamily : uint8_t { Render, TextureStage, Sampler };

    EFamily family;
    DWORD stage; // texture-stage and sampler states; 0 for render states
    DWORD type;  // D3DRS_*, D3DTSS_* or D3DSAMP_*
    DWORD value;
};

constexpr FixedFunctionState RenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    return {FixedFunctionState::EFamily::Render, 0, state, value};
}

constexpr FixedFunctionState StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    return {FixedFunctionState::EFamily::TextureStage, stage, type, value};
}

constexpr FixedFunctionState SamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    return {FixedFunctionState::EFamily::Sampler, sampler, type, value};
}

void ApplyFixedFunctionStates(CDeviceManager& manager, std::span<const FixedFunctionState> states);
