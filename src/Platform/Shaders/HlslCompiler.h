// HLSL to shader code through glslang's HLSL front end in its DX9-compatible mode
// (sampler, sampler2D, samplerCUBE, tex2D, texCUBE, COLOR and POSITION semantics,
// register(cN) and register(sN)).
//
// The code the compiler hands out (D3DXCompileShader's buffer), as DWORDs:
//   version token    0xFFFE0000 | major << 8 | minor for vs_*, 0xFFFF0000 | ... for ps_*;
//                    vs_2_a, ps_2_a and ps_2_b read 2.1 (2_x)
//   'CTAB' comment   the constant table (ConstantTable.h): every global constant and
//                    sampler with its register set, first register and register count
//   'SPIR' comments  the SPIR-V module (Vulkan 1.0 rules, SPIR-V 1.0) in order; join the
//                    data of all of them (FindShaderSpirv does)
//   end token        0x0000FFFF
// There are no instruction tokens: the device takes the version and the table, a
// rendering backend takes the SPIR-V.
//
// Registers: only the constants and samplers the entry point uses (directly or through
// the functions it calls) are in the table and take registers. One with register(cN) or
// register(sN) gets that register; the others follow in declaration order, each at the
// lowest registers left free: a scalar or vector one register, a matrix one register a
// column (a row when declared row_major), arrays that times their length, so float4x4
// takes 4 and float4x3 takes 3. Integers and booleans sit in float registers like the
// rest; a structure takes its members' registers one after another, each member from a
// register of its own.
//
// The source may be a whole effect file (HlslEffectSyntax.h) and may use Direct3D 9
// forms that the later models read differently (HlslLegacySyntax.h).
#pragma once

#include "Platform/Shaders/ConstantTable.h"
#include "Platform/Shaders/ShaderAssembler.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

struct CompiledHlsl {
    std::vector<DWORD> tokens;       // empty on failure
    std::vector<std::string> errors; // "(line,col): error: text"; empty on success
    ShaderConstantTableData constants;
    std::vector<uint32_t> spirv;
};

// `profile` is one of vs_1_1, vs_2_0, vs_2_a, vs_3_0, ps_1_1 .. ps_1_4, ps_2_0, ps_2_a,
// ps_2_b, ps_3_0; `entryPoint` names the function that becomes main.
CompiledHlsl CompileHlsl(std::string_view source, const std::vector<ShaderMacro>& macros,
                         const std::string& entryPoint, const std::string& profile);

// Whether `profile` is one of the profiles above.
bool IsHlslProfile(std::string_view profile);

// The SPIR-V carried by compiled code of `tokenCount` DWORDs; empty when there is none.
std::vector<uint32_t> FindShaderSpirv(const DWORD* code, size_t tokenCount);

} // namespace Platform
