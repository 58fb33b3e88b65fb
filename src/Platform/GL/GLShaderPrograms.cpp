#include "Platform/GL/GLShaderPrograms.h"

#include "Platform/Shaders/HlslCompiler.h"

#include <cstdio>

namespace Platform {

bool GLShaderPrograms::Translate(const ShaderCode& code, const ShaderTranslationKey& key, std::string& glsl,
                                 std::array<ShaderInputSemantic, 16>* inputs)
{
    const std::vector<DWORD>& tokens = code.Tokens();
    ShaderTranslation translation;
    if (!FindShaderSpirv(tokens.data(), tokens.size()).empty())
        translation.error = "compiled HLSL is not drawn by the gl backend yet";
    else
        translation = TranslateShader(tokens.data(), tokens.size(), key);
    if (!translation.ok) {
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
        ok = Translate(*vertex, key.vertexKey, vertexSource, &entry.inputs);
    else
        vertexSource = FixedFunctionVertexSource(key.fixed);
    if (ok && pixel != nullptr)
        ok = Translate(*pixel, key.pixelKey, pixelSource, nullptr);
    else if (ok)
        pixelSource = FixedFunctionPixelSource(key.fixed);
    if (ok) {
        entry.program = GLProgram::Build(vertexSource, pixelSource);
        if (entry.program)
            ++compiled;
    }
    return m_programs.emplace(key, std::move(entry)).first->second;
}

} // namespace Platform
