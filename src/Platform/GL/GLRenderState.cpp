#include "Platform/GL/GLRenderState.h"

#include "Platform/GL/GLResources.h"
#include "Platform/GL/GLUnknownValue.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace Platform {

namespace {

float FloatState(DWORD bits)
{
    return std::bit_cast<float>(bits);
}

GLenum BlendFactor(DWORD blend)
{
    switch (blend) {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_ONE:
        return GL_ONE;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
    case D3DBLEND_BOTHSRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
    case D3DBLEND_BOTHINVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
        return GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BLENDFACTOR:
        return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR:
        return GL_ONE_MINUS_CONSTANT_COLOR;
    default:
        return UnknownValue("blend factor", blend, GL_ONE);
    }
}

// The BOTH* source factors also fix the destination factor.
GLenum DestinationFactor(DWORD source, DWORD destination)
{
    if (source == D3DBLEND_BOTHSRCALPHA)
        return GL_ONE_MINUS_SRC_ALPHA;
    if (source == D3DBLEND_BOTHINVSRCALPHA)
        return GL_SRC_ALPHA;
    return BlendFactor(destination);
}

GLenum BlendEquation(DWORD op)
{
    switch (op) {
    case D3DBLENDOP_SUBTRACT:
        return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
        return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN:
        return GL_MIN;
    case D3DBLENDOP_MAX:
        return GL_MAX;
    case D3DBLENDOP_ADD:
        return GL_FUNC_ADD;
    default:
        return UnknownValue("blend operation", op, GL_FUNC_ADD);
    }
}

GLenum StencilOperation(DWORD op)
{
    switch (op) {
    case D3DSTENCILOP_ZERO:
        return GL_ZERO;
    case D3DSTENCILOP_REPLACE:
        return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT:
        return GL_INCR;
    case D3DSTENCILOP_DECRSAT:
        return GL_DECR;
    case D3DSTENCILOP_INVERT:
        return GL_INVERT;
    case D3DSTENCILOP_INCR:
        return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR:
        return GL_DECR_WRAP;
    case D3DSTENCILOP_KEEP:
        return GL_KEEP;
    default:
        return UnknownValue("stencil operation", op, GL_KEEP);
    }
}

void SetEnabled(GLenum capability, bool enabled)
{
    if (enabled)
        glEnable(capability);
    else
        glDisable(capability);
}

void ApplyCulling(const D3D9DeviceState& state)
{
    // The upper-left clip origin keeps the screen's sense of turning: front faces
    // are the ones the screen shows clockwise, as for the device's default culling.
    const DWORD cull = state.renderStates[D3DRS_CULLMODE];
    SetEnabled(GL_CULL_FACE, cull == D3DCULL_CW || cull == D3DCULL_CCW);
    glFrontFace(GL_CW);
    glCullFace(cull == D3DCULL_CW ? GL_FRONT : GL_BACK);
}

void ApplyDepth(const D3D9DeviceState& state, const TargetInfo& targets)
{
    const auto& rs = state.renderStates;
    const bool test = targets.depth && rs[D3DRS_ZENABLE] != D3DZB_FALSE;
    SetEnabled(GL_DEPTH_TEST, test);
    glDepthFunc(CompareFunction(rs[D3DRS_ZFUNC]));
    glDepthMask(test && rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    const float bias = FloatState(rs[D3DRS_DEPTHBIAS]);
    const float slope = FloatState(rs[D3DRS_SLOPESCALEDEPTHBIAS]);
    const bool offset = bias != 0.0f || slope != 0.0f;
    SetEnabled(GL_POLYGON_OFFSET_FILL, offset);
    SetEnabled(GL_POLYGON_OFFSET_LINE, offset);
    SetEnabled(GL_POLYGON_OFFSET_POINT, offset);
    // The bias is in depth-buffer units of a 24-bit buffer.
    if (offset)
        glPolygonOffset(slope, bias * 16777216.0f);
}

void ApplyStencil(const D3D9DeviceState& state, const TargetInfo& targets)
{
    const auto& rs = state.renderStates;
    const bool enabled = targets.stencil && rs[D3DRS_STENCILENABLE] != FALSE;
    SetEnabled(GL_STENCIL_TEST, enabled);
    if (!enabled)
        return;
    // The reference and the masks wrap to the buffer's bits, where GL would clamp the
    // reference; GL's buffer may have more bits than the format the application chose.
    const DWORD bits = StencilBitMask(targets.stencilBits);
    const auto ref = static_cast<GLint>(rs[D3DRS_STENCILREF] & bits);
    const DWORD compareMask = rs[D3DRS_STENCILMASK] & bits;
    const bool twoSided = rs[D3DRS_TWOSIDEDSTENCILMODE] != FALSE;
    glStencilMask(rs[D3DRS_STENCILWRITEMASK] & bits);
    glStencilFuncSeparate(GL_FRONT, CompareFunction(rs[D3DRS_STENCILFUNC]), ref, compareMask);
    glStencilOpSeparate(GL_FRONT, StencilOperation(rs[D3DRS_STENCILFAIL]),
                        StencilOperation(rs[D3DRS_STENCILZFAIL]), StencilOperation(rs[D3DRS_STENCILPASS]));
    const DWORD backFunc = twoSided ? rs[D3DRS_CCW_STENCILFUNC] : rs[D3DRS_STENCILFUNC];
    glStencilFuncSeparate(GL_BACK, CompareFunction(backFunc), ref, compareMask);
    if (twoSided)
        glStencilOpSeparate(GL_BACK, StencilOperation(rs[D3DRS_CCW_STENCILFAIL]),
                            StencilOperation(rs[D3DRS_CCW_STENCILZFAIL]),
                            StencilOperation(rs[D3DRS_CCW_STENCILPASS]));
    else
        glStencilOpSeparate(GL_BACK, StencilOperation(rs[D3DRS_STENCILFAIL]),
                            StencilOperation(rs[D3DRS_STENCILZFAIL]),
                            StencilOperation(rs[D3DRS_STENCILPASS]));
}

void ApplyBlending(const D3D9DeviceState& state)
{
    const auto& rs = state.renderStates;
    SetEnabled(GL_BLEND, rs[D3DRS_ALPHABLENDENABLE] != FALSE);
    const DWORD source = rs[D3DRS_SRCBLEND];
    const DWORD destination = rs[D3DRS_DESTBLEND];
    if (rs[D3DRS_SEPARATEALPHABLENDENABLE]) {
        glBlendFuncSeparate(BlendFactor(source), DestinationFactor(source, destination),
                            BlendFactor(rs[D3DRS_SRCBLENDALPHA]),
                            DestinationFactor(rs[D3DRS_SRCBLENDALPHA], rs[D3DRS_DESTBLENDALPHA]));
        glBlendEquationSeparate(BlendEquation(rs[D3DRS_BLENDOP]), BlendEquation(rs[D3DRS_BLENDOPALPHA]));
    } else {
        glBlendFunc(BlendFactor(source), DestinationFactor(source, destination));
        glBlendEquation(BlendEquation(rs[D3DRS_BLENDOP]));
    }
    const DWORD factor = rs[D3DRS_BLENDFACTOR];
    glBlendColor(((factor >> 16) & 0xFF) / 255.0f, ((factor >> 8) & 0xFF) / 255.0f, (factor & 0xFF) / 255.0f,
                 (factor >> 24) / 255.0f);
    const D3DRENDERSTATETYPE masks[] = {D3DRS_COLORWRITEENABLE, D3DRS_COLORWRITEENABLE1,
                                        D3DRS_COLORWRITEENABLE2, D3DRS_COLORWRITEENABLE3};
    for (GLuint target = 0; target < 4; ++target) {
        const DWORD mask = rs[masks[target]];
        glColorMaski(target, (mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
    }
}

GLenum AddressMode(DWORD mode)
{
    switch (mode) {
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE:
        return GL_MIRROR_CLAMP_TO_EDGE;
    case D3DTADDRESS_WRAP:
        return GL_REPEAT;
    default:
        return UnknownValue("texture address mode", mode, GL_REPEAT);
    }
}

GLenum MinifyingFilter(DWORD min, DWORD mip, bool mipmapped)
{
    const bool linear = min != D3DTEXF_POINT && min != D3DTEXF_NONE;
    if (!mipmapped || mip == D3DTEXF_NONE)
        return linear ? GL_LINEAR : GL_NEAREST;
    if (mip == D3DTEXF_POINT)
        return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
}

} // namespace

DWORD StencilBitMask(UINT bits)
{
    return bits >= 32 ? ~0u : (1u << bits) - 1;
}

GLenum CompareFunction(DWORD func)
{
    switch (func) {
    case D3DCMP_NEVER:
        return GL_NEVER;
    case D3DCMP_LESS:
        return GL_LESS;
    case D3DCMP_EQUAL:
        return GL_EQUAL;
    case D3DCMP_LESSEQUAL:
        return GL_LEQUAL;
    case D3DCMP_GREATER:
        return GL_GREATER;
    case D3DCMP_NOTEQUAL:
        return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
        return GL_GEQUAL;
    case D3DCMP_ALWAYS:
        return GL_ALWAYS;
    default:
        return UnknownValue("comparison function", func, GL_ALWAYS);
    }
}

void ApplyRasterState(const D3D9DeviceState& state, const TargetInfo& targets, bool pretransformed)
{
    const auto& rs = state.renderStates;
    ApplyCulling(state);
    const DWORD fill = rs[D3DRS_FILLMODE];
    glPolygonMode(GL_FRONT_AND_BACK, fill == D3DFILL_POINT       ? GL_POINT
                                     : fill == D3DFILL_WIREFRAME ? GL_LINE
                                                                 : GL_FILL);
    ApplyDepth(state, targets);
    ApplyStencil(state, targets);
    ApplyBlending(state);
    SetEnabled(GL_SCISSOR_TEST, rs[D3DRS_SCISSORTESTENABLE] != FALSE);
    const RECT& scissor = state.scissorRect;
    glScissor(scissor.left, scissor.top, std::max(0L, static_cast<long>(scissor.right - scissor.left)),
              std::max(0L, static_cast<long>(scissor.bottom - scissor.top)));
    const D3DVIEWPORT9& viewport = state.viewport;
    glViewport(static_cast<GLint>(viewport.X), static_cast<GLint>(viewport.Y),
               static_cast<GLsizei>(viewport.Width), static_cast<GLsizei>(viewport.Height));
    glDepthRangef(viewport.MinZ, viewport.MaxZ);
    SetEnabled(GL_MULTISAMPLE, rs[D3DRS_MULTISAMPLEANTIALIAS] != FALSE);
    const DWORD planes = pretransformed ? 0 : rs[D3DRS_CLIPPLANEENABLE];
    for (GLenum plane = 0; plane < 6; ++plane)
        SetEnabled(GL_CLIP_DISTANCE0 + plane, (planes & (1u << plane)) != 0);
}

bool WritesSrgb(const D3D9DeviceState& state, const TargetInfo& targets)
{
    return targets.srgbWritable && state.renderStates[D3DRS_SRGBWRITEENABLE] != FALSE;
}

GLuint SampledName(GLTextureMirror& mirror, const std::array<DWORD, D3D9DeviceState::kSamplerStates>& states)
{
    return states[D3DSAMP_SRGBTEXTURE] != FALSE ? mirror.SrgbView() : mirror.Name();
}

GLSamplers::GLSamplers()
{
    glCreateSamplers(static_cast<GLsizei>(m_samplers.size()), m_samplers.data());
}

GLSamplers::~GLSamplers()
{
    glDeleteSamplers(static_cast<GLsizei>(m_samplers.size()), m_samplers.data());
}

void GLSamplers::Apply(UINT unit, const std::array<DWORD, D3D9DeviceState::kSamplerStates>& states,
                       bool mipmapped, DWORD textureLod)
{
    glBindSampler(unit, m_samplers[unit]);
    if (m_valid[unit] && m_applied[unit] == states && m_mipmapped[unit] == mipmapped &&
        m_textureLod[unit] == textureLod)
        return;
    m_valid[unit] = true;
    m_applied[unit] = states;
    m_mipmapped[unit] = mipmapped;
    m_textureLod[unit] = textureLod;
    const GLuint sampler = m_samplers[unit];
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S,
                        static_cast<GLint>(AddressMode(states[D3DSAMP_ADDRESSU])));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T,
                        static_cast<GLint>(AddressMode(states[D3DSAMP_ADDRESSV])));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R,
                        static_cast<GLint>(AddressMode(states[D3DSAMP_ADDRESSW])));
    const DWORD border = states[D3DSAMP_BORDERCOLOR];
    const float color[4] = {((border >> 16) & 0xFF) / 255.0f, ((border >> 8) & 0xFF) / 255.0f,
                            (border & 0xFF) / 255.0f, (border >> 24) / 255.0f};
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, color);
    const DWORD mag = states[D3DSAMP_MAGFILTER];
    const DWORD min = states[D3DSAMP_MINFILTER];
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                        mag == D3DTEXF_POINT || mag == D3DTEXF_NONE ? GL_NEAREST : GL_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER,
                        static_cast<GLint>(MinifyingFilter(min, states[D3DSAMP_MIPFILTER], mipmapped)));
    const bool anisotropic = min == D3DTEXF_ANISOTROPIC || mag == D3DTEXF_ANISOTROPIC;
    glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY,
                        anisotropic ? static_cast<float>(std::max<DWORD>(1, states[D3DSAMP_MAXANISOTROPY]))
                                    : 1.0f);
    glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, FloatState(states[D3DSAMP_MIPMAPLODBIAS]));
    // MAXMIPLEVEL and the texture's LOD each name the most detailed level used; the
    // larger one wins.
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD,
                        static_cast<float>(std::max(states[D3DSAMP_MAXMIPLEVEL], textureLod)));
}

} // namespace Platform
