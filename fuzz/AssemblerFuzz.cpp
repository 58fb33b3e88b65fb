// libFuzzer target: the shader assembler on arbitrary text.
//
// Every input must either assemble to a stream that starts with a version token and ends
// with the end token, or fail with messages of the "(line,col): error: text" form.
#include "Platform/Shaders/ShaderAssembler.h"
#include "Platform/Shaders/ShaderTokens.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Platform::AssembledShader shader = Platform::AssembleShaderText(text, {{"MACRO", "r0"}});
    if (shader.errors.empty()) {
        const DWORD version = shader.tokens.empty() ? 0 : shader.tokens.front();
        const bool versionOk = (version & 0xFFFE0000u) == 0xFFFE0000u;
        if (shader.tokens.size() < 2 || !versionOk ||
            shader.tokens.back() != Platform::ShaderTokens::EndToken)
            __builtin_trap();
    } else {
        if (!shader.tokens.empty())
            __builtin_trap();
        for (const std::string& message : shader.errors)
            if (message.empty() || message.front() != '(' || message.find("): error: ") == std::string::npos)
                __builtin_trap();
    }
    return 0;
}
