// Process-wide settings and helpers with which texture maps make their textures.
#pragma once

#include "Engine/Effects/Map.h"
#include "Engine/Effects/MapLoadSettings.h"

#include <array>
#include <string>
#include <vector>

// The D3DX filter map images are loaded with (triangle by default); returns the old one.
DWORD SetMapTextureFilter(DWORD filter);
DWORD GetMapTextureFilter();

// Top mip levels to leave out when a record authored at recordWidth is loaded at
// width: 1 for half the width, 2 for a quarter... 0 when either width is 0 or the
// load is not smaller.
UINT ComputeSkipLevels(int recordWidth, UINT width);

// The DDS image with its top levels left out: only for DXT files with levels to
// spare. The image comes back unchanged when nothing can be skipped.
std::vector<uint8_t> SkipDdsTopLevels(const void* data, UINT size, UINT levels);

// A managed texture from the image at the information's size, counted and
// registered; a refused image of 2048 or more is tried once at half size. The caller
// owns the returned reference (null on failure).
IDirect3DTexture9* LoadMapTexture(IDirect3DDevice9* device, const void* data, UINT size,
                                  const MapLoadInfo& info, UINT mipLevels, D3DFORMAT format);

// Adds a texture a map loaded to the device manager's loaded-texture bytes.
void CountLoadedMapTexture(IDirect3DBaseTexture9* texture);
// Adds a texture a map made to the process-wide texture tally.
void RegisterMapTexture(const std::string& name, IDirect3DBaseTexture9* texture);

// Cube textures built by environment maps, by map name. The table holds a reference.
IDirect3DCubeTexture9* FindCubeTexture(const std::string& name);
void AddCubeTexture(const std::string& name, IDirect3DCubeTexture9* texture);
// Releases every cube of the table.
void ClearCubeTextures();

// The text from the last "." on, or empty.
std::string GetMapFileExtension(const std::string& name);
