// The fixed-function pipeline as generated GLSL: a key of the states that shape
// the program (not their values, which are uniforms), and the vertex and pixel
// stage sources of a key.
#pragma once

#include "Platform/D3D9/D3D9DeviceState.h"
#include "Platform/GL/GLVertexInput.h"

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

namespace Platform {

enum class StageTexture : uint8_t { None, Flat, Cube };

// Only bytes, so that it compares and hashes as memory.
struct FixedFunctionKey {
    struct Stage {
        uint8_t colorOp, colorArg0, colorArg1, colorArg2;
        uint8_t alphaOp, alphaArg0, alphaArg1, alphaArg2;
        uint8_t resultTemp;     // RESULTARG is D3DTA_TEMP
        uint8_t texture;        // StageTexture
        uint8_t texcoordIndex;  // low bits of TEXCOORDINDEX
        uint8_t texcoordGen;    // D3DTSS_TCI_* >> 16
        uint8_t transformCount; // TEXTURETRANSFORMFLAGS count (0: no transform)
        uint8_t projected;
    };

    uint8_t pretransformed, hasNormal, hasColor0, hasColor1, hasPointSize;
    std::array<uint8_t, 8> texcoordSize;
    uint8_t lighting, normalizeNormals, localViewer, specularEnable, colorVertex;
    uint8_t diffuseSource, ambientSource, specularSource, emissiveSource;
    std::array<uint8_t, 8> lightTypes; // D3DLIGHTTYPE of the enabled lights in index order; 0 ends
    uint8_t fogEnable, vertexFogMode, tableFogMode, rangeFog, eyeDepthFog;
    uint8_t clipPlanes; // D3DRS_CLIPPLANEENABLE bits
    uint8_t pointSprite, pointScale;
    uint8_t flatShade;
    uint8_t alphaFunc; // D3DCMP_ALWAYS when alpha testing is off
    uint8_t srgbWrite; // the colour is written sRGB-encoded
    std::array<Stage, 8> stages;

    bool operator==(const FixedFunctionKey& other) const
    {
        return std::memcmp(this, &other, sizeof *this) == 0;
    }
};

struct FixedFunctionKeyHash {
    size_t operator()(const FixedFunctionKey& key) const
    {
        return std::hash<std::string_view>{}(
            std::string_view(reinterpret_cast<const char*>(&key), sizeof key));
    }
};

// The key of the current states for a draw of `primitive`. `textures` gives what each
// stage has bound.
void MakeFixedFunctionKey(const D3D9DeviceState& state, const VertexInputLayout& layout,
                          const std::array<StageTexture, 8>& textures, D3DPRIMITIVETYPE primitive,
                          FixedFunctionKey& key);

// Whether the generated stages draw every operation the key's stages use; the caps
// leave out those they do not.
bool DrawsStageOperations(const FixedFunctionKey& key);

std::string FixedFunctionVertexSource(const FixedFunctionKey& key);
std::string FixedFunctionPixelSource(const FixedFunctionKey& key);

} // namespace Platform
