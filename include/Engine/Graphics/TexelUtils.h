// Single texels of locked surfaces as float colours, and whole-surface work built on
// them: copies across formats, fills, writes from colour arrays and alpha derived from
// colour.
//
// Supported formats, in groups that share one layout: A8R8G8B8 and X8R8G8B8; R5G6B5;
// X1R5G5B5 and A1R5G5B5; A4R4G4B4 and X4R4G4B4; A8R3G3B2; V8U8 (U as red, V as
// green); L6V5U5 (U red, V green, L blue). The X formats keep their unused bits as an
// alpha field. Every other format (R8G8B8 included) is left untouched by every
// operation.
//
// A channel of n bits stores the integer part of value x (2^n - 1), the value clamped
// to 0..1 first (NaN as 0), so no value spills into a neighbouring field. Reading gives
// field / (2^n - 1); a channel the format lacks reads as 0, alpha included.
// Main thread only.
#pragma once

#include "Platform/D3D9.h"
#include "Platform/D3DX9Math.h"

#include <functional>
#include <vector>

// Reads pixel x of a locked row into colour.
void ReadTexel(const void* row, D3DFORMAT format, UINT x, D3DXCOLOR* colour);
// Writes red, green and blue into pixel x of a locked row. Alpha is never written:
// the pixel's alpha bits (and any other bits outside the colour fields) stay.
void WriteTexel(void* row, D3DFORMAT format, UINT x, const D3DXCOLOR& colour);

// Texel by texel over the common top-left area, keeping the destination's alpha.
// True exactly when both have the same size; false (logged) when a lock fails.
bool CopySurface(IDirect3DSurface9* destination, IDirect3DSurface9* source);
// CopySurface level by level over the levels both have. True when the level counts
// are equal and every level copied true; false for a block-compressed source.
bool CopyTexture(IDirect3DTexture9* destination, IDirect3DTexture9* source);

// Every pixel gets the colour, alpha included where the format has an alpha field.
// The result of the lock (S_OK for formats outside the groups).
HRESULT FillSurface(IDirect3DSurface9* surface, const D3DXCOLOR& colour);

// Columns of RGB colours (x, y, z = red, green, blue), each from the top row down:
// element [x][y] belongs to pixel (x, y).
using TColorColumns = std::vector<std::vector<D3DXVECTOR3>>;
// The colour of each pixel and, where the format has alpha, the mean of its three
// channels as alpha. Pixels without an element in the columns are left as they are.
HRESULT WriteSurfaceFromColors(IDirect3DSurface9* surface, const TColorColumns& columns);
// The same for every level, each within its own size (level n takes the top-left
// part of the columns); a level that cannot be locked is skipped.
void WriteTextureFromColors(IDirect3DTexture9* texture, const TColorColumns& columns);

using TTexelFunction = std::function<D3DXCOLOR(UINT level, UINT x, UINT y)>;
// Every pixel of every level from the function (which must be set); colour channels
// as the function gives them, alpha the mean of the three.
void FillTextureFromFunction(IDirect3DTexture9* texture, const TTexelFunction& function);

// Alpha = the mean of the stored red, green and blue; colour bits unchanged. Formats
// without alpha are left as they are. The result of the lock.
HRESULT SetSurfaceAlphaFromLuminance(IDirect3DSurface9* surface);
// Every level in turn; a level that cannot be locked is skipped.
void SetTextureAlphaFromLuminance(IDirect3DTexture9* texture);
