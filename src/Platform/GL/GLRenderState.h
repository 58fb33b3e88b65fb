// Raster, depth, stencil, blend and sampler states of the device, set on GL.
#pragma once

#include "Platform/D3D9/D3D9DeviceState.h"
#include "Platform/GL/GLApi.h"

#include <array>

namespace Platform {

struct TargetInfo {
    bool depth = false;
    bool stencil = false;
    UINT stencilBits = 0;      // of the depth-stencil format as the application chose it
    bool srgbWritable = false; // render target 0 may be written sRGB-encoded
};

// Whether draws to the targets write sRGB-encoded colours.
bool WritesSrgb(const D3D9DeviceState& state, const TargetInfo& targets);

// Every raster state a draw depends on. GL receives them only when they differ from
// what the last draw set; code that changes raster state outside the draws (clears,
// blits) calls ForgetAppliedRasterState, so the next draw sets them all again.
void ApplyRasterState(const D3D9DeviceState& state, const TargetInfo& targets, bool pretransformed);
void ForgetAppliedRasterState();

GLenum CompareFunction(DWORD func);
// The values a stencil buffer of `bits` bits holds, as a mask.
DWORD StencilBitMask(UINT bits);

class GLTextureMirror;
// The texture a sampler reads: the sRGB view of it with D3DSAMP_SRGBTEXTURE.
GLuint SampledName(GLTextureMirror& mirror, const std::array<DWORD, D3D9DeviceState::kSamplerStates>& states);

// One GL sampler per texture stage, updated only when the stage's states changed.
class GLSamplers {
public:
    GLSamplers();
    ~GLSamplers();
    GLSamplers(const GLSamplers&) = delete;
    GLSamplers& operator=(const GLSamplers&) = delete;
    // `textureLod` is the texture's own most detailed level (SetLOD).
    void Apply(UINT unit, const std::array<DWORD, D3D9DeviceState::kSamplerStates>& states, bool mipmapped,
               DWORD textureLod);

private:
    std::array<GLuint, 20> m_samplers{}; // pixel units 0-15, vertex units 16-19
    std::array<std::array<DWORD, D3D9DeviceState::kSamplerStates>, 20> m_applied{};
    std::array<bool, 20> m_mipmapped{};
    std::array<DWORD, 20> m_textureLod{};
    std::array<bool, 20> m_valid{};
};

} // namespace Platform
