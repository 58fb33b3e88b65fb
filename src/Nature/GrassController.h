// All generated grass of the scene: finds the ground objects ("Grass_SurfaceNN") and
// blade templates ("Grass_SampleNN"), builds one area per pair the tuning enables for
// the generation quality, and keeps one surface net per ground object for its areas.
#pragma once

#include "Nature/GrassAreaParams.h"
#include "Platform/D3D9Caps.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class GeomObject;
class GrassArea;
class Scene;
class SurfaceNet;
class TuningControl;

class GrassController {
public:
    // Highest generation quality that builds grass.
    static constexpr int kMaxQuality = 4;

    // Generates at once for the quality.
    GrassController(Scene* scene, const D3DCAPS9* caps, TuningControl* tuning, const std::string& prefix,
                    int quality, const std::string& ambientKey);
    // Without a tuning tree: nothing is generated.
    GrassController(Scene* scene, const D3DCAPS9* caps);
    ~GrassController();
    GrassController(const GrassController&) = delete;
    GrassController& operator=(const GrassController&) = delete;

    void Generate(int quality);
    // Drops every area and cached net and generates again.
    void Regenerate(int quality);
    // The cached net of a ground object (whatever grid it was asked with first), else one
    // loaded from its cache file or generated; null when neither works.
    SurfaceNet* GetSurface(GeomObject* source, int widthCells, int heightCells);
    GrassArea* CreateArea(const GrassAreaParams& params);

    int GetAreaCount() const { return static_cast<int>(m_Areas.size()); }
    GrassArea* GetArea(int index) const;
    GrassArea* FindArea(const std::string& surfaceName) const;

    // Fills qualities 1..3 of a pair from qualities 0 and 4; for editing the values.
    void InterpolateQualityParameters(const std::string& pairName);
    void InterpolateAllQualityParameters();

    int GetQuality() const { return m_Quality; }
    const std::vector<GeomObject*>& GetSurfaces() const { return m_Surfaces; }
    const std::vector<GeomObject*>& GetSamples() const { return m_Samples; }

private:
    struct SurfaceCacheEntry {
        std::unique_ptr<SurfaceNet> net;
        int widthCells = 0;
        int heightCells = 0;
    };

    void FindSurfaces();
    void FindSamples();
    void RegisterQualityParameters(const std::string& pairName);
    void CreatePairArea(GeomObject* surface, GeomObject* sample, int sampleNumber,
                        const std::string& densityMapName, int quality);
    // Creates the parameter with the default when it is missing, then reads it.
    float ReadParameter(const std::string& name, float defaultValue);
    std::string QualityPrefix(int quality, const std::string& pairName) const;
    void DeleteAreas();

    TuningControl* m_pTuning = nullptr;
    int32_t m_Quality = 0;
    std::string m_Prefix;
    std::string m_AmbientKey;
    Scene* m_pScene;
    const D3DCAPS9* m_pCaps;
    std::vector<std::unique_ptr<GrassArea>> m_Areas;
    std::map<GeomObject*, SurfaceCacheEntry> m_SurfaceCache;
    std::vector<GeomObject*> m_Surfaces;
    std::vector<GeomObject*> m_Samples;
};
