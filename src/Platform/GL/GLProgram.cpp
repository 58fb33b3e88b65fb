/*
 * Turns a pair of GLSL sources into a linked program and feeds its uniforms. GLProgramCache::Find
 * generates the sources for a new key and hands them to GLProgram::Build, which links them and
 * looks up the uniform locations once. After that, each setter asks Changed whether the bytes
 * differ from the last ones recorded for that location, and calls GL only if so. The record
 * belongs to the program object, so uniforms set around these setters would leave it out of date.
 */
#include "Platform/GL/GLProgram.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace Platform {

namespace {

// Returns a shader the caller must delete, or 0 after printing the log and the whole source.
GLuint CompileStage(GLenum type, const std::string& source)
{
    const GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE)
        return shader;
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::fprintf(stderr, "GL backend: a generated %s stage does not compile:\n%s\n%s\n",
                 type == GL_VERTEX_SHADER ? "vertex" : "pixel", log, source.c_str());
    glDeleteShader(shader);
    return 0;
}

} // namespace

GLuint LinkProgram(const std::string& vertexSource, const std::string& pixelSource)
{
    const GLuint vertex = CompileStage(GL_VERTEX_SHADER, vertexSource);
    // The pixel stage is compiled only if the vertex stage succeeded, so pixel == 0 below covers
    // both failures. glDeleteShader ignores the name 0.
    const GLuint pixel = vertex != 0 ? CompileStage(GL_FRAGMENT_SHADER, pixelSource) : 0;
    if (pixel == 0) {
        glDeleteShader(vertex);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, pixel);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion here; GL frees them along with the program, so
    // no later clean-up is needed on either path.
    glDeleteShader(vertex);
    glDeleteShader(pixel);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        std::fprintf(stderr, "GL backend: a generated program does not link:\n%s\n", log);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

std::unique_ptr<GLProgram> GLProgram::Build(const std::string& vertexSource, const std::string& pixelSource)
{
    const GLuint program = LinkProgram(vertexSource, pixelSource);
    if (program == 0)
        return nullptr;
    // The constructor is private, which rules out std::make_unique.
    return std::unique_ptr<GLProgram>(new GLProgram(program));
}

// A name the linked program doesn't use gets location -1, which Changed turns away. One list can
// therefore serve fixed-function programs and translated shaders alike.
GLProgram::GLProgram(GLuint program) : m_program(program)
{
    const auto at = [program](const char* name) { return glGetUniformLocation(program, name); };
    FixedFunctionUniforms& u = m_uniforms;
    u.world = at("uWorld");
    u.view = at("uView");
    u.projection = at("uProjection");
    u.normalMatrix = at("uNormalMatrix");
    u.viewport = at("uViewport");
    u.depthRange = at("uDepthRange");
    u.materialDiffuse = at("uMaterialDiffuse");
    u.materialAmbient = at("uMaterialAmbient");
    u.materialSpecular = at("uMaterialSpecular");
    u.materialEmissive = at("uMaterialEmissive");
    u.materialPower = at("uMaterialPower");
    u.ambient = at("uAmbient");
    u.lightDiffuse = at("uLightDiffuse");
    u.lightSpecular = at("uLightSpecular");
    u.lightAmbient = at("uLightAmbient");
    u.lightPosition = at("uLightPosition");
    u.lightDirection = at("uLightDirection");
    u.lightAttenuation = at("uLightAttenuation");
    u.lightSpot = at("uLightSpot");
    u.textureMatrix = at("uTextureMatrix");
    u.fog = at("uFog");
    u.clipPlane = at("uClipPlane");
    u.point = at("uPoint");
    u.pointScale = at("uPointScale");
    u.textureFactor = at("uTextureFactor");
    u.stageConstant = at("uStageConstant");
    u.bumpEnvMatrix = at("uBumpEnvMatrix");
    u.bumpEnvLuminance = at("uBumpEnvLuminance");
    u.fogColor = at("uFogColor");
    u.alphaRef = at("uAlphaRef");
    u.vsFloat = at("vsC");
    u.vsInt = at("vsI");
    u.vsBool = at("vsB");
    u.psFloat = at("psC");
    u.psInt = at("psI");
    u.psBool = at("psB");
}

GLProgram::~GLProgram()
{
    glDeleteProgram(m_program);
}

bool GLProgram::Changed(GLint location, const void* values, size_t bytes)
{
    if (location < 0)
        return false;
    const auto at = static_cast<size_t>(location);
    // The location is the index: a first upload to location 7 grows the list to 8 entries, and
    // those not yet sent stay empty.
    if (at >= m_sent.size())
        m_sent.resize(at + 1);
    std::vector<std::byte>& sent = m_sent[at];
    // Compares size, then raw bits. Sending 8 elements, then 2, then the same 8 uploads three
    // times, since the record holds just the latest call. 0.0 and -0.0 count as different.
    if (sent.size() == bytes && std::memcmp(sent.data(), values, bytes) == 0)
        return false;
    const auto* first = static_cast<const std::byte*>(values);
    // The bytes are recorded before GL has them, so a caller that gets true must do the upload.
    sent.assign(first, first + bytes);
    return true;
}

void GLProgram::SetFloats4(GLint location, GLsizei count, const float* values)
{
    // The byte count must match what the GL call reads: 8 vec4s are 8 * 4 * 4 = 128 bytes.
    // glProgramUniform names its program, so it needn't be the one in use.
    if (Changed(location, values, static_cast<size_t>(count) * 4 * sizeof(float)))
        glProgramUniform4fv(m_program, location, count, values);
}

void GLProgram::SetFloats2(GLint location, GLsizei count, const float* values)
{
    if (Changed(location, values, static_cast<size_t>(count) * 2 * sizeof(float)))
        glProgramUniform2fv(m_program, location, count, values);
}

void GLProgram::SetFloat(GLint location, float value)
{
    if (Changed(location, &value, sizeof value))
        glProgramUniform1f(m_program, location, value);
}

void GLProgram::SetMatrices(GLint location, GLsizei count, const float* values)
{
    // GL_FALSE means no transposing: each run of four floats is one column of the GLSL matrix.
    if (Changed(location, values, static_cast<size_t>(count) * 16 * sizeof(float)))
        glProgramUniformMatrix4fv(m_program, location, count, GL_FALSE, values);
}

void GLProgram::SetInts4(GLint location, GLsizei count, const GLint* values)
{
    if (Changed(location, values, static_cast<size_t>(count) * 4 * sizeof(GLint)))
        glProgramUniform4iv(m_program, location, count, values);
}

void GLProgram::SetInts(GLint location, GLsizei count, const GLint* values)
{
    if (Changed(location, values, static_cast<size_t>(count) * sizeof(GLint)))
        glProgramUniform1iv(m_program, location, count, values);
}

GLProgram* GLProgramCache::Find(const FixedFunctionKey& key, uint64_t& compiled)
{
    if (auto found = m_programs.find(key); found != m_programs.end())
        return found->second.get();
    auto program = GLProgram::Build(FixedFunctionVertexSource(key), FixedFunctionPixelSource(key));
    // Counts successful builds only, not cache hits or failures.
    if (program)
        ++compiled;
    // A null result is stored too, which stops a failing key from being compiled again at every
    // draw. The cache owns the program; the returned pointer survives later insertions, because
    // rehashing doesn't move the object it points to.
    return m_programs.emplace(key, std::move(program)).first->second.get();
}

} // namespace Platform
