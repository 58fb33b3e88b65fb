// One texture slot of a material: the textures it shows (a still picture, or frames
// played at a frame rate) and the transform of its texture coordinates (scroll,
// rotation, scale, or computed for environment and projected textures).
#pragma once

#include "Engine/Effects/MaterialRecord.h"
#include "Engine/Utils/Timers/LocalTimer.h"
#include "Platform/D3D9.h"
#include "Platform/D3DX9Math.h"

#include <cstdint>
#include <string>
#include <vector>

// Texture-coordinate animation of a map.
struct MapAnimation {
    float rotationSpeed = 0.0f; // radians per second
    float centerU = 0.0f;
    float centerV = 0.0f;
    float scrollSpeedU = 0.0f; // per second
    float scrollSpeedV = 0.0f;
    float scaleU = 1.0f;
    float scaleV = 1.0f;

    // Scales the speeds; centre and scale stay.
    MapAnimation operator*(float factor) const;
};

// Parameters kept for the effects; the map's own transforms do not read them.
struct MapExtraParameters {
    float first[4] = {};
    float middle[6] = {};
    int32_t last = 0;
};

// What a kind's Load learns about the image it makes a texture from.
struct MapLoadInfo {
    UINT width = 0; // 0: the image's own
    UINT height = 0;
    std::string name;
    UINT textureCount = 1; // names in the record
    UINT textureIndex = 0; // this name's position among them
    UINT skipLevels = 0;   // top mip levels of a DXT DDS to leave out
};

// What loading needs of the scene: its device and its texture cache, keyed by the
// full texture name and the loading map's id.
class MapTextureCache {
public:
    virtual IDirect3DDevice9* GetDevice() = 0;
    // Null when the cache holds no such texture.
    virtual IDirect3DTexture9* FindTexture(const std::string& name, int mapId) = 0;
    // The cache takes over the reference.
    virtual void AddTexture(const std::string& name, int mapId, IDirect3DTexture9* texture) = 0;

protected:
    ~MapTextureCache() = default;
};

class Map {
public:
    // Lets the application change the size at which pack textures are loaded.
    class CTextureSizeModifier {
    public:
        virtual void ModifyTextureSize(const char* name, UINT& width, UINT& height) = 0;

    protected:
        ~CTextureSizeModifier() = default;
    };

    static constexpr int kNoFixedFrame = -1;

    Map();
    Map(const Map&) = default;
    Map& operator=(const Map&) = default;

    virtual void UpdateTransform();
    // A texture made from the image bytes, or null. The caller owns the reference.
    virtual IDirect3DTexture9* Load(IDirect3DDevice9* device, const void* data, UINT size,
                                    const MapLoadInfo& info) = 0;
    virtual int GetMapId() const = 0;
    virtual int GetFrameIndex();
    virtual void SetFrameRate(float rate);
    virtual void SetFrameDelay(float seconds);
    virtual void SetAnimation(const MapAnimation& animation, float startTime);
    virtual MapAnimation GetAnimation() const { return m_Animation; }
    virtual void SetExtraParameters(const MapExtraParameters& parameters);
    virtual void AddTexture(IDirect3DTexture9* texture);
    virtual DWORD GetTexCoordIndex() const { return m_TexCoordIndex; }
    virtual ~Map() = default;
    virtual DWORD GetTransformFlags() const;
    // The texture to bind now; null when there is none.
    virtual IDirect3DBaseTexture9* GetTexture();

    // Changes the rate without making the shown frame jump.
    void ChangeFrameRate(float rate);
    // True for a map that plays frames; otherwise the changed flag, which it clears.
    bool NeedsUpdate();
    void ClearTextures();
    void SetAddressModes(DWORD u, DWORD v);
    DWORD GetAddressU() const { return m_AddressU; }
    DWORD GetAddressV() const { return m_AddressV; }
    void ResetTexCoordIndex();
    void SetScrollOffset(float u, float v);
    void SetScale(float u, float v);
    void SetFixedFrame(int index) { m_FixedFrame = index; }
    IDirect3DTexture9* GetFirstTexture() const;
    const D3DXMATRIX* GetTextureMatrix() const { return &m_TextureMatrix; }
    DWORD GetFlags() const { return m_Flags; }
    std::string GetName() const { return m_Name; }
    size_t GetFrameCount() const { return m_Frames.size(); }
    bool WasLoadedHere() const { return m_bLoadedHere; }

    // Loading from a scene's texture-map record: every name of the record is taken from
    // the cache, or loaded from the scene's images or the main storage.
    void LoadFromCache(const MapRecord& record, const MapImageSource& images, MapTextureCache& cache,
                       const std::string& prefix);
    // Loads under the partner's name and, when the texture was made here, copies the
    // partner's frames into it.
    void LoadWithPartnerFromCache(const MapRecord& record, const MapImageSource& images,
                                  MapTextureCache& cache, Map* partner);
    // Number of frame pairs copied.
    int CombineWith(Map* partner);

protected:
    // After the first texture of a load: lets an environment map take a finished cube
    // and end the load. False goes on with the next name.
    virtual bool TakeCubeAfterFirstTexture(const std::string& /*fullName*/) { return false; }

    std::string m_Name = "Unloaded";
    uint16_t m_TexCoordIndex = 0;
    std::vector<IDirect3DTexture9*> m_Frames; // owned by the scene's texture cache
    CLocalTimer m_FrameClock;
    float m_FrameRate = 0.0f;
    uint16_t m_Flags = 0;
    DWORD m_AddressU = D3DTADDRESS_WRAP;
    DWORD m_AddressV = D3DTADDRESS_WRAP;
    CLocalTimer m_AnimationClock;
    bool m_bAnimated = false;
    bool m_bExtraParameters = false;
    MapAnimation m_Animation;
    MapExtraParameters m_ExtraParameters;
    float m_Angle = 0.0f;
    float m_CenterU = 0.0f;
    float m_CenterV = 0.0f;
    float m_ScrollU = 0.0f;
    float m_ScrollV = 0.0f;
    float m_ScaleU = 1.0f;
    float m_ScaleV = 1.0f;
    float m_ScrollOffsetU = 0.0f;
    float m_ScrollOffsetV = 0.0f;
    float m_BaseScaleU = 1.0f;
    float m_BaseScaleV = 1.0f;
    D3DXMATRIX m_TextureMatrix;
    bool m_bLoadedHere = false;
    bool m_bChanged = false;
    float m_FrameOffset = 0.0f;
    int32_t m_FixedFrame = kNoFixedFrame;

private:
    void LoadOneTexture(const MapRecord& record, const MapImageSource& images, MapTextureCache& cache,
                        const std::string& prefix, int index);
};
