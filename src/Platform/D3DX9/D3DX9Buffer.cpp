/*
 * Implements ID3DXBuffer over a byte vector whose size is fixed at construction. The public
 * function creates a zeroed buffer; the two helpers create one and copy data or text into it, and
 * their caller owns the result.
 */
#include "Platform/D3DX9/D3DX9Buffer.h"

#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace {

class Buffer final : public Platform::RefCounted<ID3DXBuffer> {
public:
    explicit Buffer(size_t size) : m_bytes(size) {}

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override
    {
        return QueryInterfaceFor(riid, IID_ID3DXBuffer, ppvObject);
    }
    // An empty buffer reports null explicitly, as data() of an empty vector may be anything.
    LPVOID GetBufferPointer() override { return m_bytes.empty() ? nullptr : m_bytes.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(m_bytes.size()); }

    BYTE* Data() { return m_bytes.data(); }

private:
    std::vector<BYTE> m_bytes;
};

} // namespace

HRESULT D3DXCreateBuffer(DWORD NumBytes, LPD3DXBUFFER* ppBuffer)
{
    if (ppBuffer == nullptr)
        return E_POINTER;
    *ppBuffer = new (std::nothrow) Buffer(NumBytes);
    return *ppBuffer != nullptr ? S_OK : E_OUTOFMEMORY;
}

namespace Platform {

ID3DXBuffer* MakeD3DXBuffer(const void* data, size_t size)
{
    // GetBufferSize returns a DWORD, so a larger size would be cut short there.
    if (size == 0 || size > std::numeric_limits<DWORD>::max())
        return nullptr;
    auto* buffer = new Buffer(size);
    std::memcpy(buffer->Data(), data, size);
    return buffer;
}

ID3DXBuffer* MakeD3DXTextBuffer(std::string_view text)
{
    // Equality is refused too, leaving room for the terminator.
    if (text.size() >= std::numeric_limits<DWORD>::max())
        return nullptr;
    // The vector starts zeroed, so the extra byte is already the terminator: "abc" takes 4 bytes.
    auto* buffer = new Buffer(text.size() + 1);
    if (!text.empty())
        std::memcpy(buffer->Data(), text.data(), text.size());
    return buffer;
}

} // namespace Platform
