// The grass of one ground object planted with one blade template: copies of the
// template scattered over the ground's surface net where the density map allows,
// grouped into a grid of sub areas, all in one vertex range and one index range.
#pragma once

#include "Engine/Graphics/BufferManager.h"
#include "Engine/Graphics/ManagedBuffer.h"
#include "Engine/Utils/Timers/LocalTimer.h"
#include "Nature/FogRecord.h"
#include "Nature/GrassAreaParams.h"
#include "Nature/GrassBox.h"
#include "Nature/GrassSubArea.h"
#include "Platform/D3D9Caps.h"
#include "Platform/D3DX9Math.h"

#include <array>
#include <cfloat>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDeviceManager;
class GrassController;
class Map;
class GrassSubArea;
class Material;
class Scene;
class SurfaceNet;

class GrassArea {
public:
    // Position, then (u, v, blade-group scale).
    static constexpr DWORD kBladeFVF = D3DFVF_XYZ | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0);
    static constexpr int32_t kBladeVertexSize = 24;

    GrassArea(GrassController* controller, Scene* scene, const D3DCAPS9* caps);
    ~GrassArea();
    GrassArea(const GrassArea&) = delete;
    GrassArea& operator=(const GrassArea&) = delete;

    // Copies the parameters and builds the blades; the density map and the working
    // lists are gone afterwards, whatever the outcome.
    bool Create(const GrassAreaParams& params);
    // Drops the buffers and sub areas and creates the area again.
    bool Recreate(const GrassAreaParams& params);

    const GrassAreaParams& GetParams() const { return m_Params; }
    SurfaceNet* GetSurface() const { return m_pSurfaceNet; }
    GrassSubArea* FindSubArea(const D3DXVECTOR3& point) const;
    // The density under a surface point; true where blades may grow there.
    bool TestDensity(const D3DXVECTOR3& point, float* density) const;
    void ClearBlades();

    bool IsCreated() const { return m_bCreated; }
    int32_t GetSubAreaCount() const { return static_cast<int32_t>(m_SubAreas.size()); }
    GrassSubArea* GetSubArea(int32_t index) const { return m_SubAreas[static_cast<size_t>(index)].get(); }
    const std::array<D3DXVECTOR3, 8>& GetAreaCorners() const { return m_AreaCorners; }
    D3DFORMAT GetIndexFormat() const { return m_IndexFormat; }
    int32_t GetIndexSize() const { return m_IndexSize; }
    int32_t GetVerticesPerBladeGroup() const { return m_VerticesPerBladeGroup; }
    int32_t GetIndicesPerBladeGroup() const { return m_IndicesPerBladeGroup; }
    int32_t GetPrimitivesPerBladeGroup() const { return m_PrimitivesPerBladeGroup; }
    int32_t GetTotalVertices() const { return m_TotalVertices; }
    int32_t GetTotalPrimitives() const { return m_TotalPrimitives; }
    int32_t GetTotalVertexBytes() const { return m_TotalVertexBytes; }
    int32_t GetTotalIndexBytes() const { return m_TotalIndexBytes; }
    DWORD GetSampleFVF() const { return m_SampleFVF; }
    Material* GetGrassMaterial() const { return m_pGrassMaterial; }
    Material* GetSurfaceMaterial() const { return m_pSurfaceMaterial; }
    const std::shared_ptr<CManagedVertexBuffer>& GetVertexRange() const { return m_VertexRange; }
    const std::shared_ptr<CManagedIndexBuffer>& GetIndexRange() const { return m_IndexRange; }
    bool GetUseSoftGrass() const { return m_bUseSoftGrass; }
    void SetUseSoftGrass(bool soft) { m_bUseSoftGrass = soft; }

    // --- drawing ------------------------------------------------------------------

    // Stores the eye and the distances of the area and of every sub area from it.
    void SetViewPosition(const D3DXVECTOR3& eye);
    float GetEyeDistance() const { return m_EyeDistance; }
    // The argument is not consulted.
    void Render(int unused = 0);
    // The shader route of Render on its own, and the shader bindings its routes use;
    // offered for diagnosis.
    void RenderShaded(IDirect3DVertexShader9* shader);
    void BeginPlainPass(IDirect3DVertexShader9* shader);
    void BindShader(IDirect3DVertexShader9* shader);
    void DebugDraw() const;
    // Orders every sub area's triangles by their distance from the point.
    void SortTriangles(const D3DXVECTOR3& point, bool farFirst);
    // Farther first.
    static bool IsFartherThan(const GrassSubArea* a, const GrassSubArea* b);

    void SetWaveDistortX(const D3DXVECTOR4& value) { m_WaveDistortX = value; }
    void SetWaveDistortY(const D3DXVECTOR4& value) { m_WaveDistortY = value; }
    void SetWaveDistortZ(const D3DXVECTOR4& value) { m_WaveDistortZ = value; }
    void SetWaveDirX(const D3DXVECTOR4& value) { m_WaveDirX = value; }
    void SetWaveDirY(const D3DXVECTOR4& value) { m_WaveDirY = value; }
    void SetWaveSpeed(const D3DXVECTOR4& value) { m_WaveSpeed = value; }
    void SetLightingWaveScale(const D3DXVECTOR4& value) { m_LightingWaveScale = value; }
    void SetLightingScaleBias(const D3DXVECTOR4& value) { m_LightingScaleBias = value; }
    void SetAmbientColor(const D3DXVECTOR4& value) { m_AmbientColor = value; }
    void SetUseFrustumCulling(bool use) { m_bUseFrustumCulling = use; }
    void SetUseProjectionShadows(bool use) { m_bUseProjectionShadows = use; }
    void SetUseDoublePassRendering(bool use) { m_bUseDoublePass = use; }
    void SetMaxDrawDistance(float distance) { m_MaxDrawDistance = distance; }
    void SetProjectionTexture(IDirect3DBaseTexture9* texture) { m_pProjectionTexture = texture; }
    void SetProjectionMatrix(const D3DXMATRIX& matrix) { m_ProjectionMatrix = matrix; }
    // A flag change asks for the area's draw set-up to be made again; nothing is kept
    // between frames, so the mark only records the request.
    void MarkForRefresh() { m_bRefresh = true; }

    const D3DXVECTOR4& GetWaveDistortX() const { return m_WaveDistortX; }
    const D3DXVECTOR4& GetWaveDistortY() const { return m_WaveDistortY; }
    const D3DXVECTOR4& GetWaveDistortZ() const { return m_WaveDistortZ; }
    const D3DXVECTOR4& GetWaveDirX() const { return m_WaveDirX; }
    const D3DXVECTOR4& GetWaveDirY() const { return m_WaveDirY; }
    const D3DXVECTOR4& GetWaveSpeed() const { return m_WaveSpeed; }
    const D3DXVECTOR4& GetLightingWaveScale() const { return m_LightingWaveScale; }
    const D3DXVECTOR4& GetLightingScaleBias() const { return m_LightingScaleBias; }
    const D3DXVECTOR4& GetAmbientColor() const { return m_AmbientColor; }
    bool GetUseFrustumCulling() const { return m_bUseFrustumCulling; }
    bool GetUseProjectionShadows() const { return m_bUseProjectionShadows; }
    bool GetUseDoublePassRendering() const { return m_bUseDoublePass; }
    bool IsMarkedForRefresh() const { return m_bRefresh; }
    float GetMaxDrawDistance() const { return m_MaxDrawDistance; }
    bool IsVisible() const { return m_bVisible; }
    int32_t GetDrawnCount() const { return m_DrawnCount; }
    std::string GetSurfaceName() const;
    const D3DXVECTOR3& GetObjectPosition() const { return m_ObjectPosition; }
    const D3DXVECTOR3& GetEyePosition() const { return m_EyePosition; }
    // The sway's clock; tests run it on a timer of their own.
    CLocalTimer& GetTimer() { return m_Timer; }

