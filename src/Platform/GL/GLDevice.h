// The gl backend: executes the reference device's draws with generated
// fixed-function programs, clears in GL and reads surfaces back on demand.
#pragma once

#include "Platform/D3D9/D3D9Device.h"
#include "Platform/GL/GLProgram.h"
#include "Platform/GL/GLRenderState.h"
#include "Platform/GL/GLResources.h"
#include "Platform/GL/GLShaderPrograms.h"
#include "Platform/GL/GLVertexInput.h"

#include <array>

namespace Platform {

class GLDevice final : public RenderBackend {
public:
    GLDevice();
    ~GLDevice() override;

    RenderBackendKind Kind() const override { return RenderBackendKind::GL; }
    void Draw(ReferenceDevice& device, const DrawCall& call, D3D9DeviceStats& stats) override;
    bool Clear(ReferenceDevice& device, const ClearCall& call) override;
    bool StretchRect(Surface& source, const RECT& sourceRect, Surface& target, const RECT& targetRect,
                     D3DTEXTUREFILTERTYPE filter) override;
    bool ColorFill(Surface& surface, const RECT& rect, D3DCOLOR color) override;
    void ReadBack(Surface& surface) override;
    uint64_t ReadBackCount() const override { return m_readBacks; }
    void Present(ReferenceDevice& device, SwapChain& chain) override;

private:
    // Why a draw was skipped, and what the log says of it (once per cause).
    struct SkipReason {
        uint8_t index;
        const char* text;
    };
    struct SkipCause {
        static constexpr SkipReason Shader{0, "a vertex or pixel shader cannot be translated or linked"};
        static constexpr SkipReason TargetFormat{
            1, "a render target or depth surface has a format GL cannot render to"};
        static constexpr SkipReason IncompleteTargets{
            2, "the render target and depth surface do not form a complete framebuffer"};
        static constexpr SkipReason VertexFormat{3, "the vertex input uses an element type GL cannot read"};
        static constexpr SkipReason TextureFormat{4, "a texture has a format GL cannot sample"};
        static constexpr SkipReason Program{5, "the fixed-function program does not build"};
        static constexpr SkipReason TextureOperation{
            6, "a texture stage uses an operation the device does not report (D3DTOP_PREMODULATE)"};
        static constexpr size_t kCount = 7;
    };
    void Skip(const SkipReason& cause, D3D9DeviceStats& stats);

    bool BindTargets(ReferenceDevice& device, TargetInfo& info);
    void AttachColor(UINT index, const GLSurfaceTarget& target);
    void AttachDepth(const GLSurfaceTarget& target);
    void MarkTargetsDrawn(ReferenceDevice& device);
    static void MarkDrawn(Surface& surface);
    void AttachForCopy(GLuint framebuffer, GLenum point, const GLSurfaceTarget& target);
    void BindStageTextures(ReferenceDevice& device, const FixedFunctionKey& key);
    // False when a stage's texture has no GL form.
    bool FindStageTextures(ReferenceDevice& device);
    void SetUniforms(const ReferenceDevice& device, GLProgram& program, const FixedFunctionKey& key);
    void SetLightUniforms(const D3D9DeviceState& state, GLProgram& program);
    bool BindVertexInput(ReferenceDevice& device, const VertexInputLayout& layout, const DrawCall& call);
    // Draws with a vertex or pixel shader bound (GLDeviceShaders.cpp).
    void DrawWithShaders(ReferenceDevice& device, const DrawCall& call, D3D9DeviceStats& stats,
                         const TargetInfo& targets);
    void MakeShaderKey(ReferenceDevice& device, const VertexInputLayout& fixedLayout,
                       D3DPRIMITIVETYPE primitive);
    // False when a bound texture has no GL form.
    bool FindShaderTextures(ReferenceDevice& device);
    void BindShaderTextures(ReferenceDevice& device, bool pixelUnits);
    void SetShaderConstants(const D3D9DeviceState& state, GLProgram& program);
    // The constant block of a stage compiled from HLSL, from the register files.
    void UploadConstantBlock(const D3D9DeviceState& state, const ShaderConstantBlock& block, bool pixel);
    void Submit(ReferenceDevice& device, const DrawCall& call);

    struct Attachment {
        uint64_t mirror = 0; // GLTextureMirror::Id
        GLuint texture = 0;
        UINT level = 0;
        UINT face = 0;
        bool operator==(const Attachment&) const = default;
    };

    GLResources m_resources;
    GLProgramCache m_programs;
    GLShaderPrograms m_shaderPrograms;
    ShaderProgramKey m_shaderKey{};
    std::array<GLuint, 2> m_constantBuffers{}; // vertex and pixel constant blocks
    std::array<GLsizeiptr, 2> m_constantBufferSizes{};
    std::vector<uint8_t> m_blockData;                                  // keeps its memory from draw to draw
    std::array<GLTextureMirror*, kTextureUnitCount> m_shaderMirrors{}; // by GL unit
    GLSamplers m_samplers;
    GLuint m_framebuffer = 0;
    GLuint m_copySource = 0; // framebuffers of StretchRect
    GLuint m_copyTarget = 0;
    GLuint m_vertexArray = 0;
    GLuint m_userVertices = 0;
    GLuint m_userIndices = 0;
    std::array<Attachment, 5> m_attachments{}; // colours 0-3, then depth
    GLuint m_drawBufferMask = 0;
    WORD m_enabledAttributes = 0;
    std::array<StageTexture, 8> m_stageTextures{};
    std::array<GLTextureMirror*, 8> m_stageMirrors{};
    FixedFunctionKey m_key{};
    std::array<bool, SkipCause::kCount> m_logged{};
    uint64_t m_readBacks = 0;
};

} // namespace Platform
