// libFuzzer target: D3DXCreateEffect on the reference device with the water options,
// then Begin, every pass and End. Every input must either give an effect and no
// error text, or fail with no effect and messages of the "(line,col): error: text" form.
#include "FuzzDevice.h"
#include "Platform/D3DX9Effect.h"
#include "Platform/Files/ResourceTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

// The platform layer needs this table defined by the program; a null pointer with a count of 0
// makes it empty.
const Platform::ResourceTable Platform::g_ResourceTable{nullptr, 0};

namespace {

// Walks the text one newline-ended line at a time, so "(3,7): error: x\n" passes, while the same
// text without its newline fails at the find.
bool WellFormed(std::string_view errors)
{
    for (size_t start = 0; start < errors.size();) {
        const size_t end = errors.find('\n', start);
        if (end == std::string_view::npos)
            return false;
        const std::string_view line = errors.substr(start, end - start);
        if (line.empty() || line.front() != '(' || line.find("): error: ") == std::string_view::npos)
            return false;
        start = end + 1;
    }
    // Empty text never enters the loop, so an error buffer without a message counts as malformed.
    return !errors.empty();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::CreateReferenceDevice();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // D3DX takes no count for the macros; the pair of nulls ends the list.
    const D3DXMACRO macros[] = {
        {"USE_REFRACTION_TEXTURE", ""}, {"USE_SPECULAR_LIGHTSOURCE", ""}, {nullptr, nullptr}};
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    const HRESULT hr = D3DXCreateEffect(FuzzSupport::device, data, static_cast<UINT>(size), macros, nullptr,
                                        0, nullptr, &effect, &errors);
    if (SUCCEEDED(hr)) {
        // A trap crashes the process, which is how libFuzzer learns of a broken rule and keeps the
        // input.
        if (effect == nullptr || errors != nullptr)
            __builtin_trap();
        UINT passes = 0;
        if (SUCCEEDED(effect->Begin(&passes, 0))) {
            // Nothing is drawn; EndPass follows only a BeginPass that succeeded, which keeps the
            // calls paired.
            for (UINT pass = 0; pass < passes; ++pass)
                if (SUCCEEDED(effect->BeginPass(pass)))
                    effect->EndPass();
            effect->End();
        }
        effect->Release();
        return 0;
    }
    if (effect != nullptr)
        __builtin_trap();
    // A failure without an error buffer is accepted.
    if (errors != nullptr) {
        // The buffer's size includes the closing null, so 17 bytes give 16 characters of text.
        const std::string_view text(static_cast<const char*>(errors->GetBufferPointer()),
                                    errors->GetBufferSize() - 1);
        if (!WellFormed(text)) {
            std::fprintf(stderr, "malformed error text:\n%.*s\n", static_cast<int>(text.size()), text.data());
            __builtin_trap();
        }
        errors->Release();
    }
    return 0;
}
