// HLSL through glslang: parse, link, constant table, SPIR-V, and the code layout.
#include "Platform/Shaders/HlslCompiler.h"

#include "Platform/Shaders/HlslCompilerDetail.h"
#include "Platform/Shaders/HlslEffectSyntax.h"
#include "Platform/Shaders/HlslGuards.h"
#include "Platform/Shaders/HlslLegacySyntax.h"
#include "Platform/Shaders/ShaderTokensComments.h"

#include <glslang/MachineIndependent/localintermediate.h>
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>

namespace Platform {
namespace {

// CompileHlsl writes the module under this tag and FindShaderSpirv looks it up by the same one.
constexpr DWORD kSpirvBlock = ShaderTokens::FourCC('S', 'P', 'I', 'R');
constexpr DWORD kCtabBlock = ShaderTokens::FourCC('C', 'T', 'A', 'B');

struct Profile {
    std::string_view name;
    bool pixel;
    DWORD major, minor;
    Hlsl::ConstantLimits limits;
};

// The last pair is the float registers and the samplers a shader may use. ps_2_a and ps_2_b share
// version 2.1, so only the target name in the constant table tells them apart.
constexpr Profile kProfiles[] = {
    {"vs_1_1", false, 1, 1, {96, 0}},  {"vs_2_0", false, 2, 0, {256, 0}}, {"vs_2_a", false, 2, 1, {256, 0}},
    {"vs_3_0", false, 3, 0, {256, 4}}, {"ps_1_1", true, 1, 1, {8, 4}},    {"ps_1_2", true, 1, 2, {8, 4}},
    {"ps_1_3", true, 1, 3, {8, 4}},    {"ps_1_4", true, 1, 4, {8, 6}},    {"ps_2_0", true, 2, 0, {32, 16}},
    {"ps_2_a", true, 2, 1, {32, 16}},  {"ps_2_b", true, 2, 1, {32, 16}},  {"ps_3_0", true, 3, 0, {224, 16}},
};

// Exact, case-sensitive match. The pointer refers to the static table and stays valid; null means
// an unknown profile.
const Profile* FindProfile(const std::string& name)
{
    for (const Profile& profile : kProfiles)
        if (profile.name == name)
            return &profile;
    return nullptr;
}

// glslang keeps process-wide tables: set up once, and compile one shader at a time.
std::mutex& CompilerMutex()
{
    // Both statics are set up on the first call, and the language lets one thread do it while
    // others wait. That is why glslang's setup needs no lock of its own.
    static std::mutex mutex;
    static const bool initialised = glslang::InitializeProcess();
    (void)initialised;
    return mutex;
}

// One #define line a macro, in the caller's order. An empty definition still gives a valid line.
std::string Preamble(const std::vector<ShaderMacro>& macros)
{
    std::string text;
    for (const ShaderMacro& macro : macros)
        text += "#define " + macro.name + " " + macro.definition + "\n";
    return text;
}

// A reflected uniform's variable: "lights[0]" and "light.colour" belong to the globals
// "lights" and "light".
std::string BaseName(const std::string& name)
{
    // A name with neither character comes back whole, because substr accepts npos as its length.
    return name.substr(0, name.find_first_of("[."));
}

// Keeps the words in memory byte order, which FindShaderSpirv relies on when it copies them back.
std::vector<BYTE> AsBytes(const std::vector<uint32_t>& words)
{
    std::vector<BYTE> bytes(words.size() * 4);
    if (!words.empty())
        std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

// Parsing and linking both take this one set, so the two stages work under the same rules.
constexpr EShMessages kMessages =
    static_cast<EShMessages>(EShMsgReadHlsl | EShMsgSpvRules | EShMsgVulkanRules | EShMsgHlslDX9Compatible |
                             EShMsgHlslOffsets | EShMsgEnhanced);

} // namespace

// Each failure returns early with at least one error and no tokens, since tokens are appended only
// after the last step that can fail.
CompiledHlsl CompileHlsl(std::string_view source, const std::vector<ShaderMacro>& macros,
                         const std::string& entryPoint, const std::string& profileName)
{
    CompiledHlsl result;
    const Profile* profile = FindProfile(profileName);
    if (profile == nullptr) {
        result.errors.push_back(FormatShaderError(1, 1, "unknown profile '" + profileName + "'"));
        return result;
    }
    // Checked on the untouched source, before the rewriting and parsing below get to see it.
    if (auto error = Hlsl::BadNesting(source)) {
        result.errors.push_back(*error);
        return result;
    }
    const EShLanguage stage = profile->pixel ? EShLangFragment : EShLangVertex;
    const Hlsl::LegacyRewrite rewrite = Hlsl::RewriteLegacySyntax(BlankEffectSyntax(source));
    // The caller's macros come before the definitions the rewrite adds.
    const std::string preamble = Preamble(macros) + rewrite.preamble;
    const std::string& text = rewrite.text;
    if (auto error = Hlsl::UnnamedEntryParameter(text, entryPoint)) {
        result.errors.push_back(*error);
        return result;
    }
    if (auto error = Hlsl::RedeclaredGlobal(text)) {
        result.errors.push_back(*error);
        return result;
    }
    // glslang gets pointers, not copies, so `rewrite`, which owns the text, must outlive the
    // parse.
    const char* strings[] = {text.c_str()};
    const int lengths[] = {static_cast<int>(text.size())};

    // Taken after the text checks, so a source they refuse never waits for another compile. It is
    // held until return because linking and SPIR-V generation use glslang too. Being declared
    // before the shader and the program, it is released after both are destroyed.
    std::lock_guard lock(CompilerMutex());
    glslang::TShader shader(stage);
    shader.setStringsWithLengths(strings, lengths, 1);
    shader.setPreamble(preamble.c_str());
    shader.setEntryPoint(entryPoint.c_str());
    shader.setSourceEntryPoint(entryPoint.c_str());
    shader.setEnvInput(glslang::EShSourceHlsl, stage, glslang::EShClientVulkan, 100);
    shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    // The semantics stay in the SPIR-V, so that a backend can link the stages by them.
    shader.setEnvTargetHlslFunctionality1();
    // Lets mapIO below hand out bindings and locations to whatever has none.
    shader.setAutoMapBindings(true);
    shader.setAutoMapLocations(true);
    if (!shader.parse(GetDefaultResources(), 100, false, kMessages)) {
        result.errors = Hlsl::RewriteMessages(shader.getInfoLog(), source);
        // An empty error list means success to the caller, so a failure without messages gets a
        // general one. The link and mapping steps do the same.
        if (result.errors.empty())
            result.errors.push_back(FormatShaderError(1, 1, "the shader does not compile"));
        return result;
    }
    // The program keeps a pointer to the shader, so it is declared later and destroyed first.
    glslang::TProgram program;
    program.addShader(&shader);
    const bool linked = program.link(kMessages);
    const std::string linkLog = program.getInfoLog();
    // Looked for whatever link returned, and before the general link error, so that the message
    // names the entry point.
    if (linkLog.find("Entry point not found") != std::string::npos) {
        result.errors.push_back(FormatShaderError(1, 1, "entry point '" + entryPoint + "' not found"));
        return result;
    }
    if (!linked) {
        result.errors = Hlsl::RewriteMessages(linkLog, source);
        if (result.errors.empty())
            result.errors.push_back(FormatShaderError(1, 1, "the shader does not link"));
        return result;
    }
    glslang::TIntermediate& intermediate = *program.getIntermediate(stage);
    program.buildReflection(EShReflectionDefault);
    std::set<std::string> used;
    // Reflection can list parts of a variable: "lights[0].colour" adds "lights". The set merges
    // repeats, and a global missing from it stays out of the constant table.
    for (int i = 0; i < program.getNumUniformVariables(); ++i)
        used.insert(BaseName(program.getUniform(i).name));

    result.constants.creator = "Glimm HLSL compiler (glslang)";
    result.constants.version = ShaderTokens::VersionToken(profile->pixel, profile->major, profile->minor);
    result.constants.target = profileName;
    result.errors = Hlsl::BuildConstantTable(intermediate, used, profile->limits, result.constants);
    if (!result.errors.empty())
        return result;
    // The samplers keep the registers of the table as their bindings; the unused
    // ones get free bindings of their own from glslang.
    Hlsl::BindSamplers(intermediate, result.constants);
    // Has to follow BindSamplers, so that the automatic bindings are chosen around those of the
    // table.
    if (!program.mapIO()) {
        result.errors = Hlsl::RewriteMessages(program.getInfoLog(), source);
        if (result.errors.empty())
            result.errors.push_back(FormatShaderError(1, 1, "the shader does not link"));
        result.constants = {};
        return result;
    }

    glslang::SpvOptions options;
    options.validate = false;
    glslang::GlslangToSpv(intermediate, result.spirv, &options);

    // The version token must come first, because the comment blocks are searched for after it.
    result.tokens.push_back(result.constants.version);
    ShaderTokens::AppendCommentBlocks(result.tokens, kCtabBlock, WriteConstantTable(result.constants));
    ShaderTokens::AppendCommentBlocks(result.tokens, kSpirvBlock, AsBytes(result.spirv));
    result.tokens.push_back(ShaderTokens::EndToken);
    return result;
}

bool IsHlslProfile(std::string_view profile)
{
    return FindProfile(std::string(profile)) != nullptr;
}

std::vector<uint32_t> FindShaderSpirv(const DWORD* code, size_t tokenCount)
{
    if (code == nullptr)
        return {};
    const std::vector<BYTE> bytes = ShaderTokens::CollectCommentBlocks(code, tokenCount, kSpirvBlock);
    // Counts whole words; leftover bytes would be dropped.
    std::vector<uint32_t> words(bytes.size() / 4);
    if (!words.empty())
        std::memcpy(words.data(), bytes.data(), words.size() * 4);
    return words;
}

} // namespace Platform
