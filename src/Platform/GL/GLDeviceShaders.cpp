// Draws of the gl backend with a vertex or pixel shader bound: the program of the
// shader pair (with a generated stage where one is fixed-function), the shader
// register files, the samplers' textures.
#include "Platform/GL/GLDevice.h"

#include <algorithm>
#include <cstring>

namespace Platform {

namespace {

// The device's sampler slot of a GL unit.
UINT SlotOfUnit(UINT unit)
{
    // For the unit two past kFirstVertexTextureUnit the sum is D3DVERTEXTEXTURESAMPLER2, which
    // SamplerSlot turns into the index that samplerStates and BoundTexture take.
    return unit < kFirstVertexTextureUnit
               ? unit
               : static_cast<UINT>(SamplerSlot(D3DVERTEXTEXTURESAMPLER0 + (unit - kFirstVertexTextureUnit)));
}

} // namespace

// Runs before the draw binds anything, so that the draw can still be skipped. On false, the units
// after the failing one keep entries of an earlier draw, so BindShaderTextures may follow only a
// true result.
bool GLDevice::FindShaderTextures(ReferenceDevice& device)
{
    for (UINT unit = 0; unit < m_shaderMirrors.size(); ++unit) {
        m_shaderMirrors[unit] = nullptr;
        TextureBase* texture = ToTextureBase(device.BoundTexture(SlotOfUnit(unit)));
        if (texture == nullptr)
            continue;
        m_shaderMirrors[unit] = m_resources.Texture(*texture);
        if (m_shaderMirrors[unit] == nullptr)
            return false;
    }
    return true;
}

// With pixelUnits false it starts at the vertex units, because BindStageTextures has filled the
// lower ones for the generated pixel stage.
void GLDevice::BindShaderTextures(ReferenceDevice& device, bool pixelUnits)
{
    const D3D9DeviceState& state = device.State();
    for (UINT unit = pixelUnits ? 0 : kFirstVertexTextureUnit; unit < m_shaderMirrors.size(); ++unit) {
        GLTextureMirror* mirror = m_shaderMirrors[unit];
        if (mirror == nullptr)
            continue;
        const UINT slot = SlotOfUnit(unit);
        glBindTextureUnit(unit, SampledName(*mirror, state.samplerStates[slot]));
        // Needs no null test: a mirror is set only where FindShaderTextures found a texture,
        // provided the device's bindings do not change between the two calls.
        TextureBase* texture = ToTextureBase(device.BoundTexture(slot));
        m_samplers.Apply(unit, state.samplerStates[slot], mirror->generateMips || texture->LevelCount() > 1,
                         texture->AsBaseTexture()->GetLOD());
    }
}

// Reduces the state to what shapes the program's text; register values stay out and are uploaded
// per draw. The caller sets the srgbWrite fields afterwards, since they depend on the targets.
void GLDevice::MakeShaderKey(ReferenceDevice& device, const VertexInputLayout& fixedLayout,
                             D3DPRIMITIVETYPE primitive)
{
    const D3D9DeviceState& state = device.State();
    const auto& rs = state.renderStates;
    const VertexShader* vertex = device.BoundVertexShader();
    const PixelShader* pixel = device.BoundPixelShader();
    ShaderProgramKey& key = m_shaderKey;
    // Clears padding bytes too, and leaves a fixed value in the fields that the cases below pass
    // over.
    std::memset(&key, 0, sizeof key);
    key.vertexHash = vertex != nullptr ? vertex->Code().Hash() : 0;
    key.pixelHash = pixel != nullptr ? pixel->Code().Hash() : 0;
    // With both shaders bound the fixed part gets only flatShade and srgbWrite, so a change of
    // lighting or stage operations does not ask for another program.
    if (vertex == nullptr || pixel == nullptr)
        MakeFixedFunctionKey(state, fixedLayout, m_stageTextures, primitive, key.fixed);
    if (vertex == nullptr && pixel != nullptr) {
        // The fixed vertex stage feeds a pixel shader every stage's coordinate,
        // whatever the stages' colour operations.
        for (UINT index = 0; index < 8; ++index) {
            const auto& stage = state.stageStates[index];
            FixedFunctionKey::Stage& out = key.fixed.stages[index];
            out = {};
            // A non-zero operation is what matters here: FixedFunctionVertexSource stops writing
            // coordinates at the first stage whose colorOp is 0.
            out.colorOp = D3DTOP_SELECTARG1;
            out.texcoordIndex = static_cast<uint8_t>(stage[D3DTSS_TEXCOORDINDEX] & 7);
            // The generation mode sits in the upper half: 0x00020001 gives coordinate set 1 and
            // mode 2, the camera-space position.
            out.texcoordGen = static_cast<uint8_t>(stage[D3DTSS_TEXCOORDINDEX] >> 16);
            out.transformCount = static_cast<uint8_t>(stage[D3DTSS_TEXTURETRANSFORMFLAGS] & 7);
            out.projected = (stage[D3DTSS_TEXTURETRANSFORMFLAGS] & D3DTTFF_PROJECTED) != 0;
        }
    }
    // Flat shading holds the colour registers of pixel shaders before model 3.0.
    const bool flat = rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT &&
                      (pixel == nullptr || D3DSHADER_VERSION_MAJOR(pixel->Code().Version()) < 3);
    // Replaces the value MakeFixedFunctionKey took from the shade mode alone. The same flag goes
    // into the keys of both stages, so that they agree on how the colours are interpolated.
    key.fixed.flatShade = flat ? 1 : 0;
    key.vertexKey.flatColors = key.fixed.flatShade;
    if (vertex != nullptr)
        key.vertexKey.clipPlanes = static_cast<uint8_t>(rs[D3DRS_CLIPPLANEENABLE] & 0x3F);
    if (pixel == nullptr)
        return;
    ShaderTranslationKey& p = key.pixelKey;
    p.flatColors = key.fixed.flatShade;
    p.pointSprite = rs[D3DRS_POINTSPRITEENABLE] != FALSE && primitive == D3DPT_POINTLIST ? 1 : 0;
    for (UINT unit = 0; unit < kPixelTextureUnits; ++unit) {
        TextureBase* texture = ToTextureBase(device.BoundTexture(unit));
        p.samplerKinds[unit] = texture != nullptr && texture->ResourceType() == D3DRTYPE_CUBETEXTURE
                                   ? kSamplerCube
                                   : kSamplerFlat;
    }
    for (UINT stage = 0; stage < 8; ++stage) {
        const DWORD flags = state.stageStates[stage][D3DTSS_TEXTURETRANSFORMFLAGS];
        if ((flags & D3DTTFF_PROJECTED) == 0)
            continue;
        // The fixed vertex stage moves the divisor to w; a vertex shader leaves it
        // where the count says.
        const DWORD count = flags & 7;
        // The component to divide by, counted from 1: a vertex shader with count 3 gives 3, and
        // count 0 gives 4, the w component. Zero, left by the test above, means no division.
        p.projectDivide[stage] =
            static_cast<uint8_t>(vertex == nullptr || count == 0 ? 4 : std::min<DWORD>(count, 4));
    }
    if (rs[D3DRS_FOGENABLE] != FALSE) {
        // Table fog wins when both modes are set. With fog off the three fog fields stay 0, so
        // leftover fog modes do not split the key.
        p.fogMode = rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? kFogTable : kFogVertex;
        p.tableFogMode = static_cast<uint8_t>(rs[D3DRS_FOGTABLEMODE]);
        p.eyeDepthFog = state.transforms[D3DTS_PROJECTION]._34 != 0.0f;
    }
    // A disabled test and one that passes everything give the same key.
    p.alphaFunc = static_cast<uint8_t>(rs[D3DRS_ALPHATESTENABLE] ? rs[D3DRS_ALPHAFUNC] : D3DCMP_ALWAYS);
}

void GLDevice::SetShaderConstants(const D3D9DeviceState& state, GLProgram& program)
{
    const FixedFunctionUniforms& u = program.Uniforms();
    // The vector holds single floats, four to a register, so 1024 floats make 256 registers; a
    // shorter file uploads only what it has.
    program.SetFloats4(u.vsFloat,
                       static_cast<GLsizei>(std::min<size_t>(256, state.vertexShaderFloats.size() / 4)),
                       state.vertexShaderFloats.data());
    program.SetInts4(u.vsInt, 16, state.vertexShaderInts.data());
    // BOOL is a 32-bit integer like GLint, so the array can be handed over without conversion.
    program.SetInts(u.vsBool, 16, reinterpret_cast<const GLint*>(state.vertexShaderBools.data()));
    program.SetFloats4(u.psFloat, 224, state.pixelShaderFloats.data());
    program.SetInts4(u.psInt, 16, state.pixelShaderInts.data());
    program.SetInts(u.psBool, 16, reinterpret_cast<const GLint*>(state.pixelShaderBools.data()));
}

// Rebuilds the stage's whole uniform block from the register files according to the block's copy
// list, then uploads and binds it. One buffer per stage serves whichever program is drawn.
void GLDevice::UploadConstantBlock(const D3D9DeviceState& state, const ShaderConstantBlock& block, bool pixel)
{
    if (block.size == 0)
        return;
    const size_t which = pixel ? 1 : 0;
    GLuint& buffer = m_constantBuffers[which];
    if (buffer == 0)
        glCreateBuffers(1, &buffer);
    // The buffer only grows. Reallocating loses its contents, which does no harm because the block
    // is written in full below.
    if (m_constantBufferSizes[which] < static_cast<GLsizeiptr>(block.size)) {
        glNamedBufferData(buffer, block.size, nullptr, GL_DYNAMIC_DRAW);
        m_constantBufferSizes[which] = block.size;
    }
    m_blockData.resize(block.size);
    // resize keeps bytes of the previous block, so they are cleared here; gaps that no copy covers
    // then read as 0.
    std::fill(m_blockData.begin(), m_blockData.end(), uint8_t{0});
    const float* floats = pixel ? state.pixelShaderFloats.data() : state.vertexShaderFloats.data();
    const size_t floatRegisters =
        pixel ? state.pixelShaderFloats.size() / 4 : state.vertexShaderFloats.size() / 4;
    for (const HlslConstantCopy& copy : block.copies) {
        for (uint32_t k = 0; k < copy.registerCount; ++k) {
            const uint32_t reg = copy.registerIndex + k;
            // A register past the end of its file keeps these zeros. Integers become floats, and a
            // true bool becomes 1.0 in the first component.
            float value[4] = {};
            if (copy.set == D3DXRS_FLOAT4 && reg < floatRegisters)
                std::memcpy(value, floats + reg * 4, sizeof value);
            else if (copy.set == D3DXRS_INT4 && reg < 16)
                for (int c = 0; c < 4; ++c)
                    value[c] = static_cast<float>(
                        (pixel ? state.pixelShaderInts : state.vertexShaderInts)[reg * 4 + c]);
            else if (copy.set == D3DXRS_BOOL && reg < 16)
                value[0] = (pixel ? state.pixelShaderBools : state.vertexShaderBools)[reg] ? 1.0f : 0.0f;
            // For an array of 4x4 matrices with perElement 4, elementStride 64 and vectorStride
            // 16, k = 6 is vector 2 of element 1 and lands 64 + 32 = 96 bytes after the offset.
            const size_t at = copy.offset + (k / copy.perElement) * copy.elementStride +
                              (k % copy.perElement) * copy.vectorStride;
            // A vector that would run past the block is dropped, which keeps the memcpy inside
            // m_blockData.
            if (at + copy.bytes > block.size)
                continue;
            // Integer members take the value truncated toward zero, so a float register of 2.7 is
            // stored as 2.
            if (copy.integer) {
                int32_t converted[4];
                for (int c = 0; c < 4; ++c)
                    converted[c] = static_cast<int32_t>(value[c]);
                std::memcpy(&m_blockData[at], converted, copy.bytes);
            } else {
                std::memcpy(&m_blockData[at], value, copy.bytes);
            }
        }
    }
    glNamedBufferSubData(buffer, 0, block.size, m_blockData.data());
    glBindBufferBase(GL_UNIFORM_BUFFER, pixel ? kPixelBlockBinding : kVertexBlockBinding, buffer);
}

// Makes the checks that can skip the draw first: textures, stage operations, program, vertex
// layout. The textures come before the key, because MakeShaderKey reads m_stageTextures for a
// generated pixel stage.
void GLDevice::DrawWithShaders(ReferenceDevice& device, const DrawCall& call, D3D9DeviceStats& stats,
                               const TargetInfo& targets)
{
    VertexShader* vertex = device.BoundVertexShader();
    PixelShader* pixel = device.BoundPixelShader();
    const VertexInputLayout fixedLayout = device.Declaration() != nullptr
                                              ? LayoutFromDeclaration(*device.Declaration())
                                              : LayoutFromFvf(device.State().fvf);
    if (!FindShaderTextures(device) || (pixel == nullptr && !FindStageTextures(device)))
        return Skip(SkipCause::TextureFormat, stats);
    MakeShaderKey(device, fixedLayout, call.type);
    // Must follow MakeShaderKey, which clears the whole key.
    m_shaderKey.fixed.srgbWrite = WritesSrgb(device.State(), targets) ? 1 : 0;
    m_shaderKey.pixelKey.srgbWrite = pixel != nullptr ? m_shaderKey.fixed.srgbWrite : 0;
    if (pixel == nullptr && !DrawsStageOperations(m_shaderKey.fixed))
        return Skip(SkipCause::TextureOperation, stats);
    const ShaderProgram& entry =
        m_shaderPrograms.Find(m_shaderKey, vertex != nullptr ? &vertex->Code() : nullptr,
                              pixel != nullptr ? &pixel->Code() : nullptr, stats.programsCompiled);
    if (!entry.program) {
        ++stats.shaderDrawCalls;
        return Skip(SkipCause::Shader, stats);
    }
    // A vertex shader's layout depends on the inputs its translation reports, so it can be made
    // only once the program is found.
    const VertexInputLayout layout =
        vertex != nullptr ? LayoutForShaderInputs(device.Declaration(), device.State().fvf, entry.inputs)
                          : fixedLayout;
    if (!layout.supported || !BindVertexInput(device, layout, call))
        return Skip(SkipCause::VertexFormat, stats);
    glUseProgram(entry.program->Name());
    glBindVertexArray(m_vertexArray);
    SetUniforms(device, *entry.program, m_shaderKey.fixed);
    SetShaderConstants(device.State(), *entry.program);
    UploadConstantBlock(device.State(), entry.vertexBlock, false);
    UploadConstantBlock(device.State(), entry.pixelBlock, true);
    // Fills the units below the vertex textures, which BindShaderTextures then leaves alone.
    if (pixel == nullptr)
        BindStageTextures(device, m_shaderKey.fixed);
    BindShaderTextures(device, pixel != nullptr);
    // Pretransformed positions count only for the generated vertex stage; a bound vertex shader
    // computes its own output position.
    ApplyRasterState(device.State(), targets, vertex == nullptr && layout.pretransformed);
    Submit(device, call);
    MarkTargetsDrawn(device);
}

} // namespace Platform
