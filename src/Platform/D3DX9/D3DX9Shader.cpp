// The D3DX shader entry points: argument checks, reading files and resources, and
// handing out the code and error buffers.
#include "Platform/D3DX9Shader.h"

#include "Platform/Shaders/ConstantTable.h"
#include "Platform/D3D9.h"
#include "Platform/Shaders/HlslCompiler.h"
#include "Platform/Win32/LastError.h"
#include "Platform/Files/Paths.h"
#include "Platform/Files/Resources.h"
#include "Platform/Shaders/ShaderAssembler.h"
#include "Platform/Shaders/ShaderTokens.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

// D3DXMACRO arrays carry no count: the entry with a null Name ends the list, so a caller's array
// must have one. A null array gives no macros, and a null Definition becomes an empty string.
std::vector<Platform::ShaderMacro> ReadMacros(const D3DXMACRO* defines)
{
    std::vector<Platform::ShaderMacro> macros;
    for (; defines != nullptr && defines->Name != nullptr; ++defines)
        macros.push_back({defines->Name, defines->Definition != nullptr ? defines->Definition : ""});
    return macros;
}

// The text ends at its length or at a zero byte: callers often count the terminator.
std::string_view SourceText(LPCSTR data, UINT length)
{
    // A null pointer is paired with length 0 whatever the caller passed, so the view never spans
    // memory that isn't there. The view owns nothing and is good only while the caller's data
    // lives.
    const std::string_view text(data != nullptr ? data : "", data != nullptr ? length : 0);
    // With no zero byte, find returns npos and substr keeps the whole text. Seven bytes holding
    // "ps_2_0" and its terminator come out as six characters.
    return text.substr(0, text.find('\0'));
}

std::string JoinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Used on entry by the functions below, before their arguments are checked, so a failed call
// leaves null in the output instead of a stale pointer. Out pointers that are themselves null are
// skipped.
template <typename Interface> void ClearOut(Interface** out)
{
    if (out != nullptr)
        *out = nullptr;
}

// Hands out the code, or the messages; returns the call's result.
HRESULT Deliver(const std::vector<DWORD>& tokens, const std::vector<std::string>& errors,
                LPD3DXBUFFER* ppShader, LPD3DXBUFFER* ppErrorMsgs)
{
    // One message is enough to fail the call, and the tokens are then dropped. A caller that
    // passed no ppErrorMsgs still gets E_FAIL, just without the text.
    if (!errors.empty()) {
        if (ppErrorMsgs != nullptr)
            *ppErrorMsgs = Platform::MakeD3DXTextBuffer(JoinLines(errors));
        return E_FAIL;
    }
    *ppShader = Platform::MakeD3DXBuffer(tokens.data(), tokens.size() * sizeof(DWORD));
    // ppShader is written without a check here, so callers must have rejected null beforehand.
    return *ppShader != nullptr ? S_OK : E_OUTOFMEMORY;
}

