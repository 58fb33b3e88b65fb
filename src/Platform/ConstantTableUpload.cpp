/*
 * Rejects a null device with E_INVALIDARG and answers E_NOTIMPL for any other, reading no further
 * argument.
 */
#include "Platform/ConstantTableUpload.h"

namespace Platform {

HRESULT UploadShaderConstants(IDirect3DDevice9* device, bool /*pixelShader*/, D3DXREGISTER_SET /*set*/,
                              UINT /*start*/, const std::vector<float>& /*registers*/)
{
    if (device == nullptr)
        return E_INVALIDARG;
    return E_NOTIMPL;
}

} // namespace Platform
