// What one grass area is made from: the blade template, the ground, the net size, the
// blade density and scale, and the density map that says where blades may grow.
// The record owns its density map until the area it was handed to is created.
#pragma once

#include "Engine/Utils/ComReference.h"
#include "Platform/D3D9.h"

#include <cstdint>
#include <string>

class GeomObject;
class SurfaceNet;

class GrassAreaParams {
public:
    GrassAreaParams() = default;
    // Clamps the counts, the threshold and the scales into range, then loads the map.
    GrassAreaParams(GeomObject* grassSample, GeomObject* grassSurface, const std::string& densityMapName,
                    int32_t widthCells, int32_t heightCells, float grassPerCell, int32_t widthSubAreas,
                    int32_t heightSubAreas, int32_t minHeight, float totalScale, float maxScaleDelta);
    ~GrassAreaParams();
    GrassAreaParams(const GrassAreaParams& other);
    GrassAreaParams& operator=(const GrassAreaParams& other);

    // The named image of the main storage as a system-memory A8R8G8B8 texture.
    bool LoadDensityMap();
    // False, with one log line, at the first value an area cannot be made from.
    bool Check();
    // Keeps the map's top level locked for DensityAt; a map that cannot be locked stays
    // unlocked and reads as full density.
    void LockDensityMap();
    void UnlockDensityMap();
    // The red component (0..1) of the texel under (u, v) in [0, 1]; 1 while unlocked.
    float DensityAt(float u, float v) const;
    void ReleaseDensityMap();

    GeomObject* grassSample = nullptr;
    GeomObject* grassSurface = nullptr;
    SurfaceNet* surfaceNet = nullptr;
    int32_t heightCells = 0;
    int32_t widthCells = 0;
    float grassPerCell = 0.0f;
    int32_t heightSubAreas = 0;
    int32_t widthSubAreas = 0;
    int32_t minHeight = 0;
    float totalScale = 0.0f;
    float maxScaleDelta = 0.0f;
    std::string densityMapName;
    ComReference<IDirect3DTexture9> densityMap;
    bool locked = false;
    D3DLOCKED_RECT lockedRect{};
    D3DSURFACE_DESC levelDesc{};
    ComReference<IDirect3DSurface9> lockedLevel;

    // The largest density-map value.
    static constexpr int32_t kMaxMinHeight = 255;

private:
    void ClampValues();
};
