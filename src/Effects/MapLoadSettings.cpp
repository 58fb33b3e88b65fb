/*
 * Holds the process-wide state behind map loading: the size modifier, the image filter and the
 * table of shared cube textures. It is plain global data without locking, so callers on several
 * threads must take turns.
 */
#include "MapLoading.h"

#include "Platform/D3DX9Tex.h"

#include <map>

std::array<UINT, 4> g_MipLevelCounts = {1, 1, 1, 1};

namespace {

Map::CTextureSizeModifier* g_pTextureSizeModifier = nullptr;
DWORD g_MapTextureFilter = D3DX_FILTER_TRIANGLE;
std::map<std::string, IDirect3DCubeTexture9*> g_CubeTextures;

} // namespace

void SetTextureSizeModifier(Map::CTextureSizeModifier* modifier)
{
    g_pTextureSizeModifier = modifier;
}

Map::CTextureSizeModifier* GetTextureSizeModifier()
{
    return g_pTextureSizeModifier;
}

// The old filter is returned so that a caller can put it back after a temporary change.
DWORD SetMapTextureFilter(DWORD filter)
{
    const DWORD previous = g_MapTextureFilter;
    g_MapTextureFilter = filter;
    return previous;
}

DWORD GetMapTextureFilter()
{
    return g_MapTextureFilter;
}

// The pointer returned carries no new reference; a caller that keeps it past ClearCubeTextures
// must add its own.
IDirect3DCubeTexture9* FindCubeTexture(const std::string& name)
{
    const auto found = g_CubeTextures.find(name);
    return found != g_CubeTextures.end() ? found->second : nullptr;
}

void AddCubeTexture(const std::string& name, IDirect3DCubeTexture9* texture)
{
    // The new reference is taken before the old entry is released. If the same texture is added
    // again under its name, its count never drops to 0 in between.
    texture->AddRef();
    IDirect3DCubeTexture9*& entry = g_CubeTextures[name];
    if (entry != nullptr)
        entry->Release();
    entry = texture;
}

void ClearCubeTextures()
{
    for (auto& [name, texture] : g_CubeTextures)
        texture->Release();
    g_CubeTextures.clear();
}

std::string GetMapFileExtension(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}
