// The states every 2-D overlay draw (texts, rectangles, textured quads) shares. Each draw
// applies its own stage-0 states, then these in the order given here, then its own rest,
// so the device sees the states in a fixed order.
#pragma once

#include "Engine/Graphics/FixedFunctionStates.h"

namespace OverlayStates {

// Stage 0 alone draws.
inline constexpr FixedFunctionState kUpperStagesOff[] = {
    StageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE),
    StageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE),
    StageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE),
    StageState(2, D3DTSS_ALPHAOP, D3DTOP_DISABLE),
};

// Blended over the frame by the source alpha.
inline constexpr FixedFunctionState kAlphaBlending[] = {
    RenderState(D3DRS_ALPHABLENDENABLE, TRUE),
    RenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA),
    RenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA),
};

// A screen-space quad, drawn whatever its winding and the depth buffer.
inline constexpr FixedFunctionState kNoCullNoDepthTest[] = {
    RenderState(D3DRS_CULLMODE, D3DCULL_NONE),
    RenderState(D3DRS_ZENABLE, FALSE),
};

// Rectangles: nothing tested away, no depth written, no fog.
inline constexpr FixedFunctionState kNoAlphaTest[] = {RenderState(D3DRS_ALPHATESTENABLE, FALSE)};
inline constexpr FixedFunctionState kNoDepthWriteNoFog[] = {
    RenderState(D3DRS_ZWRITEENABLE, FALSE),
    RenderState(D3DRS_FOGENABLE, FALSE),
};

// A rectangle over the frame, after its stage-0 states and before its colour-vertex state.
inline void ApplyRectangleStates(CDeviceManager& manager)
{
    ApplyFixedFunctionStates(manager, kUpperStagesOff);
    ApplyFixedFunctionStates(manager, kNoAlphaTest);
    ApplyFixedFunctionStates(manager, kAlphaBlending);
    ApplyFixedFunctionStates(manager, kNoCullNoDepthTest);
    ApplyFixedFunctionStates(manager, kNoDepthWriteNoFog);
}

} // namespace OverlayStates
