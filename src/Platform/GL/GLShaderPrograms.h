// Linked programs of draws with a vertex or pixel shader: translated stages, or a
// translated stage with a generated fixed-function one. Made once per shader pair
// and translation key; a pair that cannot be translated or linked keeps a null
// program, so it is tried once and its cause logged once.
#pragma once

#include "Platform/D3D9/D3D9Shader.h"
#include "Platform/GL/GLProgram.h"
#include "Platform/Shaders/HlslTranslation.h"
#include "Platform/Shaders/ShaderTranslator.h"

#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace Platform {

// Only bytes, so that it compares and hashes as memory; zeroed before it is filled.
struct ShaderProgramKey {
    uint64_t vertexHash; // 0: the fixed-function vertex stage
    uint64_t pixelHash;  // 0: the fixed-function pixel stage
    ShaderTranslationKey vertexKey;
    ShaderTranslationKey pixelKey;
    FixedFunctionKey fixed; // the fixed-function stage's states; zero without one

    bool operator==(const ShaderProgramKey& other) const
    {
        return std::memcmp(this, &other, sizeof *this) == 0;
    }
};

struct ShaderProgramKeyHash {
    size_t operator()(const ShaderProgramKey& key) const
    {
        return std::hash<std::string_view>{}(
            std::string_view(reinterpret_cast<const char*>(&key), sizeof key));
    }
};

// The constant block of a stage compiled from HLSL.
struct ShaderConstantBlock {
    uint32_t size = 0; // 0: none
    std::vector<HlslConstantCopy> copies;
};

struct ShaderProgram {
    std::unique_ptr<GLProgram> program; // null: the pair cannot be drawn
    std::array<ShaderInputSemantic, 16> inputs{};
    ShaderConstantBlock vertexBlock, pixelBlock;
};

class GLShaderPrograms {
public:
    // The program of the key, built on first use. `vertex` and `pixel` are the bound
    // shaders' code (null for a fixed-function stage).
    const ShaderProgram& Find(const ShaderProgramKey& key, const ShaderCode* vertex, const ShaderCode* pixel,
                              uint64_t& compiled);
    size_t Size() const { return m_programs.size(); }

private:
    bool Translate(const ShaderCode& code, const ShaderTranslationKey& key, std::string& glsl,
                   std::array<ShaderInputSemantic, 16>* inputs, ShaderConstantBlock& block);

    std::unordered_map<ShaderProgramKey, ShaderProgram, ShaderProgramKeyHash> m_programs;
    std::unordered_set<uint64_t> m_logged; // shaders whose refusal was logged
};

} // namespace Platform
