// What the D3DX texture functions need from the device: its limits as the
// loading rules see them, and copying packed level bytes into locked memory.
#pragma once

#include "Platform/D3DX9/D3DX9ImageLoad.h"
#include "Platform/D3DX9Tex.h"

#include <vector>

namespace Platform {

// Holds one reference to a COM object and releases it on destruction.
template <typename T> class TexRef {
public:
    TexRef() = default;
    ~TexRef()
    {
        if (m_object != nullptr)
            m_object->Release();
    }
    TexRef(const TexRef&) = delete;
    TexRef& operator=(const TexRef&) = delete;

    T** Out() { return &m_object; }
    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    T* Detach()
    {
        T* object = m_object;
        m_object = nullptr;
        return object;
    }

private:
    T* m_object = nullptr;
};

// The device's texture (or cube texture) limits and a format check against the
// adapter's current display format.
TextureLimits TextureLimitsOf(IDirect3DDevice9* device, DWORD usage, bool cube);

// Whether the application may lock a texture of this pool and usage.
bool IsLockable(D3DPOOL pool, DWORD usage);

// Copies tightly packed rows (block rows for DXT) into locked memory of any pitch.
void CopyRows(const std::vector<BYTE>& packed, D3DFORMAT format, UINT width, UINT height,
              const D3DLOCKED_RECT& locked);

D3DXIMAGE_INFO ImageInfoOf(const DecodedImage& image);

// A compiled bitmap resource is a BMP file without its 14-byte file header; this
// puts the header back in front of the bitmap.
std::vector<BYTE> BitmapFileFromResource(const BYTE* dib, DWORD size);

} // namespace Platform