// No value means the file could not be opened; an empty file gives an empty string instead. Binary
// mode keeps the bytes as stored, with no line-end translation.
std::optional<std::string> ReadWholeFile(LPCSTR fileName)
{
    std::ifstream file(Platform::NativePath(fileName), std::ios::binary);
    if (!file)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace

// The file and resource variants end here as well. The include handler and the flags are accepted
// to match the D3DX signature but have no effect.
HRESULT D3DXAssembleShader(LPCSTR pSrcData, UINT SrcDataLen, const D3DXMACRO* pDefines,
                           LPD3DXINCLUDE /*pInclude*/, DWORD /*Flags*/, LPD3DXBUFFER* ppShader,
                           LPD3DXBUFFER* ppErrorMsgs)
{
    ClearOut(ppShader);
    ClearOut(ppErrorMsgs);
    // Null data is refused only with a nonzero length; null with length 0 goes on as empty source
    // text.
    if (ppShader == nullptr || (pSrcData == nullptr && SrcDataLen != 0))
        return D3DERR_INVALIDCALL;
    const std::string_view source = SourceText(pSrcData, SrcDataLen);
    const Platform::AssembledShader shader = Platform::AssembleShaderText(source, ReadMacros(pDefines));
    return Deliver(shader.tokens, shader.errors, ppShader, ppErrorMsgs);
}

HRESULT D3DXAssembleShaderFromFileA(LPCSTR pSrcFile, const D3DXMACRO* pDefines, LPD3DXINCLUDE pInclude,
                                    DWORD Flags, LPD3DXBUFFER* ppShader, LPD3DXBUFFER* ppErrorMsgs)
{
    ClearOut(ppShader);
    ClearOut(ppErrorMsgs);
    // Checked here as well as in D3DXAssembleShader, so that bad arguments are reported before the
    // file is touched.
    if (pSrcFile == nullptr || ppShader == nullptr)
        return D3DERR_INVALIDCALL;
    const std::optional<std::string> text = ReadWholeFile(pSrcFile);
    // Whatever kept the file from opening, the caller sees "file not found".
    if (!text)
        return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    return D3DXAssembleShader(text->data(), static_cast<UINT>(text->size()), pDefines, pInclude, Flags,
                              ppShader, ppErrorMsgs);
}

HRESULT D3DXAssembleShaderFromResourceA(HMODULE hSrcModule, LPCSTR pSrcResource, const D3DXMACRO* pDefines,
                                        LPD3DXINCLUDE pInclude, DWORD Flags, LPD3DXBUFFER* ppShader,
                                        LPD3DXBUFFER* ppErrorMsgs)
{
    ClearOut(ppShader);
    ClearOut(ppErrorMsgs);
    if (pSrcResource == nullptr || ppShader == nullptr)
        return D3DERR_INVALIDCALL;
    HRSRC resource = FindResourceA(hSrcModule, pSrcResource, RT_RCDATA);
    // The memory belongs to the loaded module, so nothing is freed. Past the null check below,
    // resource is known to be valid for SizeofResource.
    const void* bytes = resource != nullptr ? LockResource(LoadResource(hSrcModule, resource)) : nullptr;
    if (bytes == nullptr)
        return HRESULT_FROM_WIN32(ERROR_RESOURCE_DATA_NOT_FOUND);
    // The resource need not end in a zero byte, because its size is passed along as the length.
    return D3DXAssembleShader(static_cast<LPCSTR>(bytes), SizeofResource(hSrcModule, resource), pDefines,
                              pInclude, Flags, ppShader, ppErrorMsgs);
}

HRESULT D3DXCompileShader(LPCSTR pSrcData, UINT SrcDataLen, const D3DXMACRO* pDefines,
                          LPD3DXINCLUDE /*pInclude*/, LPCSTR pFunctionName, LPCSTR pProfile, DWORD /*Flags*/,
                          LPD3DXBUFFER* ppShader, LPD3DXBUFFER* ppErrorMsgs,
                          LPD3DXCONSTANTTABLE* ppConstantTable)
{
    ClearOut(ppShader);
    ClearOut(ppErrorMsgs);
    ClearOut(ppConstantTable);
    if (ppShader == nullptr || pProfile == nullptr || (pSrcData == nullptr && SrcDataLen != 0))
        return D3DERR_INVALIDCALL;
    const std::string_view source = SourceText(pSrcData, SrcDataLen);
    // A null function name selects "main" as the entry point. The profile has no such default and
    // was refused above when null.
    const Platform::CompiledHlsl shader = Platform::CompileHlsl(
        source, ReadMacros(pDefines), pFunctionName != nullptr ? pFunctionName : "main", pProfile);
    // The constant table is made only once the code has been handed out, so after a failure
    // ppConstantTable stays null.
    const HRESULT hr = Deliver(shader.tokens, shader.errors, ppShader, ppErrorMsgs);
    if (SUCCEEDED(hr) && ppConstantTable != nullptr)
        *ppConstantTable = Platform::CreateConstantTable(shader.constants);
    return hr;
}
