/*
 * Turns vertex declarations and shader token streams given by a caller into stored copies that can
 * be queried later. ValidateVertexElements must accept a declaration before VertexDeclaration is
 * built from it, because the constructor indexes its per-stream table without a check of its own.
 * ShaderCode::Parse finds the end of a token stream, then copies and hashes it, and the shader
 * objects take over that ShaderCode and answer GetFunction from it. Parse does not compare the
 * version with the caps; ShaderVersionSupported is a separate test.
 */
#include "Platform/D3D9/D3D9Shader.h"

#include "Platform/D3D9/D3D9Fvf.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

namespace Platform {

namespace {

// Shader code is not longer than this; a scan that finds no end token by then has
// run off the caller's code.
constexpr size_t kMaxShaderTokens = 1u << 20;

bool IsEnd(const D3DVERTEXELEMENT9& element)
{
    return element.Stream == 0xFF && element.Type == D3DDECLTYPE_UNUSED;
}

} // namespace

// --- VertexDeclaration -------------------------------------------------------------------

UINT ValidateVertexElements(const D3DVERTEXELEMENT9* elements)
{
    if (elements == nullptr)
        return 0;
    std::set<std::pair<BYTE, BYTE>> usages;
    for (UINT i = 0; i < MAXD3DDECLLENGTH + 1; ++i) {
        const D3DVERTEXELEMENT9& element = elements[i];
        // The end marker has to be recognised before the range checks, since its stream 0xFF and
        // unused type would fail them. A declaration holding only the marker is valid and gives 1.
        if (IsEnd(element))
            return i + 1;
        if (element.Stream >= kMaxStreams || element.Type >= D3DDECLTYPE_UNUSED ||
            element.Method > D3DDECLMETHOD_LOOKUPPRESAMPLED || element.Usage > D3DDECLUSAGE_SAMPLE ||
            element.Offset % 4 != 0 || !usages.insert({element.Usage, element.UsageIndex}).second)
            return 0;
    }
    return 0;
}

VertexDeclaration::VertexDeclaration(ReferenceDevice* device, std::vector<D3DVERTEXELEMENT9> elements)
    : DeviceChild(device, Kind::Created, false), m_elements(std::move(elements))
{
    for (const D3DVERTEXELEMENT9& element : m_elements) {
        if (IsEnd(element))
            break;
        m_streamMask |= 1u << element.Stream;
        // Elements may come in any order, so the largest end offset wins: a 12-byte element at
        // offset 12 makes the stream need 24 bytes even if one at offset 0 follows.
        m_streamBytes[element.Stream] =
            std::max<UINT>(m_streamBytes[element.Stream], element.Offset + DeclTypeSize(element.Type));
    }
}

HRESULT VertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* pElement, UINT* pNumElements)
{
    if (pNumElements == nullptr)
        return D3DERR_INVALIDCALL;
    *pNumElements = static_cast<UINT>(m_elements.size());
    // The count is output only, so the buffer must have room for every element including the end
    // marker. A call with a null pElement tells the caller how many.
    if (pElement != nullptr)
        std::copy(m_elements.begin(), m_elements.end(), pElement);
    return D3D_OK;
}

// --- Shaders -------------------------------------------------------------------------------

bool ShaderCode::Parse(const DWORD* function)
{
    m_tokens.clear();
    if (function == nullptr)
        return false;
    const DWORD version = function[0];
    const DWORD type = version & 0xFFFF0000u;
    if (type != 0xFFFE0000u && type != 0xFFFF0000u)
        return false;
    const DWORD major = D3DSHADER_VERSION_MAJOR(version);
    // From version 2 on every instruction token says how many tokens follow it; in
    // version 1 parameter tokens have bit 31 set, so a bare end token ends the code.
    size_t i = 1;
    while (i < kMaxShaderTokens) {
        const DWORD token = function[i];
        if (token == D3DSIO_END) {
            m_tokens.assign(function, function + i + 1);
            m_hash = 0xCBF29CE484222325ull; // FNV-1a
            for (const DWORD t : m_tokens)
                for (int byte = 0; byte < 4; ++byte)
                    m_hash = (m_hash ^ ((t >> (8 * byte)) & 0xFF)) * 0x100000001B3ull;
            return true;
        }
        // Comments are skipped by their length in all versions, because their data may contain a
        // value equal to the end token. A comment token with size 3 advances i by 4: itself and
        // its data.
        if ((token & D3DSI_OPCODE_MASK) == D3DSIO_COMMENT && (token & 0x80000000u) == 0)
            i += 1 + ((token & D3DSI_COMMENTSIZE_MASK) >> D3DSI_COMMENTSIZE_SHIFT);
        else if (major >= 2 && (token & 0x80000000u) == 0)
            i += 1 + ((token & D3DSI_INSTLENGTH_MASK) >> D3DSI_INSTLENGTH_SHIFT);
        else
            ++i;
    }
    return false;
}

HRESULT ShaderCode::GetFunction(void* data, UINT* size) const
{
    if (size == nullptr)
        return D3DERR_INVALIDCALL;
    const UINT bytes = static_cast<UINT>(m_tokens.size() * sizeof(DWORD));
    if (data == nullptr) {
        *size = bytes;
        return D3D_OK;
    }
    // On this failure *size keeps the caller's value. Three tokens need 12 bytes, so a size of 8
    // ends here with nothing copied.
    if (*size < bytes)
        return D3DERR_MOREDATA;
    std::memcpy(data, m_tokens.data(), bytes);
    *size = bytes;
    return D3D_OK;
}

bool ShaderVersionSupported(DWORD version, DWORD capsVersion)
{
    // The high word is the shader type and must match before the low words, major then minor, can
    // be compared: 0xFFFE0200 runs under caps of 0xFFFE0300, but 0xFFFF0200 does not.
    if ((version & 0xFFFF0000u) != (capsVersion & 0xFFFF0000u))
        return false;
    return (version & 0xFFFFu) <= (capsVersion & 0xFFFFu);
}

VertexShader::VertexShader(ReferenceDevice* device, ShaderCode code)
    : DeviceChild(device, Kind::Created, false), m_code(std::move(code))
{
}

PixelShader::PixelShader(ReferenceDevice* device, ShaderCode code)
    : DeviceChild(device, Kind::Created, false), m_code(std::move(code))
{
}

} // namespace Platform
