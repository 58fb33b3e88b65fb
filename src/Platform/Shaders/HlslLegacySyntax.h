// Direct3D 9 HLSL that glslang's front end (which follows the later shader models)
// reads differently, rewritten into forms it takes:
// - words that are keywords only in later models (ConstantBuffer, line, sample, ...)
//   used as names get a suffix, which the constant table takes off again; the
//   interpolation modifiers among them (centroid, linear, noperspective,
//   nointerpolation, sample) stay keywords where they stand before a declaration;
// - a flattened array initialiser, float4 v[2] = { 0, 1, 2, 3, 4, 5, 6, 7 }, is
//   grouped into its elements;
// - casts between vectors and arrays, (float[3]) v and (float3) a, become calls of
//   helper functions (declared in a preamble) or constructors;
// - a constructor as an assignment's target, float4(a, b) = v;, becomes a call of a
//   helper with out parameters, glimm_split_float_4_2(a, b, v);.
#pragma once

#include <string>
#include <string_view>

namespace Platform::Hlsl {

struct LegacyRewrite {
    std::string text;     // the rewritten source, same lines
    std::string preamble; // helper declarations the text calls
};

LegacyRewrite RewriteLegacySyntax(std::string_view source);

// A name as the source wrote it, for names the rewrite gave a suffix.
std::string OriginalName(std::string_view name);

} // namespace Platform::Hlsl
