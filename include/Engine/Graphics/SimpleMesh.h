// A collector of debug primitives of one kind (world-space lines, screen-space lines
// or world-space triangles): vertex and index arrays in system memory, uploaded into
// shared dynamic ranges and drawn with one indexed call. The ranges grow by a factor
// of 1.2 and never shrink. Main thread only.
#pragma once

#include "Engine/Graphics/ManagedBuffer.h"
#include "Platform/D3D9.h"
#include "Platform/D3DX9Math.h"

#include <cstdint>
#include <memory>
#include <vector>

class CDeviceManager;

class SimpleMesh {
public:
    struct TVertex {
        float x, y, z;
        D3DCOLOR color;
    };
    struct TScreenVertex {
        float x, y, z, rhw;
        D3DCOLOR color;
    };
    enum class EKind { Lines, ScreenLines, Triangles };

    static constexpr DWORD kVertexFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;          // 66
    static constexpr DWORD kScreenVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE; // 68

    explicit SimpleMesh(EKind kind);
    SimpleMesh(const SimpleMesh&) = delete;
    SimpleMesh& operator=(const SimpleMesh&) = delete;

    // Append a vertex and return its index. World vertices for Lines and Triangles,
    // screen vertices (x, y in pixels) for ScreenLines.
    uint32_t AddVertex(const D3DXVECTOR3& position, const D3DXCOLOR& color);
    uint32_t AddScreenVertex(float x, float y, const D3DXCOLOR& color);
    void AddIndex(uint32_t index) { m_Indices.push_back(index); }

    // Grows the ranges to 1.2 x the counts when they hold fewer elements.
    void EnsureCapacity(int32_t vertexCount, int32_t indexCount);
    void Upload();
    // One indexed draw of everything collected; nothing when it is empty.
    void Draw();
    // Empties the arrays; the capacities stay.
    void Clear();

    EKind GetKind() const { return m_Kind; }
    size_t GetVertexCount() const;
    size_t GetIndexCount() const { return m_Indices.size(); }
    int32_t GetVertexCapacity() const { return m_VertexCapacity; }
    int32_t GetIndexCapacity() const { return m_IndexCapacity; }
    const std::vector<TVertex>& GetVertices() const { return m_Vertices; }
    const std::vector<TScreenVertex>& GetScreenVertices() const { return m_ScreenVertices; }
    const std::vector<uint32_t>& GetIndices() const { return m_Indices; }

private:
    DWORD GetFvf() const;
    UINT GetVertexSize() const;
    const void* GetVertexData() const;

    EKind m_Kind;
    std::vector<TVertex> m_Vertices;             // Lines and Triangles
    std::vector<TScreenVertex> m_ScreenVertices; // ScreenLines
    std::vector<uint32_t> m_Indices;
    IDirect3DDevice9* m_pDevice = nullptr;
    std::shared_ptr<CManagedVertexBuffer> m_pVertexRange;
    std::shared_ptr<CManagedIndexBuffer> m_pIndexRange;
    CDeviceManager* m_pDeviceManager = nullptr;
    int32_t m_VertexCapacity = 0;
    int32_t m_IndexCapacity = 0;
};
