/*
 * Turns the device's D3D render and sampler states into OpenGL calls, skipping those that would
 * change nothing. For raster state, ApplyRasterState resolves the device states into one
 * GLRasterState value, compares it with the record of what GL last received, and sends the whole
 * set when they differ. That record is shared by the whole process, so code that changes raster
 * state by other means has to empty it through ForgetAppliedRasterState. Samplers follow the same
 * idea per texture unit: GLSamplers keeps the inputs of its last update and sets the parameters
 * again only when one of them changed. Values with no GL counterpart go through UnknownValue
 * together with a fallback.
 */
#include "Platform/GL/GLRenderState.h"

#include "Platform/GL/GLResources.h"
#include "Platform/GL/GLUnknownValue.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

namespace Platform {

namespace {

// Render states are stored as DWORDs, and the float ones hold the bits of the float, not a
// converted number: 0x3F800000 gives 1.0f. A plain cast would give about 1.07e9 instead.
float FloatState(DWORD bits)
{
    return std::bit_cast<float>(bits);
}

// Used for source and destination, colour and alpha alike. The two BOTH* values share a case with
// the plain source-alpha factors, which is right for the source side only; DestinationFactor
// handles the other side before it calls this.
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

// With GL_MIN and GL_MAX, GL ignores the blend factors, as the device does, so the factors need no
// adjusting for these two operations.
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

// The names cross over between the two APIs: the device's INCR and DECR wrap around, while GL_INCR
// and GL_DECR saturate. So INCRSAT becomes GL_INCR and INCR becomes GL_INCR_WRAP; at 255 in an
// 8-bit buffer the first stays at 255 and the second goes to 0.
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

// Every GL raster value a draw sets, resolved from the device's states: two draws
// with equal values need no GL call in between.
struct GLRasterState {
    bool cull = false;
    GLenum cullFace = GL_BACK;
    GLenum polygonMode = GL_FILL;
    bool depthTest = false;
    GLenum depthFunc = GL_LESS;
    GLboolean depthMask = GL_FALSE;
    // The factor and units are filled in and sent only when this is on; otherwise they keep their
    // zeros, so they cannot make two states differ.
    bool offset = false;
    float offsetFactor = 0, offsetUnits = 0;
    bool stencil = false; // the stencil values below count only when it is on
    GLuint stencilWriteMask = 0;
    GLint stencilRef = 0;
    GLuint stencilCompareMask = 0;
    GLenum frontFunc = GL_ALWAYS, backFunc = GL_ALWAYS;
    std::array<GLenum, 3> frontOps{}, backOps{}; // fail, depth fail, pass
    bool blend = false;
    // When off, the colour factors and equation serve alpha too, and the last two factors and the
    // second equation are not sent.
    bool separateAlpha = false;
    std::array<GLenum, 4> blendFactors{}; // colour source, destination, alpha source, destination
    std::array<GLenum, 2> blendEquations{};
    std::array<float, 4> blendColor{};
    // One mask per render target 0-3, still in the device's bits: 1 red, 2 green, 4 blue, 8 alpha.
    std::array<DWORD, 4> colorMasks{};
    bool scissor = false;
    std::array<GLint, 4> scissorBox{};
    std::array<GLint, 4> viewport{};
    std::array<float, 2> depthRange{};
    bool multisample = false;
    // Bit n enables clip plane n.
    DWORD clipPlanes = 0;

