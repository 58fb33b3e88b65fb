// The parts of the HLSL compiler: message rewriting and the constant table.
#pragma once

#include "Platform/Shaders/ConstantTable.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace glslang {
class TIntermediate;
}

namespace Platform::Hlsl {

// glslang's info log as "(line,col): error: text" messages. The column is where the
// quoted token of a message stands in its source line, else the column glslang names
// for the line, else 1. Warnings and summaries are left out.
std::vector<std::string> RewriteMessages(std::string_view infoLog, std::string_view source);

struct ConstantLimits {
    UINT floatRegisters;
    UINT samplers;
};

// Fills `table.constants` from the global uniforms of the parsed shader that the
// entry point uses (`used`), in declaration order, with registers given or allocated;
// returns messages for constants that do not fit within the limits.
std::vector<std::string> BuildConstantTable(const glslang::TIntermediate& intermediate,
                                            const std::set<std::string>& used, const ConstantLimits& limits,
                                            ShaderConstantTableData& table);

// Gives every sampler of the table its register as its binding in the shader's tree.
void BindSamplers(glslang::TIntermediate& intermediate, const ShaderConstantTableData& table);

} // namespace Platform::Hlsl