private:
    void RenderFixedFunction();
    void RenderProjectedShadows();
    void RenderTwoPasses(IDirect3DVertexShader9* plain, IDirect3DVertexShader9* shadows);
    void RenderOnePass(IDirect3DVertexShader9* shadows);
    // PushStates with the lighting and the scene's ambient every route starts with.
    void BeginRoute();
    void SetShaderConstants();
    void SetProjectionConstants();
    void BindVertexShader(IDirect3DVertexShader9* shader);
    void SetShaderRouteStages();
    void SetFirstPassStates();
    void SetShadowedLightStages();
    void SetSecondPassStates();
    void SetOnePassStates();
    void SetStage(DWORD stage, DWORD colorArg1, DWORD colorOp, DWORD colorArg2, DWORD alphaArg1,
                  DWORD alphaOp, DWORD alphaArg2 = D3DTA_CURRENT);
    void DisableStage(DWORD stage);
    void BindMap(DWORD stage, Map& map);
    void BindLightMap(DWORD stage);
    void BindProjectionTexture(DWORD stage);
    void SetAddressing(DWORD stage, DWORD mode);
    void SetMaterialStates(DWORD srcBlend, DWORD destBlend, bool blend);
    void DrawSubAreas();
    bool IsSubAreaDrawn(GrassSubArea& subArea, const FrustumPlaneSet& planes) const;

    bool Prepare();
    void ComputeAreaCorners();
    bool Scatter();
    int32_t TargetBladeGroups();
    void MakeSubAreas();
    int32_t PlaceBlades(int32_t target);
    void BuildBladeGroup(int32_t group, const GrassSubArea::Blade& blade);
    bool CreateBuffers();
    void ReleaseWorkingData();
    void ResetCreation();
    // Half the larger horizontal extent of the sample, and its height.
    float SampleHalfSize() const;
    float SampleHeight() const;

    GrassController* m_pController;
    SurfaceNet* m_pSurfaceNet = nullptr;
    CDeviceManager* m_pDeviceManager;
    IDirect3DDevice9* m_pDevice;
    const D3DCAPS9* m_pCaps;
    GrassAreaParams m_Params;
    Scene* m_pScene;
    std::vector<uint8_t> m_SampleVertices;
    std::vector<uint8_t> m_BladeVertices;
    std::shared_ptr<CManagedVertexBuffer> m_VertexRange;
    DWORD m_SampleFVF = 0;
    DWORD m_BladeFVF = 0;
    int32_t m_PrimitivesPerBladeGroup = 0;
    int32_t m_TotalPrimitives = 0;
    int32_t m_VertexSize = 0;
    int32_t m_VerticesPerBladeGroup = 0;
    int32_t m_TotalVertices = 0;
    int32_t m_SampleVertexBytes = 0;
    int32_t m_TotalVertexBytes = 0;
    std::vector<uint8_t> m_SampleIndices;
    std::vector<uint8_t> m_BladeIndices;
    std::shared_ptr<CManagedIndexBuffer> m_IndexRange;
    D3DFORMAT m_IndexFormat = static_cast<D3DFORMAT>(0);
    int32_t m_SampleIndexSize = 0;
    int32_t m_IndexSize = 0;
    int32_t m_IndicesPerBladeGroup = 0;
    int32_t m_SampleIndexBytes = 0;
    int32_t m_TotalIndexBytes = 0;
    Material* m_pGrassMaterial = nullptr;
    Material* m_pSurfaceMaterial = nullptr;
    bool m_bCreated = false;
    std::array<D3DXVECTOR3, 8> m_AreaCorners{};
    std::vector<std::unique_ptr<GrassSubArea>> m_SubAreas;
    bool m_bUseSoftGrass = false;

    // Drawing.
    D3DXVECTOR4 m_WaveDistortX{0.0f, 0.0f, 0.0f, 0.0f};
    D3DXVECTOR4 m_WaveDistortY{0.0f, 0.0f, 0.0f, 0.0f};
    D3DXVECTOR4 m_WaveDistortZ{0.0f, 0.0f, 0.0f, 0.0f};
    D3DXVECTOR4 m_WaveDirX{0.0f, 0.0f, 0.0f, 0.0f};
    D3DXVECTOR4 m_WaveDirY{0.0f, 0.0f, 0.0f, 0.0f};
    D3DXVECTOR4 m_WaveSpeed{0.0f, 0.0f, 0.0f, 0.0f};
    D3DXVECTOR4 m_LightingWaveScale{0.0f, 0.0f, 0.0f, 0.0f};
    D3DXVECTOR4 m_LightingScaleBias{0.0f, 0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_ObjectPosition{0.0f, 0.0f, 0.0f};
    float m_EyeDistance = 0.0f;
    D3DXVECTOR3 m_EyePosition{0.0f, 0.0f, 0.0f};
    bool m_bUseProjectionShadows = false;
    bool m_bUseDoublePass = false;
    bool m_bRefresh = false;
    TFogRecord m_Fog{};
    TFogRecord m_SecondaryFog{};
    CLocalTimer m_Timer;
    float m_Time = 0.0f;
    bool m_bUseFrustumCulling = false;
    bool m_bVisible = true;
    int32_t m_DrawnCount = 0;
    float m_MaxDrawDistance = FLT_MAX;
    IDirect3DBaseTexture9* m_pProjectionTexture = nullptr;
    D3DXMATRIX m_ProjectionMatrix;
    D3DXVECTOR4 m_AmbientColor{0.25f, 0.25f, 0.25f, 1.0f};
};
