// Shader token streams (ShaderTokens.h) to GLSL 4.50 for the gl backend. Needs no GL:
// the result is text, or the reason the stream is refused.
//
// The translated stages meet the rest of the backend through its semantic-keyed
// interface (GL/GLInterface.h): colours, texture coordinates and fog travel in the
// same varyings as the fixed-function stages', so a shader stage links with a
// generated one. Register files are uniforms: vsC/vsI/vsB and psC/psI/psB; sampler
// sN is texture unit N; the fixed-function uniforms uViewport, uClipPlane, uFog,
// uFogColor, uAlphaRef and uBumpEnvMatrix/uBumpEnvLuminance keep their names.
#pragma once

#include "Platform/Types.h"

#include <array>
#include <cstdint>
#include <string>

namespace Platform {

// What a translation depends on besides the tokens. Only bytes, so it compares and
// hashes as memory.
struct ShaderTranslationKey {
    // Pixel shaders 1.x declare no sampler types: the kind of each bound texture
    // (kSamplerFlat or kSamplerCube), and the component a projected stage divides by
    // (0: not projected, else 1 + x/y/z/w index).
    std::array<uint8_t, 16> samplerKinds;
    std::array<uint8_t, 8> projectDivide;
    uint8_t fogMode;      // kFogNone, kFogVertex or kFogTable
    uint8_t tableFogMode; // D3DFOG_* of the table fog
    uint8_t eyeDepthFog;  // table fog from 1/w rather than z
    uint8_t alphaFunc;    // D3DCMP_*; D3DCMP_ALWAYS when alpha testing is off
    uint8_t clipPlanes;   // vertex shaders: D3DRS_CLIPPLANEENABLE bits
    uint8_t flatColors;   // both stages: the colours take the first vertex's value
    uint8_t pointSprite;  // pixel shaders: every texture coordinate runs across the point
    uint8_t srgbWrite;    // pixel shaders: the colour is written sRGB-encoded
};

inline constexpr uint8_t kSamplerFlat = 0;
inline constexpr uint8_t kSamplerCube = 1;
inline constexpr uint8_t kFogNone = 0, kFogVertex = 1, kFogTable = 2;

// An input register of a vertex shader: the declaration usage it reads.
struct ShaderInputSemantic {
    bool declared = false;
    BYTE usage = 0;
    BYTE index = 0;
};

struct ShaderTranslation {
    bool ok = false;
    bool pixel = false;
    std::string glsl;
    std::string error;                            // why the stream was refused
    std::array<ShaderInputSemantic, 16> inputs{}; // vertex shaders: input register vN
};

// Largest value a pixel shader 1.x register holds (the caps' PixelShader1xMaxValue).
inline constexpr float kPixelShader1xMaxValue = 65504.0f;

// The interface's varyings as a translated stage declares them, with what the key
// makes of them; a vertex stage also gets uPoint (size, minimum, maximum).
std::string InterfaceDeclarations(bool pixel, const ShaderTranslationKey& key);
// Vertex stage code that sizes points by D3DRS_POINTSIZE, for a shader that writes
// no size.
std::string DefaultPointSize();
// The linear fog factor of depth `d` between uFog's start (x) and end (y). Where the
// start equals the end, vertex fog covers everything and table fog what lies beyond
// the start.
std::string LinearFogFactor(const std::string& d, bool perVertex);
// Pixel stage code that encodes the vec4 `color` for an sRGB render target. It runs
// before blending, which therefore mixes encoded colours.
std::string SrgbEncode(const std::string& color);
// Pixel stage code that applies the key's fog (when `fog`), alpha test and sRGB
// encoding to a vec4 `color`, with the fixed-function uniforms uFog, uFogColor and
// uAlphaRef.
std::string FogAndAlphaTest(const ShaderTranslationKey& key, bool fog);

// Translates `count` tokens. Never reads past them.
ShaderTranslation TranslateShader(const DWORD* tokens, size_t count, const ShaderTranslationKey& key);

} // namespace Platform
