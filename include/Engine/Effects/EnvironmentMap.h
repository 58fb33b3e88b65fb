// The environment and specular slots: a sphere map, or a cube map built from a DDS
// cube or from six single images, with texture coordinates generated from the camera.
#pragma once

#include "Engine/Effects/Map.h"
#include "Engine/Graphics/CurrentView.h"
#include "Engine/Utils/ComReference.h"

class EnvironmentMap : public Map {
public:
    static constexpr int kMapId = 4;
    static constexpr int kSpecularMapId = 10;

    EnvironmentMap() = default;
    EnvironmentMap(const EnvironmentMap& other);
    EnvironmentMap& operator=(const EnvironmentMap& other);
    ~EnvironmentMap() override;

    void UpdateTransform() override;
    IDirect3DTexture9* Load(IDirect3DDevice9* device, const void* data, UINT size,
                            const MapLoadInfo& info) override;
    int GetMapId() const override { return kMapId; }
    DWORD GetTexCoordIndex() const override;
    DWORD GetTransformFlags() const override;
    // The cube when there is one, else the first frame.
    IDirect3DBaseTexture9* GetTexture() override;

    // Takes a reference and marks the cube complete.
    void SetCubeTexture(IDirect3DCubeTexture9* texture);
    IDirect3DCubeTexture9* GetCubeTexture() const { return m_pCubeTexture.Get(); }
    bool IsCubeComplete() const { return m_bCubeComplete; }

    // The camera whose view the cube lookup follows: the current-view record's camera,
    // which the scene publishes every frame.
    static void SetCurrentCamera(IViewSource* camera);
    static IViewSource* GetCurrentCamera();

protected:
    bool TakeCubeAfterFirstTexture(const std::string& fullName) override;

private:
    IDirect3DTexture9* LoadFace(IDirect3DDevice9* device, const void* data, UINT size,
                                const MapLoadInfo& info);
    bool CreateCube(IDirect3DDevice9* device, UINT edge, D3DFORMAT format);

    ComReference<IDirect3DCubeTexture9> m_pCubeTexture;
    bool m_bCubeComplete = false;
};
