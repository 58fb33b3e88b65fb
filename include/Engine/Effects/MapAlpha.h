// Pixel work on map textures: the alpha threshold of diffuse-alpha images and the
// merge of a separate alpha image into a diffuse texture.
#pragma once

#include "Platform/D3D9.h"

#include <string>

// With on, every pixel's alpha becomes 0 below 5 and full otherwise, on every level.
void ThresholdAlpha(IDirect3DTexture9* texture, bool on);

// Gives each destination pixel the colour channels of the source pixel, keeping the
// destination's alpha, level by level. Stops at levels of different sizes.
void CombineDiffuseAlpha(const std::string& diffuseName, const std::string& alphaName,
                         IDirect3DTexture9* destination, IDirect3DTexture9* source);
