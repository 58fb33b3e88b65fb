// The grass of one ground object planted with one blade template: copies of the
// template scattered over the ground's surface net where the density map allows,
// grouped into a grid of sub areas, all in one vertex range and one index range.
#pragma once

#include "Engine/Graphics/BufferManager.h"
#include "Engine/Graphics/ManagedBuffer.h"
#include "Nature/GrassAreaParams.h"
#include "Nature/GrassSubArea.h"
#include "Platform/D3D9Caps.h"
#include "Platform/D3DX9Math.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CDeviceManager;
class GrassController;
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

private:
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
};
