// The states the device manager knows by name: the 69 render states and the 17
// texture-stage types that a fresh device is seeded with, their names, their seed
// values and the kind of random value the cache self-test gives them.
#pragma once

#include "Platform/D3D9.h"

#include <bit>
#include <span>

enum class EStateValueKind {
    Bool,           // 0 or 1
    OneToThree,     // fill, shade and cull modes
    BlendFactor,    // 1..13
    CompareOrOp,    // comparison functions and stencil operations, 1..8
    Any32,          // colours, masks, references
    UnitFloat,      // float bits of a value between 0 and 1
    MaterialSource, // 0..2
    VertexBlend,    // 255, 256 or 0..3
    FogMode,        // 0..3
    BlendOp,        // 1..5
    DepthBias,      // 0..16
    TextureOp,      // 1..24
    TextureArg,     // arguments and transform flags, 0..4
    TexCoordIndex,  // 0..7
};

struct StateInfo {
    DWORD id;
    const char* name;
    DWORD seed;
    EStateValueKind kind;
};

constexpr DWORD FloatBits(float value)
{
    return std::bit_cast<DWORD>(value);
}

// In state order.
std::span<const StateInfo> GetRenderStateTable();
// In type order. The seeds of COLOROP, ALPHAOP and TEXCOORDINDEX are those of stage 0;
// the device manager adjusts them for the other stages.
std::span<const StateInfo> GetTextureStageStateTable();
