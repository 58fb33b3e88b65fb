// The container of one loaded world.
//
// This is the part the materials and texture maps rely on: the device the maps load
// with, the texture cache they share (keyed by texture name and map kind number, one
// reference held on each texture and released with the scene), and the per-frame
// publication of the current camera before objects are updated.
#pragma once

#include "Platform/D3D9.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

class Camera;

class Scene {
public:
    explicit Scene(IDirect3DDevice9* device);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    virtual ~Scene();

    IDirect3DDevice9* GetDevice() const { return m_pDevice; }

    // textures[(name, kind)] = texture: the scene takes over the caller's reference; an
    // entry already there is replaced without being released.
    void AddTexture(const std::string& name, int32_t kind, IDirect3DTexture9* texture);
    // Null when absent; no reference is added.
    IDirect3DTexture9* GetTexture(const std::string& name, int32_t kind) const;
    size_t GetTextureCount() const { return m_Textures.size(); }

    Camera* GetCurrentCamera() const { return m_pCurrentCamera; }
    void SetCurrentCamera(Camera* camera) { m_pCurrentCamera = camera; }
    // Stores the current camera in the process-wide camera pointers that billboards and
    // texture transforms read; done every frame before objects are updated.
    void PublishCurrentCamera();

private:
    Camera* m_pCurrentCamera = nullptr;
    std::map<std::pair<std::string, int32_t>, IDirect3DTexture9*> m_Textures;
    IDirect3DDevice9* m_pDevice;
};
