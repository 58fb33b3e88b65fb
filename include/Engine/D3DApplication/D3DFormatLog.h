// Format names and the supported-format lists of the program log.
#pragma once

#include "Platform/D3D9.h"

// The enumerator name of a Direct3D 9 format ("D3DFMT_A8R8G8B8"), or "UNKNOWN FORMAT".
const char* D3DFormatName(D3DFORMAT format);
// Logs "%s\n" for each texture format that adapter 0's HAL device accepts with that
// usage (0 or D3DUSAGE_RENDERTARGET) on that adapter format. Returns how many.
int LogSupportedTextureFormats(IDirect3D9* d3d, DWORD usage, D3DFORMAT adapterFormat);
// The same for the depth-stencil formats. Returns how many.
int LogSupportedDepthFormats(IDirect3D9* d3d, D3DFORMAT adapterFormat);
