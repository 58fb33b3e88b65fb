// Compiled HLSL (the SPIR-V that CompileHlsl keeps in the code) to GLSL 4.50 through
// SPIRV-Cross, rewritten to meet the gl backend's semantic-keyed interface:
//   - vertex inputs take the locations of their input registers (declaration order),
//     and the translation reports each one's usage, as for assembled shaders;
//   - outputs and inputs between the stages become the interface's varyings by
//     semantic (COLORn, TEXCOORDn, FOG), so an HLSL stage links with any other; a
//     vertex output POSITION0 (or SV_POSITION) is the clip position;
//   - each stage's "$Global" block is a uniform block of its own name and binding
//     (kVertexBlockBinding or kPixelBlockBinding), filled from the register files
//     through the copies the translation lists;
//   - sampler sN keeps unit N (vertex samplers 16 + N).
#pragma once

#include "Platform/Shaders/ConstantTable.h"
#include "Platform/Shaders/ShaderTranslator.h"

#include <cstdint>
#include <vector>

namespace Platform {

inline constexpr uint32_t kVertexBlockBinding = 0;
inline constexpr uint32_t kPixelBlockBinding = 1;

// One constant's registers into its member of the block: register k of the set is
// vector k % perElement of element k / perElement, `bytes` of it (the vector's size,
// at most 16) at `offset + element * elementStride + vector * vectorStride`.
struct HlslConstantCopy {
    uint32_t offset = 0;
    uint32_t elementStride = 16;
    uint32_t vectorStride = 16;
    uint32_t perElement = 1;
    uint32_t bytes = 16;
    D3DXREGISTER_SET set = D3DXRS_FLOAT4;
    uint32_t registerIndex = 0;
    uint32_t registerCount = 0;
    bool integer = false; // int or bool members take converted values
};

struct HlslTranslation {
    ShaderTranslation translation;
    uint32_t blockSize = 0; // 0: the stage reads no constants
    std::vector<HlslConstantCopy> copies;
};

// Never throws: SPIRV-Cross's exceptions become the translation's error.
HlslTranslation TranslateHlsl(const std::vector<uint32_t>& spirv, const ShaderConstantTableData& table,
                              bool pixel, const ShaderTranslationKey& key);

} // namespace Platform