    // Compares every member, so a new field takes part in the comparison at once, but it reaches
    // GL only if SendRasterState or one of its helpers also sends it.
    bool operator==(const GLRasterState&) const = default;
};

// What the context holds now; empty after code outside the draws changed raster state.
std::optional<GLRasterState>& AppliedRasterState()
{
    // The process has one GL context, so one record.
    static std::optional<GLRasterState> applied;
    // Returned by reference, because ApplyRasterState and ForgetAppliedRasterState change the
    // record through it.
    return applied;
}

void ResolveCulling(const D3D9DeviceState& state, GLRasterState& out)
{
    // The upper-left clip origin keeps the screen's sense of turning: front faces
    // are the ones the screen shows clockwise, as for the device's default culling.
    const DWORD cull = state.renderStates[D3DRS_CULLMODE];
    // D3DCULL_NONE, like any value other than these two, turns culling off; the face chosen next
    // then has no effect.
    out.cull = cull == D3DCULL_CW || cull == D3DCULL_CCW;
    // Clockwise faces are GL's front faces here, since SendRasterState sets glFrontFace(GL_CW).
    // D3DCULL_CW therefore removes GL_FRONT, and D3DCULL_CCW removes GL_BACK.
    out.cullFace = cull == D3DCULL_CW ? GL_FRONT : GL_BACK;
    const DWORD fill = state.renderStates[D3DRS_FILLMODE];
    out.polygonMode = fill == D3DFILL_POINT ? GL_POINT : fill == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL;
}

void ResolveDepth(const D3D9DeviceState& state, const TargetInfo& targets, GLRasterState& out)
{
    const auto& rs = state.renderStates;
    // Without a depth buffer the test is off whatever the application asked for. Any value but
    // D3DZB_FALSE counts as on, D3DZB_USEW included.
    out.depthTest = targets.depth && rs[D3DRS_ZENABLE] != D3DZB_FALSE;
    out.depthFunc = CompareFunction(rs[D3DRS_ZFUNC]);
    // Depth is written only while the test is on. To write without comparing, the application has
    // to keep ZENABLE on and choose D3DCMP_ALWAYS.
    out.depthMask = out.depthTest && rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE;
    const float bias = FloatState(rs[D3DRS_DEPTHBIAS]);
    const float slope = FloatState(rs[D3DRS_SLOPESCALEDEPTHBIAS]);
    // Either value alone turns the offset on. As an example of the scaling below, a bias of
    // 0.00001 becomes about 168 units, while the slope factor passes through unscaled.
    out.offset = bias != 0.0f || slope != 0.0f;
    // The bias is in depth-buffer units of a 24-bit buffer.
    if (out.offset)
        out.offsetFactor = slope, out.offsetUnits = bias * 16777216.0f;
}

void ResolveStencil(const D3D9DeviceState& state, const TargetInfo& targets, GLRasterState& out)
{
    const auto& rs = state.renderStates;
    // Returning early when the stencil is off leaves the defaults in place, so changes to unused
    // stencil states cause no GL calls.
    out.stencil = targets.stencil && rs[D3DRS_STENCILENABLE] != FALSE;
    if (!out.stencil)
        return;
    // The reference and the masks wrap to the buffer's bits, where GL would clamp the
    // reference; GL's buffer may have more bits than the format the application chose.
    const DWORD bits = StencilBitMask(targets.stencilBits);
    // With an 8-bit stencil a reference of 0x101 becomes 1, where clamping would give 255.
    out.stencilRef = static_cast<GLint>(rs[D3DRS_STENCILREF] & bits);
    out.stencilCompareMask = rs[D3DRS_STENCILMASK] & bits;
    out.stencilWriteMask = rs[D3DRS_STENCILWRITEMASK] & bits;
    out.frontFunc = CompareFunction(rs[D3DRS_STENCILFUNC]);
    out.frontOps = {StencilOperation(rs[D3DRS_STENCILFAIL]), StencilOperation(rs[D3DRS_STENCILZFAIL]),
                    StencilOperation(rs[D3DRS_STENCILPASS])};
    const bool twoSided = rs[D3DRS_TWOSIDEDSTENCILMODE] != FALSE;
    // Front faces are the clockwise ones, so the CCW_* states belong to GL's back faces. In
    // one-sided mode both faces get the same function and operations, because GL keeps separate
    // values for each face at all times.
    out.backFunc = CompareFunction(twoSided ? rs[D3DRS_CCW_STENCILFUNC] : rs[D3DRS_STENCILFUNC]);
    out.backOps = twoSided ? std::array<GLenum, 3>{StencilOperation(rs[D3DRS_CCW_STENCILFAIL]),
                                                   StencilOperation(rs[D3DRS_CCW_STENCILZFAIL]),
                                                   StencilOperation(rs[D3DRS_CCW_STENCILPASS])}
                           : out.frontOps;
}

void ResolveBlending(const D3D9DeviceState& state, GLRasterState& out)
{
    const auto& rs = state.renderStates;
    out.blend = rs[D3DRS_ALPHABLENDENABLE] != FALSE;
    const DWORD source = rs[D3DRS_SRCBLEND];
    const DWORD destination = rs[D3DRS_DESTBLEND];
    out.separateAlpha = rs[D3DRS_SEPARATEALPHABLENDENABLE] != FALSE;
    // The order is that of glBlendFuncSeparate's arguments. Each destination is resolved together
    // with its own source, since a BOTH* source overrides it: BOTHSRCALPHA with a destination of
    // ONE gives GL_SRC_ALPHA and GL_ONE_MINUS_SRC_ALPHA.
    out.blendFactors = {BlendFactor(source), DestinationFactor(source, destination),
                        BlendFactor(rs[D3DRS_SRCBLENDALPHA]),
                        DestinationFactor(rs[D3DRS_SRCBLENDALPHA], rs[D3DRS_DESTBLENDALPHA])};
    out.blendEquations = {BlendEquation(rs[D3DRS_BLENDOP]), BlendEquation(rs[D3DRS_BLENDOPALPHA])};
    const DWORD factor = rs[D3DRS_BLENDFACTOR];
    // The factor is packed as ARGB and GL takes RGBA, so alpha comes from the top byte but goes
    // last: 0x80FF0000 gives 1, 0, 0 and about 0.502.
    out.blendColor = {((factor >> 16) & 0xFF) / 255.0f, ((factor >> 8) & 0xFF) / 255.0f,
                      (factor & 0xFF) / 255.0f, (factor >> 24) / 255.0f};
    out.colorMasks = {rs[D3DRS_COLORWRITEENABLE], rs[D3DRS_COLORWRITEENABLE1], rs[D3DRS_COLORWRITEENABLE2],
                      rs[D3DRS_COLORWRITEENABLE3]};
}

// Starts from the defaults of GLRasterState and lets each helper fill its own fields. No helper
// reads what another wrote, so their order is free.
GLRasterState ResolveRasterState(const D3D9DeviceState& state, const TargetInfo& targets, bool pretransformed)
{
    const auto& rs = state.renderStates;
    GLRasterState out;
    ResolveCulling(state, out);
    ResolveDepth(state, targets, out);
    ResolveStencil(state, targets, out);
    ResolveBlending(state, out);
    out.scissor = rs[D3DRS_SCISSORTESTENABLE] != FALSE;
    const RECT& scissor = state.scissorRect;
    // GL wants a corner and a size where the device keeps two corners: left 10 and right 110
    // become x 10 and width 100. A rectangle with its edges swapped gets size 0, which draws
    // nothing; glScissor would reject a negative size and keep the old box.
    out.scissorBox = {scissor.left, scissor.top,
                      static_cast<GLint>(std::max(0L, static_cast<long>(scissor.right - scissor.left))),
                      static_cast<GLint>(std::max(0L, static_cast<long>(scissor.bottom - scissor.top)))};
    const D3DVIEWPORT9& viewport = state.viewport;
    out.viewport = {static_cast<GLint>(viewport.X), static_cast<GLint>(viewport.Y),
                    static_cast<GLint>(viewport.Width), static_cast<GLint>(viewport.Height)};
    out.depthRange = {viewport.MinZ, viewport.MaxZ};
    out.multisample = rs[D3DRS_MULTISAMPLEANTIALIAS] != FALSE;
    // Vertices that arrive already transformed are not clipped against the user planes, so the
    // application's plane mask is dropped for them.
    out.clipPlanes = pretransformed ? 0 : rs[D3DRS_CLIPPLANEENABLE];
    return out;
}

// With the test off, GL keeps older stencil values that the record does not show. That does no
// harm: the next state with stencil on differs in the enable flag itself, so everything here is
// sent again.
void SendStencil(const GLRasterState& s)
{
    SetEnabled(GL_STENCIL_TEST, s.stencil);
    if (!s.stencil)
        return;
    // Sets the write mask for both faces; functions and operations go to each face on its own.
    glStencilMask(s.stencilWriteMask);
    glStencilFuncSeparate(GL_FRONT, s.frontFunc, s.stencilRef, s.stencilCompareMask);
    glStencilOpSeparate(GL_FRONT, s.frontOps[0], s.frontOps[1], s.frontOps[2]);
    glStencilFuncSeparate(GL_BACK, s.backFunc, s.stencilRef, s.stencilCompareMask);
    glStencilOpSeparate(GL_BACK, s.backOps[0], s.backOps[1], s.backOps[2]);
}

void SendBlending(const GLRasterState& s)
{
    SetEnabled(GL_BLEND, s.blend);
    // The non-separate calls set colour and alpha together, so they also undo the alpha values of
    // an earlier draw that used separate blending.
    if (s.separateAlpha) {
        glBlendFuncSeparate(s.blendFactors[0], s.blendFactors[1], s.blendFactors[2], s.blendFactors[3]);
        glBlendEquationSeparate(s.blendEquations[0], s.blendEquations[1]);
    } else {
        glBlendFunc(s.blendFactors[0], s.blendFactors[1]);
        glBlendEquation(s.blendEquations[0]);
    }
    glBlendColor(s.blendColor[0], s.blendColor[1], s.blendColor[2], s.blendColor[3]);
    for (GLuint target = 0; target < 4; ++target) {
        const DWORD mask = s.colorMasks[target];
        // GL keeps a colour mask per draw buffer, so all four are set on each send. A mask of 7
        // writes red, green and blue and leaves the target's alpha alone.
        glColorMaski(target, (mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
    }
}

// Sends the full set without looking at what GL holds, which makes it valid after any outside
// change. The caller has to store the state as applied afterwards.
void SendRasterState(const GLRasterState& s)
{
    SetEnabled(GL_CULL_FACE, s.cull);
    glFrontFace(GL_CW);
    glCullFace(s.cullFace);
    glPolygonMode(GL_FRONT_AND_BACK, s.polygonMode);
    SetEnabled(GL_DEPTH_TEST, s.depthTest);
    glDepthFunc(s.depthFunc);
    glDepthMask(s.depthMask);
    // GL has a separate switch for each polygon mode, and the fill mode decides which one counts.
    // Setting all three keeps the bias working for wireframe and point fill.
    SetEnabled(GL_POLYGON_OFFSET_FILL, s.offset);
    SetEnabled(GL_POLYGON_OFFSET_LINE, s.offset);
    SetEnabled(GL_POLYGON_OFFSET_POINT, s.offset);
    if (s.offset)
        glPolygonOffset(s.offsetFactor, s.offsetUnits);
    SendStencil(s);
    SendBlending(s);
    SetEnabled(GL_SCISSOR_TEST, s.scissor);
    glScissor(s.scissorBox[0], s.scissorBox[1], s.scissorBox[2], s.scissorBox[3]);
    glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    glDepthRangef(s.depthRange[0], s.depthRange[1]);
    SetEnabled(GL_MULTISAMPLE, s.multisample);
    // Bits 0 to 5 are used, one for each clip distance. A mask of 5 enables planes 0 and 2 and
    // disables the rest, including those a previous draw had enabled.
    for (GLenum plane = 0; plane < 6; ++plane)
        SetEnabled(GL_CLIP_DISTANCE0 + plane, (s.clipPlanes & (1u << plane)) != 0);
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

// GL folds the device's separate minifying and mip filters into one value. Linear within a level
// and point between levels, for example, gives GL_LINEAR_MIPMAP_NEAREST. Anisotropic counts as
// linear here; its degree is set apart in GLSamplers::Apply.
GLenum MinifyingFilter(DWORD min, DWORD mip, bool mipmapped)
{
    const bool linear = min != D3DTEXF_POINT && min != D3DTEXF_NONE;
    // The filters without a mip part read the base level only, which is what a disabled mip filter
    // asks for.
    if (!mipmapped || mip == D3DTEXF_NONE)
        return linear ? GL_LINEAR : GL_NEAREST;
    if (mip == D3DTEXF_POINT)
        return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
}

} // namespace

DWORD StencilBitMask(UINT bits)
{
    // 8 bits give 0xFF and 0 bits give 0. From 32 on the shift would be undefined for a 32-bit
    // value, so the full mask is returned directly.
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
    const GLRasterState wanted = ResolveRasterState(state, targets, pretransformed);
    std::optional<GLRasterState>& applied = AppliedRasterState();
    // An empty record equals no state, so the first draw and the first one after
    // ForgetAppliedRasterState send everything.
    if (applied == wanted)
        return;
    SendRasterState(wanted);
    applied = wanted;
}

void ForgetAppliedRasterState()
{
    // Only the record is emptied; GL's own state stays as it is until the next ApplyRasterState.
    AppliedRasterState().reset();
}

bool WritesSrgb(const D3D9DeviceState& state, const TargetInfo& targets)
{
    // Both are needed: the application's request and a target that can take sRGB writes.
    return targets.srgbWritable && state.renderStates[D3DRS_SRGBWRITEENABLE] != FALSE;
}

GLuint SampledName(GLTextureMirror& mirror, const std::array<DWORD, D3D9DeviceState::kSamplerStates>& states)
{
    // For a format without an sRGB variant, SrgbView returns the plain name, so the state then has
    // no effect.
    return states[D3DSAMP_SRGBTEXTURE] != FALSE ? mirror.SrgbView() : mirror.Name();
}

// Makes one sampler object for each unit in a single call, so a GL context has to be current
// already.
GLSamplers::GLSamplers()
{
    glCreateSamplers(static_cast<GLsizei>(m_samplers.size()), m_samplers.data());
}

GLSamplers::~GLSamplers()
{
    glDeleteSamplers(static_cast<GLsizei>(m_samplers.size()), m_samplers.data());
}

// The mipmapped flag and the texture's LOD belong to the texture, not the sampler states, yet they
// shape the filter and the lowest LOD. They are compared as well, so putting another texture on
// the unit updates the sampler when needed. The unit indexes the arrays unchecked and must be
// below kTextureUnitCount.
void GLSamplers::Apply(UINT unit, const std::array<DWORD, D3D9DeviceState::kSamplerStates>& states,
                       bool mipmapped, DWORD textureLod)
{
    // Bound before the comparison, so the unit has its own sampler even when the parameters are
    // already right.
    glBindSampler(unit, m_samplers[unit]);
    if (m_valid[unit] && m_applied[unit] == states && m_mipmapped[unit] == mipmapped &&
        m_textureLod[unit] == textureLod)
        return;
    // Until a unit has been set once, its zeroed record says nothing about the sampler; without
    // this flag a first request whose inputs were all zero would be skipped.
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
    // Packed as ARGB like the blend factor, and reordered to GL's RGBA in the same way.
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
    // GL rejects a value below 1, so an application's 0 is raised to 1. Without an anisotropic
    // filter, 1 switches the effect off.
    glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY,
                        anisotropic ? static_cast<float>(std::max<DWORD>(1, states[D3DSAMP_MAXANISOTROPY]))
                                    : 1.0f);
    // The bias is a float kept as bits, like the depth bias.
    glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, FloatState(states[D3DSAMP_MIPMAPLODBIAS]));
    // MAXMIPLEVEL and the texture's LOD each name the most detailed level used; the
    // larger one wins.
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD,
                        static_cast<float>(std::max(states[D3DSAMP_MAXMIPLEVEL], textureLod)));
}

} // namespace Platform
