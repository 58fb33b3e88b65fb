/*
 * Takes a shader from text to device object in a chain: check the device, read the file, assemble,
 * create. Each step needs the result of the one before, and a failure ends the chain with an empty
 * reference.
 */
#include "Nature/VertexShaderFile.h"

#include "Engine/Graphics/DeviceManager.h"
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "Engine/Utils/Storage/ReadWholeFile.h"
#include "Platform/D3DX9Shader.h"

#include <vector>

namespace {

bool SupportsVertexShaders11(IDirect3DDevice9* device)
{
    D3DCAPS9 caps{};
    // The null test must come first, as the caps are asked of the device. The version macro puts
    // the major number above the minor one, so a plain >= also accepts 2.0.
    return device != nullptr && SUCCEEDED(device->GetDeviceCaps(&caps)) &&
           caps.VertexShaderVersion >= D3DVS_VERSION(1, 1);
}

const char* ErrorText(const ComReference<ID3DXBuffer>& errors)
{
    // The empty text stands in when the assembler gave no error buffer, since a null pointer must
    // not reach a %s.
    return errors ? static_cast<const char*>(errors.Get()->GetBufferPointer()) : "";
}

} // namespace

ComReference<IDirect3DVertexShader9> LoadVertexShaderFile(const char* fileName,
                                                          const VertexShaderFileMessages& messages)
{
    IDirect3DDevice9* device = CDeviceManager::GetInstance()->GetDevice();
    if (!SupportsVertexShaders11(device))
        return {};
    // The file is closed as soon as it is read, so no later failure can leave it open.
    std::vector<char> text;
    if (!Storage::ReadWholeFile(*Storage::GetMainStorage(), fileName, text)) {
        LogPrintf(messages.openFailed, fileName);
        return {};
    }
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    // The length is passed along, so the text needs no terminating zero.
    const HRESULT assembled =
        D3DXAssembleShader(text.data(), static_cast<UINT>(text.size()), nullptr, nullptr, 0, &code, &errors);
    // Both buffers are wrapped before the result is examined, so the early returns below need no
    // Release calls.
    const auto codeBuffer = ComReference<ID3DXBuffer>::Adopt(code);
    const auto errorBuffer = ComReference<ID3DXBuffer>::Adopt(errors);
    if (FAILED(assembled) || !codeBuffer) {
        LogPrintf(messages.assembleFailed, fileName, ErrorText(errorBuffer));
        return {};
    }
    IDirect3DVertexShader9* shader = nullptr;
    // No size is passed because shader code carries its own end token.
    if (FAILED(device->CreateVertexShader(static_cast<const DWORD*>(codeBuffer.Get()->GetBufferPointer()),
                                          &shader))) {
        LogPrintf(messages.createFailed, fileName);
        return {};
    }
    return ComReference<IDirect3DVertexShader9>::Adopt(shader);
}
