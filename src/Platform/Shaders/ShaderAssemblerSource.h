// The first pass of the assembler: comments out, macros in, lines numbered.
#pragma once

#include "Platform/Shaders/ShaderAssembler.h"

#include <string>
#include <string_view>
#include <vector>

namespace Platform::Assembler {

struct SourceLine {
    int number = 0;   // 1-based line of the original text
    std::string text; // comments blanked out, so columns still match the original
};

struct PreprocessedSource {
    std::vector<SourceLine> lines; // only lines that hold something besides blanks
    std::vector<std::string> errors;
};

PreprocessedSource PreprocessSource(std::string_view source, const std::vector<ShaderMacro>& macros);

} // namespace Platform::Assembler
