// Format helpers of the render targets: format names for the log, power-of-two
// rounding and the choice of a render-target format.
#pragma once

#include "Platform/D3D9.h"

// "D3DFMT_A8R8G8B8" and so on; "UNKNOWN FORMAT" for a value without a name here.
const char* GetFormatName(D3DFORMAT format);

// The rounding works in single precision as the render targets always have:
// log2 n = ln n x 1.442695, the power by powf(2, e), truncated to an integer.
// 2^floor(log2 n).
UINT PreviousPowerOfTwo(UINT n);
// The power of two nearer on the logarithmic scale: up when the fractional part of
// log2 n is 0.5 or more (768 -> 1024, 600 -> 512).
UINT NearestPowerOfTwo(UINT n);
// The fractional part of log2 n is below 1e-6.
bool IsPowerOfTwo(UINT n);

// Whether the default HAL adapter takes the format as a render-target texture on a
// display of adapterFormat.
bool IsRenderTargetFormatSupported(IDirect3D9* direct3D, D3DFORMAT adapterFormat, D3DFORMAT format);
// The first of X8R8G8B8, A8R8G8B8, X1R5G5B5 and R5G6B5 usable as a render-target
// texture on the current display mode; D3DFMT_UNKNOWN when none is.
D3DFORMAT ChooseRenderTargetFormat(IDirect3DDevice9* device);
