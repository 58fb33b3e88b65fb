// Pixel formats for map textures: the choice per map kind for the current display
// mode, and the channel masks of the formats whose pixels the maps rewrite.
#pragma once

#include "Platform/D3D9.h"

struct MapChannelMask {
    DWORD mask = 0;
    DWORD shift = 0;
};

struct MapFormatMasks {
    UINT bitsPerPixel = 0; // 0: a format the maps do not handle
    MapChannelMask alpha, red, green, blue;
};

MapFormatMasks GetFormatMasks(D3DFORMAT format);

// Whether the device can make textures of the format on the display mode's format.
// The display mode is read on first use and whenever reread is true.
bool IsTextureFormatSupported(IDirect3DDevice9* device, D3DFORMAT format, bool reread);

// The first supported format of each kind's list; D3DFMT_UNKNOWN when none is.
D3DFORMAT ChooseAlphaMapFormat(IDirect3DDevice9* device);
D3DFORMAT ChooseDiffuseAlphaMapFormat(IDirect3DDevice9* device);
D3DFORMAT ChooseOpaqueMapFormat(IDirect3DDevice9* device);
D3DFORMAT ChooseLightMapFormat(IDirect3DDevice9* device);
