// D3DX texture creation: empty textures whose size, level count and format are
// fitted to what the device supports.
#pragma once

#include "Platform/D3D9.h"

// "Choose for me" values of the D3DX functions' size, level and format arguments.
inline constexpr UINT D3DX_DEFAULT = static_cast<UINT>(-1);
inline constexpr UINT D3DX_DEFAULT_NONPOW2 = static_cast<UINT>(-2);
inline constexpr UINT D3DX_FROM_FILE = static_cast<UINT>(-3);
inline constexpr D3DFORMAT D3DFMT_FROM_FILE = static_cast<D3DFORMAT>(-3);

// Fits the requested values to the device: 0 means 1; D3DX_DEFAULT for both sizes
// means 256, for one of them the other one; sizes grow to powers of two (and a
// square) when the caps demand it, DXT sizes to multiples of 4; levels 0 or
// D3DX_DEFAULT mean the full chain; an unsupported format becomes the nearest
// supported one. A size above the caps' maximum fails with D3DERR_INVALIDCALL.
// Any pointer may be null.
HRESULT D3DXCheckTextureRequirements(IDirect3DDevice9* pDevice, UINT* pWidth, UINT* pHeight,
                                     UINT* pNumMipLevels, DWORD Usage, D3DFORMAT* pFormat, D3DPOOL Pool);
HRESULT D3DXCheckCubeTextureRequirements(IDirect3DDevice9* pDevice, UINT* pSize, UINT* pNumMipLevels,
                                         DWORD Usage, D3DFORMAT* pFormat, D3DPOOL Pool);

HRESULT D3DXCreateTexture(IDirect3DDevice9* pDevice, UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                          D3DFORMAT Format, D3DPOOL Pool, IDirect3DTexture9** ppTexture);
HRESULT D3DXCreateCubeTexture(IDirect3DDevice9* pDevice, UINT Size, UINT MipLevels, DWORD Usage,
                              D3DFORMAT Format, D3DPOOL Pool, IDirect3DCubeTexture9** ppCubeTexture);
