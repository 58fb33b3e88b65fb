// Draws of the gl backend: targets, program, uniforms, states, vertex input, submit.
#include "Platform/GL/GLContext.h"
#include "Platform/GL/GLDevice.h"
#include "Platform/GL/GLInterface.h"

#include "Platform/D3DX9Math.h"
#include "Platform/GL/GLUnknownValue.h"

#include <bit>
#include <cmath>

namespace Platform {

namespace {

// Float render states are stored as the bits of the float in a DWORD. 0x3F800000 has to come out
// as 1.0; a numeric conversion would give 1065353216.
float FloatState(DWORD bits)
{
    return std::bit_cast<float>(bits);
}

// Unpacks alpha, red, green, blue from the top byte down into the r, g, b, a order of a GLSL
// vector: 0x80FF0000 becomes 1, 0, 0 and about 0.5.
void ColorValue(DWORD color, float out[4])
{
    out[0] = ((color >> 16) & 0xFF) / 255.0f;
    out[1] = ((color >> 8) & 0xFF) / 255.0f;
    out[2] = (color & 0xFF) / 255.0f;
    out[3] = (color >> 24) / 255.0f;
}

void SetMatrix(GLProgram& program, GLint location, const D3DMATRIX& matrix)
{
    // Direct3D multiplies row vectors; its row-major memory read as GL's column-major
    // matrix makes `M * v` in GLSL the same product.
    program.SetMatrices(location, 1, &matrix._11);
}

// Passes the address of r as four floats, which relies on r, g, b and a lying next to each other
// in D3DCOLORVALUE.
void SetColor(GLProgram& program, GLint location, const D3DCOLORVALUE& color)
{
    program.SetFloats4(location, 1, &color.r);
}

void SetFloats4(GLProgram& program, GLint location, float x, float y, float z, float w)
{
    const float values[4] = {x, y, z, w};
    program.SetFloats4(location, 1, values);
}

// The listed types have GL modes that take vertices in the same order, so Submit can pass the
// element count on unchanged.
GLenum PrimitiveMode(D3DPRIMITIVETYPE type)
{
    switch (type) {
    case D3DPT_POINTLIST:
        return GL_POINTS;
    case D3DPT_LINELIST:
        return GL_LINES;
    case D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    case D3DPT_TRIANGLELIST:
        return GL_TRIANGLES;
    default:
        return UnknownValue("primitive type", type, GL_TRIANGLES);
    }
}

} // namespace

// Runs before the program key is made, because the key depends on whether a stage samples a flat
// or a cube texture. The mirrors found here are kept for BindStageTextures.
bool GLDevice::FindStageTextures(ReferenceDevice& device)
{
    const D3D9DeviceState& state = device.State();
    for (UINT stage = 0; stage < 8; ++stage) {
        m_stageTextures[stage] = StageTexture::None;
        m_stageMirrors[stage] = nullptr;
        const DWORD op = state.stageStates[stage][D3DTSS_COLOROP];
        // Direct3D ignores the stages after the first disabled one. With stage 2 disabled, entries
        // 0 to 2 are fresh but 3 to 7 still hold an earlier draw's values, so readers must stop at
        // the same stage.
        if (op == D3DTOP_DISABLE)
            break;
        TextureBase* texture = ToTextureBase(device.BoundTexture(stage));
        // A stage without a texture can still combine colours, so it stays None and the walk goes
        // on.
        if (texture == nullptr)
            continue;
        GLTextureMirror* mirror = m_resources.Texture(*texture);
        if (mirror == nullptr)
            return false;
        m_stageMirrors[stage] = mirror;
        m_stageTextures[stage] =
            texture->ResourceType() == D3DRTYPE_CUBETEXTURE ? StageTexture::Cube : StageTexture::Flat;
    }
    return true;
}

void GLDevice::BindStageTextures(ReferenceDevice& device, const FixedFunctionKey& key)
{
    const D3D9DeviceState& state = device.State();
    // A colorOp of 0 in the key ends the walk, which keeps it clear of mirrors left over from
    // earlier draws.
    for (UINT stage = 0; stage < 8 && key.stages[stage].colorOp != 0; ++stage) {
        GLTextureMirror* mirror = m_stageMirrors[stage];
        if (mirror == nullptr)
            continue;
        TextureBase* texture = ToTextureBase(device.BoundTexture(stage));
        glBindTextureUnit(stage, SampledName(*mirror, state.samplerStates[stage]));
        // Mip filtering needs levels to choose from: either several in the texture itself or ones
        // generated for its mirror.
        const bool mipmapped = mirror->generateMips || texture->LevelCount() > 1;
        m_samplers.Apply(stage, state.samplerStates[stage], mipmapped, texture->AsBaseTexture()->GetLOD());
    }
}

// Packs the enabled lights without gaps and stops at eight, the size of the arrays. Lights 0, 3
// and 5 enabled fill slots 0, 1 and 2. Positions and directions are moved from world space to view
// space on the way.
void GLDevice::SetLightUniforms(const D3D9DeviceState& state, GLProgram& program)
{
    const FixedFunctionUniforms& u = program.Uniforms();
    std::array<float, 32> diffuse{}, specular{}, ambient{}, position{}, direction{}, attenuation{}, spot{};
    const D3DXMATRIX view(state.transforms[D3DTS_VIEW]);
    UINT count = 0;
    for (const auto& entry : state.lights) {
        if (!entry.defined || !entry.enabled || count == 8)
            continue;
        const D3DLIGHT9& light = entry.light;
        float* at = nullptr;
        const auto put = [&](std::array<float, 32>& target, float x, float y, float z, float w) {
            // A slot is four floats wide, so the third enabled light, with count at 2, fills
            // elements 8 to 11.
            at = &target[count * 4];
            at[0] = x, at[1] = y, at[2] = z, at[3] = w;
        };
        put(diffuse, light.Diffuse.r, light.Diffuse.g, light.Diffuse.b, light.Diffuse.a);
        put(specular, light.Specular.r, light.Specular.g, light.Specular.b, light.Specular.a);
        put(ambient, light.Ambient.r, light.Ambient.g, light.Ambient.b, light.Ambient.a);
        D3DXVECTOR3 p(light.Position.x, light.Position.y, light.Position.z);
        D3DXVECTOR3 d(light.Direction.x, light.Direction.y, light.Direction.z);
        // A position takes the view's translation, a direction must not, hence the two different
        // transforms. The direction is normalized afterwards because a scaling view matrix would
        // change its length.
        D3DXVec3TransformCoord(&p, &p, &view);
        D3DXVec3TransformNormal(&d, &d, &view);
        D3DXVec3Normalize(&d, &d);
        put(position, p.x, p.y, p.z, 1.0f);
        put(direction, d.x, d.y, d.z, 0.0f);
        put(attenuation, light.Attenuation0, light.Attenuation1, light.Attenuation2, light.Range);
        // Theta and Phi are full cone angles, while a spot test compares the angle from the axis,
        // so they are halved. A Phi of 90 degrees is sent as cos 45, about 0.707.
        put(spot, std::cos(light.Theta / 2), std::cos(light.Phi / 2), light.Falloff, 0.0f);
        ++count;
    }
    // With no light enabled, nothing is sent and the light uniforms keep their earlier values.
    if (count == 0)
        return;
    const auto n = static_cast<GLsizei>(count);
    program.SetFloats4(u.lightDiffuse, n, diffuse.data());
    program.SetFloats4(u.lightSpecular, n, specular.data());
    program.SetFloats4(u.lightAmbient, n, ambient.data());
    program.SetFloats4(u.lightPosition, n, position.data());
    program.SetFloats4(u.lightDirection, n, direction.data());
    program.SetFloats4(u.lightAttenuation, n, attenuation.data());
    program.SetFloats4(u.lightSpot, n, spot.data());
}

// Sends the fixed-function state to the program. Matrices and clip planes are left out for
// pretransformed vertices, and material and lights when lighting is off; the rest is sent for each
// draw.
void GLDevice::SetUniforms(const ReferenceDevice& device, GLProgram& p, const FixedFunctionKey& key)
{
    const D3D9DeviceState& state = device.State();
    const FixedFunctionUniforms& u = p.Uniforms();
    const auto& rs = state.renderStates;
    const D3DVIEWPORT9& viewport = state.viewport;
    // A viewport side of 0 is sent as 1, so that dividing by it stays finite.
    SetFloats4(p, u.viewport, static_cast<float>(viewport.X), static_cast<float>(viewport.Y),
               static_cast<float>(std::max(1u, viewport.Width)),
               static_cast<float>(std::max(1u, viewport.Height)));
    const float depthRange[2] = {viewport.MinZ, viewport.MaxZ};
    p.SetFloats2(u.depthRange, 1, depthRange);
    if (!key.pretransformed) {
        const D3DXMATRIX world(state.transforms[D3DTS_WORLD]);
        const D3DXMATRIX view(state.transforms[D3DTS_VIEW]);
        SetMatrix(p, u.world, world);
        SetMatrix(p, u.view, view);
        SetMatrix(p, u.projection, state.transforms[D3DTS_PROJECTION]);
        // Normals need the inverse transpose of world times view to stay perpendicular to a
        // surface under uneven scaling: a scale of 2 along x becomes 0.5 for normals. A singular
        // matrix, such as one flattening an axis, has no inverse, and the plain product is used
        // instead.
        D3DXMATRIX worldView, inverse, normal;
        D3DXMatrixMultiply(&worldView, &world, &view);
        if (D3DXMatrixInverse(&inverse, nullptr, &worldView) != nullptr)
            D3DXMatrixTranspose(&normal, &inverse);
        else
            normal = worldView;
        SetMatrix(p, u.normalMatrix, normal);
        // Six planes are read from the first one's address, so they must stay contiguous in the
        // state.
        p.SetFloats4(u.clipPlane, 6, state.clipPlanes[0].data());
    }
    if (key.lighting) {
        const D3DMATERIAL9& m = state.material;
        SetColor(p, u.materialDiffuse, m.Diffuse);
        SetColor(p, u.materialAmbient, m.Ambient);
        SetColor(p, u.materialSpecular, m.Specular);
        SetColor(p, u.materialEmissive, m.Emissive);
        p.SetFloat(u.materialPower, m.Power);
        float ambient[4];
        ColorValue(rs[D3DRS_AMBIENT], ambient);
        p.SetFloats4(u.ambient, 1, ambient);
        SetLightUniforms(state, p);
    }
    // Reads eight matrices in one go, which works because D3DTS_TEXTURE0 to D3DTS_TEXTURE7 are
    // consecutive values and so adjacent entries.
    p.SetMatrices(u.textureMatrix, 8, &state.transforms[D3DTS_TEXTURE0]._11);
    SetFloats4(p, u.fog, FloatState(rs[D3DRS_FOGSTART]), FloatState(rs[D3DRS_FOGEND]),
               FloatState(rs[D3DRS_FOGDENSITY]), 0.0f);
    SetFloats4(p, u.point, FloatState(rs[D3DRS_POINTSIZE]), FloatState(rs[D3DRS_POINTSIZE_MIN]),
               FloatState(rs[D3DRS_POINTSIZE_MAX]), 0.0f);
    SetFloats4(p, u.pointScale, FloatState(rs[D3DRS_POINTSCALE_A]), FloatState(rs[D3DRS_POINTSCALE_B]),
               FloatState(rs[D3DRS_POINTSCALE_C]), 0.0f);
    float color[4];
    ColorValue(rs[D3DRS_TEXTUREFACTOR], color);
    p.SetFloats4(u.textureFactor, 1, color);
    ColorValue(rs[D3DRS_FOGCOLOR], color);
    p.SetFloats4(u.fogColor, 1, color);
    // Only the low byte counts, and it is not scaled to 0 to 1: 0x80 is sent as 128.0.
    p.SetFloat(u.alphaRef, static_cast<float>(rs[D3DRS_ALPHAREF] & 0xFF));
    std::array<float, 32> constants{}, bump{};
    std::array<float, 16> luminance{};
    // Fills all eight stages whether or not they are in use. Constants and bump matrices take four
    // floats a stage and luminance two, so stage 3 starts at element 12 in the former and 6 in the
    // latter.
    for (UINT stage = 0; stage < 8; ++stage) {
        const auto& ss = state.stageStates[stage];
        ColorValue(ss[D3DTSS_CONSTANT], &constants[stage * 4]);
        bump[stage * 4 + 0] = FloatState(ss[D3DTSS_BUMPENVMAT00]);
        bump[stage * 4 + 1] = FloatState(ss[D3DTSS_BUMPENVMAT01]);
        bump[stage * 4 + 2] = FloatState(ss[D3DTSS_BUMPENVMAT10]);
        bump[stage * 4 + 3] = FloatState(ss[D3DTSS_BUMPENVMAT11]);
        luminance[stage * 2 + 0] = FloatState(ss[D3DTSS_BUMPENVLSCALE]);
        luminance[stage * 2 + 1] = FloatState(ss[D3DTSS_BUMPENVLOFFSET]);
    }
    p.SetFloats4(u.stageConstant, 8, constants.data());
    p.SetFloats4(u.bumpEnvMatrix, 8, bump.data());
    p.SetFloats2(u.bumpEnvLuminance, 8, luminance.data());
}

// Points the vertex array at the draw's buffers and formats. It edits the array by name, so Draw
// may bind it afterwards. It returns false when the layout uses a stream with no buffer.
bool GLDevice::BindVertexInput(ReferenceDevice& device, const VertexInputLayout& layout, const DrawCall& call)
{
    if (call.userVertices != nullptr) {
        // Indices count from the start of the caller's array, so the vertices before the first one
        // used are uploaded too. With firstVertex 10, 20 vertices and a stride of 24, that is 30
        // vertices or 720 bytes.
        const UINT vertices = call.indexed ? call.firstVertex + call.vertexCount : call.vertexCount;
        glNamedBufferData(m_userVertices, static_cast<GLsizeiptr>(vertices) * call.userStride,
                          call.userVertices, GL_STREAM_DRAW);
        glVertexArrayVertexBuffer(m_vertexArray, 0, m_userVertices, 0, static_cast<GLsizei>(call.userStride));
    }
    // Marking stream 0 as bound makes its elements read the uploaded vertices and not the buffer
    // set on the device. The mask also ensures a stream shared by several elements is bound once.
    DWORD boundStreams = call.userVertices != nullptr ? 1u : 0u;
    WORD enabled = 0;
    for (UINT index = 0; index < layout.count; ++index) {
        const VertexInputElement& element = layout.elements[index];
        if ((boundStreams & (1u << element.stream)) == 0) {
            const StreamBinding& stream = device.Stream(element.stream);
            // Leaving here is harmless to the attribute record: m_enabledAttributes and the
            // enabled arrays have not been touched yet.
            if (!stream.buffer)
                return false;
            const GLuint buffer = m_resources.Buffer(*stream.buffer.Get(), stream.buffer->Memory(),
                                                     stream.buffer->Desc().Usage);
            glVertexArrayVertexBuffer(m_vertexArray, element.stream, buffer, stream.offset,
                                      static_cast<GLsizei>(stream.stride));
            boundStreams |= 1u << element.stream;
        }
        const GLAttributeFormat format = AttributeFormat(element.type);
        glVertexArrayAttribFormat(m_vertexArray, element.location, format.size, format.type,
                                  format.normalized, element.offset);
        glVertexArrayAttribBinding(m_vertexArray, element.location, element.stream);
        enabled = static_cast<WORD>(enabled | (1u << element.location));
    }
    // Switches just the locations that differ from the last draw; going from mask 3 to 7 enables
    // location 2 alone. A disabled location reads the constant value set in the GLDevice
    // constructor, such as white for diffuse.
    for (GLuint location = 0; location < GLInterface::kAttributeCount; ++location) {
        const WORD bit = static_cast<WORD>(1u << location);
        if ((enabled & bit) != (m_enabledAttributes & bit)) {
            if (enabled & bit)
                glEnableVertexArrayAttrib(m_vertexArray, location);
            else
                glDisableVertexArrayAttrib(m_vertexArray, location);
        }
    }
    m_enabledAttributes = enabled;
    return true;
}

// Expects Draw to have bound the program and the vertex array. The index buffer is part of the
// vertex array's state, so it is attached there before the draw call.
void GLDevice::Submit(ReferenceDevice& device, const DrawCall& call)
{
    const GLenum mode = PrimitiveMode(call.type);
    const auto count = static_cast<GLsizei>(call.elementCount);
    if (!call.indexed) {
        glDrawArrays(mode, static_cast<GLint>(call.firstVertex), count);
        return;
    }
    GLenum indexType = GL_UNSIGNED_SHORT;
    size_t indexBytes = 2;
    if (call.userIndices != nullptr) {
        if (call.userIndexFormat == D3DFMT_INDEX32)
            indexType = GL_UNSIGNED_INT, indexBytes = 4;
        glNamedBufferData(m_userIndices, static_cast<GLsizeiptr>(call.elementCount * indexBytes),
                          call.userIndices, GL_STREAM_DRAW);
        glVertexArrayElementBuffer(m_vertexArray, m_userIndices);
        // The null pointer is a byte offset of 0 into the buffer just filled, not an absent index
        // list.
        glDrawElements(mode, count, indexType, nullptr);
        return;
    }
    // An indexed draw without indices of its own must find an index buffer set on the device.
    IndexBuffer& indices = *device.Indices();
    if (indices.IndexSize() == 4)
        indexType = GL_UNSIGNED_INT, indexBytes = 4;
    // Robust buffer access keeps an index past the bound vertices inside the buffer.
    glVertexArrayElementBuffer(m_vertexArray,
                               m_resources.Buffer(indices, indices.Memory(), indices.Desc().Usage));
    // The start is given in bytes: index 6 of 16-bit indices is offset 12. The base vertex is
    // added to each index after it is read and may be negative.
    glDrawElementsBaseVertex(
        mode, count, indexType,
        reinterpret_cast<const void*>(static_cast<uintptr_t>(call.startIndex * indexBytes)), call.baseVertex);
}

// Each check that can reject the draw comes before Submit, so a skipped draw writes no pixels and
// its targets are not marked as drawn.
void GLDevice::Draw(ReferenceDevice& device, const DrawCall& call, D3D9DeviceStats& stats)
{
    GLContext::Get();
    TargetInfo targets;
    if (!BindTargets(device, targets))
        return Skip(SkipCause::TargetFormat, stats);
    if (glCheckNamedFramebufferStatus(m_framebuffer, GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return Skip(SkipCause::IncompleteTargets, stats);
    // One bound shader is enough to leave the fixed-function path; DrawWithShaders then handles
    // the whole draw, including the stage that has none.
    if (device.BoundVertexShader() != nullptr || device.BoundPixelShader() != nullptr)
        return DrawWithShaders(device, call, stats, targets);
    const VertexInputLayout layout = device.Declaration() != nullptr
                                         ? LayoutFromDeclaration(*device.Declaration())
                                         : LayoutFromFvf(device.State().fvf);
    if (!layout.supported)
        return Skip(SkipCause::VertexFormat, stats);
    if (!FindStageTextures(device))
        return Skip(SkipCause::TextureFormat, stats);
    MakeFixedFunctionKey(device.State(), layout, m_stageTextures, call.type, m_key);
    // Set after MakeFixedFunctionKey has filled the key and before the lookup, because it depends
    // on the bound target and has to take part in choosing the program.
    m_key.srgbWrite = WritesSrgb(device.State(), targets) ? 1 : 0;
    if (!DrawsStageOperations(m_key))
        return Skip(SkipCause::TextureOperation, stats);
    GLProgram* program = m_programs.Find(m_key, stats.programsCompiled);
    if (program == nullptr)
        return Skip(SkipCause::Program, stats);
    if (!BindVertexInput(device, layout, call))
        return Skip(SkipCause::VertexFormat, stats);
    glUseProgram(program->Name());
    glBindVertexArray(m_vertexArray);
    SetUniforms(device, *program, m_key);
    BindStageTextures(device, m_key);
    ApplyRasterState(device.State(), targets, layout.pretransformed);
    Submit(device, call);
    // Comes last, so that the surfaces count as newer only once the draw has been issued.
    MarkTargetsDrawn(device);
}

} // namespace Platform
