// All generated grass of the scene: finds the ground objects ("Grass_SurfaceNN") and
// blade templates ("Grass_SampleNN"), builds one area per pair the tuning enables for
// the generation quality, and keeps one surface net per ground object for its areas.
#pragma once

#include "Engine/Utils/ComReference.h"
#include "Nature/FogRecord.h"
#include "Nature/GrassAreaParams.h"
#include "Platform/D3D9.h"
#include "Platform/D3D9Caps.h"
#include "Platform/D3DX9Math.h"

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

    // Generates at once for the quality, then binds the render tuning values.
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

    // --- render tuning: each setter writes its value into every area ----------------

    void RegisterRenderTuning();
    void SetWaveDistort(float x, float y, float z);
    void SetWaveDistortX(float x, float y, float z, float w);
    void SetWaveDistortY(float x, float y, float z, float w);
    void SetWaveDistortZ(float x, float y, float z, float w);
    void SetWaveDirX(float x, float y, float z, float w);
    void SetWaveDirY(float x, float y, float z, float w);
    void SetWaveSpeed(float x, float y, float z, float w);
    void SetLightingWaveScale(float x, float y, float z, float w);
    void SetLightingScaleBias(float x, float y, float z, float w);
    void SetAmbientColor(float r, float g, float b, float a);
    void SetMaxDrawDistance(float distance);
    void SetUseFrustumCulling(bool use);
    void SetUseProjectionShadows(bool use);
    void SetUseDoublePassRendering(bool use);
    void SetUseSoftGrass(bool use);

    // --- drawing ----------------------------------------------------------------------

    // A new fog mode drops both shaders, so that the next request loads the new mode's.
    void SetFog(const TFogRecord& fog);
    const TFogRecord& GetFog() const { return m_Fog; }
    void SetSecondaryFog(const TFogRecord& fog) { m_SecondaryFog = fog; }
    const TFogRecord& GetSecondaryFog() const { return m_SecondaryFog; }
    // Draws the areas far to near from the scene's current camera.
    void Render();
    // Created on first request; null while the creation fails (tried again next time).
    IDirect3DVertexShader9* GetVertexShader();
    IDirect3DVertexShader9* GetProjectionShadowsVertexShader();
    IDirect3DVertexDeclaration9* GetVertexDeclaration();
    static ComReference<IDirect3DVertexShader9> LoadVertexShader(const char* fileName);
    // The file names of the two shaders of a fog mode.
    static const char* GetVertexShaderFileName(int fogMode);
    static const char* GetProjectionShadowsVertexShaderFileName(int fogMode);
    void DrawDebugInfo();
    void SortTriangles(const D3DXVECTOR3& point, bool farFirst);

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
    void CreateVertexShader();
    void CreateProjectionShadowsVertexShader();
    // Runs the render handlers again so that new areas receive the tuned values.
    void CallRenderHandlers();
    template <typename Action> void ForEachArea(Action action);

    TuningControl* m_pTuning = nullptr;
    int32_t m_Quality = 0;
    std::string m_Prefix;
    std::string m_AmbientKey;
    Scene* m_pScene;
    TFogRecord m_Fog{};
    TFogRecord m_SecondaryFog{};
    const D3DCAPS9* m_pCaps;
    std::vector<std::unique_ptr<GrassArea>> m_Areas;
    ComReference<IDirect3DVertexShader9> m_VertexShader;
    ComReference<IDirect3DVertexShader9> m_ProjectionShadowsVertexShader;
    ComReference<IDirect3DVertexDeclaration9> m_VertexDeclaration;
    std::map<GeomObject*, SurfaceCacheEntry> m_SurfaceCache;
    std::vector<GeomObject*> m_Surfaces;
    std::vector<GeomObject*> m_Samples;
};
