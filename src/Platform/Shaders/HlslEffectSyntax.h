// Effect-file syntax around the shader functions of an HLSL file: texture, string and
// shader-object globals, sampler_state initialisers, annotations and technique blocks.
// D3DX's compilers take a whole effect file and compile one function of it; glslang
// knows none of these constructs, so they are blanked before it reads the file.
#pragma once

#include <string>
#include <string_view>

namespace Platform {

// `source` with the effect-only constructs replaced by blanks. Line breaks and
// preprocessor lines stay, so every line and column of the rest keeps its place
// (and conditional blocks stay balanced). What is left is plain HLSL: a
// sampler with a sampler_state initialiser stays a sampler declaration.
std::string BlankEffectSyntax(std::string_view source);

} // namespace Platform
