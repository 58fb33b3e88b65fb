// D3DXCreateEffect: preprocess, parse, compile every pass's shaders on the device.
#include "Platform/D3DX9Effect.h"

#include "Platform/D3DXEffect/Effect.h"
#include "Platform/D3DXEffect/EffectPreprocessor.h"
#include "Platform/Shaders/HlslCompiler.h"

#include <map>
#include <utility>

using namespace Platform;
using namespace Platform::Effect;

namespace {

// The text ends at its length or at a zero byte: callers often count the terminator.
std::string_view SourceText(LPCVOID data, UINT length)
{
    const std::string_view text(static_cast<const char*>(data), length);
    // Without a zero byte find returns npos, and substr then keeps the whole length.
    return text.substr(0, text.find('\0'));
}

// The list ends at the first entry with a null Name. A null list gives no macros, and a null
// Definition becomes empty text.
std::vector<ShaderMacro> ReadMacros(const D3DXMACRO* defines)
{
    std::vector<ShaderMacro> macros;
    for (; defines != nullptr && defines->Name != nullptr; ++defines)
        macros.push_back({defines->Name, defines->Definition != nullptr ? defines->Definition : ""});
    return macros;
}

// Compiles the shaders of one effect and remembers them by profile and entry point, so passes
// naming the same pair share one CompiledShader. The text and the macros are held by reference and
// must outlive the compiler, as they do in CompilePasses.
class ShaderCompiler {
public:
    ShaderCompiler(IDirect3DDevice9* device, const std::string& text, const std::vector<ShaderMacro>& macros)
        : m_device(device), m_text(text), m_macros(macros)
    {
    }

    // The device shader of a binding, compiled once however many passes use it; null
    // with `errors` filled when it does not compile.
    std::shared_ptr<CompiledShader> Get(const ShaderBinding& binding, bool pixel,
                                        std::vector<std::string>& errors)
    {
        const auto key = std::make_pair(binding.profile, binding.entry);
        const auto found = m_shaders.find(key);
        if (found != m_shaders.end())
            return found->second;
        CompiledHlsl compiled = CompileHlsl(m_text, m_macros, binding.entry, binding.profile);
        if (!compiled.errors.empty()) {
            errors.insert(errors.end(), compiled.errors.begin(), compiled.errors.end());
            return nullptr;
        }
        auto shader = std::make_shared<CompiledShader>();
        shader->table = std::move(compiled.constants);
        const HRESULT hr = pixel ? m_device->CreatePixelShader(compiled.tokens.data(), &shader->pixel)
                                 : m_device->CreateVertexShader(compiled.tokens.data(), &shader->vertex);
        if (FAILED(hr)) {
            errors.push_back(FormatShaderError(
                1, 1, "the device refuses the " + binding.profile + " shader '" + binding.entry + "'"));
            return nullptr;
        }
        // Stored only once the device has accepted the shader. A pair that failed is not
        // remembered, and another request would compile it again.
        m_shaders[key] = shader;
        return shader;
    }

private:
    IDirect3DDevice9* m_device;
    const std::string& m_text;
    const std::vector<ShaderMacro>& m_macros;
    std::map<std::pair<std::string, std::string>, std::shared_ptr<CompiledShader>> m_shaders;
};

// The result mirrors desc: one outer entry per technique and one inner entry per pass, in the same
// order. The caller must pass errors empty, since any message in it ends the work after the first
// pass.
std::vector<std::vector<CompiledPass>> CompilePasses(IDirect3DDevice9* device, const EffectDesc& desc,
                                                     const std::string& text,
                                                     const std::vector<ShaderMacro>& macros,
                                                     std::vector<std::string>& errors)
{
    ShaderCompiler compiler(device, text, macros);
    std::vector<std::vector<CompiledPass>> techniques;
    for (const TechniqueDesc& technique : desc.techniques) {
        std::vector<CompiledPass> passes;
        for (const PassDesc& pass : technique.passes) {
            CompiledPass compiled;
            compiled.renderStates = pass.renderStates;
            // A binding with an empty profile still counts as set but gets no shader: the flag is
            // true beside a null pointer, and applying the pass puts a null shader on the device.
            // With no binding the flag is false and the device keeps its shader.
            compiled.setsVertexShader = pass.vertexShader.has_value();
            compiled.setsPixelShader = pass.pixelShader.has_value();
            if (pass.vertexShader && !pass.vertexShader->profile.empty())
                compiled.vertexShader = compiler.Get(*pass.vertexShader, false, errors);
            if (pass.pixelShader && !pass.pixelShader->profile.empty())
                compiled.pixelShader = compiler.Get(*pass.pixelShader, true, errors);
            // Checked after both shaders, so one pass can report the faults of its vertex and its
            // pixel shader together. Later passes are not tried.
            if (!errors.empty())
                return {};
            passes.push_back(std::move(compiled));
        }
        techniques.push_back(std::move(passes));
    }
    return techniques;
}

std::string JoinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

HRESULT Fail(const std::vector<std::string>& errors, LPD3DXBUFFER* ppCompilationErrors)
{
    if (ppCompilationErrors != nullptr)
        *ppCompilationErrors = MakeD3DXTextBuffer(JoinLines(errors));
    return E_FAIL;
}

} // namespace

// Each stage runs only if the one before it reported no errors, so the error buffer holds the
// messages of a single stage. The include handler, the flags and the pool are accepted but have no
// effect.
HRESULT D3DXCreateEffect(IDirect3DDevice9* pDevice, LPCVOID pSrcData, UINT SrcDataLen,
                         const D3DXMACRO* pDefines, LPD3DXINCLUDE /*pInclude*/, DWORD /*Flags*/,
                         LPD3DXEFFECTPOOL /*pPool*/, LPD3DXEFFECT* ppEffect,
                         LPD3DXBUFFER* ppCompilationErrors)
{
    // Both outputs are cleared before the arguments are checked, so a caller that gets
    // D3DERR_INVALIDCALL finds null and no stale pointer.
    if (ppEffect != nullptr)
        *ppEffect = nullptr;
    if (ppCompilationErrors != nullptr)
        *ppCompilationErrors = nullptr;
    if (pDevice == nullptr || pSrcData == nullptr || SrcDataLen == 0 || ppEffect == nullptr)
        return D3DERR_INVALIDCALL;
    const std::vector<ShaderMacro> macros = ReadMacros(pDefines);
    PreprocessedEffect preprocessed = PreprocessEffect(SourceText(pSrcData, SrcDataLen), macros);
    if (!preprocessed.errors.empty())
        return Fail(preprocessed.errors, ppCompilationErrors);
    ParsedEffect parsed = ParseEffect(preprocessed.text, preprocessed.macros);
    if (!parsed.errors.empty())
        return Fail(parsed.errors, ppCompilationErrors);
    std::vector<std::string> errors;
    // The shaders are compiled from the preprocessed text with the caller's macros, whereas
    // ParseEffect got the macros that the preprocessor returned. parsed.desc is read here, so it
    // may be moved into the effect only afterwards.
    auto passes = CompilePasses(pDevice, parsed.desc, preprocessed.text, macros, errors);
    if (!errors.empty())
        return Fail(errors, ppCompilationErrors);
    *ppEffect = MakeEffect(pDevice, std::move(parsed.desc), std::move(passes));
    return S_OK;
}
