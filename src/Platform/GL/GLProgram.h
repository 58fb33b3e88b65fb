// Linked GL programs of the fixed-function pipeline, made once per key, with the
// locations of their uniforms.
#pragma once

#include "Platform/GL/GLApi.h"
#include "Platform/GL/GLFixedFunction.h"

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Platform {

struct FixedFunctionUniforms {
    GLint world, view, projection, normalMatrix, viewport, depthRange;
    GLint materialDiffuse, materialAmbient, materialSpecular, materialEmissive, materialPower, ambient;
    GLint lightDiffuse, lightSpecular, lightAmbient, lightPosition, lightDirection, lightAttenuation,
        lightSpot;
    GLint textureMatrix, fog, clipPlane, point, pointScale;
    GLint textureFactor, stageConstant, bumpEnvMatrix, bumpEnvLuminance, fogColor, alphaRef;
    // The register files of translated shaders.
    GLint vsFloat, vsInt, vsBool, psFloat, psInt, psBool;
};

// Compiles both stages and links them on the current context: the program's name, or 0
// (with the log on stderr) when either fails.
GLuint LinkProgram(const std::string& vertexSource, const std::string& pixelSource);

class GLProgram {
public:
    // Compiles and links; null (with the log on stderr once) when either fails.
    static std::unique_ptr<GLProgram> Build(const std::string& vertexSource, const std::string& pixelSource);
    ~GLProgram();
    GLProgram(const GLProgram&) = delete;
    GLProgram& operator=(const GLProgram&) = delete;

    GLuint Name() const { return m_program; }
    const FixedFunctionUniforms& Uniforms() const { return m_uniforms; }

    // Uniform uploads that reach GL only when the values differ from those this program
    // last received: a program keeps its uniforms between draws, and each upload makes
    // the driver validate and copy the program's constants again. A location of -1 (not
    // in this program) sends nothing. `count` is the number of array elements.
    void SetFloats4(GLint location, GLsizei count, const float* values);
    void SetFloats2(GLint location, GLsizei count, const float* values);
    void SetFloat(GLint location, float value);
    void SetMatrices(GLint location, GLsizei count, const float* values);
    void SetInts4(GLint location, GLsizei count, const GLint* values);
    void SetInts(GLint location, GLsizei count, const GLint* values);

private:
    explicit GLProgram(GLuint program);
    // True (and the bytes kept) when they differ from those last sent to `location`.
    bool Changed(GLint location, const void* values, size_t bytes);

    GLuint m_program;
    FixedFunctionUniforms m_uniforms{};
    std::vector<std::vector<std::byte>> m_sent; // by location; empty: nothing sent yet
};

// Programs by key. A key whose program failed keeps a null entry, so it is tried once.
class GLProgramCache {
public:
    // The program of the key, built on first use; null when it cannot be built.
    GLProgram* Find(const FixedFunctionKey& key, uint64_t& compiled);
    size_t Size() const { return m_programs.size(); }

private:
    std::unordered_map<FixedFunctionKey, std::unique_ptr<GLProgram>, FixedFunctionKeyHash> m_programs;
};

} // namespace Platform
