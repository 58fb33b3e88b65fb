// libFuzzer target: the shader translator of the gl backend, which needs no GL.
//
// The first byte chooses the input's form: even, the rest is assembly text that the
// assembler turns into tokens; odd, the rest is a token stream as it is (so a mutated
// or truncated stream reaches the translator). The next bytes of a token stream
// shape the translation key. Every input must either translate to GLSL with no
// error or be refused with a cause and no GLSL; reading past the stream is a finding
// of the address sanitizer (the tokens are copied to a buffer of their exact size).
#include "Platform/Shaders/ShaderAssembler.h"
#include "Platform/Shaders/ShaderTranslator.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

void Check(const DWORD* tokens, size_t count, const Platform::ShaderTranslationKey& key)
{
    auto exact = std::make_unique<DWORD[]>(count == 0 ? 1 : count);
    if (count != 0)
        std::memcpy(exact.get(), tokens, count * sizeof(DWORD));
    const Platform::ShaderTranslation result =
        Platform::TranslateShader(count == 0 ? nullptr : exact.get(), count, key);
    if (result.ok != result.error.empty() || result.ok == result.glsl.empty())
        __builtin_trap();
    if (result.ok && result.glsl.rfind("#version 450 core\n", 0) != 0)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    Platform::ShaderTranslationKey key{};
    if ((data[0] & 1) == 0) {
        const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
        const Platform::AssembledShader shader = Platform::AssembleShaderText(text, {});
        if (!shader.tokens.empty())
            Check(shader.tokens.data(), shader.tokens.size(), key);
        return 0;
    }
    size_t at = 1;
    if (size >= at + sizeof key) {
        std::memcpy(&key, data + at, sizeof key);
        at += sizeof key;
    }
    const size_t count = (size - at) / sizeof(DWORD);
    auto tokens = std::make_unique<DWORD[]>(count == 0 ? 1 : count);
    if (count != 0)
        std::memcpy(tokens.get(), data + at, count * sizeof(DWORD));
    Check(tokens.get(), count, key);
    return 0;
}
