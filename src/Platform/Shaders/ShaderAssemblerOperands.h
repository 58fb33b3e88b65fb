// Operands of assembler instructions: registers with their write masks, swizzles,
// modifiers and relative addresses, turned into parameter tokens.
#pragma once

#include "Platform/Shaders/ShaderAssemblerInstructions.h"

#include <string>
#include <string_view>
#include <vector>

namespace Platform::Assembler {

// A fault in one statement; the assembler reports it and goes on with the next line.
struct AssemblyError {
    int column;
    std::string text;
};

// Both append the parameter token and, for a relative address in shader model 2.0
// and later, the address token. `column` is the 1-based column where `text` starts.
// Both throw AssemblyError.
void ParseDestination(std::string_view text, int column, const ShaderVersion& version, DWORD resultModifiers,
                      std::vector<DWORD>& tokens);
void ParseSource(std::string_view text, int column, const ShaderVersion& version, std::vector<DWORD>& tokens);

// The register of a dcl, def, defi or defb: a destination without modifiers.
DWORD ParseDeclaredRegister(std::string_view text, int column, const ShaderVersion& version,
                            DWORD resultModifiers);

std::string VersionName(const ShaderVersion& version);

} // namespace Platform::Assembler
