// Our assembler for Direct3D 9 shader text: vs.1.1 to vs.3.0 and ps.1.0 to ps.3.0.
//
// The text is the assembler language of the D3DX tools: a version line ("vs.1.1",
// "ps_2_0"), then one instruction a line with its operands ("mad r0.xyz, v0, c4.w, -r1_bx2"),
// declarations ("dcl_texcoord0 v7", "dcl_2d s0"), constant definitions ("def c0, 0, 0.5, 1, 2")
// and, for ps.1.4, "phase". Comments run from ";" or "//" to the end of the line, or are
// written as /* ... */. Object-like macros come from the caller or from "#define".
//
// ps.1.0 is assembled with the ps.1.1 instruction set and registers, and its version
// token reads 1.1: Direct3D 9 has no pixel shader 1.0 of its own.
//
// The result is the genuine token stream (see ShaderTokens.h) or a list of messages,
// each "(line,col): error: text", line and column 1-based in the given source.
#pragma once

#include "Platform/Types.h"

#include <string>
#include <string_view>
#include <vector>

namespace Platform {

struct ShaderMacro {
    std::string name;
    std::string definition;
};

struct AssembledShader {
    std::vector<DWORD> tokens;       // empty on failure
    std::vector<std::string> errors; // empty on success
};

AssembledShader AssembleShaderText(std::string_view source, const std::vector<ShaderMacro>& macros = {});

// "(line,col): error: text", the one message form of the assembler and the HLSL compiler.
std::string FormatShaderError(int line, int column, std::string_view text);

} // namespace Platform
