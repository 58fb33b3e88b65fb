// Raster, depth, stencil, blend and sampler states of the device, set on GL.
#pragma once

#include "Platform/D3D9/D3D9DeviceState.h"
#include "Platform/GL/GLApi.h"

#include <array>

namespace Platform {

// The GL texture units the backend binds: the device's pixel samplers 0-15 at the units of
// their numbers, its four vertex samplers (D3DVERTEXTEXTURESAMPLER0..3) after them.
constexpr UINT kPixelTextureUnits = 16;
constexpr UINT kVertexTextureUnits = 4;
constexpr UINT kFirstVertexTextureUnit = kPixelTextureUnits;
constexpr UINT kTextureUnitCount = kPixelTextureUnits + kVertexTextureUnits;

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
    std::array<GLuint, kTextureUnitCount> m_samplers{};
    std::array<std::array<DWORD, D3D9DeviceState::kSamplerStates>, kTextureUnitCount> m_applied{};
    std::array<bool, kTextureUnitCount> m_mipmapped{};
    std::array<DWORD, kTextureUnitCount> m_textureLod{};
    std::array<bool, kTextureUnitCount> m_valid{};
};

} // namespace Platform
