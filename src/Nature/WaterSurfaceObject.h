// The water surface the pond draws: a copy of the water object's first mesh with its
// positions placed in the world, held in ranges of the shared vertex and index buffers,
// so the surface draws with an identity world transform and one call per pass.
#pragma once

#include "Engine/Graphics/ManagedBuffer.h"
#include "Platform/D3D9.h"
#include "Platform/D3DX9Math.h"

#include <memory>

class CDeviceManager;
class GeomObject;

class CWaterSurfaceObject {
public:
    static constexpr const char* kVertexRangeName = "WaterSurfaceObject_Vertices";
    static constexpr const char* kIndexRangeName = "WaterSurfaceObject_Indices";

    // Copies the first mesh of the object (any earlier copy is let go). E_FAIL without a
    // device, or when the object has no mesh.
    HRESULT Build(GeomObject& object);
    // One indexed triangle list. E_FAIL without a device or before a build.
    HRESULT Draw();
    void Release();

    DWORD GetFVF() const { return m_FVF; }
    UINT GetStride() const { return m_Stride; }
    UINT GetVertexCount() const { return m_VertexCount; }
    UINT GetTriangleCount() const { return m_TriangleCount; }
    // The water object's world position at the last build.
    const D3DXVECTOR3& GetPosition() const { return m_Position; }
    const std::shared_ptr<CManagedVertexBuffer>& GetVertexRange() const { return m_VertexRange; }
    const std::shared_ptr<CManagedIndexBuffer>& GetIndexRange() const { return m_IndexRange; }

private:
    bool FetchDevice();

    CDeviceManager* m_pDeviceManager = nullptr;
    IDirect3DDevice9* m_pDevice = nullptr;
    std::shared_ptr<CManagedVertexBuffer> m_VertexRange;
    std::shared_ptr<CManagedIndexBuffer> m_IndexRange;
    UINT m_Stride = 0;
    UINT m_VertexCount = 0;
    UINT m_TriangleCount = 0;
    DWORD m_FVF = 0;
    D3DXVECTOR3 m_Position{0.0f, 0.0f, 0.0f};
};
