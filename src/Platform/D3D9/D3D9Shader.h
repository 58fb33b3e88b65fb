// Vertex declarations and shader objects of the reference device.
#pragma once

#include "Platform/D3D9/D3D9DeviceChild.h"

#include <array>
#include <vector>

namespace Platform {

inline constexpr UINT kMaxStreams = 16;

class VertexDeclaration final : public DeviceChild<IDirect3DVertexDeclaration9> {
public:
    // `elements` ends with D3DDECL_END, which it includes.
    VertexDeclaration(ReferenceDevice* device, std::vector<D3DVERTEXELEMENT9> elements);

    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override { return GetDeviceInterface(ppDevice); }
    HRESULT GetDeclaration(D3DVERTEXELEMENT9* pElement, UINT* pNumElements) override;

    // Bit s set: the declaration reads stream s.
    DWORD StreamMask() const { return m_streamMask; }
    // Bytes each vertex must hold in stream s: the end of its last element.
    UINT StreamVertexBytes(UINT stream) const { return m_streamBytes[stream]; }
    const std::vector<D3DVERTEXELEMENT9>& Elements() const { return m_elements; }

private:
    std::vector<D3DVERTEXELEMENT9> m_elements;
    DWORD m_streamMask = 0;
    std::array<UINT, kMaxStreams> m_streamBytes{};
};

// Checks a declaration: elements up to D3DDECL_END, streams below 16, known types,
// no usage and index twice. Returns the element count including the end, or 0.
UINT ValidateVertexElements(const D3DVERTEXELEMENT9* elements);

// Shader code: the version token, then instructions up to the end token.
class ShaderCode {
public:
    // Walks the tokens to the end token; false when the code is malformed.
    bool Parse(const DWORD* function);
    DWORD Version() const { return m_tokens.empty() ? 0 : m_tokens.front(); }
    bool IsPixelShader() const { return (Version() & 0xFFFF0000u) == 0xFFFF0000u; }
    bool IsVertexShader() const { return (Version() & 0xFFFF0000u) == 0xFFFE0000u; }
    HRESULT GetFunction(void* data, UINT* size) const;
    const std::vector<DWORD>& Tokens() const { return m_tokens; }
    // A hash of the tokens, so that a backend can key its translations without
    // walking the code on every draw.
    uint64_t Hash() const { return m_hash; }

private:
    std::vector<DWORD> m_tokens;
    uint64_t m_hash = 0;
};

// Whether a shader of `version` runs where the caps allow up to `capsVersion`
// (both version tokens of the same shader type).
bool ShaderVersionSupported(DWORD version, DWORD capsVersion);

class VertexShader final : public DeviceChild<IDirect3DVertexShader9> {
public:
    VertexShader(ReferenceDevice* device, ShaderCode code);
    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override { return GetDeviceInterface(ppDevice); }
    HRESULT GetFunction(void* pData, UINT* pSizeOfData) override
    {
        return m_code.GetFunction(pData, pSizeOfData);
    }
    const ShaderCode& Code() const { return m_code; }

private:
    ShaderCode m_code;
};

class PixelShader final : public DeviceChild<IDirect3DPixelShader9> {
public:
    PixelShader(ReferenceDevice* device, ShaderCode code);
    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override { return GetDeviceInterface(ppDevice); }
    HRESULT GetFunction(void* pData, UINT* pSizeOfData) override
    {
        return m_code.GetFunction(pData, pSizeOfData);
    }
    const ShaderCode& Code() const { return m_code; }

private:
    ShaderCode m_code;
};

} // namespace Platform
