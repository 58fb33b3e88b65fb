// ID3DXBuffer: a block of bytes handed out by D3DX (shader code, error texts).
#pragma once

#include "Platform/Types.h"

#include <string_view>

inline constexpr IID IID_ID3DXBuffer{
    0x8BA5FB08, 0x5195, 0x40E2, {0xAC, 0x58, 0x0D, 0x98, 0x9C, 0x3A, 0x01, 0x02}};

struct ID3DXBuffer : IUnknown {
    virtual LPVOID GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;
};
using LPD3DXBUFFER = ID3DXBuffer*;

// A zero-filled buffer of NumBytes bytes.
HRESULT D3DXCreateBuffer(DWORD NumBytes, LPD3DXBUFFER* ppBuffer);

namespace Platform {

// A buffer holding a copy of `size` bytes, or null when size is zero or too large.
ID3DXBuffer* MakeD3DXBuffer(const void* data, size_t size);

// A buffer holding `text` and a terminating zero (error messages).
ID3DXBuffer* MakeD3DXTextBuffer(std::string_view text);

} // namespace Platform
