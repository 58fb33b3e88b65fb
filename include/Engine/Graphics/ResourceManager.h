// The process-wide tally of texture memory: what the render targets and the texture
// maps register as they create or load their textures.
#pragma once

#include "Platform/D3D9.h"

#include <memory>

class CResourceManager {
public:
    // The instance, created on first use.
    static CResourceManager* GetInstance();
    // Takes over instance (or null) and destroys the one held before.
    static void SetInstance(CResourceManager* instance);
    // The instance when one exists; creates nothing.
    static CResourceManager* PeekInstance();

    CResourceManager() = default;
    CResourceManager(const CResourceManager&) = delete;
    CResourceManager& operator=(const CResourceManager&) = delete;
    virtual ~CResourceManager() = default;

    // Adds the size of a texture or cube texture to the total; any other resource is
    // logged and adds nothing. The name is not kept.
    void AddTexture(const char* name, IDirect3DResource9* resource);
    DWORD GetTotalTextureBytes() const { return m_TotalTextureBytes; }

private:
    DWORD m_TotalTextureBytes = 0;
};
