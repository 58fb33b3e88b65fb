// The preprocessor pass of the effect compiler: conditional blocks decided over the
// caller's macros and the file's own #define/#undef lines. Lines that drop out and
// the conditional directives become empty lines, so the text keeps its line numbers;
// #define and #undef lines stay for the HLSL compiler. There is no include handler,
// so #include is an error.
#pragma once

#include "Platform/Shaders/ShaderAssembler.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Effect {

struct PreprocessedEffect {
    std::string text;
    std::map<std::string, std::string> macros; // as defined at the end of the text
    std::vector<std::string> errors;           // "(line,col): error: text"
};

PreprocessedEffect PreprocessEffect(std::string_view source, const std::vector<ShaderMacro>& macros);

} // namespace Platform::Effect
