// The settings the application gives texture maps before they load: the mip level
// counts of each kind and the modifier of pack texture sizes.
#pragma once

#include "Engine/Effects/Map.h"

#include <array>

// Mip levels each kind asks for; the application sets them from its quality settings.
enum MipLevelKind { kMipDiffuse = 0, kMipDiffuseAlpha = 1, kMipLight = 2, kMipAlpha = 3 };
extern std::array<UINT, 4> g_MipLevelCounts;

// The modifier (or null) asked for the size of every pack texture before it loads.
void SetTextureSizeModifier(Map::CTextureSizeModifier* modifier);
Map::CTextureSizeModifier* GetTextureSizeModifier();
