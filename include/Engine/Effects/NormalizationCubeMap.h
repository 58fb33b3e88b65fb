// The process-wide normalization cube map: a 256 x 256 X8R8G8B8 cube whose texel in
// direction d holds normalize(d) packed as bytes (c * 0.5 + 0.5 in R, G, B), which
// shaders sample to renormalize interpolated vectors.
//
// It is created on first need and kept for the program run. A failed creation or fill
// is remembered and never retried: the parameter that asks for it is skipped from then on.
#pragma once

#include "Platform/D3D9.h"

// Creates the cube on the device, counts its bytes with the device manager and fills it.
// Makes no attempt once an earlier one failed. True when the cube map is usable.
bool CreateNormalizationCubeMap(IDirect3DDevice9* device);
// Writes the six faces of the texture's first level. True when all six were filled, and
// for a null texture.
bool FillNormalizationCubeMap(IDirect3DCubeTexture9* texture);
// The cube map when it exists and was filled, else null; creates it on the first call
// (on the device manager's device).
IDirect3DCubeTexture9* GetNormalizationCubeMap();
// Releases the cube map and forgets a failed attempt. Tests call it in tear-down, before
// their device goes.
void ResetNormalizationCubeMap();
