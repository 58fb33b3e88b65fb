/*
 * Turns the bound shaders of a draw into a linked GL program and keeps it by key. Find looks the
 * key up first; on a miss it translates each stage that has a shader, generates source for one
 * that has none, and links the two. A refused vertex stage skips the pixel stage and the link.
 */
#include "Platform/GL/GLShaderPrograms.h"

#include "Platform/Shaders/HlslCompiler.h"

#include <cstdio>

namespace Platform {

// Tokens for which FindShaderSpirv answers SPIR-V go through TranslateHlsl, which also fills
// `block`; others go through TranslateShader and leave `block` at size 0. On failure `glsl` and
// `inputs` stay untouched.
bool GLShaderPrograms::Translate(const ShaderCode& code, const ShaderTranslationKey& key, std::string& glsl,
                                 std::array<ShaderInputSemantic, 16>* inputs, ShaderConstantBlock& block)
{
    const std::vector<DWORD>& tokens = code.Tokens();
    ShaderTranslation translation;
    const std::vector<uint32_t> spirv = FindShaderSpirv(tokens.data(), tokens.size());
    if (!spirv.empty()) {
        const auto table = FindConstantTable(tokens.data(), tokens.size());
        if (!table) {
            translation.error = "compiled HLSL without a constant table";
        } else {
            HlslTranslation hlsl = TranslateHlsl(spirv, *table, code.IsPixelShader(), key);
            translation = std::move(hlsl.translation);
            block.size = hlsl.blockSize;
            block.copies = std::move(hlsl.copies);
        }
    } else {
        translation = TranslateShader(tokens.data(), tokens.size(), key);
    }
    if (!translation.ok) {
        // The insert succeeds once per code hash, so a shader refused under several translation
        // keys is logged once.
        if (m_logged.insert(code.Hash()).second)
            std::fprintf(stderr, "GL backend: a %s shader is refused: %s\n",
                         code.IsPixelShader() ? "pixel" : "vertex", translation.error.c_str());
        return false;
    }
    glsl = std::move(translation.glsl);
    if (inputs != nullptr)
        *inputs = translation.inputs;
    return true;
}

const ShaderProgram& GLShaderPrograms::Find(const ShaderProgramKey& key, const ShaderCode* vertex,
                                            const ShaderCode* pixel, uint64_t& compiled)
{
    if (auto found = m_programs.find(key); found != m_programs.end())
        return found->second;
    ShaderProgram entry;
    std::string vertexSource, pixelSource;
    bool ok = true;
    if (vertex != nullptr)
        ok = Translate(*vertex, key.vertexKey, vertexSource, &entry.inputs, entry.vertexBlock);
    else
        vertexSource = FixedFunctionVertexSource(key.fixed);
    if (ok && pixel != nullptr)
        ok = Translate(*pixel, key.pixelKey, pixelSource, nullptr, entry.pixelBlock);
    else if (ok)
        pixelSource = FixedFunctionPixelSource(key.fixed);
    if (ok) {
        entry.program = GLProgram::Build(vertexSource, pixelSource);
        if (entry.program)
            ++compiled;
    }
    // Failures are stored too, with a null program. References into an unordered_map survive later
    // inserts, so the answer stays valid as the cache grows.
    return m_programs.emplace(key, std::move(entry)).first->second;
}

} // namespace Platform
